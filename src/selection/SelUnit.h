#pragma once
#include <QWidget>

namespace pictoday {

// The selection window: browses a folder of bitmaps. Created hidden at
// start-up, only ever shown and hidden afterwards.
class TSelectionForm : public QWidget {
    Q_OBJECT
public:
    explicit TSelectionForm(QWidget* parent = nullptr);
};

} // namespace pictoday

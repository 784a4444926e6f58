#pragma once
#include <QDialog>

namespace pictoday {

// The Information window, shown modally by "About".
class TInfoForm : public QDialog {
    Q_OBJECT
public:
    explicit TInfoForm(QWidget* parent = nullptr);
};

} // namespace pictoday

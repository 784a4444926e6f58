#pragma once
#include <QWidget>
#include <vector>

class QToolButton;

namespace pictoday {

// A flat toolbar with etched lines along its top and bottom edges; buttons
// are laid from the left after an indent, with dividers and separators.
class TToolBar : public QWidget {
    Q_OBJECT
public:
    explicit TToolBar(QWidget* parent = nullptr, int indent = 4);
    // A flat button showing a 16x16 picture; the hint is its tool tip and
    // what a screen reader calls it.
    QToolButton* AddButton(const QIcon& picture, const QString& hint, bool check = false);
    void AddDivider(int width); // a gap with an etched line in its middle
    void AddSeparator(int width);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    int next_;
    std::vector<int> dividers_;
};

} // namespace pictoday

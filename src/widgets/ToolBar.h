#pragma once
#include <QWidget>
#include <vector>

class QToolButton;

namespace pictoday {

// A flat toolbar with etched lines along its top and bottom edges; buttons
// are laid from the left after an indent, with dividers and separators.
// For the keyboard it is one tab stop: the arrow keys (and Home, End) move
// between its buttons, Space or Return presses the one with the focus. The
// mouse never moves the focus into it.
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
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The button Tab lands on: the last one the keyboard moved to.
    void MakeTabStop(QToolButton* button);

    int next_;
    std::vector<int> dividers_;
    std::vector<QToolButton*> buttons_;
};

} // namespace pictoday

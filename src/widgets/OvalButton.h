#pragma once
#include <QAbstractButton>

namespace pictoday {

// A push button drawn as an ellipse with a bevel. The mouse never gives it
// the keyboard focus; Tab does, and then Space or Return presses it.
class TOvalButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TOvalButton(const QString& caption, QWidget* parent = nullptr);
    int BevelWidth() const { return bevel_; }
    void SetBevelWidth(int width);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;
    bool hitButton(const QPoint& pos) const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int bevel_ = 2;
};

} // namespace pictoday

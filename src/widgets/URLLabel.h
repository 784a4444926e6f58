#pragma once
#include <QLabel>
#include <string>

#include "platform/ShellOpen.h"

namespace pictoday {

enum class TURLType { utHTTP, utFTP, utMailTo };

// "http://", "ftp://" or "mailto:".
const char* URLPrefix(TURLType type);

// What a click opens: the caption itself when a lower-cased copy of it
// holds the kind's prefix anywhere, otherwise the prefix and the caption.
std::string URLTarget(const std::string& caption, TURLType type);

// An underlined link label: in the link colour while the pointer is over
// it, in the text colour otherwise (black and blue on a light palette;
// either made to stand out from the label's background whatever the
// palette). A click, or Return or Space once Tab has reached it, hands its
// target to the shell.
class TURLLabel : public QLabel {
    Q_OBJECT
public:
    TURLLabel(const QString& caption, TURLType type, IShellOpen& shell, QWidget* parent = nullptr);

    TURLType URLType() const { return type_; }
    void SetURLType(TURLType type) { type_ = type; }
    std::string Target() const;
    void Open();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateColour();

    TURLType type_;
    IShellOpen& shell_;
    bool pressed_ = false;
    bool hovered_ = false;
    bool colouring_ = false;
};

} // namespace pictoday

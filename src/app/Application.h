#pragma once
#include <QApplication>
#include <string>

#include "platform/MessageBox.h"
#include "platform/ScreenCursor.h"

namespace pictoday {

// The text of the error box: a full stop is added when the message's last
// character sorts after "." (so a message ending in a quote gets none).
std::string ErrorBoxText(const std::string& message);

// The default error box: the message, the title as caption, an error icon
// and one OK button.
void ShowErrorBox(IMessageBox& messages, const std::string& title, const std::string& message);

// The application object: owns the title, the message box, the error box
// for errors that escape an event handler, and the screen cursor.
class TApplication : public QApplication {
    Q_OBJECT
public:
    TApplication(int& argc, char** argv, IMessageBox& messages, IScreenCursor& screen);

    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& title);

    int MessageBox(const std::string& text, const std::string& caption, unsigned flags)
    {
        return messages_.MessageBox(text, caption, flags);
    }
    void ShowException(const std::string& message) { ShowErrorBox(messages_, title_, message); }
    IMessageBox& Messages() { return messages_; }
    IScreenCursor& Screen() { return screen_; }

    // An error that escapes an event handler ends that event only.
    bool notify(QObject* receiver, QEvent* event) override;

private:
    IMessageBox& messages_;
    IScreenCursor& screen_;
    std::string title_;
};

} // namespace pictoday

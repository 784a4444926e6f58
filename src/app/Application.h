#pragma once
#include <QApplication>
#include <QFont>
#include <string>

#include "platform/MessageBox.h"
#include "platform/ScreenCursor.h"
#include "widgets/ErrorBox.h"

namespace pictoday {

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

protected:
    bool event(QEvent* event) override;

private:
    IMessageBox& messages_;
    IScreenCursor& screen_;
    std::string title_;
    QFont font_; // every window's, whatever the desktop's theme says
};

} // namespace pictoday

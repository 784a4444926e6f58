#include "widgets/ErrorBox.h"

namespace pictoday {

std::string ErrorBoxText(const std::string& message)
{
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.')
        return message + ".";
    return message;
}

void ShowErrorBox(IMessageBox& messages, const std::string& title, const std::string& message)
{
    messages.MessageBox(ErrorBoxText(message), title, MB_OK | MB_ICONERROR);
}

} // namespace pictoday

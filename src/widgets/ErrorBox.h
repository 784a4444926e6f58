#pragma once
#include <string>

#include "platform/MessageBox.h"

namespace pictoday {

// The text of the error box: a full stop is added when the message's last
// character sorts after "." (so a message ending in a quote gets none).
std::string ErrorBoxText(const std::string& message);

// The default error box: the message, the title as caption, an error icon
// and one OK button.
void ShowErrorBox(IMessageBox& messages, const std::string& title, const std::string& message);

} // namespace pictoday

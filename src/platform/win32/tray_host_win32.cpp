#include "platform/TrayHost.h"

namespace pictoday {

// The taskbar reports single and double clicks as they come.
bool TrayHostActivatesOnClick()
{
    return false;
}

} // namespace pictoday

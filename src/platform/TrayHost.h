#pragma once

namespace pictoday {

// Whether the notification area in use is one whose host activates an icon
// with a single primary click and never reports a double-click (the
// StatusNotifierItem protocol over D-Bus), rather than one that passes the
// pointer's clicks on as they come (an embedded tray window, the Windows
// taskbar). Asked once, when the icon is made: the toolkit decides which
// kind of icon to make at that moment too.
bool TrayHostActivatesOnClick();

} // namespace pictoday

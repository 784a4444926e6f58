#pragma once

namespace pictoday {

// Gives the program's own controls the roles a screen reader expects: the
// windows are frames, the toolbar a tool bar, a link label a link that can
// be pressed, a bare panel a panel, and the calendar's grid names its days
// (see AccessibleCalendar.h). Costs nothing until an assistive technology
// asks. Call once the application object exists.
void InstallAccessibility();

} // namespace pictoday

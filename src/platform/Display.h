#pragma once
#include <string>

namespace pictoday {

// Empty when a window system can be reached; otherwise one line that says
// why not.
std::string DisplayProblem();

// While it lives (around the application object's construction), Qt failing
// to start its window system, when no platform plugin can open the display,
// ends the program with one line on stderr and status 1 instead of Qt's
// abort. Qt's messages meanwhile are held, and passed on once it started.
class WindowSystemStart {
public:
    WindowSystemStart();
    ~WindowSystemStart();
    WindowSystemStart(const WindowSystemStart&) = delete;
    WindowSystemStart& operator=(const WindowSystemStart&) = delete;
};

} // namespace pictoday

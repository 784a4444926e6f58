#pragma once
#include <string>

namespace pictoday {

// Empty when a window system can be reached; otherwise one line that says
// why not.
std::string DisplayProblem();

} // namespace pictoday

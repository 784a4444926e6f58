#include "platform/Display.h"

namespace pictoday {

std::string DisplayProblem() { return {}; }

} // namespace pictoday

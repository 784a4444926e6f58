#pragma once
#include <functional>

namespace pictoday {

// Runs between writing the new content and putting it in place, so a test
// can stand in for a crash or a kill at the worst moment.
void SetBeforeReplaceHook(std::function<void()> hook);

} // namespace pictoday

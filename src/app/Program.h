#pragma once

namespace pictoday {

// The whole program: application object, the three windows, the loop.
int RunPictoday(int argc, char** argv);

} // namespace pictoday

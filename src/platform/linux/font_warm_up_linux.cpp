#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <system_error>

#include "platform/FontWarmUp.h"

namespace pictoday {

FontWarmUp::FontWarmUp()
{
    // One heap for every thread: the font list made here lives as long as
    // the program, and an arena of its own would keep it on pages mostly
    // empty, which the program holds all the while it waits in the tray.
#ifdef M_ARENA_MAX
    mallopt(M_ARENA_MAX, 1);
#endif
    try {
        // The library makes one current configuration even when two
        // threads ask at once, so the toolkit takes this one or its own.
        thread_ = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
        // No thread: the toolkit loads the configuration itself.
    }
}

FontWarmUp::~FontWarmUp()
{
    if (thread_.joinable())
        thread_.join();
}

} // namespace pictoday

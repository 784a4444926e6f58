#include <fontconfig/fontconfig.h>
#include <system_error>

#include "platform/FontWarmUp.h"

namespace pictoday {

FontWarmUp::FontWarmUp()
{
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

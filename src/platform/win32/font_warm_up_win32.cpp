#include <windows.h>

#include <system_error>

#include "platform/FontWarmUp.h"

namespace pictoday {

namespace {

int CALLBACK CountFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM counted)
{
    ++*reinterpret_cast<int*>(counted);
    return 1;
}

} // namespace

FontWarmUp::FontWarmUp()
{
    try {
        // The toolkit's font database enumerates every family when the first
        // text is laid out; walking them once here, beside the window set-up,
        // brings the system's font list into memory before that.
        thread_ = std::thread([] {
            HDC dc = GetDC(nullptr);
            if (!dc)
                return;
            LOGFONTW all{};
            all.lfCharSet = DEFAULT_CHARSET;
            int counted = 0;
            EnumFontFamiliesExW(dc, &all, CountFamily, reinterpret_cast<LPARAM>(&counted), 0);
            ReleaseDC(nullptr, dc);
        });
    } catch (const std::system_error&) {
        // No thread: the toolkit reads the list itself.
    }
}

FontWarmUp::~FontWarmUp()
{
    if (thread_.joinable())
        thread_.join();
}

} // namespace pictoday

#include <windows.h>
#include <gtest/gtest.h>

#include "platform/DesktopWallpaperTesting.h"
#include "platform/RegistryStore.h"

using namespace pictoday;

namespace {

struct Call {
    int count = 0;
    unsigned action = 0;
    unsigned param = 0;
    const void* value = nullptr;
    unsigned flags = 0;
};

Call seen;
int answer = TRUE;

int Record(unsigned action, unsigned param, void* value, unsigned flags)
{
    seen = {seen.count + 1, action, param, value, flags};
    return answer;
}

} // namespace

TEST(DesktopWallpaper, HandsThePathToTheSystemAsItIsAndReportsWhatTheSystemSaid)
{
    const char path[] = "C:\\Pictures\\day.bmp";
    const struct {
        const char* what;
        const char* path;
        int answer;
        bool result;
    } cases[] = {
        {"no path: the desktop's default", nullptr, TRUE, true},
        {"a path", path, TRUE, true},
        {"any non-zero answer is success", path, 2, true},
        {"the system refuses", path, FALSE, false},
        {"the system refuses the default", nullptr, FALSE, false},
    };
    const std::unique_ptr<IDesktopWallpaper> wallpaper = MakeWin32DesktopWallpaper(Record);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        seen = {};
        answer = c.answer;
        EXPECT_EQ(wallpaper->SetDesktopWallpaper(c.path), c.result);
        EXPECT_EQ(seen.count, 1);
        EXPECT_EQ(seen.action, unsigned(SPI_SETDESKWALLPAPER));
        EXPECT_EQ(seen.param, 0u);
        // The same pointer: null stays null, a path is neither copied nor changed.
        EXPECT_EQ(seen.value, static_cast<const void*>(c.path));
        EXPECT_EQ(seen.flags, unsigned(SPIF_UPDATEINIFILE | SPIF_SENDCHANGE));
    }
    EXPECT_STREQ(path, "C:\\Pictures\\day.bmp");
}

TEST(DesktopWallpaper, TheRealCallKeepsThePathForTheNextSession)
{
    // Wine says yes to everything, so only what it keeps can be checked:
    // the path in the user's desktop settings, there only when the call
    // asked for the setting to be saved.
    const char path[] = "C:\\Pictures\\day.bmp";
    EXPECT_TRUE(MakeSystemDesktopWallpaper(SystemRegistryStore())->SetDesktopWallpaper(path));
    char kept[MAX_PATH] = {};
    DWORD size = sizeof kept;
    ASSERT_EQ(RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper", RRF_RT_REG_SZ,
                           nullptr, kept, &size),
              ERROR_SUCCESS);
    EXPECT_STREQ(kept, path);
}

#pragma once
#include <gtest/gtest.h>
#include <memory>

#include "../unit/TempDir.h"
#include "Doubles.h"
#include "app/Dialogs.h"
#include "app/MainUnit.h"

namespace pictoday::testing {

// The doubles a main window is built on, and a folder of the test's own for
// its program, data and settings (XDG_CONFIG_HOME and XDG_CONFIG_DIRS).
class MainWindowTest : public ::testing::Test {
protected:
    TempDir tmp;
    CountingFileSystem fs;
    FakeClock clock;
    TRandom random;
    RecordingMessageBox& box = AppMessages();
    ChooserDouble chooser;
    QtScreenCursor screen;
    WallpaperDouble wallpaper;
    std::unique_ptr<TMainForm> form;

    void SetUp() override
    {
        box.shown.clear();
        box.answers.clear();
        setenv("XDG_CONFIG_HOME", (tmp / "config").c_str(), 1);
        setenv("XDG_CONFIG_DIRS", (tmp / "xdg").c_str(), 1);
    }

    // Settings writes fail: as root every mode is writable, so a regular file
    // stands where the store's parent folder should be.
    void MakeSettingsUnwritable()
    {
        WriteBytes(tmp / "plain", "not a folder");
        setenv("XDG_CONFIG_HOME", (tmp / "plain/config").c_str(), 1);
    }

    // The program lives at tmp/executable; desktop replaces the wallpaper
    // double, messages the recording box, registry the system's store.
    MainServices Services(const std::string& executable = "pictoday",
                          IDesktopWallpaper* desktop = nullptr, IMessageBox* messages = nullptr,
                          IRegistryStore* registry = nullptr)
    {
        return {fs,     clock,    random, messages ? *messages : box, chooser, screen,
                registry ? *registry : SystemRegistryStore(),
                desktop ? *desktop : wallpaper, "Pictoday", tmp / executable, "", '/'};
    }
};

} // namespace pictoday::testing

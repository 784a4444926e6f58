#pragma once
#include <gtest/gtest.h>
#include <memory>

#include "TempDir.h"
#include "Doubles.h"
#include "SettingsPlace.h"
#include "app/QtScreenCursor.h"
#include "app/MainUnit.h"

namespace pictoday::testing {

// The doubles a main window is built on, and a folder of the test's own for
// its program, data, settings and logon entry.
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
        UseSettingsIn(tmp.Dir());
        UseLogonEntriesIn(tmp.Dir());
    }

    // Settings writes fail (see SettingsPlace.h for how, as root).
    void MakeSettingsUnwritable() { pictoday::testing::MakeSettingsUnwritable(tmp.Dir()); }

    // The program lives at tmp/executable; desktop replaces the wallpaper
    // double, messages the recording box, registry the system's store.
    MainServices Services(const std::string& executable = "pictoday",
                          IDesktopWallpaper* desktop = nullptr, IMessageBox* messages = nullptr,
                          IRegistryStore* registry = nullptr)
    {
        return {fs,
                clock,
                random,
                messages ? *messages : box,
                chooser,
                screen,
                registry ? *registry : SystemRegistryStore(),
                desktop ? *desktop : wallpaper,
                "Pictoday",
                tmp / executable,
                "",
                '/'};
    }
};

} // namespace pictoday::testing

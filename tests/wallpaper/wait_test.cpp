// Desktops that are slow, hung or not up yet, against the stand-ins of
// fake_desktop.cpp: the apply never holds its caller, takes a late answer,
// and waits on the desktop's own word instead of asking again and again.
#include <QDBusMessage>
#include <QDBusVariant>
#include <gtest/gtest.h>
#include <memory>

#include "FakeDesktop.h"
#include "Helpers.h"
#include "platform/linux/wallpaper/desktop_wait.h"
#include "platform/DesktopWallpaperTesting.h"
#include "platform/linux/wallpaper/desktop_apply.h"

namespace pictoday::testing {
namespace {

struct Desk {
    const char* name;
    const char* backEnd;
    const char* method; // the call the stand-in holds first
    friend void PrintTo(const Desk& d, std::ostream* os) { *os << d.name; }
};

class Waiting : public ::testing::TestWithParam<Desk> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "run through tests/sandbox --display, which gives a session bus";
        ForceWallpaperBackEnd(GetParam().backEnd);
    }
    void TearDown() override
    {
        ForceWallpaperBackEnd("");
        wallpaper::CurrentWaitPlan() = {};
    }

    // XFCE's settings service comes up `late` with no workspaces, as at a
    // logon, and xfdesktop writes them a moment later.
    std::unique_ptr<FakeDesktop> Start(bool hold, bool late = false)
    {
        QStringList arguments;
        if (std::string(GetParam().backEnd) == "kde")
            arguments = {"plasma", QString::fromStdString(dir_ / "scripts.log"), "5.27.5", "1"};
        else
            arguments = {"xfconf", late ? "late" : "workspaces"};
        if (hold)
            arguments << "hold";
        auto desktop = std::make_unique<FakeDesktop>(arguments);
        EXPECT_TRUE(desktop->ready());
        return desktop;
    }

    // What the stand-in shows now: the Plasma desktop's Image, or the first
    // XFCE workspace's last-image.
    std::string Shown()
    {
        if (std::string(GetParam().backEnd) == "kde") {
            const std::string log = ReadBytes(dir_ / "scripts.log");
            const auto at = log.rfind("file://");
            return at == std::string::npos ? "" : log.substr(at + 7, log.find('"', at) - at - 7);
        }
        QDBusMessage call = QDBusMessage::createMethodCall("org.xfce.Xfconf", "/org/xfce/Xfconf",
                                                           "org.xfce.Xfconf", "GetProperty");
        call << "xfce4-desktop"
             << "/backdrop/screen0/monitorVirtual-1/workspace0/last-image";
        const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
        return reply.arguments().isEmpty()
                   ? ""
                   : reply.arguments()[0].value<QDBusVariant>().variant().toString().toStdString();
    }

    TempDir dir_;
    const std::string picture_ = "/pics/sea.bmp";
};

// The caller has its answer while the service still holds the call; the
// service's reply, whenever it comes, is taken from the event loop.
TEST_P(Waiting, AHungServiceNeverHoldsTheCaller)
{
    const auto desktop = Start(true);
    ASSERT_TRUE(ApplyDesktopWallpaper(picture_, WallpaperStyle::Centred));
    EXPECT_EQ(CurrentWallpaperApply(), WallpaperApplyState::Pending);
    EXPECT_EQ(desktop->Calls(), QStringList{GetParam().method}) << "held, unanswered";
    desktop->Release();
    ASSERT_EQ(Settled(), WallpaperApplyState::Applied);
    EXPECT_EQ(Shown(), picture_);
    EXPECT_EQ(WallpaperApplyTries(), 1);
}

// No answer in time counts as not ready yet: asked again, and applied once
// the service answers.
TEST_P(Waiting, AServiceThatAnswersLateStillGetsThePicture)
{
    wallpaper::CurrentWaitPlan().callTimeoutMs = 200;
    wallpaper::CurrentWaitPlan().firstPauseMs = 50;
    const auto desktop = Start(true);
    ASSERT_TRUE(ApplyDesktopWallpaper(picture_, WallpaperStyle::Centred));
    ASSERT_TRUE(RunUntil([&] { return desktop->Calls().size() >= 2; }))
        << "not asked again after no answer came";
    EXPECT_EQ(CurrentWallpaperApply(), WallpaperApplyState::Pending);
    // Long enough for every call to be answered in time from now on.
    wallpaper::CurrentWaitPlan().callTimeoutMs = 25000;
    desktop->Release();
    ASSERT_EQ(Settled(), WallpaperApplyState::Applied);
    EXPECT_EQ(Shown(), picture_);
}

// While the service is not on the bus nothing is asked (the pauses for a
// service that is up are short here, so asking again would show); its name
// appearing brings the picture, on XFCE once xfdesktop has written its
// folders, which the settings service tells.
TEST_P(Waiting, ANameThatAppearsLateGetsThePictureWithoutPolling)
{
    wallpaper::CurrentWaitPlan().firstPauseMs = 20;
    wallpaper::CurrentWaitPlan().longestPauseMs = 20;
    ASSERT_TRUE(ApplyDesktopWallpaper(picture_, WallpaperStyle::Centred));
    RunFor(1000);
    EXPECT_EQ(CurrentWallpaperApply(), WallpaperApplyState::Pending);
    EXPECT_EQ(WallpaperApplyTries(), 2) << "the first try and one once listening, no more";
    const auto desktop = Start(false, true);
    ASSERT_EQ(Settled(), WallpaperApplyState::Applied);
    EXPECT_GE(WallpaperApplyTries(), 3);
    EXPECT_LE(WallpaperApplyTries(), 4) << "once up, asked when the name came and when told";
    EXPECT_EQ(Shown(), picture_);
}

INSTANTIATE_TEST_SUITE_P(Desktops, Waiting,
                         ::testing::Values(Desk{"Plasma", "kde", "evaluateScript"},
                                           Desk{"Xfce", "xfce", "GetAllProperties"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace pictoday::testing

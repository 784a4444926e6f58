// The picture a start expects is made ready for the root window ahead of
// its apply (ExpectDesktopWallpaper): nothing shows it before, and the apply
// shows exactly what it asks for, made ready or not.
#include <QImage>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>

#include "Helpers.h"
#include "StalledMount.h"
#include "X11Root.h"
#include "platform/DesktopWallpaper.h"
#include "platform/DesktopWallpaperTesting.h"
#include "platform/linux/wallpaper/desktop_apply.h"

namespace pictoday::testing {
namespace {

using Find = std::function<std::optional<ExpectedWallpaper>()>;

Find Expecting(const std::string& path, WallpaperStyle style)
{
    return [path, style] { return ExpectedWallpaper{path, style}; };
}

class X11Ahead : public X11Wallpaper {
protected:
    // The root shows a picture of its own first, so that any change shows.
    void SetUp() override
    {
        X11Wallpaper::SetUp();
        ASSERT_TRUE(ApplyDesktopWallpaper(Save(dir_, "before.png", Pattern(300, 200).mirrored()),
                                          WallpaperStyle::Tiled));
        before_ = Root();
        published_ = Published("_XROOTPMAP_ID");
        settled_ = Count().pixmaps;
    }
    void TearDown() override
    {
        DropExpectedDesktopWallpaper();
        X11Wallpaper::TearDown();
    }

    // Waits (bounded) until the server holds `pixmaps` pixmaps.
    static bool AwaitPixmaps(int pixmaps)
    {
        for (int i = 0; i < 1000; ++i) {
            if (Count().pixmaps == pixmaps)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    void ExpectNothingShown() const
    {
        EXPECT_TRUE(Root() == before_) << "the root changed before any apply";
        EXPECT_EQ(Published("_XROOTPMAP_ID"), published_);
    }

    // What the same apply shows when nothing was made ready for it.
    static void ExpectSameAsAPlainApply(const std::optional<std::string>& path,
                                        WallpaperStyle style)
    {
        const QImage shown = Root();
        ASSERT_EQ(ApplyDesktopWallpaper(path, style), true);
        EXPECT_EQ(Difference(shown, Root()), "");
    }

    TempDir dir_;
    QImage before_;
    xcb_pixmap_t published_ = XCB_NONE;
    int settled_ = 0;
};

TEST_F(X11Ahead, ExpectedPictureIsUploadedUnshownThenShownByItsApply)
{
    const std::string day = Save(dir_, "day.bmp", Pattern(640, 400));
    const int ready = WallpapersReadyAhead();
    ExpectDesktopWallpaper(Expecting(day, WallpaperStyle::Centred));
    ASSERT_TRUE(AwaitPixmaps(settled_ + 1)) << "the expected picture was never uploaded";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ExpectNothingShown();

    ASSERT_TRUE(ApplyDesktopWallpaper(day, WallpaperStyle::Centred));
    EXPECT_EQ(WallpapersReadyAhead(), ready + 1) << "the apply did not take the picture made ready";
    ExpectPublished(Root());
    EXPECT_EQ(Count().pixmaps, settled_);
    ExpectSameAsAPlainApply(day, WallpaperStyle::Centred);
}

TEST_F(X11Ahead, DroppedExpectationShowsNothingAndFreesItsPicture)
{
    const std::string day = Save(dir_, "day.bmp", Pattern(640, 400));
    const int ready = WallpapersReadyAhead();
    ExpectDesktopWallpaper(Expecting(day, WallpaperStyle::Tiled));
    ASSERT_TRUE(AwaitPixmaps(settled_ + 1));
    DropExpectedDesktopWallpaper();
    EXPECT_TRUE(AwaitPixmaps(settled_)) << "the dropped picture stayed on the server";
    ExpectNothingShown();

    ASSERT_TRUE(ApplyDesktopWallpaper(day, WallpaperStyle::Tiled));
    EXPECT_EQ(WallpapersReadyAhead(), ready);
}

// An apply for something else than what was made ready, or for a file that
// has changed since, shows what a plain apply would, and leaves one picture
// on the server.
struct Mismatch {
    const char* name;
    bool bitmap = true;   // the expected file, else a PNG
    bool uploaded = true; // made ready ahead, which is awaited
    std::function<void(const std::string& expected, const TempDir&)> meanwhile;
    std::optional<WallpaperStyle> applyStyle; // Centred is expected
    std::optional<std::string> applyName;     // the expected file; "-": no picture
    bool findThrows = false;
    friend void PrintTo(const Mismatch& m, std::ostream* os) { *os << m.name; }
};

class X11AheadMismatch : public X11Ahead, public ::testing::WithParamInterface<Mismatch> {};

TEST_P(X11AheadMismatch, ApplyShowsWhatItAsksFor)
{
    const Mismatch& m = GetParam();
    const QImage pattern = Pattern(320, 240);
    const std::string expected = Save(dir_, m.bitmap ? "day.bmp" : "day.png", pattern);
    Save(dir_, "other.bmp", pattern.mirrored(true, false));
    const int ready = WallpapersReadyAhead();
    Find find = Expecting(expected, WallpaperStyle::Centred);
    if (m.findThrows)
        find = []() -> std::optional<ExpectedWallpaper> { throw std::runtime_error("unreadable"); };
    ExpectDesktopWallpaper(find);
    if (m.uploaded)
        ASSERT_TRUE(AwaitPixmaps(settled_ + 1));
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    if (m.meanwhile)
        m.meanwhile(expected, dir_);
    ExpectNothingShown();

    std::optional<std::string> path = expected;
    if (m.applyName)
        path = *m.applyName == "-" ? std::nullopt : std::optional(dir_ / *m.applyName);
    const WallpaperStyle style = m.applyStyle.value_or(WallpaperStyle::Centred);
    ASSERT_TRUE(ApplyDesktopWallpaper(path, style));
    EXPECT_EQ(WallpapersReadyAhead(), ready);
    EXPECT_TRUE(AwaitPixmaps(path ? settled_ : settled_ - 1)) << "a picture left on the server";
    ExpectSameAsAPlainApply(path, style);
}

void Rewrite(const std::string& path, const TempDir&)
{
    // The same size, other pixels: only its change time tells.
    ASSERT_TRUE(Pattern(320, 240).mirrored(false, true).save(QString::fromStdString(path)));
}

void ReplaceByAnother(const std::string& path, const TempDir& dir)
{
    ASSERT_EQ(std::rename((dir / "other.bmp").c_str(), path.c_str()), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, X11AheadMismatch,
    ::testing::Values(Mismatch{"AnotherPicture", true, true, nullptr, {}, "other.bmp"},
                      Mismatch{"AnotherStyle", true, true, nullptr, WallpaperStyle::Tiled, {}},
                      Mismatch{"NoPicture", true, true, nullptr, {}, "-"},
                      Mismatch{"FileRewritten", true, true, Rewrite, {}, {}},
                      Mismatch{"FileReplaced", true, true, ReplaceByAnother, {}, {}},
                      // Read by the toolkit's readers, at the apply only.
                      Mismatch{"NotABitmap", false, false, nullptr, {}, {}},
                      Mismatch{"NothingFound", true, false, nullptr, {}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected picture lies on a mount whose server has gone: its read,
// begun ahead, never returns, and the apply gives up on it as on any other.
TEST_F(X11Ahead, ApplyReturnsWhenTheExpectedPictureStalls)
{
    const std::string at = dir_ / "mount";
    ASSERT_EQ(::mkdir(at.c_str(), 0700), 0);
    StalledMount mount(at, "day.bmp", 4u << 20);
    if (!mount.WhyNot().empty())
        GTEST_SKIP() << "no FUSE mount here: " << mount.WhyNot();
    std::atomic<bool> asked{false};
    ExpectDesktopWallpaper([&asked, path = mount.Path()] {
        asked = true;
        return ExpectedWallpaper{path, WallpaperStyle::Centred};
    });
    for (int i = 0; i < 1000 && !asked; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // its read under way

    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(ApplyDesktopWallpaper(mount.Path(), WallpaperStyle::Centred));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30))
        << "the apply waited for the stalled picture";
    ExpectNothingShown();
}

} // namespace
} // namespace pictoday::testing

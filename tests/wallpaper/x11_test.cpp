// The X11 back end against the sandbox's own Xvfb (1280x800, started with
// -noreset, so the root window keeps what is set on it).
#include <QImage>
#include <QPainter>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include "Helpers.h"
#include "X11Root.h"
#include "platform/DesktopWallpaper.h"
#include "platform/DesktopWallpaperTesting.h"
#include "platform/linux/wallpaper/desktop_apply.h"

namespace pictoday::testing {
namespace {

struct Placement {
    const char* name;
    const char* file;
    int width, height;
    WallpaperStyle style;
    friend void PrintTo(const Placement& p, std::ostream* os) { *os << p.name; }
};

class X11Placement : public X11Wallpaper, public ::testing::WithParamInterface<Placement> {};

TEST_P(X11Placement, RootShowsThePictureWhereItBelongs)
{
    const Placement& p = GetParam();
    TempDir dir;
    const QImage picture = Pattern(p.width, p.height);
    ASSERT_TRUE(ApplyDesktopWallpaper(Save(dir, p.file, picture), p.style));

    const QImage root = Root();
    const int left = (Width() - p.width) / 2, top = (Height() - p.height) / 2;
    for (int y = 0; y < Height(); ++y)
        for (int x = 0; x < Width(); ++x) {
            QRgb expected = Desktop;
            if (p.style == WallpaperStyle::Tiled)
                expected = PatternAt(x % p.width, y % p.height);
            else if (x >= left && x < left + p.width && y >= top && y < top + p.height)
                expected = PatternAt(x - left, y - top);
            if (root.pixel(x, y) != expected) {
                ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << root.pixel(x, y)
                              << ", not " << expected;
                return;
            }
        }
    ExpectPublished(root);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, X11Placement,
    ::testing::Values(
        Placement{"CentredBitmap", "small.bmp", 200, 100, WallpaperStyle::Centred},
        // The bitmap's rows go to the server as they are, no copy between.
        Placement{"CentredScreenSizedBitmap", "screen.bmp", 1280, 800, WallpaperStyle::Centred},
        Placement{"TiledBitmap", "tile.bmp", 97, 61, WallpaperStyle::Tiled},
        Placement{"TiledPng", "tile.png", 97, 61, WallpaperStyle::Tiled},
        Placement{"CentredLargerThanScreen", "large.bmp", 2000, 1000, WallpaperStyle::Centred},
        Placement{"TiledLargerThanScreen", "large.png", 1500, 900, WallpaperStyle::Tiled}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(X11Wallpaper, NoPathLeavesTheDesktopColourAndFreesThePicture)
{
    TempDir dir;
    const Resources before = Count();
    ASSERT_TRUE(ApplyDesktopWallpaper(Save(dir, "a.bmp", Pattern(64, 64)), WallpaperStyle::Tiled));
    ASSERT_TRUE(ApplyDesktopWallpaper(std::nullopt, WallpaperStyle::Tiled));

    EXPECT_EQ(Published("_XROOTPMAP_ID"), static_cast<xcb_pixmap_t>(XCB_NONE));
    EXPECT_EQ(Published("ESETROOT_PMAP_ID"), static_cast<xcb_pixmap_t>(XCB_NONE));
    QImage plain(Width(), Height(), QImage::Format_RGB32);
    plain.fill(Desktop);
    EXPECT_TRUE(Root() == plain);
    // The retained setter from before this test, if any, is gone too.
    const Resources after = Count();
    EXPECT_LE(after.pixmaps, before.pixmaps);
    EXPECT_LE(after.clients, before.clients);
}

TEST_F(X11Wallpaper, UnreadablePictureChangesNothing)
{
    TempDir dir;
    ASSERT_TRUE(
        ApplyDesktopWallpaper(Save(dir, "shown.png", Pattern(50, 40)), WallpaperStyle::Tiled));
    const QImage shown = Root();
    const xcb_pixmap_t published = Published("_XROOTPMAP_ID");
    WriteBytes(dir / "garbage.bmp", "BM this is no bitmap");

    for (const std::string& path : {dir / "missing.bmp", dir / "garbage.bmp", dir.Dir()}) {
        EXPECT_FALSE(ApplyDesktopWallpaper(path, WallpaperStyle::Centred)) << path;
        EXPECT_TRUE(Root() == shown) << path;
        EXPECT_EQ(Published("_XROOTPMAP_ID"), published) << path;
        EXPECT_EQ(Published("ESETROOT_PMAP_ID"), published) << path;
    }
}

TEST_F(X11Wallpaper, RepeatedAppliesKeepOnePictureOnTheServer)
{
    TempDir dir;
    const std::string small = Save(dir, "small.png", Pattern(30, 20));
    const std::string large = Save(dir, "large.bmp", Pattern(1400, 900));
    ASSERT_TRUE(ApplyDesktopWallpaper(small, WallpaperStyle::Centred));
    const Resources settled = Count();

    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(ApplyDesktopWallpaper(i % 2 ? small : large,
                                          i % 3 ? WallpaperStyle::Tiled : WallpaperStyle::Centred));
    const Resources after = Count();
    EXPECT_EQ(after.pixmaps, settled.pixmaps);
    EXPECT_EQ(after.clients, settled.clients);
    ExpectPublished(Root());
}

// Another setter's pixmap is only freed when both atoms name it; a program
// that published _XROOTPMAP_ID alone keeps its pixmap.
TEST_F(X11Wallpaper, ForeignPixmapNamedByOneAtomSurvives)
{
    TempDir dir;
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_pixmap_t foreign = xcb_generate_id(other);
    xcb_create_pixmap(other, screen_->root_depth, foreign, screen_->root, 8, 8);
    xcb_change_property(other, XCB_PROP_MODE_REPLACE, screen_->root, Atom("_XROOTPMAP_ID"),
                        XCB_ATOM_PIXMAP, 32, 1, &foreign);
    free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));

    EXPECT_TRUE(ApplyDesktopWallpaper(Save(dir, "p.bmp", Pattern(10, 10)), WallpaperStyle::Tiled));
    auto geometry = Own(xcb_get_geometry_reply(other, xcb_get_geometry(other, foreign), nullptr));
    EXPECT_TRUE(geometry) << "the other program's pixmap was freed";
    EXPECT_EQ(xcb_connection_has_error(other), 0) << "the other program was killed";
    xcb_disconnect(other);
}

// Two monitors side by side each get the picture in their middle, whether
// the toolkit decodes it or the bitmap is read row by row.
TEST_F(X11Wallpaper, CentredOnEveryMonitor)
{
    // The left monitor takes the output, which replaces its automatic one.
    // (xrandr: libxcb's SetMonitor request is sent with a broken length.)
    const int half = Width() / 2;
    const QString size = QStringLiteral("%1/170x%2/270").arg(half).arg(Height());
    ASSERT_EQ(
        RunProgram("xrandr", {"--setmonitor", "PICTODAY-LEFT", size + "+0+0", "screen"}).exitCode,
        0);
    ASSERT_EQ(RunProgram("xrandr", {"--setmonitor", "PICTODAY-RIGHT",
                                    size + QStringLiteral("+%1+0").arg(half), "none"})
                  .exitCode,
              0);
    const Outcome listed = RunProgram("xrandr", {"--listmonitors"});
    const bool two = listed.out.startsWith("Monitors: 2");

    TempDir dir;
    const int w = 101, h = 81; // odd: the centre is rounded
    const QImage picture = Pattern(w, h);
    struct Shown {
        const char* file;
        bool applied = false;
        QImage root = {};
    };
    std::vector<Shown> shown{{"m.png"}, {"m.bmp"}};
    for (Shown& s : shown) {
        if (!two)
            break;
        s.applied = ApplyDesktopWallpaper(Save(dir, s.file, picture), WallpaperStyle::Centred);
        s.root = Root();
    }
    for (const char* name : {"PICTODAY-LEFT", "PICTODAY-RIGHT"})
        RunProgram("xrandr", {"--delmonitor", name});
    ASSERT_TRUE(two) << listed.out.toStdString();

    QImage expected(Width(), Height(), QImage::Format_RGB32);
    expected.fill(Desktop);
    QPainter painter(&expected);
    for (int i = 0; i < 2; ++i)
        painter.drawImage(i * half + (half - w) / 2, (Height() - h) / 2, picture);
    painter.end();
    for (const Shown& s : shown) {
        ASSERT_TRUE(s.applied) << s.file;
        EXPECT_EQ(Difference(s.root, expected), "") << s.file;
    }
}

// A server of its own, 16 bits a pixel, for as long as the object lives.
class SixteenBitServer {
public:
    explicit SixteenBitServer(const std::string& log)
    {
        int fds[2];
        if (::pipe(fds) != 0)
            return;
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",       "-displayfd", fd.c_str(), "-screen", "0",
                              "320x200x16", "-nolisten",  "tcp",      nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT, 0600);
        if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv),
                         environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // The number comes once the server listens; end of file if it died.
        std::string number;
        char c;
        ssize_t n;
        while ((n = ::read(fds[0], &c, 1)) == 1 || (n < 0 && errno == EINTR))
            if (n == 1) {
                if (c == '\n')
                    break;
                number += c;
            }
        ::close(fds[0]);
        if (pid_ > 0 && !number.empty())
            display_ = ":" + number;
    }
    ~SixteenBitServer()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    SixteenBitServer(const SixteenBitServer&) = delete;
    SixteenBitServer& operator=(const SixteenBitServer&) = delete;

    // Empty when the server did not start.
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

// Applies on another display, the sandbox's own named again afterwards.
bool ApplyOn(const std::string& display, const std::string& path, WallpaperStyle style)
{
    const char* current = std::getenv("DISPLAY");
    const std::optional<std::string> saved =
        current ? std::optional<std::string>(current) : std::nullopt;
    ::setenv("DISPLAY", display.c_str(), 1);
    const bool applied = ApplyDesktopWallpaper(path, style);
    if (saved)
        ::setenv("DISPLAY", saved->c_str(), 1);
    else
        ::unsetenv("DISPLAY");
    return applied;
}

std::uint16_t Rgb565(QRgb c)
{
    return static_cast<std::uint16_t>((qRed(c) >> 3) << 11 | (qGreen(c) >> 2) << 5 | qBlue(c) >> 3);
}

// Channels narrower than 8 bits keep their top bits, for a bitmap read row
// by row as for a picture the toolkit decodes.
TEST_F(X11Wallpaper, SixteenBitServerGetsRgb565)
{
    TempDir dir;
    SixteenBitServer server(dir / "xvfb.log");
    ASSERT_FALSE(server.Display().empty()) << "Xvfb did not start: " << ReadBytes(dir / "xvfb.log");
    xcb_connection_t* c = xcb_connect(server.Display().c_str(), nullptr);
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> own(c, &xcb_disconnect);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    const int width = screen->width_in_pixels, height = screen->height_in_pixels;
    ASSERT_EQ(screen->root_depth, 16);
    const xcb_visualtype_t* visual = nullptr;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d))
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v))
            if (v.data->visual_id == screen->root_visual)
                visual = v.data;
    ASSERT_TRUE(visual);
    ASSERT_EQ(visual->red_mask, 0xf800u);
    ASSERT_EQ(visual->green_mask, 0x07e0u);
    ASSERT_EQ(visual->blue_mask, 0x001fu);

    struct Case {
        const char* file;
        int w, h;
        WallpaperStyle style;
    };
    for (const Case& k : {Case{"centred.bmp", 101, 61, WallpaperStyle::Centred},
                          Case{"tiled.png", 37, 23, WallpaperStyle::Tiled}}) {
        ASSERT_TRUE(ApplyOn(server.Display(), Save(dir, k.file, Pattern(k.w, k.h)), k.style))
            << k.file;
        auto reply =
            Own(xcb_get_image_reply(c,
                                    xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0,
                                                  std::uint16_t(width), std::uint16_t(height), ~0u),
                                    nullptr));
        ASSERT_TRUE(reply) << k.file;
        ASSERT_EQ(reply->depth, 16);
        const std::uint8_t* data = xcb_get_image_data(reply.get());
        const int stride = xcb_get_image_data_length(reply.get()) / height;
        ASSERT_GE(stride, width * 2);
        const bool msbFirst = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
        const int left = (width - k.w) / 2, top = (height - k.h) / 2;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                QRgb colour = Desktop;
                if (k.style == WallpaperStyle::Tiled)
                    colour = PatternAt(x % k.w, y % k.h);
                else if (x >= left && x < left + k.w && y >= top && y < top + k.h)
                    colour = PatternAt(x - left, y - top);
                const std::uint8_t* p = data + y * stride + x * 2;
                const auto got =
                    static_cast<std::uint16_t>(msbFirst ? p[0] << 8 | p[1] : p[1] << 8 | p[0]);
                if (got != Rgb565(colour)) {
                    ADD_FAILURE() << k.file << ": pixel " << x << "," << y << " is " << std::hex
                                  << got << ", not " << Rgb565(colour);
                    return;
                }
            }
    }
}

} // namespace
} // namespace pictoday::testing

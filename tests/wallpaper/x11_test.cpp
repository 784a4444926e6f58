// The X11 back end against the sandbox's own Xvfb (1280x800, started with
// -noreset, so the root window keeps what is set on it).
#include <QImage>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include "Helpers.h"
#include "platform/Wallpaper.h"
#include "platform/wallpaper/BackEnds.h"

namespace pictoday::testing {
namespace {

using wallpaper::kDesktopColour;

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> Own(T* raw)
{
    return Reply<T>(raw, &std::free);
}

constexpr QRgb Desktop = 0xff000000u | kDesktopColour;

class X11Wallpaper : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through tests/sandbox --display";
        c_ = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(c_), 0);
        screen_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        ASSERT_EQ(screen_->root_depth, 24); // the pixel decoding below assumes 8 bits a channel
    }
    static void TearDownTestSuite() { xcb_disconnect(c_); }

    void SetUp() override { ForceWallpaperBackEnd("x11"); }
    void TearDown() override { ForceWallpaperBackEnd(""); }

    static int Width() { return screen_->width_in_pixels; }
    static int Height() { return screen_->height_in_pixels; }

    // What the drawable shows, as 0xffRRGGBB a pixel.
    static QImage Grab(xcb_drawable_t drawable, int width, int height)
    {
        auto reply = Own(xcb_get_image_reply(c_,
                                             xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable,
                                                           0, 0, static_cast<uint16_t>(width),
                                                           static_cast<uint16_t>(height), ~0u),
                                             nullptr));
        if (!reply)
            return {};
        QImage image(width, height, QImage::Format_RGB32);
        const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply.get()));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, 0xff000000u | (data[y * width + x] & 0xffffffu));
        return image;
    }
    static QImage Root() { return Grab(screen_->root, Width(), Height()); }

    static xcb_atom_t Atom(const char* name)
    {
        auto reply = Own(xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        return reply->atom;
    }

    static xcb_pixmap_t Published(const char* atomName)
    {
        auto reply = Own(xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, screen_->root, Atom(atomName), XCB_ATOM_PIXMAP, 0, 1),
            nullptr));
        if (!reply || reply->type != XCB_ATOM_PIXMAP ||
            xcb_get_property_value_length(reply.get()) != 4)
            return XCB_NONE;
        return *static_cast<xcb_pixmap_t*>(xcb_get_property_value(reply.get()));
    }

    struct Resources {
        int clients = 0;
        int pixmaps = 0;
    };
    // Everything the server holds for all clients, retained ones included.
    static Resources Count()
    {
        Resources total;
        auto clients = Own(xcb_res_query_clients_reply(c_, xcb_res_query_clients(c_), nullptr));
        EXPECT_TRUE(clients) << "X-Resource extension missing";
        if (!clients)
            return total;
        for (auto it = xcb_res_query_clients_clients_iterator(clients.get()); it.rem;
             xcb_res_client_next(&it)) {
            ++total.clients;
            auto resources = Own(xcb_res_query_client_resources_reply(
                c_, xcb_res_query_client_resources(c_, it.data->resource_base), nullptr));
            if (!resources)
                continue;
            for (auto type = xcb_res_query_client_resources_types_iterator(resources.get());
                 type.rem; xcb_res_type_next(&type))
                if (type.data->resource_type == XCB_ATOM_PIXMAP)
                    total.pixmaps += static_cast<int>(type.data->count);
        }
        return total;
    }

    // The picture must be what both atoms name and what the root shows.
    static void ExpectPublished(const QImage& root)
    {
        const xcb_pixmap_t pixmap = Published("_XROOTPMAP_ID");
        ASSERT_NE(pixmap, XCB_NONE);
        EXPECT_EQ(Published("ESETROOT_PMAP_ID"), pixmap);
        auto geometry = Own(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, pixmap), nullptr));
        ASSERT_TRUE(geometry) << "the published pixmap is gone";
        EXPECT_EQ(geometry->width, Width());
        EXPECT_EQ(geometry->height, Height());
        EXPECT_TRUE(Grab(pixmap, Width(), Height()) == root);
    }

    static std::string Save(const TempDir& dir, const std::string& name, const QImage& image)
    {
        const std::string path = dir / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        return path;
    }

    static xcb_connection_t* c_;
    static xcb_screen_t* screen_;
};

xcb_connection_t* X11Wallpaper::c_ = nullptr;
xcb_screen_t* X11Wallpaper::screen_ = nullptr;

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

// Two monitors side by side each get the picture in their middle.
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
    ASSERT_TRUE(listed.out.startsWith("Monitors: 2")) << listed.out.toStdString();

    TempDir dir;
    const int w = 100, h = 80;
    const bool applied =
        ApplyDesktopWallpaper(Save(dir, "m.png", Pattern(w, h)), WallpaperStyle::Centred);
    const QImage root = Root();
    for (const char* name : {"PICTODAY-LEFT", "PICTODAY-RIGHT"})
        RunProgram("xrandr", {"--delmonitor", name});
    ASSERT_TRUE(applied);

    const int top = (Height() - h) / 2;
    for (int i = 0; i < 2; ++i) {
        const int left = i * half + (half - w) / 2;
        EXPECT_EQ(root.pixel(left, top), PatternAt(0, 0)) << "monitor " << i;
        EXPECT_EQ(root.pixel(left + w - 1, top + h - 1), PatternAt(w - 1, h - 1))
            << "monitor " << i;
        EXPECT_EQ(root.pixel(left - 1, top), Desktop) << "monitor " << i;
    }
    EXPECT_EQ(root.pixel(Width() / 2, Height() / 2), Desktop)
        << "a copy centred on the whole screen";
}

} // namespace
} // namespace pictoday::testing

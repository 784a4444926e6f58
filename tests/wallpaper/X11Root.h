/*
 * Reads back from the X server what a wallpaper apply left there. One connection, opened before
 * the first test of the suite and closed after the last, serves the static helpers, so they work
 * only between those two points. A test can save a picture, apply it, compare the root with the
 * expected image, then follow the published atoms to their pixmap. Counts of clients and pixmaps
 * taken at two moments show whether the server holds more than before.
 */
#pragma once
// The X11 back end's tests against the sandbox's own Xvfb (1280x800, started
// with -noreset, so the root window keeps what is set on it): what the root
// shows, what it publishes, and what the server holds.
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <xcb/res.h>
#include <xcb/xcb.h>

#include "Helpers.h"
#include "TempDir.h"
#include "platform/DesktopWallpaper.h"
#include "platform/DesktopWallpaperTesting.h"

namespace pictoday::testing {

template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
// Takes over a reply that xcb allocated with malloc and leaves to the caller to free. A null reply
// is fine to pass: the pointer is then empty and nothing is freed.
template <typename T> Reply<T> Own(T* raw)
{
    return Reply<T>(raw, &std::free);
}

// Carries the same full alpha that Grab gives its pixels, so the two compare equal.
constexpr QRgb Desktop = 0xff000000u | kDesktopColour;

class X11Wallpaper : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through tests/sandbox --display";
        // xcb_connect returns a connection object even when it fails, so the error has to be asked
        // for.
        c_ = xcb_connect(nullptr, nullptr);
        ASSERT_EQ(xcb_connection_has_error(c_), 0);
        // Points into the setup data that the connection owns, so it is valid only until the
        // disconnect.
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
        // An X error, such as a drawable that no longer exists, gives no reply. The empty image
        // then fails the size check in Difference.
        if (!reply)
            return {};
        QImage image(width, height, QImage::Format_RGB32);
        const auto* data = reinterpret_cast<const uint32_t*>(xcb_get_image_data(reply.get()));
        // Reads one 32-bit word a pixel with no gap between rows. The top byte carries no colour
        // at depth 24, so it is masked off and replaced by full alpha.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, 0xff000000u | (data[y * width + x] & 0xffffffu));
        return image;
    }
    static QImage Root() { return Grab(screen_->root, Width(), Height()); }

    // The first pixel that differs, or nothing.
    static std::string Difference(const QImage& shown, const QImage& expected)
    {
        if (shown.size() != expected.size())
            return "not the size expected";
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != expected.pixel(x, y)) {
                    char text[80];
                    std::snprintf(text, sizeof text, "pixel %d,%d is %08x, not %08x", x, y,
                                  shown.pixel(x, y), expected.pixel(x, y));
                    return text;
                }
        return {};
    }

    static xcb_atom_t Atom(const char* name)
    {
        // The 0 has the server create an atom it doesn't know, so a name nobody has used still
        // gives a valid atom and the property is simply found absent.
        auto reply = Own(xcb_intern_atom_reply(
            c_, xcb_intern_atom(c_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        return reply->atom;
    }

    static xcb_pixmap_t Published(const char* atomName)
    {
        // Asks for one 32-bit unit and leaves the property in place. An absent property comes back
        // with type None and one of another type with its own type, so both end as XCB_NONE below.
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
        // The fixture's own connection is in the list too, so compare two counts instead of
        // expecting a fixed number.
        auto clients = Own(xcb_res_query_clients_reply(c_, xcb_res_query_clients(c_), nullptr));
        EXPECT_TRUE(clients) << "X-Resource extension missing";
        if (!clients)
            return total;
        for (auto it = xcb_res_query_clients_clients_iterator(clients.get()); it.rem;
             xcb_res_client_next(&it)) {
            ++total.clients;
            auto resources = Own(xcb_res_query_client_resources_reply(
                c_, xcb_res_query_client_resources(c_, it.data->resource_base), nullptr));
            // A client can leave between the list and this query; it stays counted, with no
            // pixmaps added.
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
        // A failed ASSERT leaves only this helper, and the calling test goes on.
        const xcb_pixmap_t pixmap = Published("_XROOTPMAP_ID");
        ASSERT_NE(pixmap, XCB_NONE);
        EXPECT_EQ(Published("ESETROOT_PMAP_ID"), pixmap);
        auto geometry = Own(xcb_get_geometry_reply(c_, xcb_get_geometry(c_, pixmap), nullptr));
        ASSERT_TRUE(geometry) << "the published pixmap is gone";
        EXPECT_EQ(geometry->width, Width());
        EXPECT_EQ(geometry->height, Height());
        // Compares the pixmap with the image passed in; the root window itself is not grabbed
        // here.
        EXPECT_TRUE(Grab(pixmap, Width(), Height()) == root);
    }

    // The suffix of the name picks the image format. A failed save is reported, but the path is
    // returned all the same.
    static std::string Save(const TempDir& dir, const std::string& name, const QImage& image)
    {
        const std::string path = dir / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        return path;
    }

    inline static xcb_connection_t* c_ = nullptr;
    inline static xcb_screen_t* screen_ = nullptr;
};

} // namespace pictoday::testing

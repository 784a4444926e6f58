#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include "platform/DesktopWallpaper.h"
#include "platform/linux/x11/bmp_canvas.h"
#include "platform/linux/x11/composition.h"
#include "platform/linux/x11/picture_file.h"
#include "platform/linux/x11/root_picture.h"

namespace pictoday::wallpaper {

namespace {

struct Connection {
    xcb_connection_t* c = nullptr;
    int screenNumber = 0;
    Connection() : c(xcb_connect(nullptr, &screenNumber)) {}
    ~Connection() { xcb_disconnect(c); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool ok() const { return xcb_connection_has_error(c) == 0; }
};

template <typename T> struct Reply {
    T* p;
    explicit Reply(T* raw) : p(raw) {}
    ~Reply() { std::free(p); }
    Reply(const Reply&) = delete;
    Reply& operator=(const Reply&) = delete;
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

xcb_screen_t* ScreenOf(xcb_connection_t* c, int number)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (; it.rem; xcb_screen_next(&it), --number)
        if (number == 0)
            return it.data;
    return nullptr;
}

xcb_visualtype_t* RootVisual(const xcb_screen_t* screen)
{
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem;
         xcb_depth_next(&depths))
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem;
             xcb_visualtype_next(&visuals))
            if (visuals.data->visual_id == screen->root_visual)
                return visuals.data;
    return nullptr;
}

const xcb_format_t* FormatFor(xcb_connection_t* c, std::uint8_t depth)
{
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_format_t* formats = xcb_setup_pixmap_formats(setup);
    for (int i = 0, n = xcb_setup_pixmap_formats_length(setup); i < n; ++i)
        if (formats[i].depth == depth)
            return &formats[i];
    return nullptr;
}

xcb_intern_atom_cookie_t InternAtom(xcb_connection_t* c, const char* name)
{
    return xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
}

xcb_atom_t Atom(xcb_connection_t* c, xcb_intern_atom_cookie_t cookie)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

xcb_pixmap_t PixmapProperty(xcb_connection_t* c, xcb_window_t root, xcb_atom_t atom)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, atom, XCB_ATOM_PIXMAP, 0, 1), nullptr));
    if (!reply || reply->type != XCB_ATOM_PIXMAP || reply->format != 32 ||
        xcb_get_property_value_length(reply.p) != 4)
        return XCB_NONE;
    return *static_cast<const xcb_pixmap_t*>(xcb_get_property_value(reply.p));
}

// Where a centred picture goes: every monitor, or the whole root without RandR 1.5.
std::vector<QRect> Monitors(xcb_connection_t* c, const xcb_screen_t* screen)
{
    const QRect whole(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    std::vector<QRect> monitors;
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr && randr->present) {
        Reply<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
        if (version && (version->major_version > 1 || version->minor_version >= 5)) {
            Reply<xcb_randr_get_monitors_reply_t> reply(xcb_randr_get_monitors_reply(
                c, xcb_randr_get_monitors(c, screen->root, 1), nullptr));
            if (reply)
                for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.p); it.rem;
                     xcb_randr_monitor_info_next(&it)) {
                    const QRect area =
                        QRect(it.data->x, it.data->y, it.data->width, it.data->height) & whole;
                    if (!area.isEmpty())
                        monitors.push_back(area);
                }
        }
    }
    if (monitors.empty())
        monitors.push_back(whole);
    return monitors;
}

// Where one 8-bit channel goes in a server pixel; worked out once, not per pixel.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 8;
    explicit Channel(std::uint32_t m)
        : mask(m), shift(m ? std::countr_zero(m) : 0), bits(m ? std::popcount(m) : 8)
    {
    }
    std::uint32_t operator()(int value) const
    {
        const std::uint32_t scaled = bits >= 8 ? static_cast<std::uint32_t>(value) << (bits - 8)
                                               : static_cast<std::uint32_t>(value) >> (8 - bits);
        return (scaled << shift) & mask;
    }
};

// How the server wants the root's pixels: a row of 0x??RRGGBB words in, the
// server's bytes out.
class ServerLayout {
public:
    // Nothing for a layout this does not handle (palette visuals).
    static std::optional<ServerLayout> Of(xcb_connection_t* c, const xcb_screen_t* screen)
    {
        const xcb_visualtype_t* visual = RootVisual(screen);
        const xcb_format_t* format = FormatFor(c, screen->root_depth);
        if (!visual || !format)
            return std::nullopt;
        const int bpp = format->bits_per_pixel;
        if ((visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR &&
             visual->_class != XCB_VISUAL_CLASS_DIRECT_COLOR) ||
            (bpp != 16 && bpp != 24 && bpp != 32))
            return std::nullopt;
        return ServerLayout(*visual, *format, screen->width_in_pixels,
                            xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST);
    }

    std::uint32_t Stride() const { return stride_; }
    // 0x00RRGGBB in 32 bits, in this machine's byte order: the usual 24-bit
    // TrueColor, where a row is its words with the top byte cleared.
    bool TakesWords() const { return words_; }

    void Write(const std::uint32_t* row, std::uint8_t* out) const
    {
        if (words_) {
            auto* pixels = reinterpret_cast<std::uint32_t*>(out);
            for (int x = 0; x < width_; ++x)
                pixels[x] = row[x] & 0xffffffu;
            return;
        }
        for (int x = 0; x < width_; ++x, out += bytes_) {
            const std::uint32_t pixel =
                red_(qRed(row[x])) | green_(qGreen(row[x])) | blue_(qBlue(row[x]));
            for (int b = 0; b < bytes_; ++b)
                out[msbFirst_ ? bytes_ - 1 - b : b] = static_cast<std::uint8_t>(pixel >> (8 * b));
        }
    }

private:
    ServerLayout(const xcb_visualtype_t& visual, const xcb_format_t& format, int width,
                 bool msbFirst)
        : red_(visual.red_mask), green_(visual.green_mask), blue_(visual.blue_mask),
          bytes_(format.bits_per_pixel / 8), width_(width), msbFirst_(msbFirst)
    {
        const std::uint32_t pad = format.scanline_pad / 8 ? format.scanline_pad / 8 : 1;
        stride_ = (static_cast<std::uint32_t>(width * bytes_) + pad - 1) / pad * pad;
        words_ = bytes_ == 4 && visual.red_mask == 0xff0000u && visual.green_mask == 0xff00u &&
                 visual.blue_mask == 0xffu && msbFirst == (std::endian::native == std::endian::big);
    }

    Channel red_, green_, blue_;
    int bytes_;
    int width_;
    bool msbFirst_;
    bool words_ = false;
    std::uint32_t stride_ = 0;
};

bool NoErrorsSoFar(xcb_connection_t* c)
{
    // The round trip makes the server handle everything sent before it, so
    // errors of unchecked requests are queued by now.
    Reply<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    bool clean = static_cast<bool>(sync);
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        if (event->response_type == 0)
            clean = false;
        std::free(event);
    }
    return clean && xcb_connection_has_error(c) == 0;
}

// Writes the server's bytes of rows [y, y + rows) at out, a row every stride
// bytes; false gives up the picture.
using StripWriter = std::function<bool(std::uint32_t y, std::uint32_t rows, std::uint8_t* out)>;

// A root-sized pixmap, sent in strips that fit one request each and are
// built one at a time in one small buffer.
xcb_pixmap_t UploadPixmap(xcb_connection_t* c, const xcb_screen_t* screen, std::uint32_t stride,
                          const StripWriter& write)
{
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    const std::uint16_t width = screen->width_in_pixels;
    const std::uint16_t height = screen->height_in_pixels;
    if (Reply<xcb_generic_error_t> error(
            xcb_request_check(c, xcb_create_pixmap_checked(c, screen->root_depth, pixmap,
                                                           screen->root, width, height)));
        error)
        return XCB_NONE;
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // Strips of about half a megabyte, though one request could carry the
    // whole screen: the server takes in a request whole before it handles it,
    // so small ones are drawn while the next is being built.
    constexpr std::uint32_t kStripBytes = 1u << 19;
    const std::uint32_t maxBytes =
        std::min(xcb_get_maximum_request_length(c) * 4u - 64, kStripBytes);
    const std::uint32_t rowsPerStrip = std::max<std::uint32_t>(1, maxBytes / stride);
    // The connection has sent a request's data by the time it returns, so
    // the buffer serves every strip.
    std::vector<std::uint8_t> strip(std::size_t{stride} *
                                    std::min<std::uint32_t>(rowsPerStrip, height));
    bool written = true;
    for (std::uint32_t y = 0; y < height && written; y += rowsPerStrip) {
        const std::uint32_t rows = std::min<std::uint32_t>(rowsPerStrip, height - y);
        written = write(y, rows, strip.data());
        if (written)
            xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, gc, width,
                          static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(y), 0,
                          screen->root_depth, rows * stride, strip.data());
    }
    xcb_free_gc(c, gc);
    if (!NoErrorsSoFar(c) || !written) {
        xcb_free_pixmap(c, pixmap);
        return XCB_NONE;
    }
    return pixmap;
}

xcb_pixmap_t UploadImage(xcb_connection_t* c, const xcb_screen_t* screen, const PictureFile& file,
                         WallpaperStyle style)
{
    const std::optional<ServerLayout> layout = ServerLayout::Of(c, screen);
    if (!layout)
        return XCB_NONE;
    const QSize size(screen->width_in_pixels, screen->height_in_pixels);
    const std::vector<QRect> monitors = Monitors(c, screen);
    std::optional<PictureFile::Part> part = file.ReadShown(
        [&](const QSize& picture) { return ShownPart(picture, style, size, monitors); });
    if (!part)
        return XCB_NONE;
    QImage canvas = Compose(*part, style, size, monitors);
    part.reset();
    const std::uint32_t stride = layout->Stride();
    return UploadPixmap(
        c, screen, stride, [&](std::uint32_t y, std::uint32_t rows, std::uint8_t* out) {
            for (std::uint32_t r = 0; r < rows; ++r)
                layout->Write(
                    reinterpret_cast<const std::uint32_t*>(canvas.constScanLine(int(y + r))),
                    out + std::size_t{r} * stride);
            return true;
        });
}

// A plain bitmap goes from the file to the server a strip at a time.
xcb_pixmap_t UploadBitmap(xcb_connection_t* c, const xcb_screen_t* screen, const PictureFile& file,
                          const BmpLayout& bmp, WallpaperStyle style)
{
    const std::optional<ServerLayout> layout = ServerLayout::Of(c, screen);
    if (!layout)
        return XCB_NONE;
    std::vector<CanvasRect> monitors;
    for (const QRect& monitor : Monitors(c, screen))
        monitors.push_back({monitor.x(), monitor.y(), monitor.width(), monitor.height()});
    const int width = screen->width_in_pixels;
    BmpCanvas canvas(
        bmp,
        [&file](std::uint64_t offset, std::uint8_t* into, std::size_t size) {
            return file.ReadAt(offset, into, size);
        },
        style == WallpaperStyle::Tiled, width, screen->height_in_pixels, std::move(monitors),
        kDesktopColour);
    // Only what shows is read, a bitmap's rows last first, which the
    // kernel's own read-ahead would not guess.
    const auto [first, end] = canvas.FileSpan();
    file.WillNeed(first, end);
    const std::uint32_t stride = layout->Stride();
    std::vector<std::uint32_t> row(layout->TakesWords() ? 0 : std::size_t(width));
    return UploadPixmap(
        c, screen, stride, [&](std::uint32_t y, std::uint32_t rows, std::uint8_t* out) {
            for (std::uint32_t r = 0; r < rows; ++r, out += stride) {
                // The canvas's words are the server's own where it takes words.
                std::uint32_t* words =
                    layout->TakesWords() ? reinterpret_cast<std::uint32_t*>(out) : row.data();
                if (!canvas.Row(int(y + r), words))
                    return false;
                if (!layout->TakesWords())
                    layout->Write(words, out);
            }
            return true;
        });
}

// No other setter may slip in between reading the old pixmap and naming ours.
std::mutex publishing;

} // namespace

struct RootPicture::Parts {
    Connection connection;
    xcb_screen_t* screen = nullptr;
    xcb_pixmap_t pixmap = XCB_NONE;
    xcb_atom_t rootAtom = XCB_ATOM_NONE, setterAtom = XCB_ATOM_NONE;
    std::optional<PictureFile> file;
};

RootPicture::RootPicture() : parts_(std::make_unique<Parts>()) {}

RootPicture::~RootPicture() = default;

std::unique_ptr<RootPicture> RootPicture::Make(const std::optional<std::string>& path,
                                               WallpaperStyle style, PendingFileCall* pending,
                                               bool bitmapsOnly)
{
    std::unique_ptr<RootPicture> picture(new RootPicture);
    Parts& p = *picture->parts_;
    std::optional<BmpLayout> bitmap;
    if (path) {
        p.file.emplace(*path, pending);
        if (!p.file->IsOpen())
            return nullptr;
        bitmap = p.file->PlainBitmap();
        if (!bitmap && bitmapsOnly)
            return nullptr;
    }
    if (!p.connection.ok())
        return nullptr;
    xcb_connection_t* c = p.connection.c;
    p.screen = ScreenOf(c, p.connection.screenNumber);
    if (!p.screen)
        return nullptr;
    if (path) {
        p.pixmap = bitmap ? UploadBitmap(c, p.screen, *p.file, *bitmap, style)
                          : UploadImage(c, p.screen, *p.file, style);
        if (p.pixmap == XCB_NONE)
            return nullptr;
    }
    // Both asked before either answer is awaited: one round trip.
    const xcb_intern_atom_cookie_t rootCookie = InternAtom(c, "_XROOTPMAP_ID");
    const xcb_intern_atom_cookie_t setterCookie = InternAtom(c, "ESETROOT_PMAP_ID");
    p.rootAtom = Atom(c, rootCookie);
    p.setterAtom = Atom(c, setterCookie);
    if (p.rootAtom == XCB_ATOM_NONE || p.setterAtom == XCB_ATOM_NONE)
        return nullptr;
    return picture;
}

bool RootPicture::StillTheFile(const std::string& path) const
{
    return parts_->file && parts_->file->StillAt(path);
}

// The pixmap must outlive us, since other programs (terminals, compositors)
// read it through _XROOTPMAP_ID: the connection's resources are retained,
// and the setter before us (both atoms naming one pixmap is the sign of such
// a retained setter) is killed to free its pixmap.
bool RootPicture::Show(const std::function<bool()>& latest)
{
    Parts& p = *parts_;
    xcb_connection_t* c = p.connection.c;
    const xcb_screen_t* screen = p.screen;
    const xcb_pixmap_t pixmap = p.pixmap;
    const std::lock_guard lock(publishing);
    if (!latest())
        return false;
    const xcb_window_t root = screen->root;
    xcb_grab_server(c);
    const xcb_pixmap_t published = PixmapProperty(c, root, p.rootAtom);
    const xcb_pixmap_t previous =
        published != XCB_NONE && published == PixmapProperty(c, root, p.setterAtom) ? published
                                                                                    : XCB_NONE;
    if (pixmap != XCB_NONE) {
        for (const xcb_atom_t atom : {p.rootAtom, p.setterAtom})
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, root, atom, XCB_ATOM_PIXMAP, 32, 1,
                                &pixmap);
        xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXMAP, &pixmap);
    } else {
        for (const xcb_atom_t atom : {p.rootAtom, p.setterAtom})
            xcb_delete_property(c, root, atom);
        std::uint32_t pixel = screen->black_pixel;
        const auto colour = [](unsigned shift) {
            return static_cast<std::uint16_t>(((kDesktopColour >> shift) & 0xff) * 0x101);
        };
        if (Reply<xcb_alloc_color_reply_t> allocated(xcb_alloc_color_reply(
                c, xcb_alloc_color(c, screen->default_colormap, colour(16), colour(8), colour(0)),
                nullptr));
            allocated)
            pixel = allocated->pixel;
        xcb_change_window_attributes(c, root, XCB_CW_BACK_PIXEL, &pixel);
    }
    xcb_clear_area(c, 0, root, 0, 0, 0, 0);
    if (previous != XCB_NONE && previous != pixmap) {
        // A pixmap whose owner is gone answers BadValue: nothing left to free.
        if (Reply<xcb_generic_error_t> error(
                xcb_request_check(c, xcb_kill_client_checked(c, previous)));
            error) {
        }
    }
    xcb_ungrab_server(c);
    if (pixmap != XCB_NONE)
        xcb_set_close_down_mode(c, XCB_CLOSE_DOWN_RETAIN_PERMANENT);
    return NoErrorsSoFar(c);
}

} // namespace pictoday::wallpaper

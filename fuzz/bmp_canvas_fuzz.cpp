// A bitmap file's bytes. An accepted layout must lie inside the file, and
// every canvas row must be what a pixel-by-pixel reference reads from the
// bytes itself. Fields the reader ignores steer the rest: the reserved
// bytes choose the canvas, the monitors and the style, and the file's
// declared size (up to 4 MiB) pads it out with made-up bytes, so that
// pictures span several of the reader's blocks without inputs that large.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

#include "platform/linux/x11/bmp_canvas.h"

namespace {

using pictoday::wallpaper::BmpCanvas;
using pictoday::wallpaper::BmpLayout;
using pictoday::wallpaper::CanvasRect;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "bmp canvas: %s\n", what);
    std::abort();
}

constexpr std::uint32_t kBackground = 0x3a5f0b;
constexpr std::uint64_t kMaxPadded = 4u << 20;

struct File {
    std::span<const std::uint8_t> given;
    std::uint64_t size;

    std::uint8_t At(std::uint64_t offset) const
    {
        return offset < given.size() ? given[offset]
                                     : static_cast<std::uint8_t>((offset * 2654435761u) >> 13);
    }
    bool Read(std::uint64_t offset, std::uint8_t* into, std::size_t n) const
    {
        if (offset > size || n > size - offset)
            return false;
        for (std::size_t i = 0; i < n; ++i)
            into[i] = At(offset + i);
        return true;
    }
};

// The picture's pixel at (x, y), counted from the top, straight from the file.
std::uint32_t PixelAt(const BmpLayout& l, const File& file, std::uint32_t x, std::uint32_t y)
{
    const std::uint32_t stored = l.bottomUp ? l.height - 1 - y : y;
    const std::uint64_t at =
        l.pixelOffset + std::uint64_t{stored} * l.rowBytes + std::uint64_t{x} * l.bytesPerPixel;
    if (at + 3 > file.size)
        Fail("a pixel lies past the end of the file");
    return std::uint32_t(file.At(at + 2)) << 16 | std::uint32_t(file.At(at + 1)) << 8 | file.At(at);
}

// What QPainter would show, later monitors over earlier ones.
std::uint32_t Reference(const BmpLayout& l, const File& file, bool tiled,
                        const std::vector<CanvasRect>& monitors, int x, int y)
{
    const auto w = static_cast<int>(l.width), h = static_cast<int>(l.height);
    if (tiled)
        return PixelAt(l, file, std::uint32_t(x % w), std::uint32_t(y % h));
    for (auto m = monitors.rbegin(); m != monitors.rend(); ++m) {
        if (x < m->x || x >= m->x + m->width || y < m->y || y >= m->y + m->height)
            continue;
        const int px = x - (m->x + (m->width - w) / 2);
        const int py = y - (m->y + (m->height - h) / 2);
        if (px >= 0 && px < w && py >= 0 && py < h)
            return PixelAt(l, file, std::uint32_t(px), std::uint32_t(py));
    }
    return kBackground;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 10)
        return 0;
    const std::uint64_t declared = std::uint64_t(data[2]) | std::uint64_t(data[3]) << 8 |
                                   std::uint64_t(data[4]) << 16 | std::uint64_t(data[5]) << 24;
    const File file{{data, size}, std::max<std::uint64_t>(size, std::min(declared, kMaxPadded))};
    const std::optional<BmpLayout> layout = pictoday::wallpaper::PlainBmpLayout(
        file.given.first(std::min(size, pictoday::wallpaper::kBmpHeadBytes)), file.size,
        256ull << 20);
    const bool shortBody = pictoday::wallpaper::BmpBodyShort(
        file.given.first(std::min(size, pictoday::wallpaper::kBmpHeadBytes)), file.size);
    if (!layout)
        return 0;
    if (shortBody)
        Fail("an accepted file is said to be cut");
    if (layout->rowBytes < std::size_t{layout->width} * layout->bytesPerPixel ||
        layout->pixelOffset + std::uint64_t{layout->rowBytes} * layout->height > file.size)
        Fail("the accepted pixels do not fit in the file");

    // Small canvases only, whatever the picture's size; monitors inside it,
    // as the back end clips them.
    const int width = 1 + data[6] % 64, height = 1 + data[7] % 48;
    const bool tiled = data[8] & 1;
    std::vector<CanvasRect> monitors;
    if (data[8] & 2) {
        const int split = data[9] % width;
        monitors.push_back({0, 0, std::max(1, split), height});
        // The second may overlap the first, or stand lower and shorter.
        const int x = (data[8] & 4) ? split / 2 : split;
        const int y = (data[8] >> 3) % height;
        monitors.push_back({x, y, width - x, height - y});
    } else if (data[8] & 4) {
        monitors.push_back({0, 0, width, height});
    }

    BmpCanvas canvas(
        *layout,
        [&file](std::uint64_t offset, std::uint8_t* into, std::size_t n) {
            return file.Read(offset, into, n);
        },
        tiled, width, height, monitors, kBackground | 0xff000000u);
    const std::vector<CanvasRect> shown =
        monitors.empty() ? std::vector<CanvasRect>{{0, 0, width, height}} : monitors;
    std::vector<std::uint32_t> row(static_cast<std::size_t>(width));
    // Bottom to top too: blocks are read again out of order.
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < height; ++i) {
            const int y = pass ? height - 1 - i : i;
            if (!canvas.Row(y, row.data()))
                Fail("a row of an accepted file could not be read");
            for (int x = 0; x < width; ++x)
                if (row[std::size_t(x)] != Reference(*layout, file, tiled, shown, x, y))
                    Fail("a pixel differs from the reference");
        }
    return 0;
}

// The row-by-row bitmap reader against the toolkit's: both must see the same
// pixels in every file the reader takes, and the reader must turn down the
// rest so that the toolkit gets them.
#include <QImage>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/DesktopWallpaper.h"
#include "platform/linux/x11/bmp_canvas.h"
#include "platform/linux/x11/composition.h"

namespace pictoday::testing {
namespace {

using wallpaper::BmpCanvas;
using wallpaper::BmpLayout;
using wallpaper::CanvasRect;
using wallpaper::kBmpHeadBytes;
using wallpaper::PlainBmpLayout;

struct BmpFile {
    int width = 5, height = 3; // negative height: top-down
    int bits = 24;
    std::uint32_t headerSize = 40;
    std::uint32_t gap = 0; // bytes between the headers and the pixels
    std::uint32_t compression = 0;
    std::uint32_t coloursUsed = 0;
    std::uint16_t planes = 1;
    const char* magic = "BM";
    bool masks = false; // V4/V5: the colour masks 24-bit pixels imply
    std::optional<std::uint32_t> pixelOffset = std::nullopt; // instead of the true one
    // Stored instead of width and height, with the rows of those written.
    std::optional<std::int32_t> widthField = std::nullopt, heightField = std::nullopt;
    int cut = 0; // bytes missing at the end
};

void Put16(std::string& s, std::size_t at, std::uint32_t v)
{
    s[at] = char(v & 0xff);
    s[at + 1] = char(v >> 8 & 0xff);
}
void Put32(std::string& s, std::size_t at, std::uint32_t v)
{
    Put16(s, at, v & 0xffff);
    Put16(s, at + 2, v >> 16);
}

// Every byte of a pixel, row and gap differs, and padding, gaps and the
// fourth byte of 32-bit pixels are filled with junk a reader must skip.
std::string Build(const BmpFile& f)
{
    const int rows = f.height < 0 ? -f.height : f.height;
    const int bytes = f.bits / 8;
    const std::size_t rowBytes = (std::size_t(f.width) * bytes + 3) / 4 * 4;
    // Room for every field written below, even under a shorter header.
    const std::uint32_t header = std::max<std::uint32_t>(f.headerSize, 40);
    const std::uint32_t offset = 14 + header + f.gap;
    std::string s(offset, '\x5a');
    s[0] = f.magic[0];
    s[1] = f.magic[1];
    Put32(s, 10, f.pixelOffset.value_or(offset));
    std::memset(s.data() + 14, 0, header);
    Put32(s, 14, f.headerSize);
    Put32(s, 18, std::uint32_t(f.widthField.value_or(f.width)));
    Put32(s, 22, std::uint32_t(f.heightField.value_or(f.height)));
    Put16(s, 26, f.planes);
    Put16(s, 28, std::uint32_t(f.bits));
    Put32(s, 30, f.compression);
    Put32(s, 34, std::uint32_t(rowBytes * rows));
    Put32(s, 46, f.coloursUsed);
    if (f.headerSize >= 108)
        Put32(s, 14 + 56, 0x73524742); // 'sRGB'
    if (f.masks) {
        Put32(s, 14 + 40, 0xff0000);
        Put32(s, 14 + 44, 0xff00);
        Put32(s, 14 + 48, 0xff);
    }
    for (int r = 0; r < rows; ++r) {
        std::string row(rowBytes, '\xa5');
        for (int x = 0; x < f.width; ++x)
            for (int b = 0; b < bytes; ++b)
                row[std::size_t(x * bytes + b)] = char((x * 37 + r * 101 + b * 71 + 13) & 0xff);
        s += row;
    }
    Put32(s, 2, std::uint32_t(s.size()));
    s.resize(s.size() - std::size_t(f.cut));
    return s;
}

constexpr std::uint64_t kLimit = 256ull << 20;

std::optional<BmpLayout> Layout(const std::string& bytes)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    return PlainBmpLayout(std::span(data, std::min(bytes.size(), kBmpHeadBytes)), bytes.size(),
                          kLimit);
}

wallpaper::ReadAt ReaderOf(const std::string& bytes)
{
    return [&bytes](std::uint64_t offset, std::uint8_t* into, std::size_t size) {
        if (offset > bytes.size() || size > bytes.size() - offset)
            return false;
        std::memcpy(into, bytes.data() + offset, size);
        return true;
    };
}

QImage Decoded(const std::string& bytes)
{
    return QImage::fromData(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())))
        .convertToFormat(QImage::Format_RGB32);
}

// The first pixel where the canvas and the image differ, or nothing; the
// canvas's words must be 0x00RRGGBB.
std::string Mismatch(BmpCanvas& canvas, const QImage& expected)
{
    std::vector<std::uint32_t> row(std::size_t(expected.width()));
    for (int y = 0; y < expected.height(); ++y) {
        if (!canvas.Row(y, row.data()))
            return "row " + std::to_string(y) + " could not be read";
        for (int x = 0; x < expected.width(); ++x) {
            const std::uint32_t want = expected.pixel(x, y) & 0xffffffu;
            if (row[std::size_t(x)] != want) {
                char text[96];
                std::snprintf(text, sizeof text, "pixel %d,%d is %08x, not %08x", x, y,
                              row[std::size_t(x)], want);
                return text;
            }
        }
    }
    return {};
}

struct Accepted {
    const char* name;
    BmpFile file;
    friend void PrintTo(const Accepted& a, std::ostream* os) { *os << a.name; }
};

class BmpAccepted : public ::testing::TestWithParam<Accepted> {};

TEST_P(BmpAccepted, RowsAreWhatTheToolkitDecodes)
{
    const std::string bytes = Build(GetParam().file);
    const std::optional<BmpLayout> layout = Layout(bytes);
    ASSERT_TRUE(layout);
    const QImage expected = Decoded(bytes);
    ASSERT_FALSE(expected.isNull()) << "the toolkit refuses this file";
    ASSERT_EQ(expected.width(), int(layout->width));
    ASSERT_EQ(expected.height(), int(layout->height));

    BmpCanvas canvas(*layout, ReaderOf(bytes), true, expected.width(), expected.height(), {},
                     0x123456);
    EXPECT_EQ(Mismatch(canvas, expected), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, BmpAccepted,
    ::testing::Values(Accepted{"Plain24", {}}, Accepted{"Plain32", {.width = 4, .bits = 32}},
                      Accepted{"TopDown24", {.width = 7, .height = -4}},
                      Accepted{"TopDown32", {.width = 3, .height = -5, .bits = 32}},
                      // 1, 2 and 3 bytes of padding a row.
                      Accepted{"Width1", {.width = 1, .height = 6}},
                      Accepted{"Width2", {.width = 2, .height = 2}},
                      Accepted{"Width3", {.width = 3, .height = -2}},
                      Accepted{"V4Header24", {.width = 6, .headerSize = 108}},
                      Accepted{"V5Header24", {.width = 9, .height = -3, .headerSize = 124}},
                      Accepted{"V5Header24Masks", {.width = 9, .headerSize = 124, .masks = true}},
                      Accepted{"GapBeforePixels", {.width = 5, .height = 4, .gap = 37}},
                      Accepted{"GapBeforePixels32",
                               {.width = 2, .height = -3, .bits = 32, .gap = 1024}},
                      // Rows come in blocks of about 256 KB: these span several, the last
                      // one short, in both row orders.
                      Accepted{"ManyBlocksBottomUp", {.width = 701, .height = 333}},
                      Accepted{"ManyBlocksTopDown", {.width = 333, .height = -517, .bits = 32}},
                      Accepted{"OneRowPerBlock", {.width = 90001, .height = 3}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Rejected {
    const char* name;
    BmpFile file;
    friend void PrintTo(const Rejected& r, std::ostream* os) { *os << r.name; }
};

class BmpRejected : public ::testing::TestWithParam<Rejected> {};

TEST_P(BmpRejected, LeftToTheToolkit)
{
    EXPECT_FALSE(Layout(Build(GetParam().file)));
}

INSTANTIATE_TEST_SUITE_P(
    Files, BmpRejected,
    ::testing::Values(
        Rejected{"Palette8", {.bits = 8, .coloursUsed = 256}},
        Rejected{"Palette8DefaultSize", {.bits = 8}}, Rejected{"Bits16", {.bits = 16}},
        Rejected{"Rle8", {.bits = 8, .compression = 1}}, Rejected{"Rle24", {.compression = 1}},
        Rejected{"Bitfields32", {.bits = 32, .compression = 3}},
        Rejected{"V4Header32", {.bits = 32, .headerSize = 108}},
        Rejected{"V5Header32", {.bits = 32, .headerSize = 124}},
        Rejected{"CoreHeader", {.headerSize = 12}}, Rejected{"UnknownHeader", {.headerSize = 64}},
        Rejected{"ColoursUsed24", {.coloursUsed = 1}}, Rejected{"TruncatedByAByte", {.cut = 1}},
        Rejected{"TruncatedByARow", {.height = -4, .cut = 16}}, Rejected{"Width0", {.width = 0}},
        Rejected{"NegativeWidth", {.widthField = -5}}, Rejected{"Height0", {.height = 0}},
        Rejected{"HeightMinimum", {.height = 1, .heightField = INT32_MIN}},
        Rejected{"OffsetPastEnd", {.pixelOffset = 0x10000}},
        Rejected{"OffsetInsideHeader", {.pixelOffset = 14 + 39}},
        Rejected{"NotBm", {.magic = "BA"}}, Rejected{"Planes0", {.planes = 0}},
        Rejected{"Planes2", {.planes = 2}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BmpCanvas, ShortHeadIsNoBitmap)
{
    const std::string bytes = Build({});
    for (std::size_t size : {0, 2, 14, 53})
        EXPECT_FALSE(
            PlainBmpLayout(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), size),
                           bytes.size(), kLimit))
            << size;
}

// Past the limit (here 256 MiB decoded) a file is turned down, also where
// width x height x 4 wraps around in 32 bits.
TEST(BmpCanvas, DecodedSizeLimit)
{
    struct Case {
        int width, height;
        bool accepted;
    };
    for (const Case c : {Case{8192, 8192, true}, Case{8193, 8192, false}, Case{16384, -4096, true},
                         Case{16384, -4097, false}, Case{65536, 16384, false}}) {
        // Only the head is built; the file's size is claimed.
        const std::string head = Build({.width = c.width, .height = 1, .heightField = c.height});
        const std::uint64_t rows = std::uint64_t(c.height < 0 ? -c.height : c.height);
        const std::uint64_t size = 54 + (std::uint64_t(c.width) * 3 + 3) / 4 * 4 * rows;
        EXPECT_EQ(PlainBmpLayout(std::span(reinterpret_cast<const std::uint8_t*>(head.data()), 54),
                                 size, kLimit)
                      .has_value(),
                  c.accepted)
            << c.width << "x" << c.height;
    }
}

// Bitmaps left to the toolkit must hold their pixels whole: its reader
// would make up the missing rows of a cut file.
TEST(BmpCanvas, ShortBodyOfAnyBitmap)
{
    struct Case {
        const char* name;
        BmpFile file;
        bool shortBody;
    };
    for (const Case& c : {Case{"Palette8", {.bits = 8}, false},
                          Case{"Palette8CutByARow", {.width = 8, .bits = 8, .cut = 8}, true},
                          Case{"Palette8CutByAByte", {.width = 8, .bits = 8, .cut = 1}, true},
                          Case{"Bits16TopDownCut", {.height = -6, .bits = 16, .cut = 12}, true},
                          Case{"Bitfields32Cut", {.bits = 32, .compression = 3, .cut = 20}, true},
                          Case{"Plain24", {}, false}, Case{"Plain24Cut", {.cut = 1}, true},
                          Case{"OffsetPastEnd", {.pixelOffset = 0x10000}, true},
                          // Run lengths say nothing of the body's size.
                          Case{"Rle8Cut", {.bits = 8, .compression = 1, .cut = 4}, false},
                          Case{"NotBm", {.magic = "BA", .cut = 4}, false}}) {
        const std::string bytes = Build(c.file);
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
        EXPECT_EQ(wallpaper::BmpBodyShort(std::span(data, std::min(bytes.size(), kBmpHeadBytes)),
                                          bytes.size()),
                  c.shortBody)
            << c.name;
    }
}

// A file that stops giving bytes, first at once and then after one block.
TEST(BmpCanvas, FailedReadFailsTheRow)
{
    const std::string bytes = Build({.width = 701, .height = 333});
    const std::optional<BmpLayout> layout = Layout(bytes);
    ASSERT_TRUE(layout);
    for (bool tiled : {true, false}) {
        BmpCanvas never(
            *layout, [](std::uint64_t, std::uint8_t*, std::size_t) { return false; }, tiled, 701,
            333, {}, 0);
        std::vector<std::uint32_t> row(701);
        EXPECT_FALSE(never.Row(0, row.data())) << tiled;

        int reads = 0;
        BmpCanvas once(
            *layout,
            [&](std::uint64_t offset, std::uint8_t* into, std::size_t size) {
                return reads++ == 0 && ReaderOf(bytes)(offset, into, size);
            },
            tiled, 701, 333, {}, 0);
        EXPECT_TRUE(once.Row(0, row.data())) << tiled;
        EXPECT_FALSE(once.Row(332, row.data())) << tiled;
    }
}

struct Painted {
    const char* name;
    int pictureWidth, pictureHeight;
    bool tiled;
    int width, height;
    std::vector<CanvasRect> monitors;
    friend void PrintTo(const Painted& p, std::ostream* os) { *os << p.name; }
};

class BmpPainted : public ::testing::TestWithParam<Painted> {};

// The canvas matches the composition the back end paints for other formats.
TEST_P(BmpPainted, MatchesThePainter)
{
    const Painted& p = GetParam();
    const std::string bytes = Build({.width = p.pictureWidth, .height = p.pictureHeight});
    const std::optional<BmpLayout> layout = Layout(bytes);
    ASSERT_TRUE(layout);
    const QImage picture = Decoded(bytes);
    ASSERT_FALSE(picture.isNull());

    std::vector<QRect> monitors;
    for (const CanvasRect& m : p.monitors)
        monitors.emplace_back(m.x, m.y, m.width, m.height);
    if (monitors.empty())
        monitors.emplace_back(0, 0, p.width, p.height);
    const QImage expected = wallpaper::Compose(
        {picture.convertToFormat(QImage::Format_RGB32), QPoint(0, 0), picture.size()},
        p.tiled ? WallpaperStyle::Tiled : WallpaperStyle::Centred, QSize(p.width, p.height),
        monitors);
    BmpCanvas canvas(*layout, ReaderOf(bytes), p.tiled, p.width, p.height, p.monitors,
                     0xff000000u | kDesktopColour);
    EXPECT_EQ(Mismatch(canvas, expected), "");
}

INSTANTIATE_TEST_SUITE_P(
    Canvases, BmpPainted,
    ::testing::Values(Painted{"CentredOnOneMonitor", 101, 71, false, 300, 200, {{0, 0, 300, 200}}},
                      Painted{"NoMonitorsMeansTheWholeCanvas", 33, 17, false, 120, 90, {}},
                      // The later picture covers part of the earlier one.
                      Painted{"OverlappingMonitors",
                              101,
                              71,
                              false,
                              300,
                              200,
                              {{0, 0, 180, 200}, {60, 33, 179, 151}}},
                      Painted{"LargerThanEitherMonitor",
                              251,
                              131,
                              false,
                              300,
                              200,
                              {{0, 0, 121, 101}, {121, 0, 179, 200}}},
                      Painted{"LargerThanTheCanvas", 451, 257, false, 300, 200, {{0, 0, 300, 200}}},
                      Painted{"TiledOverALargerCanvas", 37, 23, true, 300, 200, {{0, 0, 150, 200}}},
                      Painted{"TiledLargerThanTheCanvas", 451, 257, true, 300, 200, {}},
                      // Wider than the canvas but shorter, and the other way round.
                      Painted{"CentredWideStrip", 1203, 31, false, 300, 200, {}},
                      Painted{"CentredTallStrip", 29, 677, false, 300, 200, {}},
                      Painted{"TiledWideStrip", 1203, 31, true, 300, 200, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A picture far larger than the screen costs what shows of it, not the
// file: only the visible columns of the visible rows are read, a strip at a
// time, and all of it inside the span the canvas announces.
TEST(BmpCanvas, ReadsOnlyWhatShows)
{
    const std::string bytes = Build({.width = 2001, .height = 1501});
    const std::optional<BmpLayout> layout = Layout(bytes);
    ASSERT_TRUE(layout);
    struct Case {
        const char* name;
        bool tiled;
        std::vector<CanvasRect> monitors;
        std::size_t shownBytes; // visible columns x rows x 3
    };
    for (const Case& c :
         {Case{"centred", false, {}, 300 * 200 * 3}, Case{"tiled", true, {}, 300 * 200 * 3},
          // Both monitors show the picture's middle.
          Case{"two monitors", false, {{0, 0, 150, 200}, {150, 0, 150, 200}}, 150 * 200 * 3}}) {
        std::size_t total = 0, largest = 0;
        std::uint64_t lowest = UINT64_MAX, highest = 0;
        BmpCanvas canvas(
            *layout,
            [&](std::uint64_t offset, std::uint8_t* into, std::size_t size) {
                total += size;
                largest = std::max(largest, size);
                lowest = std::min(lowest, offset);
                highest = std::max<std::uint64_t>(highest, offset + size);
                return ReaderOf(bytes)(offset, into, size);
            },
            c.tiled, 300, 200, c.monitors, 0);
        std::vector<std::uint32_t> row(300);
        for (int y = 0; y < 200; ++y)
            ASSERT_TRUE(canvas.Row(y, row.data())) << c.name;
        EXPECT_LE(total, c.shownBytes) << c.name;
        EXPECT_LE(largest, 256u << 10) << c.name;
        const auto [first, end] = canvas.FileSpan();
        EXPECT_LE(first, lowest) << c.name;
        EXPECT_GE(end, highest) << c.name;
    }
}

} // namespace
} // namespace pictoday::testing

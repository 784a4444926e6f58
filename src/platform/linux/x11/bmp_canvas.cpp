/*
 * Draws canvas rows from an uncompressed BMP, reading the file in blocks and only where the canvas
 * shows it. PlainBmpLayout checks the headers and yields the layout that BmpCanvas builds on; the
 * constructor works out the visible part of the picture, and Row composes one canvas row from what
 * PictureRow returns. PictureRow keeps a single decoded block, so asking for rows from top to
 * bottom is cheap, while jumping about reads blocks again. BmpBodyShort stands apart and accepts
 * more kinds of BMP, only to tell whether the file ends before its pixels do.
 */
#include "platform/linux/x11/bmp_canvas.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace pictoday::wallpaper {

namespace {

// Puts the bytes together lowest first, as BMP stores them, whatever the machine's byte order or
// the pointer's alignment. The caller makes sure the bytes are there.
std::uint32_t U16(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}
std::uint32_t U32(const std::uint8_t* p)
{
    return U16(p) | U16(p + 2) << 16;
}

constexpr std::size_t kFileHeader = 14;
constexpr std::uint32_t kInfoHeader = 40, kV4Header = 108, kV5Header = 124;
// Aim for the visible bytes of one block; the constructor turns it into a number of rows.
constexpr std::size_t kBlockBytes = 256u << 10;

} // namespace

std::optional<BmpLayout> PlainBmpLayout(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                                        std::uint64_t maxDecodedBytes)
{
    // This length covers every fixed offset read below, so the later fields need no check of their
    // own.
    if (head.size() < kFileHeader + kInfoHeader || head[0] != 'B' || head[1] != 'M')
        return std::nullopt;
    const std::uint8_t* info = head.data() + kFileHeader;
    const std::uint32_t headerSize = U32(info);
    const std::uint32_t bits = U16(info + 14);
    // Later headers add colour masks and profiles; only with 24 bits do they
    // never change what the pixels mean.
    if (headerSize != kInfoHeader &&
        !(bits == 24 && (headerSize == kV4Header || headerSize == kV5Header)))
        return std::nullopt;
    const auto width = static_cast<std::int32_t>(U32(info + 4));
    const auto height = static_cast<std::int32_t>(U32(info + 8));
    constexpr std::uint32_t kUncompressed = 0;
    // INT32_MIN is refused because its positive counterpart doesn't fit 32 bits; width and height
    // thus both fit the int that Row casts them to.
    if (U16(info + 12) != 1 || (bits != 24 && bits != 32) || U32(info + 16) != kUncompressed ||
        U32(info + 32) != 0 || width <= 0 || height == 0 || height == INT32_MIN)
        return std::nullopt;

    BmpLayout layout;
    layout.width = static_cast<std::uint32_t>(width);
    layout.height = static_cast<std::uint32_t>(height < 0 ? -std::int64_t{height} : height);
    layout.bottomUp = height > 0;
    layout.bytesPerPixel = bits / 8;
    // Four bytes for each decoded pixel. Both sides are below 2^31, so the product stays within 64
    // bits.
    if (std::uint64_t{layout.width} * layout.height * 4 > maxDecodedBytes)
        return std::nullopt;
    // Stored rows are padded to a multiple of four bytes: 5 pixels of 3 bytes are 15, and (15 + 3)
    // / 4 * 4 gives 16.
    layout.rowBytes = (std::size_t{layout.width} * layout.bytesPerPixel + 3) / 4 * 4;
    layout.pixelOffset = U32(head.data() + 10);
    // The offset is compared with the file size before the subtraction, which would otherwise
    // wrap. Dividing by the row size avoids a product that might overflow.
    if (layout.pixelOffset < kFileHeader + headerSize || layout.pixelOffset > fileSize ||
        (fileSize - layout.pixelOffset) / layout.rowBytes < layout.height)
        return std::nullopt;
    return layout;
}

// True only when the header is understood and the pixels run past the end of the file. False
// therefore also covers data that isn't a BMP and headers or compressions whose size can't be
// worked out here.
bool BmpBodyShort(std::span<const std::uint8_t> head, std::uint64_t fileSize)
{
    if (head.size() < kFileHeader + 12 || head[0] != 'B' || head[1] != 'M')
        return false;
    const std::uint8_t* info = head.data() + kFileHeader;
    const std::uint32_t headerSize = U32(info);
    std::uint64_t width = 0, height = 0, bits = 0;
    std::uint32_t compression = 0;
    // The 12-byte header has 16-bit sizes and no compression field, so compression keeps its 0.
    if (headerSize == 12) {
        width = U16(info + 4), height = U16(info + 6), bits = U16(info + 10);
    } else if (headerSize >= kInfoHeader && head.size() >= kFileHeader + kInfoHeader) {
        // A negative height means rows stored top first; only the count matters here, widened
        // before the sign is changed.
        const auto rows = static_cast<std::int32_t>(U32(info + 8));
        width = U32(info + 4) & 0x7fffffffu;
        height = rows < 0 ? std::uint64_t(-std::int64_t{rows}) : std::uint64_t(rows);
        bits = U16(info + 14);
        compression = U32(info + 16);
    } else {
        return false;
    }
    constexpr std::uint32_t kUncompressed = 0, kBitfields = 3, kAlphaBitfields = 6;
    if (compression != kUncompressed && compression != kBitfields && compression != kAlphaBitfields)
        return false;
    // Rounds a row up to whole 32-bit units, which also suits less than a byte per pixel: 10
    // pixels of 1 bit give 41 / 32 * 4 = 4 bytes.
    const std::uint64_t rowBytes = (width * bits + 31) / 32 * 4;
    const std::uint64_t offset = U32(head.data() + 10);
    return offset > fileSize || (rowBytes > 0 && (fileSize - offset) / rowBytes < height);
}

BmpCanvas::BmpCanvas(const BmpLayout& layout, ReadAt read, bool tiled, int width, int height,
                     std::vector<CanvasRect> monitors, std::uint32_t background)
    : layout_(layout), read_(std::move(read)), tiled_(tiled), width_(width),
      monitors_(std::move(monitors)), background_(background & 0xffffffu), rowsPerBlock_(1)
{
    if (monitors_.empty())
        monitors_.push_back({0, 0, width, height});
    const auto pictureWidth = static_cast<std::int64_t>(layout_.width);
    const auto pictureHeight = static_cast<std::int64_t>(layout_.height);
    // In picture coordinates, [first, end) of what the canvas shows.
    std::int64_t left = pictureWidth, right = 0, top = pictureHeight, bottom = 0;
    // Clips a rectangle to the picture and widens the visible bounds to hold it. Empty rectangles
    // are dropped, so the bounds stay inverted if nothing shows.
    const auto take = [&](std::int64_t x0, std::int64_t x1, std::int64_t y0, std::int64_t y1) {
        x0 = std::max<std::int64_t>(x0, 0), x1 = std::min(x1, pictureWidth);
        y0 = std::max<std::int64_t>(y0, 0), y1 = std::min(y1, pictureHeight);
        if (x0 >= x1 || y0 >= y1)
            return;
        left = std::min(left, x0), right = std::max(right, x1);
        top = std::min(top, y0), bottom = std::max(bottom, y1);
    };
    if (tiled_) {
        // Every tile repeats the first one, so only the part of it that fits the canvas is needed.
        take(0, width, 0, height);
    } else {
        for (const CanvasRect& m : monitors_) {
            // The same corner as Row's; the monitor clipped to the canvas.
            const std::int64_t x = m.x + (m.width - pictureWidth) / 2;
            // Subtracting the picture's corner turns canvas positions into picture ones: 3000
            // columns on a 1920 wide monitor at 0 put the corner at -540, so columns 540 to 2460
            // show.
            const std::int64_t y = m.y + (m.height - pictureHeight) / 2;
            take(std::max(m.x, 0) - x, std::min(m.x + m.width, width) - x, std::max(m.y, 0) - y,
                 std::min(m.y + m.height, height) - y);
        }
    }
    if (left < right) {
        columnFirst_ = static_cast<std::uint32_t>(left);
        columns_ = static_cast<std::uint32_t>(right - left);
        rowFirst_ = static_cast<std::uint32_t>(top);
        rowEnd_ = static_cast<std::uint32_t>(bottom);
        // At least one row, even if it is larger than a block, and no more than are visible. 1920
        // columns of 3 bytes are 5760 bytes, giving 45 rows.
        rowsPerBlock_ = static_cast<std::uint32_t>(std::clamp<std::size_t>(
            kBlockBytes / (std::size_t{columns_} * layout_.bytesPerPixel), 1, rowEnd_ - rowFirst_));
    }
}

// The range [begin, end) from the first visible pixel in the file to just after the last, or {0,
// 0} if nothing shows. Bottom-up files turn the order round: of 100 rows, the visible rows 10 to
// 29 are stored as 70 to 89.
std::pair<std::uint64_t, std::uint64_t> BmpCanvas::FileSpan() const
{
    if (rowFirst_ >= rowEnd_)
        return {0, 0};
    const std::uint32_t first = layout_.bottomUp ? layout_.height - rowEnd_ : rowFirst_;
    const std::uint32_t last = first + (rowEnd_ - rowFirst_) - 1;
    const std::uint64_t column = std::uint64_t{columnFirst_} * layout_.bytesPerPixel;
    return {layout_.pixelOffset + std::uint64_t{first} * layout_.rowBytes + column,
            layout_.pixelOffset + std::uint64_t{last} * layout_.rowBytes + column +
                std::uint64_t{columns_} * layout_.bytesPerPixel};
}

// The row's decoded pixels, beginning at columnFirst_ and not at the picture's edge. The pointer
// holds only until the next call, which may refill the block. Null means a row outside the visible
// part or a failed read.
const std::uint32_t* BmpCanvas::PictureRow(std::uint32_t row)
{
    if (row < rowFirst_ || row >= rowEnd_)
        return nullptr;
    if (blockRows_ == 0 || row < blockFirst_ || row >= blockFirst_ + blockRows_) {
        // Blocks are laid out from rowFirst_: with rowFirst_ 10 and 45 rows a block, row 60 is in
        // the one starting at 55.
        const std::uint32_t first = rowFirst_ + (row - rowFirst_) / rowsPerBlock_ * rowsPerBlock_;
        const std::uint32_t rows = std::min(rowsPerBlock_, rowEnd_ - first);
        const std::size_t span = std::size_t{columns_} * layout_.bytesPerPixel;
        const std::uint64_t column = std::uint64_t{columnFirst_} * layout_.bytesPerPixel;
        // The stored index of block row r, counted from the top.
        const auto stored = [&](std::uint32_t r) {
            return layout_.bottomUp ? layout_.height - 1 - (first + r) : first + r;
        };
        // Marked empty before the buffers are touched, so after a failed read the next call
        // doesn't take stale or half-read rows for a valid block.
        blockRows_ = 0;
        // Whole rows in one read; a picture wider than the screen a row's
        // visible part at a time.
        const bool whole = columns_ == layout_.width;
        const std::size_t stride = whole ? layout_.rowBytes : span;
        raw_.resize(rows * stride);
        if (whole) {
            // Bottom-up files keep a block's rows together, last row first.
            const std::uint32_t lowest = layout_.bottomUp ? stored(rows - 1) : stored(0);
            if (!read_(layout_.pixelOffset + std::uint64_t{lowest} * layout_.rowBytes, raw_.data(),
                       raw_.size()))
                return nullptr;
        } else {
            for (std::uint32_t r = 0; r < rows; ++r)
                if (!read_(layout_.pixelOffset + std::uint64_t{stored(r)} * layout_.rowBytes +
                               column,
                           raw_.data() + std::size_t{r} * stride, span))
                    return nullptr;
        }
        decoded_.resize(std::size_t{rows} * columns_);
        const std::uint32_t step = layout_.bytesPerPixel;
        for (std::uint32_t r = 0; r < rows; ++r) {
            // A block read whole from a bottom-up file lies in raw_ last row first. Rows read one
            // by one were already placed from the top.
            const std::uint32_t at = whole && layout_.bottomUp ? rows - 1 - r : r;
            const std::uint8_t* in = raw_.data() + std::size_t{at} * stride;
            std::uint32_t* out = decoded_.data() + std::size_t{r} * columns_;
            // The bytes are blue, green, red and become 0xRRGGBB; with 32 bits the fourth byte is
            // stepped over.
            for (std::uint32_t x = 0; x < columns_; ++x, in += step)
                out[x] = std::uint32_t(in[2]) << 16 | std::uint32_t(in[1]) << 8 | in[0];
        }
        blockFirst_ = first;
        blockRows_ = rows;
    }
    return decoded_.data() + std::size_t{row - blockFirst_} * columns_;
}

// Fills out with width_ pixels for canvas row y. On false a read has failed, and out may be partly
// written.
bool BmpCanvas::Row(int y, std::uint32_t* out)
{
    const auto pictureWidth = static_cast<int>(layout_.width);
    const auto pictureHeight = static_cast<int>(layout_.height);
    if (tiled_) {
        // Tiles start at the origin: the visible columns begin at the first.
        const std::uint32_t* row = PictureRow(static_cast<std::uint32_t>(y % pictureHeight));
        if (!row)
            return false;
        for (int x = 0; x < width_; x += pictureWidth)
            std::copy_n(row, std::min(pictureWidth, width_ - x), out + x);
        return true;
    }
    // The background goes in first, so gaps between monitors and the margins around a small
    // picture keep it.
    std::fill_n(out, width_, background_);
    for (const CanvasRect& monitor : monitors_) {
        if (y < monitor.y || y >= monitor.y + monitor.height)
            continue;
        // The same rounding as painting the picture at this corner.
        const int left = monitor.x + (monitor.width - pictureWidth) / 2;
        const int top = monitor.y + (monitor.height - pictureHeight) / 2;
        const int row = y - top;
        // Clipped to the monitor as well as the canvas, so a picture larger than its monitor
        // doesn't spill onto the one beside it.
        const int from = std::max({left, monitor.x, 0});
        const int to = std::min({left + pictureWidth, monitor.x + monitor.width, width_});
        if (row < 0 || row >= pictureHeight || from >= to)
            continue;
        const std::uint32_t* pixels = PictureRow(static_cast<std::uint32_t>(row));
        if (!pixels)
            return false;
        // PictureRow's pixels begin at columnFirst_, so that is taken off too: with left -540,
        // from 0 and columnFirst_ 540 the skip is 0.
        const int skip = from - left - static_cast<int>(columnFirst_);
        std::copy(pixels + skip, pixels + skip + (to - from), out + from);
    }
    return true;
}

} // namespace pictoday::wallpaper

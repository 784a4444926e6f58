#include "platform/wallpaper/bmp_canvas.h"

#include <algorithm>
#include <climits>
#include <utility>

namespace pictoday::wallpaper {

namespace {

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
constexpr std::size_t kBlockBytes = 256u << 10;

} // namespace

std::optional<BmpLayout> PlainBmpLayout(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                                        std::uint64_t maxDecodedBytes)
{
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
    if (U16(info + 12) != 1 || (bits != 24 && bits != 32) || U32(info + 16) != kUncompressed ||
        U32(info + 32) != 0 || width <= 0 || height == 0 || height == INT32_MIN)
        return std::nullopt;

    BmpLayout layout;
    layout.width = static_cast<std::uint32_t>(width);
    layout.height = static_cast<std::uint32_t>(height < 0 ? -std::int64_t{height} : height);
    layout.bottomUp = height > 0;
    layout.bytesPerPixel = bits / 8;
    if (std::uint64_t{layout.width} * layout.height * 4 > maxDecodedBytes)
        return std::nullopt;
    layout.rowBytes = (std::size_t{layout.width} * layout.bytesPerPixel + 3) / 4 * 4;
    layout.pixelOffset = U32(head.data() + 10);
    if (layout.pixelOffset < kFileHeader + headerSize || layout.pixelOffset > fileSize ||
        (fileSize - layout.pixelOffset) / layout.rowBytes < layout.height)
        return std::nullopt;
    return layout;
}

BmpCanvas::BmpCanvas(const BmpLayout& layout, ReadAt read, bool tiled, int width, int height,
                     std::vector<CanvasRect> monitors, std::uint32_t background)
    : layout_(layout), read_(std::move(read)), tiled_(tiled), width_(width),
      monitors_(std::move(monitors)), background_(background & 0xffffffu),
      rowsPerBlock_(static_cast<std::uint32_t>(
          std::clamp<std::size_t>(kBlockBytes / layout.rowBytes, 1, layout.height)))
{
    if (monitors_.empty())
        monitors_.push_back({0, 0, width, height});
}

const std::uint32_t* BmpCanvas::PictureRow(std::uint32_t row)
{
    if (blockRows_ == 0 || row < blockFirst_ || row >= blockFirst_ + blockRows_) {
        const std::uint32_t first = row / rowsPerBlock_ * rowsPerBlock_;
        const std::uint32_t rows = std::min(rowsPerBlock_, layout_.height - first);
        // Bottom-up files keep a block's rows together, last row first.
        const std::uint32_t stored = layout_.bottomUp ? layout_.height - first - rows : first;
        raw_.resize(rows * layout_.rowBytes);
        blockRows_ = 0;
        if (!read_(layout_.pixelOffset + std::uint64_t{stored} * layout_.rowBytes, raw_.data(),
                   raw_.size()))
            return nullptr;
        decoded_.resize(std::size_t{rows} * layout_.width);
        const std::uint32_t step = layout_.bytesPerPixel;
        for (std::uint32_t r = 0; r < rows; ++r) {
            const std::uint32_t at = layout_.bottomUp ? rows - 1 - r : r;
            const std::uint8_t* in = raw_.data() + std::size_t{at} * layout_.rowBytes;
            std::uint32_t* out = decoded_.data() + std::size_t{r} * layout_.width;
            for (std::uint32_t x = 0; x < layout_.width; ++x, in += step)
                out[x] = std::uint32_t(in[2]) << 16 | std::uint32_t(in[1]) << 8 | in[0];
        }
        blockFirst_ = first;
        blockRows_ = rows;
    }
    return decoded_.data() + std::size_t{row - blockFirst_} * layout_.width;
}

bool BmpCanvas::Row(int y, std::uint32_t* out)
{
    const auto pictureWidth = static_cast<int>(layout_.width);
    const auto pictureHeight = static_cast<int>(layout_.height);
    if (tiled_) {
        const std::uint32_t* row = PictureRow(static_cast<std::uint32_t>(y % pictureHeight));
        if (!row)
            return false;
        for (int x = 0; x < width_; x += pictureWidth)
            std::copy_n(row, std::min(pictureWidth, width_ - x), out + x);
        return true;
    }
    std::fill_n(out, width_, background_);
    for (const CanvasRect& monitor : monitors_) {
        if (y < monitor.y || y >= monitor.y + monitor.height)
            continue;
        // The same rounding as painting the picture at this corner.
        const int left = monitor.x + (monitor.width - pictureWidth) / 2;
        const int top = monitor.y + (monitor.height - pictureHeight) / 2;
        const int row = y - top;
        const int from = std::max({left, monitor.x, 0});
        const int to = std::min({left + pictureWidth, monitor.x + monitor.width, width_});
        if (row < 0 || row >= pictureHeight || from >= to)
            continue;
        const std::uint32_t* pixels = PictureRow(static_cast<std::uint32_t>(row));
        if (!pixels)
            return false;
        std::copy(pixels + (from - left), pixels + (to - left), out + from);
    }
    return true;
}

} // namespace pictoday::wallpaper

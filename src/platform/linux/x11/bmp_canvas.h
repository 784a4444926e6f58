#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace pictoday::wallpaper {

// Where the pixels of a plain bitmap lie: uncompressed, 24 or 32 bits a
// pixel, no palette, every row present. That is most wallpapers; they are
// drawn here row by row from the file, without decoding the whole picture
// first. Every other file is left to the toolkit's image reader.
struct BmpLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t bytesPerPixel = 0;
    std::uint64_t pixelOffset = 0;
    std::size_t rowBytes = 0;
    bool bottomUp = true;
};

// head: the file's first bytes (kBmpHeadBytes, or all of a shorter file).
// A picture above maxDecodedBytes as 32-bit pixels is none: the toolkit's
// reader is given the same limit, so that both agree on what is a picture.
inline constexpr std::size_t kBmpHeadBytes = 14 + 124;
std::optional<BmpLayout> PlainBmpLayout(std::span<const std::uint8_t> head, std::uint64_t fileSize,
                                        std::uint64_t maxDecodedBytes);

// A bitmap of any kind whose uncompressed pixels the file does not hold
// whole: the toolkit's reader would show such a file with its missing rows
// made up. Run-length encoded files cannot be told from their header.
bool BmpBodyShort(std::span<const std::uint8_t> head, std::uint64_t fileSize);

struct CanvasRect {
    int x = 0, y = 0, width = 0, height = 0;
};

// Reads exactly size bytes at offset; false when the file cannot give them.
using ReadAt = std::function<bool(std::uint64_t offset, std::uint8_t* into, std::size_t size)>;

// The rows of a canvas showing the bitmap centred on every monitor (later
// monitors drawn over earlier ones) or tiled from the origin, the rest in
// the background colour, as 0x00RRGGBB words.
class BmpCanvas {
public:
    BmpCanvas(const BmpLayout& layout, ReadAt read, bool tiled, int width, int height,
              std::vector<CanvasRect> monitors, std::uint32_t background);

    // Row y into out (width words); false when the file could not be read.
    bool Row(int y, std::uint32_t* out);

    // The bytes of the file that the canvas's rows come from, first and
    // past the last (a picture larger than the screen is read only where it
    // shows).
    std::pair<std::uint64_t, std::uint64_t> FileSpan() const;

private:
    const std::uint32_t* PictureRow(std::uint32_t row);

    BmpLayout layout_;
    ReadAt read_;
    bool tiled_;
    int width_;
    std::vector<CanvasRect> monitors_;
    std::uint32_t background_;
    // The picture's rows and columns that land on the canvas somewhere.
    std::uint32_t rowFirst_ = 0, rowEnd_ = 0;
    std::uint32_t columnFirst_ = 0, columns_ = 0;
    // A block of the picture's rows, decoded in the visible columns only, so
    // that neither the file nor the decoded picture is ever held whole.
    std::uint32_t rowsPerBlock_;
    std::uint32_t blockFirst_ = 0;
    std::uint32_t blockRows_ = 0;
    std::vector<std::uint8_t> raw_;
    std::vector<std::uint32_t> decoded_;
};

} // namespace pictoday::wallpaper

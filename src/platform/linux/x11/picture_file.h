#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include "platform/linux/x11/bmp_canvas.h"

namespace pictoday::wallpaper {

// When the call into the file system under way began (steady clock,
// nanoseconds), or zero: for a caller that will not wait on a file whose
// server has gone.
struct PendingFileCall {
    std::atomic<std::int64_t> since{0};
};

// The picture file, opened by bytes (a name that is not UTF-8 still opens
// it) and without waiting on it: a FIFO with no writer, a device or a
// folder is no picture, so only a regular file is taken. Nothing past the
// header is read before the caller knows what of the picture shows.
class PictureFile {
public:
    // Every call into the file system is marked on pending, when given.
    explicit PictureFile(const std::string& path, PendingFileCall* pending = nullptr);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    // A regular file, open for reading.
    bool IsOpen() const { return fd_ >= 0; }
    std::uint64_t Size() const { return size_; }
    // Whether path still names that file, unchanged since it was opened.
    bool StillAt(const std::string& path) const;

    // Exactly size bytes at offset; false at the end of the file or an error.
    bool ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t size) const;

    // The layout of a bitmap that the row-by-row reader takes, read from
    // the head of the file alone.
    std::optional<BmpLayout> PlainBitmap() const;

    // Tells the kernel that [first, end) is about to be read.
    void WillNeed(std::uint64_t first, std::uint64_t end) const;

    // The part of a picture that shows, as the toolkit's readers decode it:
    // shown(picture size) gives the rectangle, in the picture's
    // coordinates. Formats that can decode a part decode no more; the rest
    // are decoded whole up to kWholePictureBytes and cut. Nothing when the
    // file is no picture, its header claims too much or its body is short.
    struct Part {
        QImage pixels;
        QPoint origin; // where pixels start in the picture
        QSize size;    // the whole picture's
    };
    std::optional<Part> ReadShown(const std::function<QRect(QSize)>& shown) const;

    // One state of a file: which file it is, its size and its last change.
    struct Stamp {
        std::uint64_t device = 0, inode = 0, size = 0;
        std::int64_t modified = 0, changed = 0; // nanoseconds
        bool operator==(const Stamp&) const = default;
    };

private:
    PendingFileCall* pending_;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    Stamp stamp_;
};

// The most a picture decoded whole may take: 8000x8000 pixels at 64 bits,
// or a 11500x11500 one at 32 bits.
inline constexpr std::uint64_t kWholePictureBytes = 512ull << 20;

} // namespace pictoday::wallpaper

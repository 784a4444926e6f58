#include "platform/linux/x11/picture_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <span>

#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pictoday::wallpaper {

namespace {

// Marks a call into the file system as pending for as long as it lasts.
class Reading {
public:
    explicit Reading(PendingFileCall* pending) : pending_(pending)
    {
        if (pending_)
            pending_->since = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                  std::chrono::steady_clock::now().time_since_epoch())
                                  .count();
    }
    ~Reading()
    {
        if (pending_)
            pending_->since = 0;
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

private:
    PendingFileCall* pending_;
};

PictureFile::Stamp StampOf(const struct stat& st)
{
    const auto nanoseconds = [](const timespec& t) {
        return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
    };
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
            static_cast<std::uint64_t>(st.st_size), nanoseconds(st.st_mtim),
            nanoseconds(st.st_ctim)};
}

} // namespace

PictureFile::PictureFile(const std::string& path, PendingFileCall* pending) : pending_(pending)
{
    const Reading reading(pending_);
    // Without O_NONBLOCK a FIFO would hold the open until some writer came.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return;
    }
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(st.st_size);
    stamp_ = StampOf(st);
}

PictureFile::~PictureFile()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool PictureFile::ReadAt(std::uint64_t offset, std::uint8_t* into, std::size_t size) const
{
    const Reading reading(pending_);
    while (size > 0) {
        const ssize_t n = ::pread(fd_, into, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        into += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool PictureFile::StillAt(const std::string& path) const
{
    const Reading reading(pending_);
    struct stat st {};
    return IsOpen() && ::stat(path.c_str(), &st) == 0 && StampOf(st) == stamp_;
}

std::optional<BmpLayout> PictureFile::PlainBitmap() const
{
    std::uint8_t head[kBmpHeadBytes];
    const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(size_, sizeof head));
    if (size == 0 || !ReadAt(0, head, size))
        return std::nullopt;
    // Read a strip at a time where it shows, a bitmap of any size costs the
    // screen's worth: no limit on its decoded size.
    return PlainBmpLayout(std::span<const std::uint8_t>(head, size), size_,
                          std::numeric_limits<std::uint64_t>::max());
}

void PictureFile::WillNeed(std::uint64_t first, std::uint64_t end) const
{
    // Read-ahead is started here, and on a network mount that can wait too.
    const Reading reading(pending_);
    if (end > first)
        ::posix_fadvise(fd_, static_cast<off_t>(first), static_cast<off_t>(end - first),
                        POSIX_FADV_WILLNEED);
}

namespace {

// The file as the toolkit's readers see it, unbuffered, so that a read past
// the end comes only from a decoder that wants more than the file holds: a
// cut picture, whose missing part some readers (JPEG's) make up.
class EndNoticingFile final : public QFile {
public:
    explicit EndNoticingFile(PendingFileCall* pending) : pending_(pending) {}
    bool RanOut() const { return ranOut_; }

protected:
    qint64 readData(char* data, qint64 size) override
    {
        const Reading reading(pending_);
        const qint64 n = QFile::readData(data, size);
        ranOut_ = ranOut_ || (n == 0 && size > 0);
        return n;
    }

private:
    PendingFileCall* pending_;
    bool ranOut_ = false;
};

// The toolkit's reader refuses any image above one process-wide limit;
// this read alone gets the limit it needs.
class AllocationLimit {
public:
    explicit AllocationLimit(std::uint64_t bytes) : saved_(QImageReader::allocationLimit())
    {
        const auto mib = static_cast<int>((bytes >> 20) + 1);
        if (saved_ > 0 && mib > saved_)
            QImageReader::setAllocationLimit(mib);
    }
    ~AllocationLimit() { QImageReader::setAllocationLimit(saved_); }
    AllocationLimit(const AllocationLimit&) = delete;
    AllocationLimit& operator=(const AllocationLimit&) = delete;

private:
    int saved_;
};

} // namespace

std::optional<PictureFile::Part>
PictureFile::ReadShown(const std::function<QRect(QSize)>& shown) const
{
    std::uint8_t head[kBmpHeadBytes];
    const auto headSize = static_cast<std::size_t>(std::min<std::uint64_t>(size_, sizeof head));
    if (headSize > 0 && ReadAt(0, head, headSize) &&
        BmpBodyShort(std::span<const std::uint8_t>(head, headSize), size_))
        return std::nullopt;
    EndNoticingFile device(pending_);
    {
        const Reading reading(pending_);
        if (!device.open(fd_, QIODevice::ReadOnly | QIODevice::Unbuffered,
                         QFileDevice::DontCloseHandle))
            return std::nullopt;
    }
    // The format from the content alone, and the size from the header,
    // before any of the body is read.
    QImageReader reader(&device);
    if (!reader.canRead())
        return std::nullopt;
    const QSize size = reader.size();
    if (size.isEmpty())
        return std::nullopt;
    const QRect part = shown(size) & QRect(QPoint(0, 0), size);
    if (part.isEmpty())
        return std::nullopt;

    const QImage::Format format = reader.imageFormat();
    const std::uint64_t bitsPerPixel =
        format == QImage::Format_Invalid
            ? 32
            : std::max(std::uint64_t{QImage::toPixelFormat(format).bitsPerPixel()},
                       std::uint64_t{32});
    const bool cut = reader.supportsOption(QImageIOHandler::ClipRect);
    const QSize decoded = cut ? part.size() : size;
    const std::uint64_t bytes =
        std::uint64_t(decoded.width()) * std::uint64_t(decoded.height()) * bitsPerPixel / 8;
    if (!cut && bytes > kWholePictureBytes)
        return std::nullopt;
    // Readers that cannot decode a part have the whole cut by the toolkit.
    reader.setClipRect(part);
    WillNeed(0, size_);
    QImage pixels;
    {
        AllocationLimit limit(bytes);
        if (!reader.read(&pixels) || pixels.size() != part.size() || device.RanOut())
            return std::nullopt;
    }
    return Part{std::move(pixels), part.topLeft(), size};
}

} // namespace pictoday::wallpaper

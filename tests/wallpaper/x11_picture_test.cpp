// What the X11 back end makes of hostile and huge picture files, each
// applied by a child process of its own (`wallpaper_tests --apply`), whose
// peak memory the kernel reports when it ends.
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

#include "Helpers.h"
#include "StalledMount.h"

namespace pictoday::testing {
namespace {

struct ChildRun {
    bool ended = false; // false: still running after the watchdog's minute, killed
    int exitCode = -1;
    long peakKiB = 0; // the child's own, not what it inherited at the spawn
};

// One apply in a child; a child that does not end is killed, so that a
// hang fails the test instead of stopping the suite.
ChildRun ApplyInChild(const std::string& path, const char* style)
{
    const TempDir scratch;
    const std::string peak = scratch / "peak";
    const char* argv[] = {"wallpaper_tests", "--apply", "x11", path.c_str(), style,
                          peak.c_str(),      nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, const_cast<char* const*>(argv),
                    environ) != 0)
        return {};
    ChildRun run;
    int status = 0;
    const auto watchdog = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    pid_t done = 0;
    while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < watchdog)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (done == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return run;
    }
    run.ended = true;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // "VmHWM:   12345 kB"
    const std::string line = ReadBytes(peak);
    run.peakKiB = line.size() > 6 ? std::atol(line.c_str() + 6) : 0;
    return run;
}

xcb_connection_t* Display()
{
    static xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    return c;
}
xcb_screen_t* Screen()
{
    return xcb_setup_roots_iterator(xcb_get_setup(Display())).data;
}
int Width()
{
    return Screen()->width_in_pixels;
}
int Height()
{
    return Screen()->height_in_pixels;
}

QImage Root()
{
    const int width = Width(), height = Height();
    std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> reply(
        xcb_get_image_reply(Display(),
                            xcb_get_image(Display(), XCB_IMAGE_FORMAT_Z_PIXMAP, Screen()->root, 0,
                                          0, std::uint16_t(width), std::uint16_t(height), ~0u),
                            nullptr),
        &std::free);
    QImage image(width, height, QImage::Format_RGB32);
    if (!reply)
        return {};
    const auto* data = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(reply.get()));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xff000000u | (data[y * width + x] & 0xffffffu));
    return image;
}

// The first pixel off by more than `slack` a channel, or nothing.
std::string Difference(const QImage& shown, const QImage& expected, int slack = 0)
{
    if (shown.size() != expected.size())
        return "not the size expected";
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb a = shown.pixel(x, y), b = expected.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > slack || std::abs(qGreen(a) - qGreen(b)) > slack ||
                std::abs(qBlue(a) - qBlue(b)) > slack) {
                char text[80];
                std::snprintf(text, sizeof text, "pixel %d,%d is %08x, not %08x", x, y, a, b);
                return text;
            }
        }
    return {};
}

// What an apply of a tiny picture peaks at: Qt, the connection, the libraries.
long BaselineKiB(const TempDir& dir)
{
    static long baseline = 0;
    if (baseline == 0) {
        const std::string tiny = dir / "tiny.png";
        Pattern(16, 16).save(QString::fromStdString(tiny));
        const ChildRun run = ApplyInChild(tiny, "centred");
        EXPECT_TRUE(run.ended && run.exitCode == 0) << "a tiny picture was not applied";
        baseline = run.peakKiB;
    }
    return baseline;
}

// Screens' worth of pixels: room for a picture's visible part, the canvas
// and the strips on their way to the server.
long ScreensKiB(int screens)
{
    return long(screens) * Width() * Height() * 4 / 1024;
}

// Files that are no picture, or not a whole one. Each apply ends, fails,
// and takes no more memory than a picture on this screen would.
TEST(X11HostileFiles, FailWithoutHangingOrFillingMemory)
{
    TempDir dir;
    const long baseline = BaselineKiB(dir);

    const std::string fifo = dir / "fifo.bmp"; // no writer ever comes
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Sparse: gigabytes on the file's word, none on the disk.
    const auto sparse = [&](const std::string& name, const std::string& head, off_t size) {
        const std::string path = dir / name;
        WriteBytes(path, head);
        EXPECT_EQ(::truncate(path.c_str(), size), 0) << name;
        return path;
    };
    const std::string zeros = sparse("zeros.png", "", off_t{2} << 30);
    // A header that promises 60000x60000 pixels, in a format decoded whole.
    const std::string promise = sparse("promise.ppm", "P6\n60000 60000\n255\n", off_t{4} << 30);

    const QImage picture = Pattern(640, 480);
    const auto truncated = [&](const std::string& name, const char* format, QImage image) {
        const std::string path = dir / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path), format)) << name;
        const std::string bytes = ReadBytes(path);
        WriteBytes(path, bytes.substr(0, bytes.size() / 2));
        return path;
    };
    const std::string plainBmp = truncated("half.bmp", "BMP", picture);
    const std::string paletteBmp =
        truncated("half8.bmp", "BMP", picture.convertToFormat(QImage::Format_Indexed8));
    const std::string png = truncated("half.png", "PNG", picture);
    const std::string jpeg = truncated("half.jpg", "JPEG", picture);
    const std::string link = dir / "zero-link.png";
    ASSERT_EQ(::symlink("/dev/zero", link.c_str()), 0);
    // A whole picture that does not arrive: while this process holds a
    // write lease on it, a blocking open waits out the lease-break time
    // (45 s by default), as a read on a stalled network mount would.
    const std::string leased = dir / "leased.png";
    ASSERT_TRUE(picture.save(QString::fromStdString(leased), "PNG"));
    const auto ignored = std::signal(SIGIO, SIG_IGN); // the lease-break notice
    const int lease = ::open(leased.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lease, 0);
    ASSERT_EQ(::fcntl(lease, F_SETLEASE, F_WRLCK), 0) << std::strerror(errno);

    for (const std::string& path :
         {fifo, std::string("/dev/zero"), std::string("/dev/urandom"), link, leased, zeros, promise,
          plainBmp, paletteBmp, png, jpeg}) {
        const ChildRun run = ApplyInChild(path, "centred");
        ASSERT_TRUE(run.ended) << path << ": the apply did not end";
        EXPECT_EQ(run.exitCode, 1) << path << ": not a failed apply";
        EXPECT_LE(run.peakKiB, baseline + ScreensKiB(8)) << path << ": KiB at the peak";
    }
    ::close(lease);
    std::signal(SIGIO, ignored);
}

// A picture on a mount whose server has gone: every read of it waits for
// good, O_NONBLOCK or not. The apply gives up on it and returns; the start
// is not held up.
TEST(X11StalledPicture, ApplyReturnsWithoutThePicture)
{
    TempDir dir;
    const std::string at = dir / "mount";
    ASSERT_EQ(::mkdir(at.c_str(), 0700), 0);
    StalledMount mount(at, "day.png", 4u << 20);
    if (!mount.WhyNot().empty())
        GTEST_SKIP() << "no FUSE mount here: " << mount.WhyNot();

    for (const char* style : {"centred", "tiled"}) {
        const ChildRun run = ApplyInChild(mount.Path(), style);
        ASSERT_TRUE(run.ended) << style << ": the apply waited for the picture";
        EXPECT_EQ(run.exitCode, 1) << style;
    }
}

// Pictures of 8000x8000 pixels, built once: their shown parts carry the
// pattern, the rest is one colour (or a hole in the bitmap), so a misplaced
// part shows.
class X11BigPictures : public ::testing::Test {
protected:
    static constexpr int kSide = 8000;

    static void SetUpTestSuite()
    {
        dir_ = new TempDir;
        WriteBitmap(*dir_ / "big.bmp");
        QImage image(kSide, kSide, QImage::Format_RGB32);
        image.fill(0xff808080u);
        {
            QPainter painter(&image);
            for (const QRect& shown : {CentredPart(), TiledPart()})
                painter.drawImage(shown.topLeft(), PatternOf(shown));
        }
        ASSERT_TRUE(image.save(QString::fromStdString(*dir_ / "big.png"), "PNG"));
        ASSERT_TRUE(image.save(QString::fromStdString(*dir_ / "big.jpg"), "JPEG", 95));
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }

    static QRect CentredPart()
    {
        return QRect((kSide - Width()) / 2, (kSide - Height()) / 2, Width(), Height());
    }
    static QRect TiledPart() { return QRect(0, 0, Width(), Height()); }

    // The pattern as it lies at `part` of the whole picture.
    static QImage PatternOf(const QRect& part)
    {
        QImage image(part.size(), QImage::Format_RGB32);
        for (int y = 0; y < part.height(); ++y)
            for (int x = 0; x < part.width(); ++x)
                image.setPixel(x, y, PatternAt(part.x() + x, part.y() + y));
        return image;
    }

    // 24 bits, bottom-up, 192 MB on its word; only the shown rows are written.
    static void WriteBitmap(const std::string& path)
    {
        const std::uint32_t rowBytes = kSide * 3, pixels = 54;
        const std::uint64_t size = pixels + std::uint64_t{rowBytes} * kSide;
        std::string head(54, '\0');
        const auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
            for (int i = 0; i < bytes; ++i)
                head[at + std::size_t(i)] = char(v >> (8 * i) & 0xff);
        };
        head[0] = 'B', head[1] = 'M';
        put(2, std::uint32_t(size), 4), put(10, pixels, 4), put(14, 40, 4);
        put(18, kSide, 4), put(22, kSide, 4), put(26, 1, 2), put(28, 24, 2);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
        ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
        std::string row(rowBytes, '\0');
        for (const QRect& shown : {CentredPart(), TiledPart()})
            for (int y = shown.top(); y <= shown.bottom(); ++y) {
                for (int x = 0; x < kSide; ++x) {
                    const QRgb c = PatternAt(x, y);
                    row[std::size_t(x) * 3] = char(qBlue(c));
                    row[std::size_t(x) * 3 + 1] = char(qGreen(c));
                    row[std::size_t(x) * 3 + 2] = char(qRed(c));
                }
                const off_t at = off_t(pixels + std::uint64_t{rowBytes} * (kSide - 1 - y));
                ASSERT_EQ(::pwrite(fd, row.data(), rowBytes, at), ssize_t(rowBytes));
            }
        ::close(fd);
    }

    static TempDir* dir_;
};

TempDir* X11BigPictures::dir_ = nullptr;

TEST_F(X11BigPictures, AppliedCentredAndTiledWithinTheScreensMemory)
{
    const long baseline = BaselineKiB(*dir_);
    struct Case {
        const char* file;
        const char* style;
        // Above the baseline: a few screens, or for a format decoded whole
        // its 256 MB of pixels as well.
        long budgetKiB;
        int slack; // a lossy format's decoders may round differently
    };
    const long whole = long(kSide) * kSide * 4 / 1024;
    for (const Case& c :
         {Case{"big.bmp", "centred", ScreensKiB(8), 0}, Case{"big.bmp", "tiled", ScreensKiB(8), 0},
          Case{"big.png", "centred", whole + ScreensKiB(8), 0},
          Case{"big.png", "tiled", whole + ScreensKiB(8), 0},
          Case{"big.jpg", "centred", ScreensKiB(8), 3},
          Case{"big.jpg", "tiled", ScreensKiB(8), 3}}) {
        const bool tiled = std::strcmp(c.style, "tiled") == 0;
        const std::string path = *dir_ / c.file;
        const ChildRun run = ApplyInChild(path, c.style);
        ASSERT_TRUE(run.ended) << c.file << " " << c.style;
        ASSERT_EQ(run.exitCode, 0) << c.file << " " << c.style << ": not applied";
        EXPECT_LE(run.peakKiB, baseline + c.budgetKiB) << c.file << " " << c.style;

        const QRect part = tiled ? TiledPart() : CentredPart();
        QImage expected = PatternOf(part);
        if (c.slack > 0) {
            // The same region as the toolkit's own reader decodes it.
            QImageReader reader(QString::fromStdString(path));
            reader.setClipRect(part);
            expected = reader.read().convertToFormat(QImage::Format_RGB32);
        }
        EXPECT_EQ(Difference(Root(), expected, c.slack), "") << c.file << " " << c.style;
    }
}

} // namespace
} // namespace pictoday::testing

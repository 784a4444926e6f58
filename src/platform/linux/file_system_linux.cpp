#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "platform/linux/posix_files.h"
#include "platform/linux/trusted_path.h"

namespace pictoday {

namespace {

mode_t CurrentUmask()
{
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

// Long enough for another copy's save on a slow disk; a copy that hangs
// while it holds the lock must not hang this one for good.
constexpr std::chrono::seconds kLockWait{5};

// A lock file's flock; closing the file lets go.
class HeldFlock final : public FileLock {
public:
    explicit HeldFlock(posix::UniqueFd fd) : fd_(std::move(fd)) {}

private:
    posix::UniqueFd fd_;
};

// ".name.lock" beside the file, in the folder its save reaches; never
// through a link, and never another account's (held, it would stop us).
LockResult LockBeside(const std::string& path)
{
    using namespace std::chrono;
    const std::optional<posix::Spot> spot = posix::FindSpot(path, false);
    if (!spot)
        return {};
    const std::string name = "." + spot->name + ".lock";
    const int folder = spot->folder.Get();
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    posix::UniqueFd fd(openat(folder, name.c_str(), O_RDWR | O_CREAT | kFlags, 0600));
    if (!fd)
        fd.Reset(openat(folder, name.c_str(), O_RDONLY | kFlags));
    struct stat st {};
    const uid_t me = geteuid();
    if (!fd || fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        (st.st_uid != me && st.st_uid != 0))
        return {};
    const auto deadline = steady_clock::now() + kLockWait;
    for (milliseconds pause{1};; pause = std::min(pause * 2, milliseconds{32})) {
        if (flock(fd.Get(), LOCK_EX | LOCK_NB) == 0)
            return {std::make_unique<HeldFlock>(std::move(fd)), false};
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return {}; // a file system that keeps no locks
        if (steady_clock::now() >= deadline)
            return {nullptr, true};
        std::this_thread::sleep_for(pause);
    }
}

class LinuxFileSystem final : public IFileSystem {
public:
    bool FileExists(const std::string& path) override
    {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    }

    bool DirectoryExists(const std::string& path) override
    {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    // Never through a link at the name, nor one planted on the way.
    bool CreateDir(const std::string& path) override { return posix::MakeFolder(path, 0777); }

    bool CanCreateIn(const std::string& folder) override
    {
        return DirectoryExists(folder) && access(folder.c_str(), W_OK | X_OK) == 0;
    }

    std::optional<std::string> ReadWholeFile(const std::string& path) override
    {
        // Non-blocking, so that a pipe in the file's place cannot hang us.
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return std::nullopt;
        std::optional<std::string> content;
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            std::string bytes;
            bytes.reserve(std::size_t(st.st_size));
            char buffer[65536];
            for (;;) {
                const ssize_t n = read(fd, buffer, sizeof buffer);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    break;
                if (n == 0) {
                    content = std::move(bytes);
                    break;
                }
                bytes.append(buffer, std::size_t(n));
            }
        }
        close(fd);
        return content;
    }

    bool ReadWholeFileInto(const std::string& path, FileBuffer& into, ReadObserver* seen) override
    {
        into.Clear();
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return false;
        bool ok = false;
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
            // One byte more than the file holds: a read that stops short at
            // exactly the file's size has met its end, so a file that has not
            // changed since fstat takes one read() and no second one for EOF.
            const std::size_t expected = std::size_t(st.st_size);
            into.Grow(expected + 1);
            // Someone watching the bytes gets them in parts that sit in the
            // processor's first cache with the pages they come from, where
            // looking at them costs least, and can stop the read once it has
            // what it wants. The last part is asked for whole, so that its
            // read stops short at the end.
            constexpr std::size_t kPart = 16 * 1024;
            for (;;) {
                std::size_t room = into.Capacity() - into.Size();
                if (room == 0)
                    room = 65536;
                if (seen && into.Size() + kPart < expected)
                    room = std::min(room, kPart);
                const ssize_t n = read(fd, into.Grow(room), room);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    ok = n == 0;
                    break;
                }
                into.Added(std::size_t(n));
                if (seen && seen->Arrived(into.View())) {
                    ok = true;
                    break;
                }
                if (into.Size() == expected && std::size_t(n) < room) {
                    ok = true;
                    break;
                }
            }
        }
        close(fd);
        if (!ok)
            into.Clear();
        else if (seen && into.Size() == 0)
            (void)seen->Arrived(into.View());
        return ok;
    }

    bool WriteWholeFile(const std::string& path, std::string_view data) override
    {
        return posix::ReplaceFile(path, data, 0666 & ~CurrentUmask());
    }

    bool RemoveFile(const std::string& path) override { return posix::RemoveEntry(path); }

    LockResult LockForChange(const std::string& path) override { return LockBeside(path); }
};

} // namespace

IFileSystem& SystemFileSystem()
{
    static LinuxFileSystem files;
    return files;
}

} // namespace pictoday

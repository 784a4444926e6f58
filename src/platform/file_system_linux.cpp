#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystem.h"
#include "platform/FileSystemTesting.h"

namespace pictoday {

namespace {

std::function<void()>& BeforeReplaceHook()
{
    static std::function<void()> hook;
    return hook;
}

std::string FolderPart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A link is followed, not replaced: the file it names gets the new content.
std::string FollowLinks(std::string path)
{
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n < 0)
            return path;
        std::string next(target, std::size_t(n));
        path = (next.front() == '/') ? next : FolderPart(path) + "/" + next;
    }
    return path;
}

mode_t CurrentUmask()
{
    const mode_t mask = umask(022);
    umask(mask);
    return mask;
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data.remove_prefix(std::size_t(n));
    }
    return true;
}

bool WriteInPlace(const std::string& path, std::string_view data)
{
    const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = WriteAll(fd, data) && fsync(fd) == 0;
    return close(fd) == 0 && ok;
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

    bool CreateDir(const std::string& path) override { return mkdir(path.c_str(), 0777) == 0; }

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

    bool WriteWholeFile(const std::string& path, std::string_view data) override
    {
        const std::string target = FollowLinks(path);
        struct stat old {};
        const bool exists = stat(target.c_str(), &old) == 0;
        if (!exists && errno != ENOENT)
            return false;
        if (exists && (S_ISDIR(old.st_mode) || (old.st_mode & 0222) == 0))
            return false; // a read-only file stays refused, for root too
        const mode_t mode = exists ? (old.st_mode & 07777) : (0666 & ~CurrentUmask());

        const std::string folder = FolderPart(target);
        std::string temp = folder + "/." + target.substr(target.rfind('/') + 1) + ".XXXXXX";
        const int fd = mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0) {
            // A writable file in a folder we may not add to: no atomic way
            // exists, and refusing would lose the user's change.
            if (exists && (errno == EACCES || errno == EPERM) && access(target.c_str(), W_OK) == 0)
                return WriteInPlace(target, data);
            return false;
        }
        bool ok = fchmod(fd, mode) == 0;
        if (exists && ok && fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Keeping the owner is best effort; the content matters.
        }
        ok = ok && WriteAll(fd, data) && fsync(fd) == 0;
        ok = (close(fd) == 0) && ok;
        if (ok && BeforeReplaceHook())
            BeforeReplaceHook()();
        ok = ok && rename(temp.c_str(), target.c_str()) == 0;
        if (!ok) {
            unlink(temp.c_str());
            return false;
        }
        const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            fsync(dir);
            close(dir);
        }
        return true;
    }

    bool RemoveFile(const std::string& path) override { return unlink(path.c_str()) == 0; }
};

} // namespace

IFileSystem& SystemFileSystem()
{
    static LinuxFileSystem files;
    return files;
}

void SetBeforeReplaceHook(std::function<void()> hook) { BeforeReplaceHook() = std::move(hook); }

} // namespace pictoday

#include "platform/posix_files.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystemTesting.h"

namespace pictoday {

namespace {

std::function<void()>& BeforeReplaceHook()
{
    static std::function<void()> hook;
    return hook;
}

std::atomic<bool> namedOnly{false};

constexpr std::size_t kSuffixLength = 6;
constexpr std::string_view kSuffixChars =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string NamePart(const std::string& path)
{
    return path.substr(path.rfind('/') + 1);
}

// ".name." — every temporary of a file starts so, then kSuffixLength
// letters or digits.
std::string TemporaryPrefix(const std::string& name)
{
    return "." + name + ".";
}

bool IsTemporaryOf(std::string_view entry, const std::string& prefix)
{
    if (entry.size() != prefix.size() + kSuffixLength || entry.substr(0, prefix.size()) != prefix)
        return false;
    return entry.substr(prefix.size()).find_first_not_of(kSuffixChars) == std::string_view::npos;
}

std::string RandomSuffix()
{
    unsigned char bytes[kSuffixLength];
    if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != ssize_t(sizeof bytes)) {
        static std::atomic<unsigned> counter{0};
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        unsigned long mix = (unsigned long)now.tv_nsec ^ ((unsigned long)getpid() << 16) ^
                            (unsigned long)(counter++ * 2654435761u);
        for (unsigned char& b : bytes) {
            b = (unsigned char)mix;
            mix = mix * 6364136223846793005ul + 1442695040888963407ul;
            b ^= (unsigned char)(mix >> 56);
        }
    }
    std::string suffix;
    for (const unsigned char b : bytes)
        suffix += kSuffixChars[b % kSuffixChars.size()];
    return suffix;
}

// The file a save at path writes: where its links lead, when each of them
// belongs to this user or to root (a link in a folder others may write
// could have been planted there to aim our write elsewhere).
std::optional<std::string> TrustedTarget(std::string path)
{
    const uid_t me = geteuid();
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return path;
        if (st.st_uid != me && st.st_uid != 0) {
            errno = EACCES;
            return std::nullopt;
        }
        char target[PATH_MAX];
        const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
        if (n <= 0)
            return std::nullopt;
        const std::string next(target, std::size_t(n));
        path = (next.front() == '/') ? next : posix::FolderPart(path) + "/" + next;
    }
    errno = ELOOP;
    return std::nullopt;
}

// Removes the temporaries of earlier saves of this file whose writers are
// gone: a live writer holds the lock on its own.
void ClearLeftovers(const std::string& folder, const std::string& name)
{
    const std::string prefix = TemporaryPrefix(name);
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    const int dirFd = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        if (!IsTemporaryOf(entry->d_name, prefix))
            continue;
        struct stat named {};
        if (fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(named.st_mode))
            continue;
        const int fd = openat(dirFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        // The name must still be the file we hold the lock on.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
            fstatat(dirFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            unlinkat(dirFd, entry->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

// A new file in the folder that nobody else can see, locked; -1 when the
// file system cannot make one.
int OpenUnnamed(const std::string& folder)
{
    const int fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Gives the unnamed file a temporary name beside the file it will replace.
bool NameUnnamed(int fd, const std::string& prefix, std::string& temp)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = prefix + RandomSuffix();
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        // Without /proc only a privileged process can name it by its handle.
        if (linkat(fd, "", AT_FDCWD, temp.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    errno = EEXIST;
    return false;
}

// A new file under a temporary name, locked before anybody could take it
// for a leftover; -1 when none can be made.
int OpenNamed(const std::string& prefix, std::string& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = prefix + "XXXXXX";
        const int fd = mkostemp(temp.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        // Another save may have cleared it in the moment before the lock.
        struct stat held {};
        struct stat named {};
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &held) == 0 && lstat(temp.c_str(), &named) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            return fd;
        close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Where a save at path writes, and what stands there now (nothing for a
// new file); nothing, with errno set, when this user may not replace it.
struct SaveTarget {
    std::string path;
    std::optional<struct stat> old;
};

std::optional<SaveTarget> CheckedTarget(const std::string& path, posix::AtLink atLink)
{
    std::optional<std::string> target =
        atLink == posix::AtLink::Replace ? std::optional(path) : TrustedTarget(path);
    if (!target)
        return std::nullopt;
    struct stat old {};
    const bool exists = lstat(target->c_str(), &old) == 0 && !S_ISLNK(old.st_mode);
    if (!exists && errno != ENOENT && !S_ISLNK(old.st_mode))
        return std::nullopt;
    if (exists && !S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EACCES;
        return std::nullopt;
    }
    // Root may write anything; a file without write bits is still refused.
    if (exists && ((old.st_mode & 0222) == 0 ||
                   faccessat(AT_FDCWD, target->c_str(), W_OK, AT_EACCESS) != 0)) {
        if ((old.st_mode & 0222) == 0)
            errno = EACCES;
        return std::nullopt;
    }
    return SaveTarget{*std::move(target), exists ? std::optional(old) : std::nullopt};
}

enum class Outcome { Done, Failed, NoUnnamedName };

Outcome WriteAndReplace(const std::string& target, std::string_view data, mode_t mode,
                        const struct stat* old, bool unnamed)
{
    const std::string folder = posix::FolderPart(target);
    const std::string prefix = folder + "/" + TemporaryPrefix(NamePart(target));
    std::string temp;
    const int fd = unnamed ? OpenUnnamed(folder) : OpenNamed(prefix, temp);
    if (fd < 0 && unnamed && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        return Outcome::NoUnnamedName;
    if (fd < 0)
        return Outcome::Failed;
    // The owner and group are kept where this user may; the content matters.
    if (old && fchown(fd, old->st_uid, old->st_gid) != 0)
        (void)!fchown(fd, uid_t(-1), old->st_gid);
    bool ok = fchmod(fd, mode) == 0 && posix::WriteAll(fd, data) && fsync(fd) == 0;
    if (ok && unnamed && !NameUnnamed(fd, prefix, temp)) {
        close(fd);
        return Outcome::NoUnnamedName;
    }
    if (ok && BeforeReplaceHook())
        BeforeReplaceHook()();
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    const int saved = errno;
    if (!ok && !temp.empty())
        unlink(temp.c_str());
    // Closing drops the lock, so only now, with the name gone.
    close(fd);
    if (!ok) {
        errno = saved;
        return Outcome::Failed;
    }
    if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return Outcome::Done;
}

} // namespace

void SetBeforeReplaceHook(std::function<void()> hook)
{
    BeforeReplaceHook() = std::move(hook);
}

namespace posix {

std::string FolderPart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return false;
        data.remove_prefix(std::size_t(n));
    }
    return true;
}

void UseNamedTemporaries(bool on)
{
    namedOnly = on;
}

bool MayReplace(const std::string& path, AtLink atLink)
{
    const std::optional<SaveTarget> target = CheckedTarget(path, atLink);
    return target &&
           faccessat(AT_FDCWD, FolderPart(target->path).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool ReplaceFile(const std::string& path, std::string_view data, mode_t newMode, AtLink atLink)
{
    const std::optional<SaveTarget> target = CheckedTarget(path, atLink);
    if (!target)
        return false;
    ClearLeftovers(FolderPart(target->path), NamePart(target->path));
    const struct stat* kept = target->old ? &*target->old : nullptr;
    const mode_t mode = kept ? (kept->st_mode & 07777) : newMode;
    Outcome outcome =
        namedOnly ? Outcome::NoUnnamedName : WriteAndReplace(target->path, data, mode, kept, true);
    if (outcome == Outcome::NoUnnamedName)
        outcome = WriteAndReplace(target->path, data, mode, kept, false);
    return outcome == Outcome::Done;
}

bool MakeFolders(const std::string& path, mode_t mode)
{
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        if (!prefix.empty() && mkdir(prefix.c_str(), mode) != 0) {
            struct stat st {};
            if (errno != EEXIST || stat(prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return false;
        }
        if (end == std::string::npos)
            return true;
    }
}

bool KeepCopy(const std::string& path, std::string_view bytes)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".bad-" + stamp;
    for (int n = 1; n < 100; ++n) {
        const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return false;
        const bool ok = posix::WriteAll(fd, bytes) && fsync(fd) == 0;
        if (close(fd) == 0 && ok)
            return true;
        unlink(name.c_str());
        return false;
    }
    return false;
}

} // namespace posix
} // namespace pictoday

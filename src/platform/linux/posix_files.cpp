#include "platform/linux/posix_files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/FileSystemTesting.h"
#include "platform/linux/trusted_path.h"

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

using posix::Spot;
using posix::UniqueFd;

// Removes the temporaries of earlier saves of this file whose writers are
// gone: a live writer holds the lock on its own.
void ClearLeftovers(int folder, const std::string& name)
{
    const std::string prefix = TemporaryPrefix(name);
    const int listed = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listed < 0 ? nullptr : fdopendir(listed);
    if (!dir) {
        if (listed >= 0)
            close(listed);
        return;
    }
    while (const dirent* entry = readdir(dir)) {
        if (!IsTemporaryOf(entry->d_name, prefix))
            continue;
        struct stat named {};
        if (fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(named.st_mode))
            continue;
        const int fd =
            openat(folder, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {};
        // The name must still be the file we hold the lock on.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 &&
            fstatat(folder, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_dev == named.st_dev && held.st_ino == named.st_ino)
            unlinkat(folder, entry->d_name, 0);
        close(fd);
    }
    closedir(dir);
}

void SyncFolder(int folder)
{
    if (const int fd = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// A new file in the folder that nobody else can see, locked; -1 when the
// file system cannot make one.
int OpenUnnamed(int folder)
{
    const int fd = openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Gives the open file the name in the folder; EEXIST when it is taken.
bool LinkAs(int fd, int folder, const std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    // Without /proc only a privileged process can name it by its handle.
    return linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Gives the unnamed file a temporary name beside the file it will replace.
bool NameUnnamed(int fd, int folder, const std::string& prefix, std::string& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = prefix + RandomSuffix();
        if (LinkAs(fd, folder, temp))
            return true;
        if (errno != EEXIST) {
            temp.clear();
            return false;
        }
    }
    temp.clear();
    errno = EEXIST;
    return false;
}

// A new file under a temporary name, locked before anybody could take it
// for a leftover; -1 when none can be made.
int OpenNamed(int folder, const std::string& prefix, std::string& temp)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = prefix + RandomSuffix();
        const int fd =
            openat(folder, temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            break;
        // Another save may have cleared it in the moment before the lock.
        struct stat held {};
        struct stat named {};
        if (flock(fd, LOCK_EX) == 0 && fstat(fd, &held) == 0 &&
            fstatat(folder, temp.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev)
            return fd;
        close(fd);
    }
    temp.clear();
    return -1;
}

// Where a save at path writes, and what stands there now (nothing for a
// new file); nothing, with errno set, when this user may not replace it.
struct SaveTarget {
    Spot spot;
    std::optional<struct stat> old;
};

std::optional<SaveTarget> CheckedTarget(const std::string& path, posix::AtLink atLink)
{
    std::optional<Spot> spot = posix::FindSpot(path, atLink == posix::AtLink::FollowTrusted);
    if (!spot)
        return std::nullopt;
    const int folder = spot->folder.Get();
    const char* name = spot->name.c_str();
    struct stat old {};
    const bool found = fstatat(folder, name, &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (!found && errno != ENOENT)
        return std::nullopt;
    // A link found only now is replaced, never written through.
    const bool exists = found && !S_ISLNK(old.st_mode);
    if (exists && !S_ISREG(old.st_mode)) {
        errno = S_ISDIR(old.st_mode) ? EISDIR : EACCES;
        return std::nullopt;
    }
    // Root may write anything; a file without write bits is still refused.
    if (exists && ((old.st_mode & 0222) == 0 || faccessat(folder, name, W_OK, AT_EACCESS) != 0)) {
        if ((old.st_mode & 0222) == 0)
            errno = EACCES;
        return std::nullopt;
    }
    return SaveTarget{*std::move(spot), exists ? std::optional(old) : std::nullopt};
}

enum class Outcome { Done, Failed, NoUnnamedName };

// A temporary beside the file, written and flushed: unnamed, or named temp.
struct Temporary {
    UniqueFd fd; // holds the lock
    std::string temp;
};

void Discard(int folder, Temporary& t)
{
    if (!t.temp.empty())
        unlinkat(folder, t.temp.c_str(), 0);
    // Closing drops the lock, so only now, with the name gone.
    t.fd.Reset();
}

Outcome WriteTemporary(int folder, const std::string& prefix, std::string_view data, mode_t mode,
                       const struct stat* old, bool unnamed, Temporary& t)
{
    t.fd.Reset(unnamed ? OpenUnnamed(folder) : OpenNamed(folder, prefix, t.temp));
    if (!t.fd && unnamed && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL))
        return Outcome::NoUnnamedName;
    if (!t.fd)
        return Outcome::Failed;
    const int fd = t.fd.Get();
    // The owner and group are kept where this user may; the content matters.
    if (old && fchown(fd, old->st_uid, old->st_gid) != 0)
        (void)!fchown(fd, uid_t(-1), old->st_gid);
    if (fchmod(fd, mode) == 0 && posix::WriteAll(fd, data) && fsync(fd) == 0)
        return Outcome::Done;
    const int saved = errno;
    Discard(folder, t);
    errno = saved;
    return Outcome::Failed;
}

Outcome WriteAndReplace(const SaveTarget& target, std::string_view data, mode_t mode, bool unnamed)
{
    const int folder = target.spot.folder.Get();
    const std::string prefix = TemporaryPrefix(target.spot.name);
    Temporary t;
    const Outcome written =
        WriteTemporary(folder, prefix, data, mode, target.old ? &*target.old : nullptr, unnamed, t);
    if (written != Outcome::Done)
        return written;
    if (unnamed && !NameUnnamed(t.fd.Get(), folder, prefix, t.temp))
        return Outcome::NoUnnamedName;
    if (BeforeReplaceHook())
        BeforeReplaceHook()();
    const bool ok = renameat(folder, t.temp.c_str(), folder, target.spot.name.c_str()) == 0;
    const int saved = errno;
    if (ok)
        t.temp.clear();
    Discard(folder, t);
    if (!ok) {
        errno = saved;
        return Outcome::Failed;
    }
    SyncFolder(folder);
    return Outcome::Done;
}

// Puts the written temporary in place under a name nobody has taken.
bool AddUnder(int folder, Temporary& t, const std::string& name)
{
    if (t.temp.empty())
        return LinkAs(t.fd.Get(), folder, name);
    if (renameat2(folder, t.temp.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) {
        t.temp.clear();
        return true;
    }
    if (errno != EINVAL)
        return false;
    // A file system that cannot rename without replacing can still link.
    return linkat(folder, t.temp.c_str(), folder, name.c_str(), 0) == 0;
}

Outcome WriteCopy(int folder, const std::string& name, const std::string& base,
                  std::string_view bytes, bool unnamed)
{
    Temporary t;
    const Outcome written =
        WriteTemporary(folder, TemporaryPrefix(name), bytes, 0600, nullptr, unnamed, t);
    if (written != Outcome::Done)
        return written;
    for (int n = 1; n < 100; ++n) {
        const std::string copy = n == 1 ? base : base + "-" + std::to_string(n);
        if (AddUnder(folder, t, copy)) {
            Discard(folder, t);
            SyncFolder(folder);
            return Outcome::Done;
        }
        if (errno != EEXIST)
            break;
    }
    const int saved = errno;
    Discard(folder, t);
    errno = saved;
    return unnamed && saved != EEXIST ? Outcome::NoUnnamedName : Outcome::Failed;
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
    return target && faccessat(target->spot.folder.Get(), ".", W_OK | X_OK, AT_EACCESS) == 0;
}

bool ReplaceFile(const std::string& path, std::string_view data, mode_t newMode, AtLink atLink)
{
    const std::optional<SaveTarget> target = CheckedTarget(path, atLink);
    if (!target)
        return false;
    ClearLeftovers(target->spot.folder.Get(), target->spot.name);
    const mode_t mode = target->old ? (target->old->st_mode & 07777) : newMode;
    Outcome outcome =
        namedOnly ? Outcome::NoUnnamedName : WriteAndReplace(*target, data, mode, true);
    if (outcome == Outcome::NoUnnamedName)
        outcome = WriteAndReplace(*target, data, mode, false);
    return outcome == Outcome::Done;
}

bool MakeFolders(const std::string& path, mode_t mode)
{
    return bool(OpenFolder(path, Missing::Make, mode));
}

bool MakeFolder(const std::string& path, mode_t mode)
{
    const std::optional<Spot> spot = FindSpot(path, false);
    return spot && mkdirat(spot->folder.Get(), spot->name.c_str(), mode) == 0;
}

bool RemoveEntry(const std::string& path)
{
    const std::optional<Spot> spot = FindSpot(path, false);
    return spot && unlinkat(spot->folder.Get(), spot->name.c_str(), 0) == 0;
}

bool KeepCopy(const std::string& path, std::string_view bytes)
{
    const std::optional<Spot> spot = FindSpot(path, false);
    if (!spot)
        return false;
    const int folder = spot->folder.Get();
    ClearLeftovers(folder, spot->name);
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = spot->name + ".bad-" + stamp;
    Outcome outcome =
        namedOnly ? Outcome::NoUnnamedName : WriteCopy(folder, spot->name, base, bytes, true);
    if (outcome == Outcome::NoUnnamedName)
        outcome = WriteCopy(folder, spot->name, base, bytes, false);
    return outcome == Outcome::Done;
}

} // namespace posix
} // namespace pictoday

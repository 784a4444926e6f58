/*
 * Walks a path name by name, looking each one up in a folder held open by descriptor. OpenFolder
 * and FindSpot only choose the options; WalkPath does the work on a stack of names still to enter.
 * A link's target is pushed onto that stack, so the names in it pass the same checks as those the
 * caller gave.
 */
#include "platform/linux/trusted_path.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <linux/magic.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace pictoday::posix {

void UniqueFd::Reset(int fd)
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = fd;
}

namespace {

constexpr int kMaxLinks = 40;
// With these flags a link is opened itself instead of its target, so its owner can be checked
// before it is followed.
constexpr int kPathFlags = O_PATH | O_NOFOLLOW | O_CLOEXEC;

// The names of a path, the last one first, so the next one is at the back.
void PushNames(std::string_view path, std::vector<std::string>& names)
{
    // Works from the end and skips empty names: "/a//b" pushes "b", then "a". What the stack
    // already holds stays below, to be walked afterwards.
    std::size_t end = path.size();
    while (end > 0) {
        const std::size_t slash = path.rfind('/', end - 1);
        const std::size_t begin = slash == std::string_view::npos ? 0 : slash + 1;
        if (end > begin)
            names.emplace_back(path.substr(begin, end - begin));
        if (slash == std::string_view::npos)
            break;
        end = slash;
    }
}

UniqueFd Start(std::string_view path)
{
    return UniqueFd(
        open(!path.empty() && path.front() == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
}

// Whether an account other than this one and root may add to the folder
// (or, owning it, give itself the right).
bool OthersMayWrite(int folder)
{
    // A folder that cannot be examined counts as writable by others. The sticky bit excuses
    // nothing: a root-owned folder of mode 1777 counts too.
    struct stat st {};
    if (fstat(folder, &st) != 0)
        return true;
    const uid_t me = geteuid();
    return (st.st_uid != me && st.st_uid != 0) || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool OnProc(int fd)
{
    struct statfs fs {};
    return fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
}

struct Walk {
    bool fileAtEnd = false;  // the last name is a file's: given back, not entered
    bool followLast = false; // a link at that name is followed
    Missing missing = Missing::Fail;
    mode_t mode = 0;
    bool* complete = nullptr;
};

std::optional<Spot> WalkPath(const std::string& path, const Walk& how)
{
    std::vector<std::string> names;
    PushNames(path, names);
    UniqueFd folder = Start(path);
    if (!folder)
        return std::nullopt;
    if (names.empty() && how.fileAtEnd) {
        errno = EISDIR;
        return std::nullopt;
    }
    const uid_t me = geteuid();
    // Never cleared during a walk, not even when an absolute link starts again from the root.
    bool exposed = false;
    int links = 0;
    while (!names.empty()) {
        std::string name = std::move(names.back());
        names.pop_back();
        const bool last = names.empty();
        // A last "." is kept, or a walk to a file would end with no name to give back.
        if (name == "." && !last)
            continue;
        exposed = exposed || OthersMayWrite(folder.Get());
        const bool fileName = last && how.fileAtEnd;
        if (fileName && !how.followLast)
            return Spot{std::move(folder), std::move(name)};
        UniqueFd at(openat(folder.Get(), name.c_str(), kPathFlags));
        // A file that does not exist yet still has a place. After a dangling link, that is where
        // the link points.
        if (!at && errno == ENOENT && fileName)
            return Spot{std::move(folder), std::move(name)};
        if (!at && errno == ENOENT && how.missing == Missing::Stop) {
            *how.complete = false;
            return Spot{std::move(folder), {}};
        }
        if (!at && errno == ENOENT && how.missing == Missing::Make) {
            // EEXIST means someone else made the name since the lookup. It is opened again without
            // following links, so whatever stands there now goes through the checks below.
            if (mkdirat(folder.Get(), name.c_str(), how.mode) != 0 && errno != EEXIST)
                return std::nullopt;
            at.Reset(openat(folder.Get(), name.c_str(), kPathFlags));
        }
        if (!at)
            return std::nullopt;
        struct stat st {};
        if (fstat(at.Get(), &st) != 0)
            return std::nullopt;
        if (S_ISLNK(st.st_mode)) {
            // A link another account planted where it may write could aim
            // our write at a folder of its choosing.
            if ((exposed || fileName) && st.st_uid != me && st.st_uid != 0) {
                errno = EACCES;
                return std::nullopt;
            }
            if (++links > kMaxLinks) {
                errno = ELOOP;
                return std::nullopt;
            }
            // The kernel's own links (a process's folders) name no path we
            // could walk again; the kernel follows them itself.
            if (!fileName && OnProc(at.Get())) {
                UniqueFd target(
                    openat(folder.Get(), name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!target)
                    return std::nullopt;
                folder = std::move(target);
                continue;
            }
            char target[PATH_MAX];
            // The empty name reads the very link that descriptor holds, the one whose owner was
            // checked. A full buffer may mean a cut-off target, so it is refused.
            const ssize_t n = readlinkat(at.Get(), "", target, sizeof target);
            if (n <= 0 || std::size_t(n) == sizeof target) {
                errno = n < 0 ? errno : ENAMETOOLONG;
                return std::nullopt;
            }
            const std::string_view text(target, std::size_t(n));
            // A relative target goes on from the folder holding the link. In "/a/l/x" with l
            // leading to "b/c", the stack holds x, c, b, and the walk enters b, c and x from /a.
            if (text.front() == '/' && !(folder = Start(text)))
                return std::nullopt;
            PushNames(text, names);
            if (names.empty() && how.fileAtEnd) {
                errno = EISDIR;
                return std::nullopt;
            }
            continue;
        }
        if (fileName)
            return Spot{std::move(folder), std::move(name)};
        if (!S_ISDIR(st.st_mode)) {
            errno = ENOTDIR;
            return std::nullopt;
        }
        folder = std::move(at);
    }
    return Spot{std::move(folder), {}};
}

} // namespace

UniqueFd OpenFolder(const std::string& path, Missing missing, mode_t mode, bool* complete)
{
    bool reached = true;
    std::optional<Spot> spot = WalkPath(path, Walk{false, false, missing, mode, &reached});
    // A failed walk can leave this true, so it means something only when the descriptor returned
    // is valid.
    if (complete)
        *complete = reached;
    return spot ? std::move(spot->folder) : UniqueFd();
}

std::optional<Spot> FindSpot(const std::string& path, bool followLink)
{
    return WalkPath(path, Walk{true, followLink, Missing::Fail, 0, nullptr});
}

} // namespace pictoday::posix

// A slow disk, or one the process dies on, for the program that links this
// in: it stands in front of the C library's file calls, and each call on a
// path under $PICTODAY_STEPS_UNDER is one step. Each step first waits
// $PICTODAY_STEP_DELAY_MS; the process kills itself just before step
// $PICTODAY_KILL_AT_STEP (counted from 0), and stops itself (SIGSTOP) at the
// first step on the path $PICTODAY_STOP_AT. Without the first variable it
// changes nothing.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
int __open_2(const char* path, int flags);
int __openat_2(int dir, const char* path, int flags);
ssize_t __read_chk(int fd, void* buffer, size_t size, size_t room);
}

namespace {

// The defaults mean "off": an empty `under` makes every step pass straight through, and a negative
// `killAt` never kills.
struct Config {
    std::string under;
    std::string stopAt;
    long delayMs = 0;
    long killAt = -1;
};

// The environment is read once, at the first step, so a later setenv changes nothing. A local
// static is built on first use, even if a hook runs before this file's globals would be ready.
const Config& Settings()
{
    static const Config config = [] {
        Config c;
        const auto text = [](const char* name) {
            const char* value = std::getenv(name);
            return std::string(value ? value : "");
        };
        c.under = text("PICTODAY_STEPS_UNDER");
        c.stopAt = text("PICTODAY_STOP_AT");
        if (const std::string d = text("PICTODAY_STEP_DELAY_MS"); !d.empty())
            c.delayMs = std::strtol(d.c_str(), nullptr, 10);
        // 0 is a real value here, the very first step, so an unset variable must leave the -1 in
        // place.
        if (const std::string k = text("PICTODAY_KILL_AT_STEP"); !k.empty())
            c.killAt = std::strtol(k.c_str(), nullptr, 10);
        return c;
    }();
    return config;
}

// The kernel's link for the descriptor gives its path. A pipe or socket yields text such as
// "pipe:[123]", which does not start with a slash and so matches no absolute folder; a failure
// gives an empty string.
std::string FdPath(int fd)
{
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    // readlink adds no terminating zero, so the length it returns ends the string.
    const ssize_t n = readlink(link, path, sizeof path - 1);
    return n > 0 ? std::string(path, std::size_t(n)) : std::string();
}

// Joins as text, without resolving ".." or symbolic links: a descriptor on /tmp/x and "a" give
// /tmp/x/a. An empty name means the folder itself.
std::string AtPath(int dir, const char* name)
{
    if (!name)
        return {};
    if (name[0] == '/')
        return name;
    std::string base;
    if (dir == AT_FDCWD) {
        char cwd[PATH_MAX];
        base = getcwd(cwd, sizeof cwd) ? cwd : "";
    } else {
        base = FdPath(dir);
    }
    return name[0] ? base + "/" + name : base;
}

void Step(const std::string& path)
{
    const Config& c = Settings();
    // With /tmp/a, both /tmp/a and /tmp/a/x count but /tmp/ab does not. The variable must not end
    // in a slash: with /tmp/a/, the file /tmp/a/x has an x where the slash is looked for.
    if (c.under.empty() || path.compare(0, c.under.size(), c.under) != 0 ||
        (path.size() > c.under.size() && path[c.under.size()] != '/'))
        return;
    const int saved = errno;
    static long steps = 0;
    // One count runs across all the hooks. With 2, steps 0 and 1 go through and the third call
    // dies before it reaches the C library.
    if (c.killAt >= 0 && steps++ == c.killAt)
        kill(getpid(), SIGKILL);
    static bool stopped = false;
    if (!stopped && !c.stopAt.empty() && path == c.stopAt) {
        // Set before the signal, so that once continued the process passes later steps on this
        // path.
        stopped = true;
        kill(getpid(), SIGSTOP);
    }
    if (c.delayMs > 0) {
        // timespec wants under a second of nanoseconds: 1500 ms becomes 1 s and 500000000 ns.
        const timespec pause{c.delayMs / 1000, (c.delayMs % 1000) * 1000000};
        nanosleep(&pause, nullptr);
    }
    errno = saved;
}

// RTLD_NEXT finds the definition after this one in the search order; calling the function by its
// plain name would enter the hook again.
template <typename F> F* Next(const char* name)
{
    return reinterpret_cast<F*>(dlsym(RTLD_NEXT, name));
}

#define PICTODAY_NEXT(name) static auto* const next = Next<decltype(::name)>(#name)

// The mode may be read only when the flags say one was passed. O_TMPFILE contains O_DIRECTORY's
// bit, so all its bits are compared, or opening a plain folder would match.
mode_t ModeOf(int flags, va_list args)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? mode_t(va_arg(args, int)) : 0;
}

} // namespace

extern "C" {

int open(const char* path, int flags, ...)
{
    PICTODAY_NEXT(open);
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    Step(AtPath(AT_FDCWD, path));
    return next(path, flags, mode);
}

int openat(int dir, const char* path, int flags, ...)
{
    PICTODAY_NEXT(openat);
    va_list args;
    va_start(args, flags);
    const mode_t mode = ModeOf(flags, args);
    va_end(args);
    Step(AtPath(dir, path));
    return next(dir, path, flags, mode);
}

// A file read in several parts takes one step for each call.
ssize_t read(int fd, void* buffer, size_t size)
{
    PICTODAY_NEXT(read);
    Step(FdPath(fd));
    return next(fd, buffer, size);
}

// What a checked build calls in their place.
int __open_2(const char* path, int flags)
{
    PICTODAY_NEXT(__open_2);
    Step(AtPath(AT_FDCWD, path));
    return next(path, flags);
}

int __openat_2(int dir, const char* path, int flags)
{
    PICTODAY_NEXT(__openat_2);
    Step(AtPath(dir, path));
    return next(dir, path, flags);
}

// `room` is passed on so that the library's own bounds check still runs.
ssize_t __read_chk(int fd, void* buffer, size_t size, size_t room)
{
    PICTODAY_NEXT(__read_chk);
    Step(FdPath(fd));
    return next(fd, buffer, size, room);
}

ssize_t write(int fd, const void* buffer, size_t size)
{
    PICTODAY_NEXT(write);
    Step(FdPath(fd));
    return next(fd, buffer, size);
}

int fsync(int fd)
{
    PICTODAY_NEXT(fsync);
    Step(FdPath(fd));
    return next(fd);
}

int fchmod(int fd, mode_t mode)
{
    PICTODAY_NEXT(fchmod);
    Step(FdPath(fd));
    return next(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group)
{
    PICTODAY_NEXT(fchown);
    Step(FdPath(fd));
    return next(fd, owner, group);
}

// Unlocking is a step too, and the delay comes before the lock is asked for.
int flock(int fd, int operation)
{
    PICTODAY_NEXT(flock);
    Step(FdPath(fd));
    return next(fd, operation);
}

// Only the new name decides whether this is a step; a kill here comes before that name appears.
int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    PICTODAY_NEXT(linkat);
    Step(AtPath(toDir, to));
    return next(fromDir, from, toDir, to, flags);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    PICTODAY_NEXT(renameat);
    Step(AtPath(toDir, to));
    return next(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags)
{
    PICTODAY_NEXT(renameat2);
    Step(AtPath(toDir, to));
    return next(fromDir, from, toDir, to, flags);
}

// A kill at this step leaves both names as they were.
int rename(const char* from, const char* to)
{
    PICTODAY_NEXT(rename);
    Step(AtPath(AT_FDCWD, to));
    return next(from, to);
}

int link(const char* from, const char* to)
{
    PICTODAY_NEXT(link);
    Step(AtPath(AT_FDCWD, to));
    return next(from, to);
}

int unlink(const char* path)
{
    PICTODAY_NEXT(unlink);
    Step(AtPath(AT_FDCWD, path));
    return next(path);
}

int mkdir(const char* path, mode_t mode)
{
    PICTODAY_NEXT(mkdir);
    Step(AtPath(AT_FDCWD, path));
    return next(path, mode);
}

int unlinkat(int dir, const char* path, int flags)
{
    PICTODAY_NEXT(unlinkat);
    Step(AtPath(dir, path));
    return next(dir, path, flags);
}

// The folder need not exist yet, since its path is only joined, not looked up.
int mkdirat(int dir, const char* path, mode_t mode)
{
    PICTODAY_NEXT(mkdirat);
    Step(AtPath(dir, path));
    return next(dir, path, mode);
}

} // extern "C"

// A mount that stops answering, for the end-to-end tests: a folder "pics"
// holding "sea.bmp", whose lookups, listings or every request go
// unanswered. Prints "mounted" once it serves, and serves until SIGTERM or
// SIGINT; exits with 77 where no FUSE mount can be made.
//
//   hung_mount MOUNTPOINT lookup|readdir|all
#include <csignal>
#include <cstdio>
#include <cstring>
#include <pthread.h>

#include "HungMount.h"

int main(int argc, char** argv)
{
    using pictoday::testing::HungMount;
    if (argc != 3) {
        std::fprintf(stderr, "usage: hung_mount MOUNTPOINT lookup|readdir|all\n");
        return 2;
    }
    std::set<std::uint32_t> held;
    if (std::strcmp(argv[2], "lookup") == 0)
        held = {FUSE_LOOKUP};
    else if (std::strcmp(argv[2], "readdir") == 0)
        held = {FUSE_READDIR};
    else
        held = {FUSE_LOOKUP, FUSE_GETATTR, FUSE_OPEN,   FUSE_OPENDIR,
                FUSE_READ,   FUSE_READDIR, FUSE_STATFS, FUSE_ACCESS};
    // Taken by sigwait alone, not by the server's thread.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stop, nullptr);

    HungMount mount(argv[1], {{"pics", true}, {"pics/sea.bmp", false, 1000}}, held);
    if (!mount.WhyNot().empty()) {
        std::fprintf(stderr, "hung_mount: %s\n", mount.WhyNot().c_str());
        return 77;
    }
    std::printf("mounted\n");
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stop, &signal);
    return 0;
}

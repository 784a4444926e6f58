#pragma once
// A file system of one regular file whose reads are not answered, as on a
// network mount whose server has gone: names, attributes and opens are
// served at once, a read waits until its process is killed (the kernel then
// asks for an interrupt, answered as a hard network mount would) or the
// mount goes. Served by a thread of this process through /dev/fuse; needs
// the right to mount (root in CI, where allowed).
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pictoday::testing {

class StalledMount {
public:
    // The file is `name` in folder `at`, `size` bytes on its word.
    StalledMount(const std::string& at, const std::string& name, std::uint64_t size)
        : at_(at), name_(name), size_(size)
    {
        fd_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) {
            why_ = std::string("/dev/fuse: ") + std::strerror(errno);
            return;
        }
        const std::string options = "fd=" + std::to_string(fd_) +
                                    ",rootmode=40000,user_id=" + std::to_string(::getuid()) +
                                    ",group_id=" + std::to_string(::getgid());
        if (::mount("pictoday-stalled", at_.c_str(), "fuse", MS_NOSUID | MS_NODEV,
                    options.c_str()) != 0) {
            why_ = std::string("mount: ") + std::strerror(errno);
            ::close(fd_);
            fd_ = -1;
            return;
        }
        mounted_ = true;
        server_ = std::thread([this] { Serve(); });
    }
    ~StalledMount()
    {
        stop_ = true;
        if (server_.joinable())
            server_.join();
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
        if (fd_ >= 0)
            ::close(fd_);
    }
    StalledMount(const StalledMount&) = delete;
    StalledMount& operator=(const StalledMount&) = delete;

    // Empty when mounted, else why not.
    const std::string& WhyNot() const { return why_; }
    std::string Path() const { return at_ + "/" + name_; }

private:
    static constexpr std::uint64_t kFile = 2;

    void Serve()
    {
        std::vector<char> buffer(1 << 20);
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = ::read(fd_, buffer.data(), buffer.size());
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == ENOENT))
                continue;
            if (n < ssize_t(sizeof(fuse_in_header)))
                return; // ENODEV: unmounted
            Answer(*reinterpret_cast<const fuse_in_header*>(buffer.data()),
                   buffer.data() + sizeof(fuse_in_header));
        }
        // Nothing may stay stuck once the test is over.
        for (const std::uint64_t unique : reads_)
            Status(unique, -EIO);
    }

    template <typename T> void Reply(const fuse_in_header& in, const T& body, int error = 0)
    {
        struct {
            fuse_out_header head;
            T body;
        } out{};
        out.head.len = sizeof out;
        out.head.error = error;
        out.head.unique = in.unique;
        out.body = body;
        [[maybe_unused]] const ssize_t n = ::write(fd_, &out, sizeof out);
    }
    void Status(std::uint64_t unique, int error)
    {
        fuse_out_header out{sizeof out, error, unique};
        [[maybe_unused]] const ssize_t n = ::write(fd_, &out, sizeof out);
    }

    fuse_attr Attr(std::uint64_t node) const
    {
        fuse_attr attr{};
        attr.ino = node;
        attr.nlink = 1;
        attr.uid = ::getuid();
        attr.gid = ::getgid();
        attr.blksize = 4096;
        if (node == FUSE_ROOT_ID) {
            attr.mode = S_IFDIR | 0755;
            attr.nlink = 2;
        } else {
            attr.mode = S_IFREG | 0644;
            attr.size = size_;
            attr.blocks = (size_ + 511) / 512;
        }
        return attr;
    }

    void Answer(const fuse_in_header& in, const char* body)
    {
        switch (in.opcode) {
        case FUSE_INIT: {
            const auto& init = *reinterpret_cast<const fuse_init_in*>(body);
            fuse_init_out out{};
            out.major = FUSE_KERNEL_VERSION;
            out.minor = std::min<std::uint32_t>(init.minor, FUSE_KERNEL_MINOR_VERSION);
            out.max_readahead = init.max_readahead;
            out.max_write = 4096;
            out.max_background = 16;
            out.congestion_threshold = 12;
            Reply(in, out);
            return;
        }
        case FUSE_LOOKUP:
            if (in.nodeid == FUSE_ROOT_ID && name_ == body) {
                fuse_entry_out out{};
                out.nodeid = kFile;
                out.attr = Attr(kFile);
                Reply(in, out);
            } else {
                Status(in.unique, -ENOENT);
            }
            return;
        case FUSE_GETATTR: {
            fuse_attr_out out{};
            out.attr = Attr(in.nodeid);
            Reply(in, out);
            return;
        }
        case FUSE_OPEN:
        case FUSE_OPENDIR:
            Reply(in, fuse_open_out{});
            return;
        case FUSE_READ:
            reads_.push_back(in.unique); // not answered: the server is gone
            return;
        case FUSE_INTERRUPT: {
            const std::uint64_t unique = reinterpret_cast<const fuse_interrupt_in*>(body)->unique;
            for (auto it = reads_.begin(); it != reads_.end(); ++it)
                if (*it == unique) {
                    reads_.erase(it);
                    Status(unique, -EINTR);
                    break;
                }
            return;
        }
        case FUSE_FORGET:
        case FUSE_BATCH_FORGET:
            return; // no answer expected
        case FUSE_FLUSH:
        case FUSE_RELEASE:
        case FUSE_RELEASEDIR:
        case FUSE_ACCESS:
            Status(in.unique, 0);
            return;
        default:
            Status(in.unique, -ENOSYS);
        }
    }

    std::string at_, name_;
    std::uint64_t size_;
    int fd_ = -1;
    bool mounted_ = false;
    std::atomic<bool> stop_{false};
    std::vector<std::uint64_t> reads_; // waiting, by the server thread only
    std::string why_;
    std::thread server_;
};

} // namespace pictoday::testing

#pragma once
// A file system of folders and regular files, some kinds of whose requests
// are not answered, as on a network mount whose server has gone: a request
// held waits until its process is killed or signalled (the kernel then
// asks for an interrupt, answered as a hard network mount would) or the
// mount goes. Everything else is served at once. Served by a thread of
// this process through /dev/fuse; needs the right to mount (root in CI,
// where allowed).
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fuse.h>
#include <mutex>
#include <poll.h>
#include <set>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace pictoday::testing {

class HungMount {
public:
    struct Entry {
        std::string path; // below the mount, "pics" or "pics/sea.bmp"
        bool folder = false;
        std::uint64_t size = 0; // a file's, on its word: reads give zeros
    };

    // Mounted at `at` as file system type `type` ("fuse", or "fuse.NAME"
    // as the mount table shows it); the requests of the `held` opcodes
    // (FUSE_LOOKUP...) go unanswered.
    HungMount(const std::string& at, std::vector<Entry> entries, std::set<std::uint32_t> held = {},
              const std::string& type = "fuse")
        : at_(at), entries_(std::move(entries)), held_(std::move(held))
    {
        fd_ = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        if (fd_ < 0) {
            why_ = std::string("/dev/fuse: ") + std::strerror(errno);
            return;
        }
        const std::string options = "fd=" + std::to_string(fd_) +
                                    ",rootmode=40000,user_id=" + std::to_string(::getuid()) +
                                    ",group_id=" + std::to_string(::getgid());
        if (::mount("pictoday-hung", at_.c_str(), type.c_str(), MS_NOSUID | MS_NODEV,
                    options.c_str()) != 0) {
            why_ = std::string("mount: ") + std::strerror(errno);
            ::close(fd_);
            fd_ = -1;
            return;
        }
        mounted_ = true;
        server_ = std::thread([this] { Serve(); });
    }
    ~HungMount()
    {
        stop_ = true;
        if (server_.joinable())
            server_.join();
        if (mounted_)
            ::umount2(at_.c_str(), MNT_DETACH);
        if (fd_ >= 0)
            ::close(fd_);
    }
    HungMount(const HungMount&) = delete;
    HungMount& operator=(const HungMount&) = delete;

    // Empty when mounted, else why not.
    const std::string& WhyNot() const { return why_; }
    std::string Path(const std::string& below = "") const
    {
        return below.empty() ? at_ : at_ + "/" + below;
    }
    // From now on these opcodes go unanswered (the server goes away now).
    void Hold(std::set<std::uint32_t> held)
    {
        const std::lock_guard lock(lock_);
        held_ = std::move(held);
    }
    // The server is back: what waits is answered with an error, and from
    // now on nothing is held.
    void Release()
    {
        Hold({});
        release_ = true;
    }
    // Requests waiting for an answer that has not come.
    std::size_t Waiting() const { return waiting_; }

private:
    static constexpr std::uint64_t kFirstNode = FUSE_ROOT_ID + 1;

    void Serve()
    {
        std::vector<char> buffer(1 << 20);
        while (!stop_) {
            if (release_.exchange(false)) {
                for (const std::uint64_t unique : waits_)
                    Status(unique, -EIO);
                waits_.clear();
                waiting_ = 0;
            }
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
        for (const std::uint64_t unique : waits_)
            Status(unique, -EIO);
    }

    void Send(std::uint64_t unique, int error, const void* body, std::size_t size)
    {
        std::vector<char> out(sizeof(fuse_out_header) + size);
        fuse_out_header head{std::uint32_t(out.size()), error, unique};
        std::memcpy(out.data(), &head, sizeof head);
        if (size)
            std::memcpy(out.data() + sizeof head, body, size);
        [[maybe_unused]] const ssize_t n = ::write(fd_, out.data(), out.size());
    }
    template <typename T> void Reply(const fuse_in_header& in, const T& body)
    {
        Send(in.unique, 0, &body, sizeof body);
    }
    void Status(std::uint64_t unique, int error) { Send(unique, error, nullptr, 0); }

    // The entry of a node, nullptr for the root.
    const Entry* EntryOf(std::uint64_t node) const
    {
        return node >= kFirstNode && node - kFirstNode < entries_.size()
                   ? &entries_[node - kFirstNode]
                   : nullptr;
    }
    std::string PathOf(std::uint64_t node) const
    {
        const Entry* entry = EntryOf(node);
        return entry ? entry->path : std::string();
    }
    // The node of a name in a folder, or 0.
    std::uint64_t Child(std::uint64_t parent, const std::string& name) const
    {
        const std::string folder = PathOf(parent);
        const std::string path = folder.empty() ? name : folder + "/" + name;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (entries_[i].path == path)
                return kFirstNode + i;
        return 0;
    }
    std::vector<std::uint64_t> Children(std::uint64_t parent) const
    {
        const std::string folder = PathOf(parent);
        std::vector<std::uint64_t> nodes;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const std::string& path = entries_[i].path;
            const std::size_t slash = path.rfind('/');
            if ((slash == std::string::npos ? std::string() : path.substr(0, slash)) == folder)
                nodes.push_back(kFirstNode + i);
        }
        return nodes;
    }

    fuse_attr Attr(std::uint64_t node) const
    {
        const Entry* entry = EntryOf(node);
        fuse_attr attr{};
        attr.ino = node;
        attr.uid = ::getuid();
        attr.gid = ::getgid();
        attr.blksize = 4096;
        if (!entry || entry->folder) {
            attr.mode = S_IFDIR | 0755;
            attr.nlink = 2;
        } else {
            attr.mode = S_IFREG | 0644;
            attr.nlink = 1;
            attr.size = entry->size;
            attr.blocks = (entry->size + 511) / 512;
        }
        return attr;
    }

    void List(const fuse_in_header& in, const fuse_read_in& read)
    {
        std::vector<char> out;
        const std::vector<std::uint64_t> nodes = Children(in.nodeid);
        for (std::size_t i = read.offset; i < nodes.size(); ++i) {
            const std::string& path = entries_[nodes[i] - kFirstNode].path;
            const std::string name = path.substr(path.rfind('/') + 1);
            const std::size_t size = FUSE_DIRENT_ALIGN(FUSE_NAME_OFFSET + name.size());
            if (out.size() + size > read.size)
                break;
            std::vector<char> record(size, '\0');
            fuse_dirent head{nodes[i], i + 1, std::uint32_t(name.size()),
                             EntryOf(nodes[i])->folder ? std::uint32_t(DT_DIR)
                                                       : std::uint32_t(DT_REG)};
            std::memcpy(record.data(), &head, FUSE_NAME_OFFSET);
            std::memcpy(record.data() + FUSE_NAME_OFFSET, name.data(), name.size());
            out.insert(out.end(), record.begin(), record.end());
        }
        Send(in.unique, 0, out.data(), out.size());
    }

    void Answer(const fuse_in_header& in, const char* body)
    {
        if (in.opcode == FUSE_INTERRUPT) {
            const std::uint64_t unique = reinterpret_cast<const fuse_interrupt_in*>(body)->unique;
            const auto it = std::find(waits_.begin(), waits_.end(), unique);
            if (it != waits_.end()) {
                waits_.erase(it);
                waiting_ = waits_.size();
                Status(unique, -EINTR);
            }
            return;
        }
        if (in.opcode == FUSE_FORGET || in.opcode == FUSE_BATCH_FORGET)
            return; // no answer expected
        {
            const std::lock_guard lock(lock_);
            if (in.opcode != FUSE_INIT && held_.count(in.opcode)) {
                waits_.push_back(in.unique); // not answered: the server is gone
                waiting_ = waits_.size();
                return;
            }
        }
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
        case FUSE_LOOKUP: {
            const std::uint64_t node = Child(in.nodeid, body);
            if (node == 0) {
                Status(in.unique, -ENOENT);
                return;
            }
            fuse_entry_out out{};
            out.nodeid = node;
            out.attr = Attr(node);
            Reply(in, out);
            return;
        }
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
        case FUSE_READDIR:
            List(in, *reinterpret_cast<const fuse_read_in*>(body));
            return;
        case FUSE_READ: {
            const auto& read = *reinterpret_cast<const fuse_read_in*>(body);
            const Entry* entry = EntryOf(in.nodeid);
            const std::uint64_t size = entry ? entry->size : 0;
            const std::uint64_t left = read.offset < size ? size - read.offset : 0;
            const std::vector<char> zeros(std::min<std::uint64_t>(left, read.size), '\0');
            Send(in.unique, 0, zeros.data(), zeros.size());
            return;
        }
        case FUSE_STATFS:
            Reply(in, fuse_statfs_out{});
            return;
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

    std::string at_;
    std::vector<Entry> entries_;
    std::mutex lock_;
    std::set<std::uint32_t> held_; // under lock_
    int fd_ = -1;
    bool mounted_ = false;
    std::atomic<bool> stop_{false}, release_{false};
    std::vector<std::uint64_t> waits_; // by the server thread only
    std::atomic<std::size_t> waiting_{0};
    std::string why_;
    std::thread server_;
};

} // namespace pictoday::testing

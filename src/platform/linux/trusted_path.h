#pragma once
// Paths walked one name at a time, each folder held open while the next name
// is looked up in it, so that what was checked is what gets written and a
// link another account planted on the way is never followed.
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>

namespace pictoday::posix {

// A descriptor that closes with its owner.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept
    {
        Reset(std::exchange(other.fd_, -1));
        return *this;
    }
    ~UniqueFd() { Reset(); }
    int Get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void Reset(int fd = -1);

private:
    int fd_ = -1;
};

// What a walk does with a folder of the path that is not there.
enum class Missing {
    Fail, // ENOENT
    Make, // made with the mode given
    Stop, // the walk ends at the deepest folder there is
};

// The folder a path names, opened without read access (O_PATH), walked from
// the root or the working folder. From the first folder on the way that
// another account may write, a link is followed only when it belongs to
// this user or to root, as the kernel's rule for links in sticky folders
// has it; otherwise EACCES. With Missing::Stop, *complete tells whether the
// walk reached the end.
UniqueFd OpenFolder(const std::string& path, Missing missing = Missing::Fail, mode_t mode = 0,
                    bool* complete = nullptr);

// A file's place: the folder it is in, opened as above, and its name there.
struct Spot {
    UniqueFd folder;
    std::string name;
};

// Where the file at path is. A link at the name itself is followed, to the
// file it leads to, only with followLink and only when it belongs to this
// user or to root, wherever it stands; without followLink the name is given
// as it stands. The name need not exist.
std::optional<Spot> FindSpot(const std::string& path, bool followLink);

} // namespace pictoday::posix

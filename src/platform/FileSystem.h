#pragma once
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace pictoday {

// Room for a file's bytes that a caller keeps from one read to the next, so
// that reading a file again allocates nothing; only the last read's bytes
// mean anything.
class FileBuffer {
public:
    std::string_view View() const { return {data_.get(), size_}; }
    std::size_t Size() const { return size_; }
    std::size_t Capacity() const { return capacity_; }
    // At least `room` bytes after the kept ones, the kept bytes unchanged.
    char* Grow(std::size_t room)
    {
        if (capacity_ - size_ < room) {
            const std::size_t wanted = size_ + room;
            const std::size_t capacity = wanted > capacity_ * 2 ? wanted : capacity_ * 2;
            // Left uninitialised: the read fills it.
            std::unique_ptr<char[]> data(new char[capacity]);
            if (size_ != 0)
                std::memcpy(data.get(), data_.get(), size_);
            data_ = std::move(data);
            capacity_ = capacity;
        }
        return data_.get() + size_;
    }
    void Clear() { size_ = 0; }
    void Added(std::size_t count) { size_ += count; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t size_ = 0;
};

// Told of a file's bytes as a read brings them in.
class ReadObserver {
public:
    virtual ~ReadObserver() = default;
    // All the bytes read so far; called at least once when the read ends
    // well. True once the rest of the file cannot matter to it: the read
    // may then stop there.
    virtual bool Arrived(std::string_view soFar) = 0;
};

// Held while it lives: see IFileSystem::LockForChange.
class FileLock {
public:
    virtual ~FileLock() = default;
};

struct LockResult {
    std::unique_ptr<FileLock> held; // nothing where no lock could be made
    bool busy = false;              // another holder kept it all the wait
};

// What the schedule needs of the disk. Paths are byte strings in the
// system's own encoding.
class IFileSystem {
public:
    virtual ~IFileSystem() = default;

    // True only for an existing file; a folder of that name is no file.
    virtual bool FileExists(const std::string& path) = 0;
    virtual bool DirectoryExists(const std::string& path) = 0;
    // Creates the last folder of the path only.
    virtual bool CreateDir(const std::string& path) = 0;
    // True when a new entry could be created inside the folder.
    virtual bool CanCreateIn(const std::string& folder) = 0;
    // The whole content, or nothing when the file cannot be opened.
    virtual std::optional<std::string> ReadWholeFile(const std::string& path) = 0;
    // The same into a buffer the caller keeps; false when the file cannot be
    // opened. The buffer's old bytes are gone either way. A read that its
    // observer stops holds the bytes up to there.
    virtual bool ReadWholeFileInto(const std::string& path, FileBuffer& into,
                                   ReadObserver* seen = nullptr)
    {
        into.Clear();
        const auto content = ReadWholeFile(path);
        if (!content)
            return false;
        // An empty file into an empty buffer has no room to copy to.
        if (!content->empty())
            std::memcpy(into.Grow(content->size()), content->data(), content->size());
        into.Added(content->size());
        if (seen)
            (void)seen->Arrived(into.View());
        return true;
    }
    // Replaces the content in one step: afterwards the file holds either
    // its old bytes or exactly these. False when it could not be done: no
    // new file can be made beside it, or this user could not open it for
    // writing; a file with no write permission bits is refused.
    virtual bool WriteWholeFile(const std::string& path, std::string_view data) = 0;
    virtual bool RemoveFile(const std::string& path) = 0;
    // The lock that other copies of the program take on the same file to
    // read, change and replace it, so that neither overwrites the other's
    // change; a holder is waited for, a few seconds at most (busy after
    // that). Where no lock can be made beside the file nothing is held and
    // the save alone decides; so it is on a disk that keeps no locks.
    virtual LockResult LockForChange(const std::string& /*path*/) { return {}; }
};

// The real disk of the platform the program runs on.
IFileSystem& SystemFileSystem();

} // namespace pictoday

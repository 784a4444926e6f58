#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace pictoday {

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
    // Replaces the content in one step: afterwards the file holds either
    // its old bytes or exactly these. False when it could not be done: no
    // new file can be made beside it, or this user could not open it for
    // writing; a file with no write permission bits is refused.
    virtual bool WriteWholeFile(const std::string& path, std::string_view data) = 0;
    virtual bool RemoveFile(const std::string& path) = 0;
};

// The real disk of the platform the program runs on.
IFileSystem& SystemFileSystem();

} // namespace pictoday

#pragma once
#include "platform/FileSystem.h"

namespace pictoday::testing {

// Passes each call on to another file system, so that a double overrides
// only the calls it changes. A read into a kept buffer goes through
// ReadWholeFile, so an override of that one sees every read; no lock is
// taken, as on a disk that keeps none.
class ForwardingFileSystem : public IFileSystem {
public:
    // `inner` may be a member of the double not built yet: it is only kept here.
    explicit ForwardingFileSystem(IFileSystem& inner) : inner_(inner) {}

    bool FileExists(const std::string& path) override { return inner_.FileExists(path); }
    bool DirectoryExists(const std::string& path) override { return inner_.DirectoryExists(path); }
    bool CreateDir(const std::string& path) override { return inner_.CreateDir(path); }
    bool CanCreateIn(const std::string& folder) override { return inner_.CanCreateIn(folder); }
    std::optional<std::string> ReadWholeFile(const std::string& path) override
    {
        return inner_.ReadWholeFile(path);
    }
    bool WriteWholeFile(const std::string& path, std::string_view data) override
    {
        return inner_.WriteWholeFile(path, data);
    }
    bool RemoveFile(const std::string& path) override { return inner_.RemoveFile(path); }

private:
    IFileSystem& inner_;
};

} // namespace pictoday::testing

#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>

#include "platform/FileSystem.h"

// Files and folders in a map: fast enough for millions of saves per run,
// and every save can be looked at afterwards.
class MemoryFileSystem final : public pictoday::IFileSystem {
public:
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    int saves = 0;

    bool FileExists(const std::string& path) override { return files.count(path) != 0; }
    bool DirectoryExists(const std::string& path) override { return folders.count(path) != 0; }
    bool CreateDir(const std::string& path) override { return folders.insert(path).second; }
    bool CanCreateIn(const std::string& folder) override { return DirectoryExists(folder); }
    std::optional<std::string> ReadWholeFile(const std::string& path) override
    {
        const auto it = files.find(path);
        if (it == files.end())
            return std::nullopt;
        return it->second;
    }
    bool WriteWholeFile(const std::string& path, std::string_view data) override
    {
        ++saves;
        files[path] = std::string(data);
        return true;
    }
    bool RemoveFile(const std::string& path) override { return files.erase(path) != 0; }
};

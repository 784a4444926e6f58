#pragma once
#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

// Files and folders in memory: fast enough for a fuzzer's millions of saves
// and a benchmark of the engine alone. With keepSaves, every save's content
// is kept, in order, to be looked at afterwards. A file in `unreadable`
// exists but cannot be opened. With readPart, a read into a kept buffer
// brings the bytes in parts of that size, as the disk's does, and stops
// where the one watching has what it wants.
class MemoryFileSystem final : public pictoday::IFileSystem {
public:
    std::map<std::string, std::string> files;
    std::set<std::string> folders;
    std::set<std::string> unreadable;
    std::size_t saveCount = 0;
    bool keepSaves = false;
    std::vector<std::string> saves;
    std::size_t readPart = 0;

    bool FileExists(const std::string& path) override { return files.count(path) != 0; }
    bool DirectoryExists(const std::string& path) override { return folders.count(path) != 0; }
    bool CreateDir(const std::string& path) override { return folders.insert(path).second; }
    bool CanCreateIn(const std::string& folder) override { return DirectoryExists(folder); }
    std::optional<std::string> ReadWholeFile(const std::string& path) override
    {
        const auto it = files.find(path);
        if (it == files.end() || unreadable.count(path))
            return std::nullopt;
        return it->second;
    }
    bool ReadWholeFileInto(const std::string& path, pictoday::FileBuffer& into,
                           pictoday::ReadObserver* seen = nullptr) override
    {
        if (readPart == 0)
            return IFileSystem::ReadWholeFileInto(path, into, seen);
        into.Clear();
        const auto content = ReadWholeFile(path);
        if (!content)
            return false;
        std::size_t at = 0;
        do {
            const std::size_t n = std::min(readPart, content->size() - at);
            if (n != 0)
                std::memcpy(into.Grow(n), content->data() + at, n);
            into.Added(n);
            at += n;
            if (seen && seen->Arrived(into.View()))
                break;
        } while (at < content->size());
        return true;
    }
    bool WriteWholeFile(const std::string& path, std::string_view data) override
    {
        ++saveCount;
        if (keepSaves)
            saves.emplace_back(data);
        files[path] = std::string(data);
        return true;
    }
    bool RemoveFile(const std::string& path) override { return files.erase(path) != 0; }
};

#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/FileSystem.h"

namespace pictoday {

// The schedule's INI engine: holds the file's lines, reads the file once
// when constructed and rewrites it whole after every write.
class TIniFile32 {
public:
    // Loads the file when one exists at the path.
    TIniFile32(std::string path, IFileSystem& files);

    void Load();
    void Save() const;

    int SectionIndex(const std::string& section) const;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    std::int32_t ReadInteger(const std::string& section, const std::string& key,
                             std::int32_t defaultValue) const;
    void WriteString(const std::string& section, const std::string& key,
                     const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key,
                      std::int32_t value);

    const std::string& FileName() const { return path_; }
    const std::vector<std::string>& Lines() const { return lines_; }

    // The file's lines as Load splits them.
    static std::vector<std::string> SplitLines(const std::string& content);
    // The bytes Save writes for these lines.
    static std::string JoinLines(const std::vector<std::string>& lines);

private:
    struct ScanResult {
        std::size_t index; // where the scan stopped
        bool match;        // the line at index holds the key
    };
    ScanResult ScanSection(std::size_t header, const std::string& key) const;

    std::string path_;
    IFileSystem& files_;
    std::vector<std::string> lines_;
};

} // namespace pictoday

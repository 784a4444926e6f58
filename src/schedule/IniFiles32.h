#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileSystem.h"

namespace pictoday {

// The schedule's INI engine: holds the file's bytes, reads the file once
// when constructed and rewrites it whole after every write, unless a
// DeferredSave holds the saves back.
class TIniFile32 {
public:
    // While it lives, the engine's writes change its bytes only; Commit then
    // saves them once, exactly the bytes the last of those saves would have
    // written. Left without Commit (an error ended the action), nothing of
    // the action reaches the file.
    class DeferredSave {
    public:
        explicit DeferredSave(TIniFile32& ini);
        ~DeferredSave();
        DeferredSave(const DeferredSave&) = delete;
        DeferredSave& operator=(const DeferredSave&) = delete;
        // Saves when a write was made since the scope began; fails as Save.
        void Commit();

    private:
        TIniFile32& ini_;
    };

    // Loads the file when one exists at the path.
    TIniFile32(std::string path, IFileSystem& files);
    // The same, read under the file's lock, which the engine holds until it
    // goes, so that its saves replace what it read.
    TIniFile32(std::string path, IFileSystem& files, std::unique_ptr<FileLock> held);
    // The same, the bytes read into a buffer the caller keeps across reads;
    // the engine uses it until its first write and must not outlive it. The
    // section the caller reads first is looked for while the bytes arrive.
    TIniFile32(std::string path, IFileSystem& files, FileBuffer& scratch,
               const std::string& firstSection);

    // The values ReadString gives for the keys in the section whose header
    // line starts at `header` of the text, found in one walk of its lines;
    // nothing for a key where it gives the default. True when the walk met
    // the section's end or found every key, false when the text ran out.
    static bool ValuesAt(std::string_view text, std::size_t header,
                         std::span<const std::string_view> keys,
                         std::span<std::optional<std::string_view>> values);
    // The same, read for one section's values without an engine, straight
    // from the file into the caller's buffer, which then holds the file up
    // to the last line the values need; false where no file is. Throws as
    // the constructors do. The values point into scratch.
    static bool ReadSectionValues(const std::string& path, IFileSystem& files, FileBuffer& scratch,
                                  const std::string& section,
                                  std::span<const std::string_view> keys,
                                  std::span<std::optional<std::string_view>> values);

    void Save() const;

    int SectionIndex(const std::string& section) const;
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;
    std::int32_t ReadInteger(const std::string& section, const std::string& key,
                             std::int32_t defaultValue) const;
    void WriteString(const std::string& section, const std::string& key, const std::string& value);
    void WriteInteger(const std::string& section, const std::string& key, std::int32_t value);

    const std::string& FileName() const { return path_; }
    std::vector<std::string> Lines() const { return SplitLines(Text()); }

    // The file's lines as the engine splits them when it reads the file: at
    // CR, LF or CR LF.
    static std::vector<std::string> SplitLines(std::string_view content);
    // The bytes Save writes for these lines.
    static std::string JoinLines(const std::vector<std::string>& lines);

private:
    // Offset of the section's header line, or npos.
    std::size_t HeaderAt(const std::string& section) const;
    // The bytes held: the caller's buffer until the first write, then our own.
    std::string_view Text() const { return borrowed_ ? borrowed_->View() : content_; }

    std::string path_;
    IFileSystem& files_;
    std::unique_ptr<FileLock> held_;
    std::string content_;
    const FileBuffer* borrowed_ = nullptr;
    // Inside a DeferredSave: whether a write is waiting for its save.
    bool deferred_ = false;
    bool pending_ = false;
    // content_ is known to be what Save writes: every line ends in CR LF.
    bool joined_ = false;
    // A day's Wall and Tile sit under one header: the last one found is
    // kept so that the second lookup does not scan the file again.
    mutable std::string lastSection_;
    mutable std::size_t lastHeader_ = std::string::npos;
    mutable bool haveLast_ = false;
};

} // namespace pictoday

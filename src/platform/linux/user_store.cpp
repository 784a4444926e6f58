// HKEY_CURRENT_USER on Linux: one REGEDIT4 text file in the user's config
// folder, so values keep their real types and bytes.
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/RegistryStore.h"
#include "platform/linux/posix_files.h"
#include "platform/linux/regedit_hive.h"
#include "platform/linux/trusted_path.h"
#include "platform/linux/user_folders.h"
#include "platform/linux/user_store.h"

namespace pictoday {

namespace {

using regedit::EraseValue;
using regedit::FindValue;
using regedit::FormatHive;
using regedit::Hive;
using regedit::NamedValue;
using regedit::ParseHive;
using regedit::SplitKeyPath;
using regedit::StorableValueName;

// The user store as this process last read or wrote it, shared by every
// key open on that file. Each opened key reads the file again, but parses
// it only when its bytes are not those already parsed.
struct HiveFile {
    std::string file;
    Hive hive;
    std::string bytes; // what the file held when last read or written
    bool existed = false;
    bool stale = true; // memory holds what the file does not: parse it again
};

// False when a file is there but cannot be read: it must not be replaced.
bool LoadHive(HiveFile& into)
{
    struct stat st {};
    if (into.file.empty() || stat(into.file.c_str(), &st) != 0) {
        if (!into.file.empty() && errno != ENOENT && errno != ENOTDIR)
            return false;
        into = HiveFile{into.file, Hive{}, {}, false, false};
        return true;
    }
    std::optional<std::string> bytes = SystemFileSystem().ReadWholeFile(into.file);
    if (!bytes)
        return false;
    if (into.existed && !into.stale && *bytes == into.bytes)
        return true;
    into.hive = ParseHive(*bytes);
    into.bytes = std::move(*bytes);
    into.existed = true;
    into.stale = false;
    return true;
}

bool SaveHive(HiveFile& s)
{
    if (s.file.empty())
        return false;
    // A file holding lines we could not read keeps a copy of them.
    if (s.existed && !s.hive.clean && !posix::KeepCopy(s.file, s.bytes))
        return false;
    std::string text = FormatHive(s.hive);
    if (!posix::MakeFolders(posix::FolderPart(s.file), 0700) ||
        !posix::ReplaceFile(s.file, text, 0600))
        return false;
    s.bytes = std::move(text);
    s.existed = true;
    s.hive.clean = true; // what we write reads back clean
    return true;
}

// Whether a save would get through, found without writing, as the save
// itself would refuse; where the store's folder is not there yet, the
// nearest folder that is must let this user make the rest.
bool MaySave(const std::string& file)
{
    if (file.empty())
        return false;
    bool complete = false;
    const posix::UniqueFd folder =
        posix::OpenFolder(posix::FolderPart(file), posix::Missing::Stop, 0, &complete);
    if (!folder)
        return false;
    if (complete)
        return posix::MayReplace(file);
    return faccessat(folder.Get(), ".", W_OK | X_OK, AT_EACCESS) == 0;
}

class UserStore final : public IRegistryStore {
public:
    std::optional<RegKeyHandle> OpenKey(RegRoot, const std::string& path, bool create) override
    {
        const auto parts = SplitKeyPath(path);
        if (!parts)
            return std::nullopt;
        std::lock_guard lock(mutex_);
        std::optional<Opened> opened = OpenUserKey(*parts, create);
        if (!opened)
            return std::nullopt;
        open_[++lastHandle_] = std::move(*opened);
        return lastHandle_;
    }

    std::optional<RegValue> QueryValue(RegKeyHandle key, const std::string& name) override
    {
        std::lock_guard lock(mutex_);
        const Opened* opened = Lookup(key);
        if (!opened)
            return std::nullopt;
        HiveFile* s = Fresh(*opened);
        const std::optional<std::size_t> at = s ? s->hive.Find(opened->parts) : std::nullopt;
        const NamedValue* v = at ? FindValue(s->hive.At(*at), name) : nullptr;
        return v ? std::optional(v->value) : std::nullopt;
    }

    bool SetValue(RegKeyHandle key, const std::string& name, std::uint32_t type,
                  std::string_view data) override
    {
        std::lock_guard lock(mutex_);
        const Opened* opened = Lookup(key);
        if (!opened)
            return false;
        HiveFile* s = Fresh(*opened);
        if (!s || !StorableValueName(name))
            return false;
        // The same value again (every start writes TileWallpaper) is
        // already stored: no rewrite, no wait for the disk. A store that
        // could not be rewritten still refuses, as it would a change.
        const std::optional<std::size_t> at = s->hive.Find(opened->parts);
        const NamedValue* v = at ? FindValue(s->hive.At(*at), name) : nullptr;
        if (v && v->value.type == type && v->value.data == data)
            return MaySave(s->file);
        if (batchDepth_ > 0 && !MaySave(s->file))
            return false;
        // A key removed by hand since it was opened comes back.
        regedit::SetValue(s->hive.At(s->hive.Ensure(opened->parts)), name,
                          RegValue{type, std::string(data)});
        return Changed(opened->state);
    }

    bool DeleteValue(RegKeyHandle key, const std::string& name) override
    {
        std::lock_guard lock(mutex_);
        const Opened* opened = Lookup(key);
        if (!opened)
            return false;
        HiveFile* s = Fresh(*opened);
        const std::optional<std::size_t> at = s ? s->hive.Find(opened->parts) : std::nullopt;
        if (!at || (batchDepth_ > 0 && !MaySave(s->file)) || !EraseValue(s->hive.At(*at), name))
            return false;
        return Changed(opened->state);
    }

    void CloseKey(RegKeyHandle key) override
    {
        std::lock_guard lock(mutex_);
        open_.erase(key);
    }

    void BeginBatch() override
    {
        std::lock_guard lock(mutex_);
        ++batchDepth_;
    }

    bool CommitBatch() override
    {
        std::lock_guard lock(mutex_);
        if (batchDepth_ == 0)
            return true;
        if (--batchDepth_ > 0)
            return !batchDropped_;
        bool ok = !batchDropped_;
        for (const std::shared_ptr<HiveFile>& s : batchFiles_)
            if (!ok || !SaveHive(*s)) {
                s->stale = true;
                ok = false;
            }
        batchFiles_.clear();
        batchDropped_ = false;
        return ok;
    }

    void AbandonBatch() override
    {
        std::lock_guard lock(mutex_);
        if (batchDepth_ == 0)
            return;
        for (const std::shared_ptr<HiveFile>& s : batchFiles_)
            s->stale = true;
        batchFiles_.clear();
        batchDropped_ = --batchDepth_ > 0;
    }

private:
    struct Opened {
        std::vector<std::string> parts;
        std::shared_ptr<HiveFile> state;
    };

    const Opened* Lookup(RegKeyHandle key) const
    {
        const auto it = open_.find(key);
        return it == open_.end() ? nullptr : &it->second;
    }

    bool InBatch(const std::shared_ptr<HiveFile>& s) const
    {
        return std::find(batchFiles_.begin(), batchFiles_.end(), s) != batchFiles_.end();
    }

    // The store's keys as the file holds them, or nothing when it cannot be read.
    static HiveFile* Fresh(const Opened& opened)
    {
        HiveFile& s = *opened.state;
        return !s.stale || LoadHive(s) ? &s : nullptr;
    }

    // Memory now holds more than the file: saved at once, or with the batch.
    bool Changed(const std::shared_ptr<HiveFile>& s)
    {
        if (batchDepth_ > 0) {
            if (!InBatch(s))
                batchFiles_.push_back(s);
            return true;
        }
        if (SaveHive(*s))
            return true;
        s->stale = true;
        return false;
    }

    std::optional<Opened> OpenUserKey(const std::vector<std::string>& parts, bool create)
    {
        const std::string file = posix::UserHiveFile();
        std::shared_ptr<HiveFile> s = files_[file].lock();
        if (!s) {
            s = std::make_shared<HiveFile>();
            s->file = file;
            files_[file] = s;
        }
        last_ = s;
        // Each use reads the file again, to see what others wrote since;
        // inside a batch memory is ahead of the file.
        if (InBatch(s) ? !Fresh(Opened{{}, s}) : !LoadHive(*s))
            return std::nullopt;
        if (!s->hive.Find(parts)) {
            if (!create || (batchDepth_ > 0 && !MaySave(file)))
                return std::nullopt;
            s->hive.Ensure(parts);
            if (!Changed(s))
                return std::nullopt;
        }
        return Opened{parts, s};
    }

    std::mutex mutex_;
    std::map<RegKeyHandle, Opened> open_;
    RegKeyHandle lastHandle_ = 0;
    // One state per store file while a key of it is open; the last one
    // used stays, so that the next use of an unchanged file parses nothing.
    std::map<std::string, std::weak_ptr<HiveFile>> files_;
    std::shared_ptr<HiveFile> last_;
    int batchDepth_ = 0;
    bool batchDropped_ = false;
    std::vector<std::shared_ptr<HiveFile>> batchFiles_;
};

} // namespace

std::unique_ptr<IRegistryStore> MakeUserStore()
{
    return std::make_unique<UserStore>();
}

} // namespace pictoday

#include "platform/linux/logon_entry_store.h"

#include <map>
#include <mutex>
#include <vector>

#include "core/PlainText.h"
#include "core/RegistryValues.h"
#include "platform/FileSystem.h"
#include "platform/linux/autostart_entry.h"
#include "platform/linux/posix_files.h"
#include "platform/linux/regedit_hive.h"
#include "platform/linux/user_folders.h"

namespace pictoday {

namespace {

using regedit::JoinKeyPath;
using regedit::SplitKeyPath;
using regkey::kRunValue;
using text::SameName;

class LogonEntryStore final : public IRegistryStore {
public:
    std::optional<RegKeyHandle> OpenKey(RegRoot, const std::string& path, bool create) override
    {
        const auto parts = SplitKeyPath(path);
        if (!parts || !SameName(JoinKeyPath(*parts), regkey::kRun))
            return std::nullopt;
        const std::string folder = posix::AutostartFolder();
        const bool there =
            create ? posix::MakeFolders(folder, 0755) : SystemFileSystem().DirectoryExists(folder);
        if (!there)
            return std::nullopt;
        std::lock_guard lock(mutex_);
        open_[++lastHandle_] = folder;
        return lastHandle_;
    }

    std::optional<RegValue> QueryValue(RegKeyHandle key, const std::string& name) override
    {
        const std::optional<std::string> folder = Lookup(key);
        if (!folder)
            return std::nullopt;
        const std::string file = autostart::FileIn(*folder);
        if (!SameName(name, kRunValue) || !SystemFileSystem().FileExists(file))
            return std::nullopt;
        const std::optional<std::string> entry = SystemFileSystem().ReadWholeFile(file);
        return RegValue{REG_SZ,
                        entry ? autostart::DataOfDesktopEntry(*entry) : std::string(1, '\0')};
    }

    bool SetValue(RegKeyHandle key, const std::string& name, std::uint32_t type,
                  std::string_view data) override
    {
        const std::optional<std::string> folder = Lookup(key);
        if (!folder)
            return false;
        const auto entry = (SameName(name, kRunValue) && type == REG_SZ)
                               ? autostart::DesktopEntryFor(std::string(data))
                               : std::nullopt;
        // The folder may be shared: a link there is replaced, never written through.
        return entry &&
               posix::ReplaceFile(autostart::FileIn(*folder), *entry, 0644, posix::AtLink::Replace);
    }

    bool DeleteValue(RegKeyHandle key, const std::string& name) override
    {
        const std::optional<std::string> folder = Lookup(key);
        return folder && SameName(name, kRunValue) &&
               posix::RemoveEntry(autostart::FileIn(*folder));
    }

    void CloseKey(RegKeyHandle key) override
    {
        std::lock_guard lock(mutex_);
        open_.erase(key);
    }

private:
    // The autostart folder the key was opened on.
    std::optional<std::string> Lookup(RegKeyHandle key)
    {
        std::lock_guard lock(mutex_);
        const auto it = open_.find(key);
        return it == open_.end() ? std::nullopt : std::optional(it->second);
    }

    std::mutex mutex_;
    std::map<RegKeyHandle, std::string> open_;
    RegKeyHandle lastHandle_ = 0;
};

} // namespace

std::unique_ptr<IRegistryStore> MakeLogonEntryStore()
{
    return std::make_unique<LogonEntryStore>();
}

} // namespace pictoday

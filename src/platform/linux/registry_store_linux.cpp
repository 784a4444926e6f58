// The registry on Linux: HKEY_CURRENT_USER is the user store, and the one
// machine-wide key the program writes, the logon list, the logon entry's
// store. No other HKEY_LOCAL_MACHINE key exists here.
#include <map>
#include <memory>
#include <mutex>

#include "platform/RegistryStore.h"
#include "platform/linux/logon_entry_store.h"
#include "platform/linux/user_store.h"

namespace pictoday {

namespace {

// Hands each key to the store of its root, under a handle of its own.
class LinuxRegistryStore final : public IRegistryStore {
public:
    std::optional<RegKeyHandle> OpenKey(RegRoot root, const std::string& path, bool create) override
    {
        IRegistryStore& store = root == RegRoot::CurrentUser ? *user_ : *logonEntry_;
        const std::optional<RegKeyHandle> key = store.OpenKey(root, path, create);
        if (!key)
            return std::nullopt;
        std::lock_guard lock(mutex_);
        open_[++lastHandle_] = Opened{&store, *key};
        return lastHandle_;
    }

    std::optional<RegValue> QueryValue(RegKeyHandle key, const std::string& name) override
    {
        const std::optional<Opened> opened = Lookup(key);
        return opened ? opened->store->QueryValue(opened->key, name) : std::nullopt;
    }

    bool SetValue(RegKeyHandle key, const std::string& name, std::uint32_t type,
                  std::string_view data) override
    {
        const std::optional<Opened> opened = Lookup(key);
        return opened && opened->store->SetValue(opened->key, name, type, data);
    }

    bool DeleteValue(RegKeyHandle key, const std::string& name) override
    {
        const std::optional<Opened> opened = Lookup(key);
        return opened && opened->store->DeleteValue(opened->key, name);
    }

    void CloseKey(RegKeyHandle key) override
    {
        std::optional<Opened> opened;
        {
            std::lock_guard lock(mutex_);
            const auto it = open_.find(key);
            if (it == open_.end())
                return;
            opened = it->second;
            open_.erase(it);
        }
        opened->store->CloseKey(opened->key);
    }

    // The logon entry is written at once: batches are the user store's.
    void BeginBatch() override { user_->BeginBatch(); }
    bool CommitBatch() override { return user_->CommitBatch(); }
    void AbandonBatch() override { user_->AbandonBatch(); }

private:
    struct Opened {
        IRegistryStore* store;
        RegKeyHandle key; // the store's own
    };

    std::optional<Opened> Lookup(RegKeyHandle key)
    {
        std::lock_guard lock(mutex_);
        const auto it = open_.find(key);
        return it == open_.end() ? std::nullopt : std::optional(it->second);
    }

    const std::unique_ptr<IRegistryStore> user_ = MakeUserStore();
    const std::unique_ptr<IRegistryStore> logonEntry_ = MakeLogonEntryStore();
    std::mutex mutex_;
    std::map<RegKeyHandle, Opened> open_;
    RegKeyHandle lastHandle_ = 0;
};

} // namespace

IRegistryStore& SystemRegistryStore()
{
    static LinuxRegistryStore store;
    return store;
}

} // namespace pictoday

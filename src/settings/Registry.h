#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/Errors.h"
#include "core/RegistryValues.h"
#include "platform/RegistryStore.h"

namespace pictoday {

inline constexpr RegRoot HKEY_CURRENT_USER = RegRoot::CurrentUser;
inline constexpr RegRoot HKEY_LOCAL_MACHINE = RegRoot::LocalMachine;

class ERegistryException : public Exception {
public:
    using Exception::Exception;
};

// The registry as the program sees it: one open key at a time under a root,
// typed reads that refuse the wrong type, writes that raise on failure.
// Every use makes a new wrapper for one task and lets it go at the end.
class TRegistry {
public:
    // Root HKEY_CURRENT_USER, no key open.
    explicit TRegistry(IRegistryStore& store);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    RegRoot RootKey() const { return root_; }
    // A different root closes the open key.
    void SetRootKey(RegRoot root);

    // "\A\B" is taken from the root, "A\B" from the open key (or the root
    // when none is open). With canCreate and a non-empty path the key and
    // its parents are made when missing. False, and no key open, when the
    // key cannot be opened; never raises.
    bool OpenKey(const std::string& path, bool canCreate);
    void CloseKey();
    // Path of the open key from the root, without a leading "\".
    const std::string& CurrentPath() const { return path_; }

    // False when no key is open.
    bool ValueExists(const std::string& name);

    // REG_DWORD only; data shorter than 4 bytes is read as far as it goes.
    // "Failed to get data for '<name>'" for a missing value or more than
    // 4 bytes, checked before "Invalid data type for '<name>'".
    std::int32_t ReadInteger(const std::string& name);
    bool ReadBool(const std::string& name);
    // REG_SZ or REG_EXPAND_SZ (left unexpanded), up to the first NUL. A
    // missing value or one without data is the empty text, whatever its
    // type; other types with data raise "Invalid data type for '<name>'".
    std::string ReadString(const std::string& name);

    // Each stores its type, replacing a value of any type, or raises
    // "Failed to set data for '<name>'", also when no key is open.
    void WriteInteger(const std::string& name, std::int32_t value);
    void WriteBool(const std::string& name, bool value);
    // REG_SZ: the text and one NUL.
    void WriteString(const std::string& name, const std::string& value);

    // True when the value was removed; never raises.
    bool DeleteValue(const std::string& name);

private:
    friend class TRegistryBatch;

    std::optional<RegValue> Query(const std::string& name);
    void Put(const std::string& name, RegType type, const std::string& data);

    IRegistryStore& store_;
    RegRoot root_ = HKEY_CURRENT_USER;
    std::optional<RegKeyHandle> key_;
    std::string path_;
    bool batching_ = false;
    std::optional<std::string> firstInBatch_;
};

// Holds what the wrapper opens and writes from here on until Commit, where
// the store keeps it all in one save: the bytes the writes one by one would
// have left. Each write still raises at its own name, as it would alone.
// Without Commit none of it is kept.
class TRegistryBatch {
public:
    explicit TRegistryBatch(TRegistry& reg);
    ~TRegistryBatch();
    TRegistryBatch(const TRegistryBatch&) = delete;
    TRegistryBatch& operator=(const TRegistryBatch&) = delete;

    // A save that fails raises "Failed to set data for '<name>'" for the
    // first value written, as the first of the writes one by one would.
    void Commit();

private:
    TRegistry& reg_;
    bool open_ = true;
};

} // namespace pictoday

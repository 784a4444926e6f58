#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pictoday {

// The two roots the program uses. The numbers are the system's own, which
// keeps them recognisable in a debugger.
enum class RegRoot : std::uint32_t {
    CurrentUser = 0x80000001u,
    LocalMachine = 0x80000002u,
};

// A key opened by the store; meaningful only to the store that gave it.
using RegKeyHandle = std::uintptr_t;

// A value as stored: its type number and its raw bytes, exactly.
struct RegValue {
    std::uint32_t type = 0;
    std::string data;
};

// The bare registry underneath TRegistry. Key paths are relative to the
// root, parts joined by "\", without a leading "\"; the empty path is the
// root itself. Nothing here raises: failure is an empty result or false.
class IRegistryStore {
public:
    virtual ~IRegistryStore() = default;

    // Opens the key; with create, makes it and any missing parents first.
    virtual std::optional<RegKeyHandle> OpenKey(RegRoot root, const std::string& path,
                                                bool create) = 0;
    // Nothing when the value is missing or cannot be read.
    virtual std::optional<RegValue> QueryValue(RegKeyHandle key, const std::string& name) = 0;
    // Creates or replaces the value, whatever type it had.
    virtual bool SetValue(RegKeyHandle key, const std::string& name, std::uint32_t type,
                          std::string_view data) = 0;
    virtual bool DeleteValue(RegKeyHandle key, const std::string& name) = 0;
    virtual void CloseKey(RegKeyHandle key) = 0;

    // Between BeginBatch and CommitBatch a store may hold what SetValue
    // writes in memory and keep it with one save at the commit; each
    // SetValue still refuses what it would refuse alone. CommitBatch is
    // false when that save failed, and then none of the batch is kept;
    // AbandonBatch drops it. A store that writes each value at once does
    // nothing here. Batches opened inside a batch join it.
    virtual void BeginBatch() {}
    virtual bool CommitBatch() { return true; }
    virtual void AbandonBatch() {}
};

// The registry of the platform the program runs on.
IRegistryStore& SystemRegistryStore();

} // namespace pictoday

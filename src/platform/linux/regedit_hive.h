#pragma once
// The user store's keys and values in memory, and their REGEDIT4 text.
// Reading and writing take time in proportion to the text, whatever its
// shape: keys are a tree found through hash maps, never by a scan.
#include <climits>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <cstdint>
#include <vector>

#include "core/PlainText.h"
#include "platform/RegistryStore.h"

namespace pictoday::regedit {

// The system registry's own limits. A line past them is not understood.
inline constexpr std::size_t kMaxKeyName = 255;  // one part of a key path
inline constexpr std::size_t kMaxKeyDepth = 512; // parts below the root
inline constexpr std::size_t kMaxValueName = 16383;
// Every text the program keeps here is a path or a number, so none needs to
// be longer than the longest path the system takes (its NUL included): a
// longer one is not understood either, and a start does not pay for
// holding and showing it.
inline constexpr std::size_t kMaxTextBytes = PATH_MAX;

inline constexpr std::string_view kRootName = "HKEY_CURRENT_USER";

// Key and value names are the same whatever their ASCII case.
using text::HasControl;
using text::LowerAscii;
using text::SameName;
using text::Trim;

// The parts of a key path. A single trailing "\" is allowed; an empty part
// elsewhere, one a key header line could not hold, or a path past the
// limits makes it no path.
std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path);
// The parts joined by "\\".
std::string JoinKeyPath(const std::vector<std::string>& parts);

// A name a value line can hold.
bool StorableValueName(std::string_view name);

// Positions in a vector kept by its owner, found by a hash of the name
// (ASCII case folded, seeded once per process, so no file can be made to
// collide on purpose). Open addressing: no allocation per entry.
class NameIndex {
public:
    static std::uint64_t Hash(std::uint64_t salt, std::string_view name);

    // same(position) tells whether the entry at that position is the one.
    template <class Same> std::optional<std::size_t> Find(std::uint64_t hash, Same same) const
    {
        if (slots_.empty())
            return std::nullopt;
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = Spread(hash) & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.position == 0)
                return std::nullopt;
            if (slot.hash == hash && same(slot.position - 1))
                return slot.position - 1;
        }
    }
    void Insert(std::uint64_t hash, std::size_t position);
    void Clear() { slots_.clear(), used_ = 0; }
    std::size_t Size() const { return used_; }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::size_t position = 0; // position + 1; 0 is a free slot
    };
    static std::size_t Spread(std::uint64_t h) { return std::size_t(h ^ (h >> 29)); }
    void Place(const Slot& slot);

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

struct NamedValue {
    std::string name;
    RegValue value;
};

struct Key {
    static constexpr std::size_t kNone = std::size_t(-1);
    std::string name;           // its own part; "" for the root
    std::size_t parent = kNone; // the root has none
    std::vector<NamedValue> values;
    NameIndex byName; // only once a key holds many values
};

const NamedValue* FindValue(const Key& key, std::string_view name);
void SetValue(Key& key, const std::string& name, RegValue value);
bool EraseValue(Key& key, std::string_view name);

class Hive {
public:
    Hive();

    // In the order they were made, the root first; a key's parents come
    // before it.
    const std::vector<Key>& Keys() const { return keys_; }
    Key& At(std::size_t index) { return keys_[index]; }

    // Index of the key, or nothing when it is not there.
    std::optional<std::size_t> Find(const std::vector<std::string>& parts) const;
    // Makes the key and its missing parents.
    std::size_t Ensure(const std::vector<std::string>& parts);
    std::size_t EnsureChild(std::size_t parent, std::string_view part);
    // Its path from the root, parts joined by "\"; "" for the root.
    std::string PathOf(std::size_t index) const;

    bool clean = true; // every line read was understood

private:
    std::vector<Key> keys_;
    NameIndex children_; // every key but the root, by parent and name
};

// Whatever the text holds, every line that reads is kept and the rest only
// marks the hive as not clean.
Hive ParseHive(std::string_view text);
std::string FormatHive(const Hive& hive);

} // namespace pictoday::regedit

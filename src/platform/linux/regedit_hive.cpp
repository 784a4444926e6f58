#include "platform/linux/regedit_hive.h"

#include <algorithm>
#include <cstdint>
#include <random>

#include "core/RegistryValues.h"

namespace pictoday::regedit {

std::string JoinKeyPath(const std::vector<std::string>& parts)
{
    std::string path;
    for (std::size_t i = 0; i < parts.size(); ++i)
        path += (i ? "\\" : "") + parts[i];
    return path;
}

std::optional<std::vector<std::string>> SplitKeyPath(std::string_view path)
{
    std::vector<std::string> parts;
    if (path.empty())
        return parts;
    if (path.back() == '\\')
        path.remove_suffix(1);
    for (;;) {
        const std::size_t slash = path.find('\\');
        const std::string_view part = path.substr(0, slash);
        if (part.empty() || part.size() > kMaxKeyName || HasControl(part) ||
            parts.size() == kMaxKeyDepth)
            return std::nullopt;
        parts.emplace_back(part);
        if (slash == std::string_view::npos)
            return parts;
        path.remove_prefix(slash + 1);
    }
}

bool StorableValueName(std::string_view name)
{
    return name.size() <= kMaxValueName &&
           name.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

namespace {

// 1 to 8 hexadecimal digits, nothing else.
std::optional<std::uint32_t> ParseHexNumber(std::string_view s)
{
    if (s.empty() || s.size() > 8)
        return std::nullopt;
    std::uint32_t n = 0;
    for (char c : s) {
        const int d = text::HexValue(c);
        if (d < 0)
            return std::nullopt;
        n = (n << 4) | std::uint32_t(d);
    }
    return n;
}

std::string HexNumber(std::uint32_t n, int width)
{
    std::string out;
    do {
        out.insert(out.begin(), text::HexDigitOf(n));
        n >>= 4;
    } while (n != 0);
    if (int(out.size()) < width)
        out.insert(0, std::size_t(width) - out.size(), '0');
    return out;
}

} // namespace

// ---------------------------------------------------------------- keys

std::uint64_t NameIndex::Hash(std::uint64_t salt, std::string_view name)
{
    static const std::uint64_t seed = [] {
        std::random_device device;
        return (std::uint64_t(device()) << 32) ^ device() ^ 0x9e3779b97f4a7c15u;
    }();
    std::uint64_t h = seed ^ (salt * 0xff51afd7ed558ccdu);
    for (char c : name) {
        h = (h ^ static_cast<unsigned char>(LowerAscii(c))) * 0x100000001b3u;
        h ^= h >> 31;
    }
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53u;
    return h ^ (h >> 33);
}

void NameIndex::Place(const Slot& slot)
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Spread(slot.hash) & mask;
    while (slots_[i].position != 0)
        i = (i + 1) & mask;
    slots_[i] = slot;
}

void NameIndex::Insert(std::uint64_t hash, std::size_t position)
{
    // Kept at most half full, so a probe ends soon.
    if ((used_ + 1) * 2 > slots_.size()) {
        std::vector<Slot> old(std::max<std::size_t>(16, slots_.size() * 2));
        old.swap(slots_);
        for (const Slot& slot : old)
            if (slot.position != 0)
                Place(slot);
    }
    Place(Slot{hash, position + 1});
    ++used_;
}

namespace {

// Up to this many values a key is searched in order; past it, by its index.
constexpr std::size_t kScannedValues = 8;

void IndexValues(Key& key)
{
    key.byName.Clear();
    if (key.values.size() <= kScannedValues)
        return;
    for (std::size_t i = 0; i < key.values.size(); ++i)
        key.byName.Insert(NameIndex::Hash(0, key.values[i].name), i);
}

std::optional<std::size_t> PositionOf(const Key& key, std::string_view name)
{
    if (key.values.size() <= kScannedValues) {
        for (std::size_t i = 0; i < key.values.size(); ++i)
            if (SameName(key.values[i].name, name))
                return i;
        return std::nullopt;
    }
    return key.byName.Find(NameIndex::Hash(0, name),
                           [&](std::size_t i) { return SameName(key.values[i].name, name); });
}

} // namespace

const NamedValue* FindValue(const Key& key, std::string_view name)
{
    const std::optional<std::size_t> at = PositionOf(key, name);
    return at ? &key.values[*at] : nullptr;
}

void SetValue(Key& key, const std::string& name, RegValue value)
{
    if (const std::optional<std::size_t> at = PositionOf(key, name)) {
        key.values[*at].value = std::move(value);
        return;
    }
    key.values.push_back(NamedValue{name, std::move(value)});
    if (key.values.size() == kScannedValues + 1)
        IndexValues(key);
    else if (key.values.size() > kScannedValues)
        key.byName.Insert(NameIndex::Hash(0, name), key.values.size() - 1);
}

bool EraseValue(Key& key, std::string_view name)
{
    const std::optional<std::size_t> at = PositionOf(key, name);
    if (!at)
        return false;
    key.values.erase(key.values.begin() + std::ptrdiff_t(*at));
    IndexValues(key);
    return true;
}

Hive::Hive() : keys_{Key{}} {}

std::optional<std::size_t> Hive::Find(const std::vector<std::string>& parts) const
{
    std::size_t at = 0;
    for (const std::string& part : parts) {
        const std::optional<std::size_t> child =
            children_.Find(NameIndex::Hash(at + 1, part), [&](std::size_t i) {
                return keys_[i].parent == at && SameName(keys_[i].name, part);
            });
        if (!child)
            return std::nullopt;
        at = *child;
    }
    return at;
}

std::size_t Hive::EnsureChild(std::size_t parent, std::string_view part)
{
    const std::uint64_t hash = NameIndex::Hash(parent + 1, part);
    const std::optional<std::size_t> child = children_.Find(hash, [&](std::size_t i) {
        return keys_[i].parent == parent && SameName(keys_[i].name, part);
    });
    if (child)
        return *child;
    Key key;
    key.name = part;
    key.parent = parent;
    keys_.push_back(std::move(key));
    children_.Insert(hash, keys_.size() - 1);
    return keys_.size() - 1;
}

std::size_t Hive::Ensure(const std::vector<std::string>& parts)
{
    std::size_t at = 0;
    for (const std::string& part : parts)
        at = EnsureChild(at, part);
    return at;
}

std::string Hive::PathOf(std::size_t index) const
{
    std::vector<std::size_t> chain;
    std::size_t length = 0;
    for (std::size_t at = index; at != 0; at = keys_[at].parent) {
        chain.push_back(at);
        length += keys_[at].name.size() + 1;
    }
    std::string path;
    path.reserve(length);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty())
            path += '\\';
        path += keys_[*it].name;
    }
    return path;
}

// ---------------------------------------------------------------- reading

namespace {

// A quoted text at the start of s, "\\" and "\"" undone; nothing when it
// is longer than `most`. On success s is left after the closing quote.
std::optional<std::string> TakeQuoted(std::string_view& s, std::size_t most = std::string::npos)
{
    if (s.empty() || s.front() != '"')
        return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i < s.size() && text.size() <= most; ++i) {
        if (s[i] == '"') {
            s.remove_prefix(i + 1);
            return text;
        }
        if (s[i] == '\\') {
            if (++i == s.size() || (s[i] != '\\' && s[i] != '"'))
                return std::nullopt;
        }
        text += s[i];
    }
    return std::nullopt;
}

std::string Quote(std::string_view text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// The bytes of hex data; nothing also when there are more than `most`.
std::optional<std::string> ParseHexBytes(std::string_view s, std::size_t most = std::string::npos)
{
    std::string bytes;
    if (Trim(s).empty())
        return bytes;
    while (bytes.size() < most) {
        const std::size_t comma = s.find(',');
        const std::string_view token = Trim(s.substr(0, comma));
        const auto byte = token.size() <= 2 ? ParseHexNumber(token) : std::nullopt;
        if (!byte)
            return std::nullopt;
        bytes += char(*byte);
        if (comma == std::string_view::npos)
            return bytes;
        s.remove_prefix(comma + 1);
    }
    return std::nullopt;
}

std::optional<RegValue> ParseData(std::string_view s)
{
    // A text longer than any path is not read whole only to be dropped.
    if (!s.empty() && s.front() == '"') {
        std::optional<std::string> text = TakeQuoted(s, kMaxTextBytes - 1);
        if (!text || !Trim(s).empty())
            return std::nullopt;
        return RegValue{REG_SZ, *text + '\0'};
    }
    if (s.substr(0, 6) == "dword:") {
        const auto n = ParseHexNumber(s.substr(6));
        if (!n)
            return std::nullopt;
        return RegValue{REG_DWORD, PackDword(*n)};
    }
    std::optional<std::uint32_t> type;
    if (s.substr(0, 4) == "hex:") {
        type = REG_BINARY;
        s.remove_prefix(4);
    } else if (s.substr(0, 4) == "hex(") {
        const std::size_t close = s.find("):");
        if (close == std::string_view::npos)
            return std::nullopt;
        type = ParseHexNumber(s.substr(4, close - 4));
        s.remove_prefix(close + 2);
    }
    if (!type)
        return std::nullopt;
    const bool text = *type == REG_SZ || *type == REG_EXPAND_SZ;
    std::optional<std::string> bytes = ParseHexBytes(s, text ? kMaxTextBytes : std::string::npos);
    if (!bytes)
        return std::nullopt;
    return RegValue{*type, *bytes};
}

bool ParseValueLine(std::string_view line, Key& key)
{
    std::optional<std::string> name;
    if (line.front() == '@') {
        name = "";
        line.remove_prefix(1);
    } else {
        name = TakeQuoted(line, kMaxValueName);
    }
    line = Trim(line);
    if (!name || name->size() > kMaxValueName || line.empty() || line.front() != '=')
        return false;
    std::optional<RegValue> value = ParseData(Trim(line.substr(1)));
    if (!value)
        return false;
    SetValue(key, *name, std::move(*value));
    return true;
}

// The key a header line opens, or nothing when it names no key of ours.
std::optional<std::size_t> ParseKeyHeader(std::string_view inner, Hive& hive)
{
    const std::size_t slash = inner.find('\\');
    if (!SameName(inner.substr(0, slash), kRootName))
        return std::nullopt;
    if (slash == std::string_view::npos)
        return 0;
    // Checked whole before any key is made: a damaged header makes none.
    std::string_view path = inner.substr(slash + 1);
    if (!path.empty() && path.back() == '\\')
        path.remove_suffix(1);
    std::size_t depth = 0;
    for (std::string_view rest = path;; ++depth) {
        const std::size_t cut = rest.find('\\');
        const std::string_view part = rest.substr(0, cut);
        if (part.empty() || part.size() > kMaxKeyName || HasControl(part) || depth == kMaxKeyDepth)
            return std::nullopt;
        if (cut == std::string_view::npos)
            break;
        rest.remove_prefix(cut + 1);
    }
    std::size_t at = 0;
    for (std::string_view rest = path;;) {
        const std::size_t cut = rest.find('\\');
        at = hive.EnsureChild(at, rest.substr(0, cut));
        if (cut == std::string_view::npos)
            return at;
        rest.remove_prefix(cut + 1);
    }
}

// The next line of text, without its end; text is left after it.
std::string_view TakeLine(std::string_view& text)
{
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

} // namespace

Hive ParseHive(std::string_view text)
{
    Hive hive;
    bool seenHeader = false;
    std::optional<std::size_t> current;
    std::string joined;
    while (!text.empty()) {
        std::string_view line = Trim(TakeLine(text));
        if (line.empty() || line.front() == ';')
            continue;
        if (!seenHeader) {
            seenHeader = true;
            if (line == "REGEDIT4")
                continue;
            hive.clean = false;
        }
        if (line.front() == '[' && line.back() == ']') {
            current = ParseKeyHeader(line.substr(1, line.size() - 2), hive);
            hive.clean = hive.clean && current;
            continue;
        }
        // Long hex data goes on over lines that end in "\".
        if (line.back() == '\\' && !text.empty() && line.find("=hex") != std::string_view::npos) {
            joined.assign(line);
            while (joined.back() == '\\' && !text.empty()) {
                joined.pop_back();
                joined += Trim(TakeLine(text));
            }
            line = joined;
        }
        const bool ok = (line.front() == '"' || line.front() == '@') && current &&
                        ParseValueLine(line, hive.At(*current));
        hive.clean = hive.clean && ok;
    }
    return hive;
}

// ---------------------------------------------------------------- writing

namespace {

// True when the quoted form gives back exactly these bytes.
bool FitsQuoted(const std::string& data)
{
    if (data.empty() || data.back() != '\0')
        return false;
    const std::string_view text(data.data(), data.size() - 1);
    return text.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

void AppendHex(std::string& out, std::string line, const std::string& bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        line += HexNumber(static_cast<unsigned char>(bytes[i]), 2);
        if (i + 1 == bytes.size())
            break;
        line += ',';
        if (line.size() > 76) {
            out += line;
            out += "\\\n";
            line = "  ";
        }
    }
    out += line;
}

void AppendValue(std::string& out, const NamedValue& v)
{
    const std::string lead = (v.name.empty() ? "@" : Quote(v.name)) + "=";
    const std::string& data = v.value.data;
    if (v.value.type == REG_SZ && FitsQuoted(data)) {
        out += lead + Quote(std::string_view(data.data(), data.size() - 1));
    } else if (v.value.type == REG_DWORD && data.size() == 4) {
        out += lead + "dword:" + HexNumber(UnpackDword(data), 8);
    } else if (v.value.type == REG_BINARY) {
        AppendHex(out, lead + "hex:", data);
    } else {
        AppendHex(out, lead + "hex(" + HexNumber(v.value.type, 1) + "):", data);
    }
    out += '\n';
}

} // namespace

std::string FormatHive(const Hive& hive)
{
    std::string out = "REGEDIT4\n";
    const std::vector<Key>& keys = hive.Keys();
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (k == 0 && keys[k].values.empty())
            continue;
        out += "\n[";
        out += kRootName;
        if (k != 0)
            out += "\\" + hive.PathOf(k);
        out += "]\n";
        for (const NamedValue& v : keys[k].values)
            AppendValue(out, v);
    }
    return out;
}

} // namespace pictoday::regedit

// The registry on Linux. HKEY_CURRENT_USER is one REGEDIT4 text file in the
// user's config folder, so values keep their real types and bytes. The one
// machine-wide key the program writes, the logon list, becomes the XDG
// autostart folder. No other HKEY_LOCAL_MACHINE key exists here.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/RegistryStore.h"
#include "platform/posix_files.h"
#include "settings/Registry.h"

namespace pictoday {

namespace {

// ---------------------------------------------------------------- text

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Key and value names are the same whatever their ASCII case.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

std::string_view Trim(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool HasControl(std::string_view s)
{
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

// The parts of a key path. A single trailing "\" is allowed; an empty part
// elsewhere, or one a key header line could not hold, makes it no path.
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
        if (part.empty() || HasControl(part))
            return std::nullopt;
        parts.emplace_back(part);
        if (slash == std::string_view::npos)
            return parts;
        path.remove_prefix(slash + 1);
    }
}

std::string JoinKeyPath(const std::vector<std::string>& parts, std::size_t count)
{
    std::string path;
    for (std::size_t i = 0; i < count; ++i)
        path += (i ? "\\" : "") + parts[i];
    return path;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = LowerAscii(c);
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

// 1 to 8 hexadecimal digits, nothing else.
std::optional<std::uint32_t> ParseHexNumber(std::string_view s)
{
    if (s.empty() || s.size() > 8)
        return std::nullopt;
    std::uint32_t n = 0;
    for (char c : s) {
        const int d = HexDigit(c);
        if (d < 0)
            return std::nullopt;
        n = (n << 4) | std::uint32_t(d);
    }
    return n;
}

std::string HexNumber(std::uint32_t n, int width)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    do {
        out.insert(out.begin(), digits[n & 0xF]);
        n >>= 4;
    } while (n != 0);
    if (int(out.size()) < width)
        out.insert(0, std::size_t(width) - out.size(), '0');
    return out;
}

bool IsUtf8(std::string_view s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        std::size_t more = 0;
        std::uint32_t code = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            more = 1, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            more = 2, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3, code = c & 0x07;
        } else {
            return false;
        }
        if (i + more >= s.size())
            return false;
        for (std::size_t k = 1; k <= more; ++k) {
            const auto t = static_cast<unsigned char>(s[i + k]);
            if ((t & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (t & 0x3F);
        }
        const std::uint32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (code < least[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += more + 1;
    }
    return true;
}

// ---------------------------------------------------------------- files

// Each missing folder along the path is made with the mode.
bool MakeFolders(const std::string& path, mode_t mode)
{
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        if (!prefix.empty() && mkdir(prefix.c_str(), mode) != 0) {
            struct stat st {};
            if (errno != EEXIST || stat(prefix.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
                return false;
        }
        if (end == std::string::npos)
            return true;
    }
}

// A file we are about to rewrite held lines we could not read: keep its
// bytes beside it, so nothing the user wrote by hand is lost for good.
bool KeepCopy(const std::string& path, std::string_view bytes)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    const std::string base = path + ".bad-" + stamp;
    for (int n = 1; n < 100; ++n) {
        const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return false;
        const bool ok = posix::WriteAll(fd, bytes) && fsync(fd) == 0;
        if (close(fd) == 0 && ok)
            return true;
        unlink(name.c_str());
        return false;
    }
    return false;
}

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    const passwd* pw = getpwuid(getuid());
    return pw && pw->pw_dir ? pw->pw_dir : "";
}

// Worked out at each open, so a changed environment takes effect at once.
std::string UserHiveFile()
{
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
        config = xdg;
    else if (const std::string home = HomeFolder(); !home.empty())
        config = home + "/.config";
    else
        return {};
    return config + "/pictoday/HKEY_CURRENT_USER.reg";
}

std::string AutostartFolder()
{
    std::string first;
    if (const char* dirs = std::getenv("XDG_CONFIG_DIRS"))
        first = std::string(dirs).substr(0, std::string(dirs).find(':'));
    if (first.empty() || first.front() != '/')
        first = "/etc/xdg";
    return first + "/autostart";
}

// ---------------------------------------------------------------- REGEDIT4

constexpr std::string_view kRootName = "HKEY_CURRENT_USER";

struct NamedValue {
    std::string name;
    RegValue value;
};

struct Key {
    std::string path; // from the root; "" is the root itself
    std::vector<NamedValue> values;
};

struct Hive {
    std::vector<Key> keys{Key{}}; // the root first, always present
    bool clean = true;            // every line was understood

    Key* Find(const std::string& path)
    {
        const auto it = std::find_if(keys.begin(), keys.end(),
                                     [&](const Key& k) { return SameName(k.path, path); });
        return it == keys.end() ? nullptr : &*it;
    }

    Key& Ensure(const std::vector<std::string>& parts)
    {
        for (std::size_t n = 1; n <= parts.size(); ++n) {
            const std::string path = JoinKeyPath(parts, n);
            if (!Find(path))
                keys.push_back(Key{path, {}});
        }
        return *Find(JoinKeyPath(parts, parts.size()));
    }
};

NamedValue* FindValue(Key& key, const std::string& name)
{
    const auto it = std::find_if(key.values.begin(), key.values.end(),
                                 [&](const NamedValue& v) { return SameName(v.name, name); });
    return it == key.values.end() ? nullptr : &*it;
}

void SetIn(Key& key, const std::string& name, RegValue value)
{
    if (NamedValue* old = FindValue(key, name))
        old->value = std::move(value);
    else
        key.values.push_back(NamedValue{name, std::move(value)});
}

// A quoted text at the start of s, "\\" and "\"" undone. On success s is
// left after the closing quote.
std::optional<std::string> TakeQuoted(std::string_view& s)
{
    if (s.empty() || s.front() != '"')
        return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i < s.size(); ++i) {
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

std::optional<std::string> ParseHexBytes(std::string_view s)
{
    std::string bytes;
    if (Trim(s).empty())
        return bytes;
    for (;;) {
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
}

std::optional<RegValue> ParseData(std::string_view s)
{
    if (!s.empty() && s.front() == '"') {
        std::optional<std::string> text = TakeQuoted(s);
        if (!text || !Trim(s).empty())
            return std::nullopt;
        return RegValue{REG_SZ, *text + '\0'};
    }
    if (s.substr(0, 6) == "dword:") {
        const auto n = ParseHexNumber(s.substr(6));
        if (!n)
            return std::nullopt;
        std::string data(4, '\0');
        for (int i = 0; i < 4; ++i)
            data[std::size_t(i)] = char((*n >> (8 * i)) & 0xFF);
        return RegValue{REG_DWORD, data};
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
    std::optional<std::string> bytes = ParseHexBytes(s);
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
        name = TakeQuoted(line);
    }
    line = Trim(line);
    if (!name || line.empty() || line.front() != '=')
        return false;
    std::optional<RegValue> value = ParseData(Trim(line.substr(1)));
    if (!value)
        return false;
    SetIn(key, *name, std::move(*value));
    return true;
}

// The key a header line opens, or nothing when it names no key of ours.
Key* ParseKeyHeader(std::string_view inner, Hive& hive)
{
    const std::size_t slash = inner.find('\\');
    if (!SameName(inner.substr(0, slash), kRootName))
        return nullptr;
    if (slash == std::string_view::npos)
        return &hive.keys.front();
    const auto parts = SplitKeyPath(inner.substr(slash + 1));
    if (!parts || parts->empty())
        return nullptr;
    return &hive.Ensure(*parts);
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Whatever the text holds, every line that reads is kept and the rest only
// marks the hive as not clean.
Hive ParseHive(std::string_view text)
{
    Hive hive;
    bool seenHeader = false;
    std::optional<std::size_t> current; // index: Ensure may move the keys
    const std::vector<std::string_view> lines = SplitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line(Trim(lines[i]));
        if (line.empty() || line.front() == ';')
            continue;
        if (!seenHeader) {
            seenHeader = true;
            if (line == "REGEDIT4")
                continue;
            hive.clean = false;
        }
        if (line.front() == '[' && line.back() == ']') {
            const Key* key =
                ParseKeyHeader(std::string_view(line).substr(1, line.size() - 2), hive);
            current = key ? std::optional(std::size_t(key - hive.keys.data())) : std::nullopt;
            hive.clean = hive.clean && key;
            continue;
        }
        // Long hex data goes on over lines that end in "\".
        while (line.back() == '\\' && line.find("=hex") != std::string::npos &&
               i + 1 < lines.size()) {
            line.pop_back();
            line += Trim(lines[++i]);
        }
        const bool ok = (line.front() == '"' || line.front() == '@') && current &&
                        ParseValueLine(line, hive.keys[*current]);
        hive.clean = hive.clean && ok;
    }
    return hive;
}

// True when the quoted form gives back exactly these bytes.
bool FitsQuoted(const std::string& data)
{
    if (data.empty() || data.back() != '\0')
        return false;
    const std::string_view text(data.data(), data.size() - 1);
    return text.find_first_of(std::string_view("\0\r\n", 3)) == std::string_view::npos;
}

std::string FormatHex(std::string line, const std::string& bytes)
{
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        line += HexNumber(static_cast<unsigned char>(bytes[i]), 2);
        if (i + 1 == bytes.size())
            break;
        line += ',';
        if (line.size() > 76) {
            out += line + "\\\n";
            line = "  ";
        }
    }
    return out + line;
}

std::string FormatValue(const NamedValue& v)
{
    const std::string lead = (v.name.empty() ? "@" : Quote(v.name)) + "=";
    const std::string& data = v.value.data;
    if (v.value.type == REG_SZ && FitsQuoted(data))
        return lead + Quote(std::string_view(data.data(), data.size() - 1));
    if (v.value.type == REG_DWORD && data.size() == 4) {
        std::uint32_t n = 0;
        for (std::size_t i = 0; i < 4; ++i)
            n |= std::uint32_t(static_cast<unsigned char>(data[i])) << (8 * i);
        return lead + "dword:" + HexNumber(n, 8);
    }
    if (v.value.type == REG_BINARY)
        return FormatHex(lead + "hex:", data);
    return FormatHex(lead + "hex(" + HexNumber(v.value.type, 1) + "):", data);
}

std::string FormatHive(const Hive& hive)
{
    std::string out = "REGEDIT4\n";
    for (const Key& key : hive.keys) {
        if (key.path.empty() && key.values.empty())
            continue;
        out += "\n[" + std::string(kRootName) + (key.path.empty() ? "" : "\\" + key.path) + "]\n";
        for (const NamedValue& v : key.values)
            out += FormatValue(v) + "\n";
    }
    return out;
}

struct LoadedHive {
    Hive hive;
    std::string bytes;
    bool existed = false;
};

// Nothing when a file is there but cannot be read: it must not be replaced.
std::optional<LoadedHive> LoadHive(const std::string& file)
{
    struct stat st {};
    if (file.empty() || stat(file.c_str(), &st) != 0)
        return (file.empty() || errno == ENOENT || errno == ENOTDIR)
                   ? std::optional(LoadedHive{})
                   : std::nullopt;
    std::optional<std::string> bytes = SystemFileSystem().ReadWholeFile(file);
    if (!bytes)
        return std::nullopt;
    return LoadedHive{ParseHive(*bytes), *bytes, true};
}

bool SaveHive(const std::string& file, const LoadedHive& loaded)
{
    if (file.empty())
        return false;
    if (loaded.existed && !loaded.hive.clean && !KeepCopy(file, loaded.bytes))
        return false;
    return MakeFolders(posix::FolderPart(file), 0700) &&
           posix::ReplaceFile(file, FormatHive(loaded.hive), 0600);
}

// A name the file can hold on one line.
bool StorableName(const std::string& name)
{
    return name.find_first_of(std::string_view("\0\r\n", 3)) == std::string::npos;
}

// ---------------------------------------------------------------- autostart

constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr std::string_view kRunValue = "Pictoday";

std::string AutostartFile(const std::string& folder) { return folder + "/Pictoday.desktop"; }

// The value's data names the program, quoted or bare, with no arguments.
std::string ProgramOf(const std::string& data)
{
    const std::string text = data.substr(0, data.find('\0'));
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

// The Exec value naming exactly this program, or nothing when a desktop
// file cannot. Quoted as one argument ("`$\ escaped), then the key file's
// own escaping doubles each backslash again, and % is written %%.
// Launchers look the first word up before they undo %%, so a program whose
// path holds % is started through env; env would take a word holding "="
// for a variable, so a path with both cannot be written. Otherwise the
// program stands first itself, so launchers can tell when it has gone.
std::optional<std::string> ExecFor(const std::string& program)
{
    if (program.empty() || HasControl(program) || !IsUtf8(program))
        return std::nullopt;
    const bool percent = program.find('%') != std::string::npos;
    if (percent && program.find('=') != std::string::npos)
        return std::nullopt;
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string exec = percent ? "env " : "";
    for (char c : quoted)
        exec += c == '\\' ? "\\\\" : c == '%' ? "%%" : std::string(1, c);
    return exec;
}

std::optional<std::string> DesktopEntryFor(const std::string& data)
{
    const std::optional<std::string> exec = ExecFor(ProgramOf(data));
    if (!exec)
        return std::nullopt;
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Pictoday\n"
           "Comment=Sets the wallpaper of the day\n"
           "Exec=" + *exec + "\n"
           "Terminal=false\n"
           "Hidden=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// ExecFor undone, for the forms it writes; any other Exec is given as it
// stands. The data comes back as it was stored: the path in quotes.
std::string DataOfDesktopEntry(std::string_view entry)
{
    std::string exec;
    for (std::string_view line : SplitLines(entry))
        if (line.substr(0, 5) == "Exec=") {
            exec = Trim(line.substr(5));
            break;
        }
    std::string unescaped; // the key file's escapes
    for (std::size_t i = 0; i < exec.size(); ++i) {
        if (exec[i] == '\\' && i + 1 < exec.size() && exec[i + 1] == '\\')
            ++i;
        unescaped += exec[i];
    }
    std::string_view quoted = unescaped;
    if (quoted.substr(0, 4) == "env ")
        quoted.remove_prefix(4);
    if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"')
        return exec + '\0';
    std::string program;
    for (std::size_t i = 1; i + 1 < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 2 < quoted.size())
            ++i;
        else if (quoted[i] == '%' && quoted[i + 1] == '%')
            ++i;
        program += quoted[i];
    }
    return '"' + program + '"' + '\0';
}

// ---------------------------------------------------------------- store

class LinuxRegistryStore final : public IRegistryStore {
public:
    std::optional<RegKeyHandle> OpenKey(RegRoot root, const std::string& path, bool create) override
    {
        const auto parts = SplitKeyPath(path);
        if (!parts)
            return std::nullopt;
        std::optional<Opened> opened = root == RegRoot::CurrentUser
                                           ? OpenUserKey(*parts, create)
                                           : OpenMachineKey(*parts, create);
        if (!opened)
            return std::nullopt;
        std::lock_guard lock(mutex_);
        open_[++lastHandle_] = std::move(*opened);
        return lastHandle_;
    }

    std::optional<RegValue> QueryValue(RegKeyHandle key, const std::string& name) override
    {
        const std::optional<Opened> opened = Lookup(key);
        if (!opened)
            return std::nullopt;
        if (opened->autostart)
            return QueryAutostart(opened->location, name);
        std::optional<LoadedHive> loaded = LoadHive(opened->location);
        Key* k = loaded ? loaded->hive.Find(opened->keyPath) : nullptr;
        NamedValue* v = k ? FindValue(*k, name) : nullptr;
        return v ? std::optional(v->value) : std::nullopt;
    }

    bool SetValue(RegKeyHandle key, const std::string& name, std::uint32_t type,
                  std::string_view data) override
    {
        const std::optional<Opened> opened = Lookup(key);
        if (!opened)
            return false;
        if (opened->autostart) {
            const auto entry = (SameName(name, kRunValue) && type == REG_SZ)
                                   ? DesktopEntryFor(std::string(data))
                                   : std::nullopt;
            // The folder may be shared: a link there is replaced, never written through.
            return entry && posix::ReplaceFile(AutostartFile(opened->location), *entry, 0644,
                                               posix::AtLink::Replace);
        }
        std::optional<LoadedHive> loaded = LoadHive(opened->location);
        const auto parts = SplitKeyPath(opened->keyPath);
        if (!loaded || !parts || !StorableName(name))
            return false;
        // The same value again (every start writes TileWallpaper) is
        // already stored: no rewrite, no wait for the disk. A file that may
        // not be written still refuses, as it would a change.
        if (Key* k = loaded->hive.Find(opened->keyPath)) {
            const NamedValue* v = FindValue(*k, name);
            struct stat st {};
            if (v && v->value.type == type && v->value.data == data &&
                stat(opened->location.c_str(), &st) == 0 && (st.st_mode & 0222) != 0)
                return true;
        }
        // A key removed by hand since it was opened comes back.
        SetIn(loaded->hive.Ensure(*parts), name, RegValue{type, std::string(data)});
        return SaveHive(opened->location, *loaded);
    }

    bool DeleteValue(RegKeyHandle key, const std::string& name) override
    {
        const std::optional<Opened> opened = Lookup(key);
        if (!opened)
            return false;
        if (opened->autostart)
            return SameName(name, kRunValue) &&
                   unlink(AutostartFile(opened->location).c_str()) == 0;
        std::optional<LoadedHive> loaded = LoadHive(opened->location);
        Key* k = loaded ? loaded->hive.Find(opened->keyPath) : nullptr;
        NamedValue* v = k ? FindValue(*k, name) : nullptr;
        if (!v)
            return false;
        k->values.erase(k->values.begin() + (v - k->values.data()));
        return SaveHive(opened->location, *loaded);
    }

    void CloseKey(RegKeyHandle key) override
    {
        std::lock_guard lock(mutex_);
        open_.erase(key);
    }

private:
    struct Opened {
        bool autostart = false;
        std::string location; // the hive file, or the autostart folder
        std::string keyPath;
    };

    std::optional<Opened> Lookup(RegKeyHandle key)
    {
        std::lock_guard lock(mutex_);
        const auto it = open_.find(key);
        return it == open_.end() ? std::nullopt : std::optional(it->second);
    }

    static std::optional<Opened> OpenUserKey(const std::vector<std::string>& parts, bool create)
    {
        const std::string file = UserHiveFile();
        std::optional<LoadedHive> loaded = LoadHive(file);
        if (!loaded)
            return std::nullopt;
        const std::string path = JoinKeyPath(parts, parts.size());
        if (!loaded->hive.Find(path)) {
            if (!create)
                return std::nullopt;
            loaded->hive.Ensure(parts);
            if (!SaveHive(file, *loaded))
                return std::nullopt;
        }
        return Opened{false, file, path};
    }

    static std::optional<Opened> OpenMachineKey(const std::vector<std::string>& parts, bool create)
    {
        if (!SameName(JoinKeyPath(parts, parts.size()), kRunKey))
            return std::nullopt;
        const std::string folder = AutostartFolder();
        const bool there =
            create ? MakeFolders(folder, 0755) : SystemFileSystem().DirectoryExists(folder);
        if (!there)
            return std::nullopt;
        return Opened{true, folder, std::string(kRunKey)};
    }

    static std::optional<RegValue> QueryAutostart(const std::string& folder,
                                                  const std::string& name)
    {
        const std::string file = AutostartFile(folder);
        if (!SameName(name, kRunValue) || !SystemFileSystem().FileExists(file))
            return std::nullopt;
        const std::optional<std::string> entry = SystemFileSystem().ReadWholeFile(file);
        return RegValue{REG_SZ, entry ? DataOfDesktopEntry(*entry) : std::string(1, '\0')};
    }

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

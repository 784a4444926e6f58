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
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/RegistryStore.h"
#include "platform/posix_files.h"
#include "platform/regedit_hive.h"
#include "settings/Registry.h"

namespace pictoday {

namespace {

// ---------------------------------------------------------------- text

using regedit::EraseValue;
using regedit::FindValue;
using regedit::FormatHive;
using regedit::HasControl;
using regedit::Hive;
using regedit::NamedValue;
using regedit::ParseHive;
using regedit::SameName;
using regedit::SplitKeyPath;
using regedit::SplitLines;
using regedit::StorableValueName;
using regedit::Trim;

std::string JoinKeyPath(const std::vector<std::string>& parts)
{
    std::string path;
    for (std::size_t i = 0; i < parts.size(); ++i)
        path += (i ? "\\" : "") + parts[i];
    return path;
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

// ---------------------------------------------------------------- user store file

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
    if (s.existed && !s.hive.clean && !KeepCopy(s.file, s.bytes))
        return false;
    std::string text = FormatHive(s.hive);
    if (!MakeFolders(posix::FolderPart(s.file), 0700) ||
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
    std::string folder = posix::FolderPart(file);
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0)
        return posix::MayReplace(file);
    while (stat(folder.c_str(), &st) != 0) {
        const std::string up = posix::FolderPart(folder);
        if (errno != ENOENT || up == folder)
            return false;
        folder = up;
    }
    return S_ISDIR(st.st_mode) && faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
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
        std::lock_guard lock(mutex_);
        std::optional<Opened> opened = root == RegRoot::CurrentUser
                                           ? OpenUserKey(*parts, create)
                                           : OpenMachineKey(*parts, create);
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
        if (opened->autostart)
            return QueryAutostart(opened->location, name);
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
        if (opened->autostart) {
            const auto entry = (SameName(name, kRunValue) && type == REG_SZ)
                                   ? DesktopEntryFor(std::string(data))
                                   : std::nullopt;
            // The folder may be shared: a link there is replaced, never written through.
            return entry && posix::ReplaceFile(AutostartFile(opened->location), *entry, 0644,
                                               posix::AtLink::Replace);
        }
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
        if (opened->autostart)
            return SameName(name, kRunValue) &&
                   unlink(AutostartFile(opened->location).c_str()) == 0;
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
        bool autostart = false;
        std::string location; // the autostart folder
        std::vector<std::string> parts;
        std::shared_ptr<HiveFile> state; // the user store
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
        const std::string file = UserHiveFile();
        std::shared_ptr<HiveFile> s = files_[file].lock();
        if (!s) {
            s = std::make_shared<HiveFile>();
            s->file = file;
            files_[file] = s;
        }
        last_ = s;
        // Each use reads the file again, to see what others wrote since;
        // inside a batch memory is ahead of the file.
        if (InBatch(s) ? !Fresh(Opened{false, {}, {}, s}) : !LoadHive(*s))
            return std::nullopt;
        if (!s->hive.Find(parts)) {
            if (!create || (batchDepth_ > 0 && !MaySave(file)))
                return std::nullopt;
            s->hive.Ensure(parts);
            if (!Changed(s))
                return std::nullopt;
        }
        return Opened{false, {}, parts, s};
    }

    static std::optional<Opened> OpenMachineKey(const std::vector<std::string>& parts, bool create)
    {
        if (!SameName(JoinKeyPath(parts), kRunKey))
            return std::nullopt;
        const std::string folder = AutostartFolder();
        const bool there =
            create ? MakeFolders(folder, 0755) : SystemFileSystem().DirectoryExists(folder);
        if (!there)
            return std::nullopt;
        return Opened{true, folder, {}, nullptr};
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
    // One state per store file while a key of it is open; the last one
    // used stays, so that the next use of an unchanged file parses nothing.
    std::map<std::string, std::weak_ptr<HiveFile>> files_;
    std::shared_ptr<HiveFile> last_;
    int batchDepth_ = 0;
    bool batchDropped_ = false;
    std::vector<std::shared_ptr<HiveFile>> batchFiles_;
};

} // namespace

IRegistryStore& SystemRegistryStore()
{
    static LinuxRegistryStore store;
    return store;
}

} // namespace pictoday

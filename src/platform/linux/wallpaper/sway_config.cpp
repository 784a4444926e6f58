/*
 * Works out which backgrounds a sway configuration sets, and which file is the main configuration.
 * One Reader does a whole reading: ReadFile cuts the text into words, Command substitutes
 * variables and picks out `set`, `include` and `output`, and Include hands each matched file back
 * to ReadFile. Variables, visited files and results are therefore shared by all the files and
 * build up in reading order. Finding the main file is a separate path: from the socket's name to
 * the process's command line under /proc, then to a list of usual places.
 */
#include "platform/linux/wallpaper/sway_config.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <wordexp.h>

#include "core/PlainText.h"
#include "platform/linux/user_folders.h"

namespace pictoday::wallpaper::sway {

namespace {

// sway reads its configuration whole; ours only looks for a few lines.
constexpr std::size_t kLargestFile = 1 << 20;

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), text::LowerAscii);
    return text;
}

std::string Trim(const std::string& text)
{
    // A trailing '\r' counts as blank, so files with CRLF line ends read the same; '\n' is not
    // listed because ReadFile has already split on it.
    const auto first = text.find_first_not_of(" \t\r\f\v");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\f\v") - first + 1);
}

// Joins words[from, to) with single blanks. Runs of blanks between words shrink to one, but those
// inside quotes survive, since SplitArgs keeps a quoted part in one word.
std::string Join(const std::vector<std::string>& words, std::size_t from, std::size_t to)
{
    std::string joined;
    for (std::size_t i = from; i < to; ++i)
        joined += (i > from ? " " : "") + words[i];
    return joined;
}

// "/etc/sway/config" gives "/etc/sway", "/config" gives "/" and a bare "config" gives ".".
std::string Folder(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The path with symbolic links resolved, or "" when it can't be resolved, for instance because
// nothing is there. With a null buffer realpath allocates the result, so it must be freed here.
std::string RealPath(const std::string& path)
{
    char* real = realpath(path.c_str(), nullptr);
    if (!real)
        return {};
    std::string result(real);
    std::free(real);
    return result;
}

// A regular file's bytes; nothing for a FIFO, a device or a huge file.
bool ReadSmallFile(const std::string& path, std::string& text)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO. The type is
    // then checked on the open descriptor, so the file checked is the file read.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
              static_cast<std::size_t>(st.st_size) <= kLargestFile;
    text.clear();
    char buffer[8192];
    while (ok) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
        // Counted again while reading, because st_size can't be relied on alone: files under /proc
        // report 0, and a file may grow. After a failure text may hold a part of the file.
        ok = text.size() <= kLargestFile;
    }
    close(fd);
    return ok;
}

// sway's splitting of a line: blanks separate words except inside quotes,
// which stay in the word.
std::vector<std::string> SplitArgs(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    char quote = 0;
    bool inWord = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (!quote && std::isspace(static_cast<unsigned char>(c))) {
            if (inWord)
                words.push_back(std::exchange(word, {}));
            inWord = false;
            continue;
        }
        // A word is started only together with its first character, so no word returned is empty
        // and Command may look at words[1][0].
        inWord = true;
        word += c;
        // A backslash takes the next character along unseen, so \" neither opens nor closes a
        // quote. Both characters stay in the word.
        if (c == '\\' && i + 1 < line.size())
            word += line[++i];
        else if (!quote && (c == '"' || c == '\''))
            quote = c;
        else if (c == quote)
            quote = 0;
    }
    if (inWord)
        words.push_back(word);
    return words;
}

// Drops the quotes that delimit and keeps the other kind inside them: "it's" in double quotes
// becomes it's. An escaped quote loses its backslash; other backslashes stay for the shell
// expansion.
std::string StripQuotes(const std::string& word)
{
    std::string stripped;
    char quote = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        if (c == '\\' && i + 1 < word.size() && (word[i + 1] == '"' || word[i + 1] == '\'')) {
            stripped += word[++i];
        } else if ((!quote && (c == '"' || c == '\'')) || c == quote) {
            quote = quote ? 0 : c;
        } else {
            stripped += c;
        }
    }
    return stripped;
}

bool ValidColour(const std::string& colour)
{
    // '#' with six or eight hex digits: "#1a2b3c" passes, "#abc" and "1a2b3c" don't.
    if ((colour.size() != 7 && colour.size() != 9) || colour[0] != '#')
        return false;
    return std::all_of(colour.begin() + 1, colour.end(),
                       [](unsigned char c) { return std::isxdigit(c); });
}

// The shell words of text with ~ and $NAME expanded and globs matched;
// never runs a command substitution.
bool Expand(const std::string& text, std::vector<std::string>& words)
{
    wordexp_t expanded{};
    // With WRDE_NOCMD a command substitution is an error, so the whole text is refused and words
    // stays as it was. A pattern that matches no file comes back as it was written.
    const int status = wordexp(text.c_str(), &expanded, WRDE_NOCMD);
    if (status == 0)
        words.assign(expanded.we_wordv, expanded.we_wordv + expanded.we_wordc);
    // WRDE_NOSPACE is the one error after which part of the result may have been allocated, so it
    // needs freeing too.
    if (status == 0 || status == WRDE_NOSPACE)
        wordfree(&expanded);
    return status == 0;
}

// Makes text literal for wordexp. A single quote can't stand inside single quotes, so it closes
// them, adds an escaped one and reopens them: it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class Reader {
public:
    std::vector<Background> found;

    void ReadFile(const std::string& text, const std::string& folder)
    {
        // Each entry is the full header of an open block, outer headers included, so the last one
        // is enough as a prefix. After `output HDMI-A-1 {` the line `bg /a.png fill` is read as
        // `output HDMI-A-1 bg /a.png fill`. The list is local, so a block left open ends with its
        // file.
        std::vector<std::string> blocks;
        std::size_t start = 0;
        // With <= the last round sees an empty line when start equals the size; it is skipped, and
        // start then passes the size and ends the loop.
        while (start <= text.size()) {
            const auto end = std::min(text.find('\n', start), text.size());
            const std::string line = Trim(text.substr(start, end - start));
            start = end + 1;
            if (line.empty() || line[0] == '#')
                continue;
            if (line == "}") {
                if (!blocks.empty())
                    blocks.pop_back();
                continue;
            }
            std::vector<std::string> words =
                SplitArgs(blocks.empty() ? line : blocks.back() + " " + line);
            if (words.size() > 1 && words.back() == "{") {
                blocks.push_back(Join(words, 0, words.size() - 1));
                continue;
            }
            Command(words, folder);
        }
    }

    // Marks a file whose text the caller already has. It must come before ReadFile, or an include
    // leading back to that file would read it a second time.
    void Visited(const std::string& path) { visited_.insert(RealPath(path)); }

private:
    // Replaced takes the first name that fits, so $bgfile has to stand before $bg, or it would be
    // read as $bg followed by "file".
    std::vector<std::pair<std::string, std::string>> variables_; // longest name first
    std::set<std::string> visited_;

    std::string Replaced(const std::string& text) const
    {
        std::string out;
        for (std::size_t i = 0; i < text.size();) {
            if (text[i] != '$' || (i > 0 && text[i - 1] == '\\')) {
                out += text[i++];
                continue;
            }
            // "$$" becomes one "$" and is stepped over, so "$$bg" yields the text "$bg" even when
            // $bg is set.
            if (i + 1 < text.size() && text[i + 1] == '$') {
                out += '$';
                i += 2;
                continue;
            }
            const auto match = std::find_if(variables_.begin(), variables_.end(), [&](auto& v) {
                return text.compare(i, v.first.size(), v.first) == 0;
            });
            // An unknown name stays as it is, which lets wordexp expand environment variables such
            // as $HOME later. A value put in is not searched again.
            if (match == variables_.end()) {
                out += text[i++];
            } else {
                out += match->second;
                i += match->first.size();
            }
        }
        return out;
    }

    void Command(std::vector<std::string> words, const std::string& folder)
    {
        if (words.empty())
            return;
        // Taken before variables are replaced, so a variable can't supply the command itself.
        const std::string command = Lower(words[0]);
        if (command == "set") {
            if (words.size() < 3)
                return;
            const std::string name = words[1][0] == '$' ? words[1] : "$" + words[1];
            // The value is expanded at definition: after `set $a x` and `set $b $a`, a later
            // change of $a leaves $b at x. The name is kept unexpanded, or setting a variable
            // again would change the wrong one.
            const std::string value = Replaced(Join(words, 2, words.size()));
            std::erase_if(variables_, [&](auto& v) { return v.first == name; });
            variables_.emplace_back(name, value);
            std::stable_sort(variables_.begin(), variables_.end(),
                             [](auto& a, auto& b) { return a.first.size() > b.first.size(); });
            return;
        }
        // Split again because a value may hold several words: with $wall set to `/a.png fill`, `bg
        // $wall` has to give three words.
        words = SplitArgs(Replaced(Join(words, 0, words.size())));
        // Quotes go only after the split, since they hold words with blanks together. A word with
        // quotes further in is left for wordexp to unquote.
        for (std::size_t i = 1; i < words.size(); ++i)
            if (words[i][0] == '"' || words[i][0] == '\'')
                words[i] = StripQuotes(words[i]);
        if (command == "include" && words.size() == 2)
            Include(words[1], folder);
        if (command != "output" || words.size() < 3)
            return;
        // Other settings may precede the background, as in `output X mode 1920x1080 bg /a.png
        // fill`. Everything after `bg` belongs to it, so the search ends there.
        for (std::size_t i = 2; i < words.size(); ++i) {
            const std::string sub = Lower(words[i]);
            if (sub == "bg" || sub == "background") {
                BackgroundOf(words[1], {words.begin() + i + 1, words.end()}, folder);
                return;
            }
        }
    }

    // sway expands the pattern in the including file's folder; here the
    // folder is put in front instead of changing our own working folder.
    void Include(const std::string& pattern, const std::string& folder)
    {
        // A '$' still here is no sway variable but one for the environment, which may well hold an
        // absolute path.
        const bool anchored = pattern[0] == '/' || pattern[0] == '~' || pattern[0] == '$';
        if (!anchored && folder.empty())
            return;
        std::vector<std::string> paths;
        // Only the folder is quoted: its blanks and wildcards are literal, while the pattern's are
        // still matched.
        if (!Expand(anchored ? pattern : ShellQuoted(folder) + "/" + pattern, paths))
            return;
        for (std::string path : paths) {
            if (path[0] != '/') {
                if (folder.empty())
                    continue;
                path = folder + "/" + path;
            }
            const std::string real = RealPath(path);
            std::string text;
            // The path is marked before its content is read, so files that include each other end
            // the recursion, and a file reached twice, even through a symbolic link, counts once.
            if (real.empty() || !visited_.insert(real).second || !ReadSmallFile(real, text))
                continue;
            ReadFile(text, Folder(real));
        }
    }

    void BackgroundOf(const std::string& output, const std::vector<std::string>& args,
                      const std::string& folder)
    {
        if (args.size() < 2)
            return;
        if (Lower(args[1]) == "solid_color") {
            if (ValidColour(args[0]))
                found.push_back({output, {}, "solid_color", args[0]});
            return;
        }
        static const char* const modes[] = {"stretch", "center", "fill", "fit", "tile"};
        // The mode word marks the end of the path, so an unquoted path with blanks still works:
        // for `/My Pics/a.png fill #000000`, j is 2, the path is the first two words and the
        // fallback is args[3].
        std::size_t j = 0;
        while (j < args.size() && std::none_of(std::begin(modes), std::end(modes),
                                               [&](const char* m) { return Lower(args[j]) == m; }))
            ++j;
        if (j == 0 || j == args.size())
            return;
        std::vector<std::string> words;
        if (!Expand(Join(args, 0, j), words) || words.empty())
            return;
        std::string file = Join(words, 0, words.size());
        if (file[0] != '/') {
            if (folder.empty())
                return;
            file = folder + "/" + file;
        }
        const std::string fallback =
            j + 1 < args.size() && ValidColour(args[j + 1]) ? args[j + 1] : std::string();
        // A picture that isn't there is replaced by its fallback colour; without a valid one the
        // line adds nothing.
        if (access(file.c_str(), F_OK) == 0)
            found.push_back({output, file, Lower(args[j]), fallback});
        else if (!fallback.empty())
            found.push_back({output, {}, "solid_color", fallback});
    }
};

// The option's value in a NUL-separated command line: "-c X", "-cX",
// "--config X" or "--config=X".
std::string ConfigOption(const std::string& cmdline)
{
    std::vector<std::string> args;
    // The NUL after the last argument adds no empty argument, as start has then reached the size.
    for (std::size_t start = 0; start < cmdline.size();) {
        const auto end = std::min(cmdline.find('\0', start), cmdline.size());
        args.push_back(cmdline.substr(start, end - start));
        start = end + 1;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--")
            break;
        // The exact forms come before the prefix ones. A "-c" at the very end has no value and is
        // too short for the "-cX" test, so it is passed over.
        if ((a == "-c" || a == "--config") && i + 1 < args.size())
            return args[i + 1];
        if (a.rfind("--config=", 0) == 0)
            return a.substr(9);
        if (a.size() > 2 && a[0] == '-' && a[1] == 'c')
            return a.substr(2);
    }
    return {};
}

// The process that made the socket: sway names it sway-ipc.UID.PID.sock.
std::string SwayProcess(const std::string& socket)
{
    // Without a slash rfind gives npos, and npos + 1 is 0, so the whole text is the name.
    const std::string name = socket.substr(socket.rfind('/') + 1);
    const std::string head = "sway-ipc.", tail = ".sock";
    if (name.size() <= head.size() + tail.size() || name.rfind(head, 0) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return {};
    // For "sway-ipc.1000.2345.sock" this is "1000.2345", and the result is "/proc/2345". The
    // digits-only test below also turns away a second dot.
    const std::string ids = name.substr(head.size(), name.size() - head.size() - tail.size());
    const auto dot = ids.find('.');
    if (dot == std::string::npos)
        return {};
    const std::string pid = ids.substr(dot + 1);
    if (pid.empty() ||
        !std::all_of(pid.begin(), pid.end(), [](unsigned char c) { return std::isdigit(c); }))
        return {};
    return "/proc/" + pid;
}

} // namespace

std::vector<Background> ConfiguredBackgrounds(const std::string& mainText,
                                              const std::string& mainPath)
{
    Reader reader;
    if (!mainPath.empty())
        reader.Visited(mainPath);
    // An empty folder tells Include and BackgroundOf that there is nothing to resolve relative
    // paths against.
    reader.ReadFile(mainText, mainPath.empty() ? std::string() : Folder(mainPath));
    return reader.found;
}

std::string MainConfigPath(const std::string& socket)
{
    if (const std::string process = SwayProcess(socket); !process.empty()) {
        std::string cmdline;
        if (ReadSmallFile(process + "/cmdline", cmdline)) {
            std::string given = ConfigOption(cmdline);
            // A relative path was meant from sway's own working folder, which /proc/PID/cwd links
            // to. If that can't be resolved, the usual places are tried instead.
            if (!given.empty() && given[0] != '/') {
                const std::string cwd = RealPath(process + "/cwd");
                given = cwd.empty() ? std::string() : cwd + "/" + given;
            }
            if (!given.empty())
                return given;
        }
    }
    const std::string home = posix::HomeFolder();
    const std::string config = posix::XdgFolder("XDG_CONFIG_HOME", ".config");
    const std::string places[] = {home + "/.sway/config", config + "/sway/config",
                                  home + "/.i3/config",   config + "/i3/config",
                                  "/etc/sway/config",     "/etc/i3/config"};
    // The order decides: the first readable place wins, so the user's files come before those in
    // /etc.
    for (const std::string& place : places)
        if (place[0] == '/' && access(place.c_str(), R_OK) == 0)
            return place;
    return {};
}

} // namespace pictoday::wallpaper::sway

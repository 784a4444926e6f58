// The autostart entry's Exec line for any program path: a launcher that
// follows the Desktop Entry rules must start exactly that path, and the
// store must read the same path back from the entry it wrote.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/PlainText.h"
#include "platform/linux/autostart_entry.h"

namespace {

[[noreturn]] void Fail(const std::string& path, const char* what)
{
    std::fprintf(stderr, "path \"%s\": %s\n", path.c_str(), what);
    std::abort();
}

// The key file's string escapes.
std::optional<std::string> UnescapeString(std::string_view s)
{
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i == s.size())
            return std::nullopt;
        switch (s[i]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Field codes: only the literal %% may appear in an entry that names a
// program and nothing else.
std::optional<std::string> ExpandPercent(const std::string& arg)
{
    std::string out;
    for (std::size_t i = 0; i < arg.size(); ++i) {
        if (arg[i] == '%') {
            if (i + 1 == arg.size() || arg[i + 1] != '%')
                return std::nullopt;
            ++i;
        }
        out += arg[i];
    }
    return out;
}

// The Exec value split into arguments: blanks separate them; inside double
// quotes a backslash may only go before " ` $ and itself; outside quotes the
// reserved characters may not stand at all.
std::optional<std::vector<std::string>> SplitExec(const std::string& exec)
{
    static const std::string_view reserved = " \t\n\"'\\><~|&;$*?#()`";
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ') {
            ++i;
            continue;
        }
        std::string arg;
        if (exec[i] == '"') {
            for (++i;; ++i) {
                if (i == exec.size())
                    return std::nullopt;
                if (exec[i] == '"')
                    break;
                if (exec[i] == '\\') {
                    if (++i == exec.size() ||
                        std::string_view("\"`$\\").find(exec[i]) == std::string_view::npos)
                        return std::nullopt;
                } else if (exec[i] == '`' || exec[i] == '$') {
                    return std::nullopt;
                }
                arg += exec[i];
            }
            ++i;
            if (i < exec.size() && exec[i] != ' ')
                return std::nullopt;
        } else {
            for (; i < exec.size() && exec[i] != ' '; ++i) {
                if (reserved.find(exec[i]) != std::string_view::npos)
                    return std::nullopt;
                arg += exec[i];
            }
        }
        const auto expanded = ExpandPercent(arg);
        if (!expanded)
            return std::nullopt;
        args.push_back(*expanded);
    }
    return args;
}

std::string ExecLine(const std::string& entry)
{
    const std::size_t at = entry.find("\nExec=");
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + 6;
    return entry.substr(start, entry.find('\n', start) - start);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The program stores its own absolute path, never anything else, and a
    // path ends at its first NUL.
    std::string path = "/" + std::string(reinterpret_cast<const char*>(data), size);
    path.resize(path.find('\0') == std::string::npos ? path.size() : path.find('\0'));
    const std::string stored = '"' + path + '"';
    const std::optional<std::string> entry = pictoday::autostart::DesktopEntryFor(stored + '\0');

    const bool writable =
        !pictoday::text::HasControl(path) && pictoday::text::IsUtf8(path) &&
        !(path.find('%') != std::string::npos && path.find('=') != std::string::npos);
    if (entry.has_value() != writable)
        Fail(path, writable ? "refused a path an entry can hold" : "wrote a path it cannot hold");
    if (!entry)
        return 0;

    const auto value = UnescapeString(ExecLine(*entry));
    if (!value)
        Fail(path, "Exec is no valid string value");
    const auto args = SplitExec(*value);
    if (!args)
        Fail(path, "Exec breaks the quoting rules");
    const bool direct = args->size() == 1 && (*args)[0] == path;
    const bool throughEnv = args->size() == 2 && (*args)[0] == "env" && (*args)[1] == path &&
                            path.find('=') == std::string::npos;
    if (!direct && !throughEnv)
        Fail(path, "Exec starts something else");

    if (pictoday::autostart::DataOfDesktopEntry(*entry) != stored + '\0')
        Fail(path, "the entry reads back as another value");
    return 0;
}

#include "platform/linux/autostart_entry.h"

#include "core/PlainText.h"

namespace pictoday::autostart {

std::string FileIn(const std::string& folder)
{
    return folder + "/Pictoday.desktop";
}

namespace {

// The value's data names the program, quoted or bare, with no arguments.
std::string ProgramOf(const std::string& data)
{
    const std::string text = data.substr(0, data.find('\0'));
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        return text.substr(1, text.size() - 2);
    return text;
}

} // namespace

// The Exec value naming exactly this program, or nothing when a desktop
// file cannot. Quoted as one argument ("`$\ escaped), then the key file's
// own escaping doubles each backslash again, and % is written %%.
// Launchers look the first word up before they undo %%, so a program whose
// path holds % is started through env; env would take a word holding "="
// for a variable, so a path with both cannot be written. Otherwise the
// program stands first itself, so launchers can tell when it has gone.
std::optional<std::string> ExecFor(const std::string& program)
{
    if (program.empty() || text::HasControl(program) || !text::IsUtf8(program))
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
           "Exec=" +
           *exec +
           "\n"
           "Terminal=false\n"
           "Hidden=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

// ExecFor undone, for the forms it writes; any other Exec is given as it
// stands. The data comes back as it was stored: the path in quotes.
std::string DataOfDesktopEntry(std::string_view entry)
{
    std::string exec;
    for (std::string_view line : text::SplitAtLineFeeds(entry))
        if (line.substr(0, 5) == "Exec=") {
            exec = text::Trim(line.substr(5));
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

} // namespace pictoday::autostart

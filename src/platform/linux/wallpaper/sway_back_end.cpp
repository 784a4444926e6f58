#include <algorithm>
#include <cctype>
#include <cstdint>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <unistd.h>
#include <vector>

#include "platform/linux/user_folders.h"
#include "platform/linux/wallpaper/back_end.h"
#include "platform/linux/wallpaper/sway_config.h"

namespace pictoday::wallpaper {

namespace {

constexpr int kTimeoutMs = 5000;

// What sway shows where no background is set: its renderer's clear colour.
constexpr char kSwayGrey[] = "#404040";

// sway reparses the command text several times (command lists split on ';'
// and ',', quotes stripped, escapes undone, $variables replaced, then wordexp),
// so a path is only passed as is when none of that can touch it.
bool PlainForSway(const std::string& path)
{
    for (const unsigned char c : path)
        if (!(std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '+'))
            return false;
    return !path.empty();
}

std::uint32_t Fnv1a(const std::string& text)
{
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : text)
        hash = (hash ^ c) * 16777619u;
    return hash;
}

// The part after the last dot of the file name, as bytes.
std::string Suffix(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return path.substr(dot + 1);
}

// Any other name reaches sway through a plainly named link in the runtime
// folder; earlier links are removed, but for those in keep, made by the same
// command. The link holds the path's own bytes, whatever their encoding.
std::optional<std::string> PlainLinkTo(const std::string& path,
                                       const std::vector<std::string>& keep = {})
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return std::nullopt;
    const QString folder = runtime + QStringLiteral("/pictoday");
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const std::string suffix = Suffix(path);
    std::string name = "wallpaper-" + QByteArray::number(Fnv1a(path), 16).toStdString();
    if (!suffix.empty() && PlainForSway(suffix))
        name += "." + suffix;
    const std::string linkPath = QFile::encodeName(folder).toStdString() + '/' + name;
    QDir dir(folder);
    for (const QString& old : dir.entryList({QStringLiteral("wallpaper-*")},
                                            QDir::Files | QDir::System | QDir::Hidden)) {
        const std::string oldPath = QFile::encodeName(dir.filePath(old)).toStdString();
        if (std::find(keep.begin(), keep.end(), oldPath) == keep.end())
            dir.remove(old);
    }
    if (std::find(keep.begin(), keep.end(), linkPath) != keep.end())
        return linkPath;
    if (!PlainForSway(linkPath) || symlink(path.c_str(), linkPath.c_str()) != 0)
        return std::nullopt;
    return linkPath;
}

// What swaymsg printed, or nothing when it failed.
std::optional<QByteArray> RunSwaymsg(const QStringList& arguments)
{
    QProcess process;
    process.setProgram(QStringLiteral("swaymsg"));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(kTimeoutMs))
        return std::nullopt;
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished(kTimeoutMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// The backgrounds the user's configuration gives the outputs, its includes
// followed; nothing when sway does not answer.
std::vector<sway::Background> ConfiguredBackgrounds()
{
    const std::optional<QByteArray> reply =
        RunSwaymsg({QStringLiteral("-t"), QStringLiteral("get_config"), QStringLiteral("-r")});
    if (!reply)
        return {};
    const QString config = QJsonDocument::fromJson(*reply).object().value("config").toString();
    std::string socket = posix::Env("SWAYSOCK");
    if (socket.empty())
        socket = posix::Env("I3SOCK");
    return sway::ConfiguredBackgrounds(config.toStdString(), sway::MainConfigPath(socket));
}

// The colour a centred picture stands on: the configured one, an "output *"
// line's before one for a single output; else the colour the root window
// gets elsewhere. sway reports no colour of its own.
QString BackgroundColour(const std::vector<sway::Background>& backgrounds)
{
    QString colour = QStringLiteral("#%1").arg(kDesktopColour, 6, 16, QLatin1Char('0'));
    bool forAll = false;
    for (const sway::Background& background : backgrounds) {
        const bool all = background.output == "*";
        if (background.colour.empty() || (forAll && !all))
            continue;
        colour = QString::fromStdString(background.colour);
        forAll = all;
    }
    return colour;
}

// An output's name as sway's command text takes it, or nothing.
std::optional<QString> OutputWord(const std::string& name)
{
    const QString word = QString::fromStdString(name);
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.:*+-]+$"));
    static const QRegularExpression quotable(QStringLiteral("^[^\"'\\\\$;,]+$"));
    if (plain.match(word).hasMatch())
        return word;
    if (quotable.match(word).hasMatch())
        return QLatin1Char('"') + word + QLatin1Char('"');
    return std::nullopt;
}

// sway cannot forget a background once set, so the configured ones are set
// again in their order, on sway's own grey where none is for every output.
// A reload would also undo the user's changes since the start (a scale, a
// mode), so it is never used.
QStringList RestoringCommands(const std::vector<sway::Background>& backgrounds)
{
    QStringList arguments;
    const auto add = [&arguments](QStringList command) {
        if (!arguments.isEmpty())
            arguments << QStringLiteral(";");
        arguments << command;
    };
    if (std::none_of(backgrounds.begin(), backgrounds.end(),
                     [](const sway::Background& b) { return b.output == "*"; }))
        add({QStringLiteral("output"), QStringLiteral("*"), QStringLiteral("bg"),
             QLatin1String(kSwayGrey), QStringLiteral("solid_color")});
    std::vector<std::string> links;
    for (const sway::Background& background : backgrounds) {
        const std::optional<QString> output = OutputWord(background.output);
        if (!output)
            continue;
        QStringList command{QStringLiteral("output"), *output, QStringLiteral("bg")};
        if (background.file.empty()) {
            command << QString::fromStdString(background.colour) << QStringLiteral("solid_color");
        } else {
            std::optional<std::string> given = background.file;
            if (!PlainForSway(background.file)) {
                given = PlainLinkTo(background.file, links);
                if (!given)
                    continue;
                links.push_back(*given);
            }
            command << QString::fromStdString(*given) << QString::fromStdString(background.mode);
            if (!background.colour.empty())
                command << QString::fromStdString(background.colour);
        }
        add(command);
    }
    return arguments;
}

class SwayBackEnd final : public BackEnd {
public:
    bool Apply(const std::optional<std::string>& path, WallpaperStyle style) override
    {
        if (!path)
            return RunSwaymsg(RestoringCommands(ConfiguredBackgrounds())).has_value();
        const std::optional<std::string> given = PlainForSway(*path) ? *path : PlainLinkTo(*path);
        if (!given)
            return false;
        // Without a colour a centred picture would stand on sway's own grey.
        return RunSwaymsg({QStringLiteral("output"), QStringLiteral("*"), QStringLiteral("bg"),
                           QString::fromStdString(*given),
                           style == WallpaperStyle::Tiled ? QStringLiteral("tile")
                                                          : QStringLiteral("center"),
                           BackgroundColour(ConfiguredBackgrounds())})
            .has_value();
    }
};

} // namespace

std::unique_ptr<BackEnd> MakeSwayBackEnd()
{
    return std::make_unique<SwayBackEnd>();
}

} // namespace pictoday::wallpaper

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

#include "platform/wallpaper/BackEnds.h"

namespace pictoday::wallpaper {

namespace {

constexpr int kTimeoutMs = 5000;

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
// folder; earlier links are removed, only the newest is in use. The link
// holds the path's own bytes, whatever their encoding.
std::optional<std::string> PlainLinkTo(const std::string& path)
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
    QDir dir(folder);
    for (const QString& old :
         dir.entryList({QStringLiteral("wallpaper-*")}, QDir::Files | QDir::System | QDir::Hidden))
        dir.remove(old);
    const std::string linkPath = QFile::encodeName(folder).toStdString() + '/' + name;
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

// The background colour the user's configuration gives the outputs
// ("output NAME ... bg COLOUR solid_color" or "bg FILE MODE COLOUR"), an
// "output *" line before one for a single output; else the colour the root
// window gets elsewhere. sway reports no colour of its own.
QString BackgroundColour()
{
    QString colour = QStringLiteral("#%1").arg(kDesktopColour, 6, 16, QLatin1Char('0'));
    const std::optional<QByteArray> reply =
        RunSwaymsg({QStringLiteral("-t"), QStringLiteral("get_config"), QStringLiteral("-r")});
    if (!reply)
        return colour;
    const QString config = QJsonDocument::fromJson(*reply).object().value("config").toString();
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression hex(QStringLiteral("^#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{8})$"));
    bool forAll = false;
    for (const QString& line : config.split(QLatin1Char('\n'))) {
        const QStringList words = line.trimmed().split(blanks, Qt::SkipEmptyParts);
        if (words.size() < 5 || words[0] != QLatin1String("output"))
            continue;
        const bool all = words[1] == QLatin1String("*");
        if (forAll && !all)
            continue;
        for (qsizetype i = 2; i + 1 < words.size(); ++i) {
            if (words[i] != QLatin1String("bg") && words[i] != QLatin1String("background"))
                continue;
            QString found;
            if (i + 2 < words.size() && words[i + 2] == QLatin1String("solid_color"))
                found = words[i + 1];
            else if (i + 3 < words.size())
                found = words[i + 3];
            if (hex.match(found).hasMatch()) {
                colour = found;
                forAll = all;
            }
            break;
        }
    }
    return colour;
}

class SwayBackEnd final : public BackEnd {
public:
    bool Apply(const std::optional<std::string>& path, WallpaperStyle style) override
    {
        if (!path)
            return RunSwaymsg({QStringLiteral("reload")}).has_value();
        const std::optional<std::string> given = PlainForSway(*path) ? *path : PlainLinkTo(*path);
        if (!given)
            return false;
        // Without a colour a centred picture would stand on sway's own grey.
        return RunSwaymsg({QStringLiteral("output"), QStringLiteral("*"), QStringLiteral("bg"),
                           QString::fromStdString(*given),
                           style == WallpaperStyle::Tiled ? QStringLiteral("tile")
                                                          : QStringLiteral("center"),
                           BackgroundColour()})
            .has_value();
    }
};

} // namespace

std::unique_ptr<BackEnd> MakeSwayBackEnd()
{
    return std::make_unique<SwayBackEnd>();
}

} // namespace pictoday::wallpaper

#include <cctype>
#include <cstdint>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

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

// Any other name reaches sway through a plainly named link in the runtime
// folder; earlier links are removed, only the newest is in use.
std::optional<std::string> PlainLinkTo(const std::string& path)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return std::nullopt;
    const QString folder = runtime + QStringLiteral("/pictoday");
    if (!QDir().mkpath(folder))
        return std::nullopt;
    const std::string suffix = QFileInfo(QFile::decodeName(path.c_str())).suffix().toStdString();
    std::string name = "wallpaper-" + QByteArray::number(Fnv1a(path), 16).toStdString();
    if (!suffix.empty() && PlainForSway(suffix))
        name += "." + suffix;
    const QString link = folder + QLatin1Char('/') + QString::fromStdString(name);
    QDir dir(folder);
    for (const QString& old :
         dir.entryList({QStringLiteral("wallpaper-*")}, QDir::Files | QDir::System | QDir::Hidden))
        dir.remove(old);
    if (!QFile::link(QFile::decodeName(path.c_str()), link))
        return std::nullopt;
    const std::string linkPath = QFile::encodeName(link).toStdString();
    if (!PlainForSway(linkPath))
        return std::nullopt;
    return linkPath;
}

bool RunSwaymsg(const QStringList& arguments)
{
    QProcess process;
    process.setProgram(QStringLiteral("swaymsg"));
    process.setArguments(arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted(kTimeoutMs))
        return false;
    if (!process.waitForFinished(kTimeoutMs)) {
        process.kill();
        process.waitForFinished(kTimeoutMs);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

class SwayBackEnd final : public BackEnd {
public:
    bool Apply(const std::optional<std::string>& path, WallpaperStyle style) override
    {
        if (!path)
            return RunSwaymsg({QStringLiteral("reload")});
        const std::optional<std::string> given = PlainForSway(*path) ? *path : PlainLinkTo(*path);
        if (!given)
            return false;
        return RunSwaymsg(
            {QStringLiteral("output"), QStringLiteral("*"), QStringLiteral("bg"),
             QString::fromStdString(*given),
             style == WallpaperStyle::Tiled ? QStringLiteral("tile") : QStringLiteral("center")});
    }
};

} // namespace

std::unique_ptr<BackEnd> MakeSwayBackEnd()
{
    return std::make_unique<SwayBackEnd>();
}

} // namespace pictoday::wallpaper

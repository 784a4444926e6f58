#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

#include "platform/linux/wallpaper/back_end.h"
#include "platform/linux/wallpaper/desktop_wait.h"

namespace pictoday::wallpaper {

namespace {

constexpr const char* kService = "org.kde.plasmashell";
constexpr const char* kNoDesktop = "no desktop to set";

// Plasma 6.6 moved tiling out of the image plugin into org.kde.tiled; the
// script decides from the shell's own applicationVersion, so one call does.
// No picture: Image is written empty, which the image plugin takes for its
// default (the scripting API cannot delete a key), with its default fill mode.
QString Script(const std::optional<QString>& url, WallpaperStyle style)
{
    const QString urlLiteral =
        url ? QString::fromUtf8(QJsonDocument(QJsonArray{*url}).toJson(QJsonDocument::Compact))
            : QStringLiteral("[null]");
    const char* tiled = style == WallpaperStyle::Tiled ? "true" : "false";
    // Joined, not formatted: a percent-encoded URL is full of "%2"s.
    return QStringLiteral("(function () {\n    const url = ") + urlLiteral +
           QStringLiteral("[0];\n    const tiled = ") + QString::fromLatin1(tiled) +
           QStringLiteral(R"js(;
    const version = String(typeof applicationVersion === "undefined" ? "" : applicationVersion)
        .split(".").map(function (part) { return parseInt(part, 10) || 0; });
    const major = version[0] || 0, minor = version[1] || 0;
    const tiledPlugin = tiled && url !== null && (major > 6 || (major === 6 && minor >= 6));
    const plugin = tiledPlugin ? "org.kde.tiled" : "org.kde.image";
    const all = desktops();
    if (all.length === 0)
        throw new Error(")js") +
           QLatin1String(kNoDesktop) + QStringLiteral(R"js(");
    for (let i = 0; i < all.length; ++i) {
        const d = all[i];
        d.wallpaperPlugin = plugin;
        d.currentConfigGroup = ["Wallpaper", plugin, "General"];
        if (url === null) {
            d.writeConfig("Image", "");
            d.writeConfig("FillMode", 2);
        } else {
            d.writeConfig("Image", url);
            if (!tiledPlugin)
                d.writeConfig("FillMode", tiled ? 3 : 6);
        }
    }
})();
)js");
}

class PlasmaBackEnd final : public BackEnd {
public:
    void Start(const std::optional<std::string>& path, WallpaperStyle style, Done done) override
    {
        busy_ = false;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) {
            done(Outcome::Failed);
            return;
        }
        std::optional<QString> url;
        if (path)
            // Encoded from the bytes, so a name that is not UTF-8 still names its file.
            url = QString::fromLatin1("file://" +
                                      QByteArray::fromStdString(*path).toPercentEncoding("/"));
        QDBusMessage call = QDBusMessage::createMethodCall(kService, "/PlasmaShell",
                                                           "org.kde.PlasmaShell", "evaluateScript");
        call << Script(url, style);
        delete watcher_;
        watcher_ =
            new QDBusPendingCallWatcher(bus.asyncCall(call, CurrentWaitPlan().callTimeoutMs));
        QObject::connect(watcher_, &QDBusPendingCallWatcher::finished, watcher_,
                         [this, done = std::move(done)] {
                             const QDBusMessage reply = watcher_->reply();
                             watcher_->deleteLater();
                             watcher_ = nullptr;
                             done(Judge(reply));
                         });
    }

    ~PlasmaBackEnd() override { delete watcher_; }

    // A shell that is up says nothing when it has made its desktops.
    ReadyWhen Readiness() const override
    {
        ReadyWhen when;
        when.busName = kService;
        when.askAgainWhileUp = busy_;
        return when;
    }

private:
    // The shell answers a failing script with an error reply.
    Outcome Judge(const QDBusMessage& reply)
    {
        if (reply.type() == QDBusMessage::ReplyMessage)
            return Outcome::Applied;
        const std::string error = reply.errorName().toStdString();
        // A shell just started has no desktops for a moment.
        busy_ = NoAnswerInTime(error) || reply.errorMessage().contains(QLatin1String(kNoDesktop));
        return busy_ || ServiceNotUpYet(error) ? Outcome::NotReady : Outcome::Failed;
    }

    QDBusPendingCallWatcher* watcher_ = nullptr;
    bool busy_ = false;
};

} // namespace

std::unique_ptr<BackEnd> MakePlasmaBackEnd()
{
    return std::make_unique<PlasmaBackEnd>();
}

} // namespace pictoday::wallpaper

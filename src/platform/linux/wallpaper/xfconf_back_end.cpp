#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <deque>

#include "platform/linux/wallpaper/back_end.h"
#include "platform/linux/wallpaper/desktop_wait.h"

namespace pictoday::wallpaper {

namespace {

const QString kService = QStringLiteral("org.xfce.Xfconf");
const QString kPath = QStringLiteral("/org/xfce/Xfconf");
const QString kInterface = QStringLiteral("org.xfce.Xfconf");
const QString kChannel = QStringLiteral("xfce4-desktop");
constexpr const char* kNotFound = "org.xfce.Xfconf.Error.PropertyNotFound";

// xfdesktop keeps one folder per monitor and workspace:
// /backdrop/screen0/monitorHDMI-1/workspace0/last-image.
QStringList WorkspaceFolders(const QStringList& properties)
{
    QSet<QString> seen;
    QStringList folders;
    for (const QString& property : properties) {
        const QStringList parts = property.split(QLatin1Char('/'));
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            const QString& part = parts[i];
            bool number = false;
            if (part.startsWith(QLatin1String("workspace")) &&
                (part.mid(9).toInt(&number), number)) {
                const QString folder = parts.mid(0, i + 1).join(QLatin1Char('/'));
                if (!seen.contains(folder)) {
                    seen.insert(folder);
                    folders << folder;
                }
                break;
            }
        }
    }
    return folders;
}

QDBusMessage Call(const char* method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, QString::fromLatin1(method));
}

bool Holds(const QVariantMap& properties, const QString& name, const QVariant& value)
{
    const auto found = properties.constFind(name);
    return found != properties.cend() && found->metaType() == value.metaType() && *found == value;
}

// The calls that bring every workspace to the picture, or back to the
// desktop's default: only properties that are not so already, and on a reset
// only the two this program writes, so xfdesktop redraws no more than needed.
std::deque<QDBusMessage> Changes(const QVariantMap& properties, const QStringList& folders,
                                 const std::optional<QString>& picture, WallpaperStyle style)
{
    std::deque<QDBusMessage> calls;
    for (const QString& folder : folders) {
        const QString image = folder + QStringLiteral("/last-image");
        const QString imageStyle = folder + QStringLiteral("/image-style");
        if (picture) {
            const QVariant code(style == WallpaperStyle::Tiled ? 2 : 1);
            for (const auto& [property, value] :
                 {std::pair{image, QVariant(*picture)}, std::pair{imageStyle, code}}) {
                if (Holds(properties, property, value))
                    continue;
                QDBusMessage call = Call("SetProperty");
                call << kChannel << property << QVariant::fromValue(QDBusVariant(value));
                calls.push_back(call);
            }
        } else {
            // The style first: the picture first, xfdesktop 4.18 now and then
            // aborted on a corrupted heap while it loaded its default picture.
            for (const QString& property : {imageStyle, image}) {
                if (!properties.contains(property))
                    continue;
                QDBusMessage call = Call("ResetProperty");
                call << kChannel << property << false;
                calls.push_back(call);
            }
        }
    }
    return calls;
}

class XfconfBackEnd final : public BackEnd {
public:
    void Start(const std::optional<std::string>& path, WallpaperStyle style, Done done) override
    {
        busy_ = false;
        // A D-Bus string holds UTF-8 only; another name would reach another file.
        std::optional<QString> picture;
        if (path) {
            picture = QString::fromUtf8(*path);
            if (picture->toStdString() != *path) {
                done(Outcome::Failed);
                return;
            }
        }
        if (!QDBusConnection::sessionBus().isConnected()) {
            done(Outcome::Failed);
            return;
        }
        done_ = std::move(done);
        QDBusMessage list = Call("GetAllProperties");
        list << kChannel << QStringLiteral("/backdrop");
        Send(list, [this, picture, style](const QDBusMessage& listed) {
            // At a first logon the settings service answers before the desktop
            // has written its /backdrop folders (an error for a missing
            // property, or none of them); whatever it writes first is then
            // ours to replace.
            if (listed.type() == QDBusMessage::ErrorMessage) {
                const std::string error = listed.errorName().toStdString();
                if (error == kNotFound || error == "org.xfce.Xfconf.Error.InvalidChannel")
                    return Finish(Outcome::NotReady);
                return Failed(listed);
            }
            if (listed.arguments().isEmpty())
                return Finish(Outcome::Failed);
            const QVariantMap properties = qdbus_cast<QVariantMap>(listed.arguments().constFirst());
            const QStringList folders = WorkspaceFolders(properties.keys());
            if (folders.isEmpty())
                return Finish(Outcome::NotReady);
            changes_ = Changes(properties, folders, picture, style);
            Next();
        });
    }

    ReadyWhen Readiness() const override
    {
        // xfdesktop writes its folders through the settings service, which
        // tells every change of the channel.
        ReadyWhen when;
        when.busName = kService.toStdString();
        when.signalPath = kPath.toStdString();
        when.signalInterface = kInterface.toStdString();
        when.signalName = "PropertyChanged";
        when.signalArg0 = kChannel.toStdString();
        when.askAgainWhileUp = busy_;
        return when;
    }

private:
    // One change at a time, each once the last is answered.
    void Next()
    {
        if (changes_.empty())
            return Finish(Outcome::Applied);
        const QDBusMessage call = changes_.front();
        changes_.pop_front();
        const bool reset = call.member() == QLatin1String("ResetProperty");
        Send(call, [this, reset](const QDBusMessage& reply) {
            // Gone since it was listed: as good as reset.
            if (reply.type() == QDBusMessage::ErrorMessage &&
                !(reset && reply.errorName() == QLatin1String(kNotFound)))
                return Failed(reply);
            Next();
        });
    }

    void Send(const QDBusMessage& call, std::function<void(const QDBusMessage&)> then)
    {
        auto* watcher = new QDBusPendingCallWatcher(
            QDBusConnection::sessionBus().asyncCall(call, CurrentWaitPlan().callTimeoutMs),
            &calls_);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &calls_,
                         [watcher, then = std::move(then)] {
                             watcher->deleteLater();
                             then(watcher->reply());
                         });
    }

    void Failed(const QDBusMessage& reply)
    {
        const std::string error = reply.errorName().toStdString();
        busy_ = NoAnswerInTime(error);
        changes_.clear();
        Finish(busy_ || ServiceNotUpYet(error) ? Outcome::NotReady : Outcome::Failed);
    }

    void Finish(Outcome outcome)
    {
        Done done = std::move(done_);
        done_ = nullptr;
        if (done)
            done(outcome);
    }

    QObject calls_; // owns the calls on their way; deleting it drops them
    Done done_;
    std::deque<QDBusMessage> changes_;
    bool busy_ = false;
};

} // namespace

std::unique_ptr<BackEnd> MakeXfceBackEnd()
{
    return std::make_unique<XfconfBackEnd>();
}

} // namespace pictoday::wallpaper

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include "platform/wallpaper/BackEnds.h"

namespace pictoday::wallpaper {

namespace {

const QString kService = QStringLiteral("org.xfce.Xfconf");
const QString kPath = QStringLiteral("/org/xfce/Xfconf");
const QString kInterface = QStringLiteral("org.xfce.Xfconf");
const QString kChannel = QStringLiteral("xfce4-desktop");
constexpr int kTimeoutMs = 3000;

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

class XfconfBackEnd final : public BackEnd {
public:
    bool Apply(const std::optional<std::string>& path, WallpaperStyle style) override
    {
        notReady_ = false;
        // A D-Bus string holds UTF-8 only; another name would reach another file.
        const QString picture = path ? QString::fromUtf8(*path) : QString();
        if (path && picture.toStdString() != *path)
            return false;
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return false;
        QDBusMessage list = Call("GetAllProperties");
        list << kChannel << QStringLiteral("/backdrop");
        const QDBusMessage listed = bus.call(list, QDBus::Block, kTimeoutMs);
        // At a first logon the settings service answers before the desktop has
        // written its /backdrop folders (an error for a missing property, or
        // none of them); whatever it writes first is then ours to replace.
        if (listed.type() == QDBusMessage::ErrorMessage) {
            const std::string error = listed.errorName().toStdString();
            notReady_ = ServiceNotUpYet(error) ||
                        error == "org.xfce.Xfconf.Error.PropertyNotFound" ||
                        error == "org.xfce.Xfconf.Error.InvalidChannel";
            return false;
        }
        if (listed.type() != QDBusMessage::ReplyMessage || listed.arguments().isEmpty())
            return false;
        const QVariantMap properties = qdbus_cast<QVariantMap>(listed.arguments().constFirst());
        const QStringList folders = WorkspaceFolders(properties.keys());
        if (folders.isEmpty()) {
            notReady_ = true;
            return false;
        }

        bool ok = true;
        for (const QString& folder : folders) {
            const QString image = folder + QStringLiteral("/last-image");
            const QString imageStyle = folder + QStringLiteral("/image-style");
            if (path) {
                ok = Set(bus, image, QVariant(picture)) && ok;
                ok = Set(bus, imageStyle, QVariant(style == WallpaperStyle::Tiled ? 2 : 1)) && ok;
            } else {
                ok = Reset(bus, image) && ok;
                ok = Reset(bus, imageStyle) && ok;
            }
        }
        return ok;
    }

    bool NotReady() const override { return notReady_; }

private:
    static QDBusMessage Call(const char* method)
    {
        return QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                              QString::fromLatin1(method));
    }

    static bool Set(QDBusConnection& bus, const QString& property, const QVariant& value)
    {
        QDBusMessage call = Call("SetProperty");
        call << kChannel << property << QVariant::fromValue(QDBusVariant(value));
        return bus.call(call, QDBus::Block, kTimeoutMs).type() == QDBusMessage::ReplyMessage;
    }

    static bool Reset(QDBusConnection& bus, const QString& property)
    {
        QDBusMessage call = Call("ResetProperty");
        call << kChannel << property << false;
        return bus.call(call, QDBus::Block, kTimeoutMs).type() == QDBusMessage::ReplyMessage;
    }

    bool notReady_ = false;
};

} // namespace

std::unique_ptr<BackEnd> MakeXfceBackEnd()
{
    return std::make_unique<XfconfBackEnd>();
}

} // namespace pictoday::wallpaper

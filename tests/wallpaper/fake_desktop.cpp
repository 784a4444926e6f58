// Stands in for a desktop's session services on the test's private bus:
//   wallpaper_fake_desktop plasma LOG VERSION DESKTOPS  - org.kde.plasmashell, runs
//       each script in a JavaScript engine against DESKTOPS stand-in desktops
//       and appends what the script left to LOG, one JSON object a line
//   wallpaper_fake_desktop xfconf none|workspaces       - org.xfce.Xfconf with a
//       few xfdesktop properties (or none)
// Prints "ready" once the name is owned.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QJSEngine>
#include <QJSValue>
#include <QMap>
#include <QTextStream>
#include <QVariantMap>
#include <cstdio>

namespace {

// Mimics the shell's scripting objects closely enough for a wallpaper script:
// desktops() with wallpaperPlugin, currentConfigGroup and writeConfig.
const char* kPlasmaPrelude = R"js(
var __desktops = [];
function __makeDesktop() {
    var state = { plugin: "org.kde.image", config: {} };
    var group = [];
    __desktops.push(state);
    return {
        get wallpaperPlugin() { return state.plugin; },
        set wallpaperPlugin(name) { state.plugin = String(name); },
        get currentConfigGroup() { return group.slice(); },
        set currentConfigGroup(names) { group = Array.prototype.slice.call(names).map(String); },
        writeConfig: function (key, value) { state.config[group.concat([key]).join("/")] = value; },
        readConfig: function (key, fallback) {
            var v = state.config[group.concat([key]).join("/")];
            return v === undefined ? fallback : v;
        },
        reloadConfig: function () {}
    };
}
var __all = [];
for (var __i = 0; __i < __count; ++__i) __all.push(__makeDesktop());
function desktops() { return __all.slice(); }
)js";

class PlasmaShell : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")
public:
    PlasmaShell(QString log, QString version, int desktops)
        : log_(std::move(log)), version_(std::move(version)), desktops_(desktops)
    {
    }

public slots:
    void evaluateScript(const QString& script)
    {
        // A fresh engine per call, as the shell does.
        QJSEngine engine;
        engine.globalObject().setProperty("applicationVersion", version_);
        engine.globalObject().setProperty("__count", desktops_);
        engine.evaluate(QString::fromUtf8(kPlasmaPrelude));
        const QJSValue result = engine.evaluate(script);
        const QString error = result.isError() ? result.toString() : QString();
        const QJSValue state = engine.evaluate("JSON.stringify(__desktops)");
        QFile file(log_);
        if (file.open(QIODevice::Append)) {
            QTextStream out(&file);
            out << "{\"error\":" << (error.isEmpty() ? "null" : "true")
                << ",\"desktops\":" << state.toString() << "}\n";
        }
        if (!error.isEmpty())
            sendErrorReply(QDBusError::Failed, error);
    }

private:
    QString log_;
    QString version_;
    int desktops_;
};

class Xfconf : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.xfce.Xfconf")
public:
    explicit Xfconf(bool workspaces)
    {
        auto& desktop = channels_["xfce4-desktop"];
        desktop["/backdrop/single-workspace-mode"] = true;
        desktop["/desktop-icons/style"] = 2;
        if (!workspaces)
            return;
        for (const char* folder : {"/backdrop/screen0/monitorVirtual-1/workspace0",
                                   "/backdrop/screen0/monitorVirtual-1/workspace1",
                                   "/backdrop/screen0/monitorHDMI-1/workspace0"}) {
            desktop[QString::fromLatin1(folder) + "/last-image"] = QStringLiteral("/old.png");
            desktop[QString::fromLatin1(folder) + "/image-style"] = 5;
            desktop[QString::fromLatin1(folder) + "/color-style"] = 0;
        }
    }

public slots:
    QVariantMap GetAllProperties(const QString& channel, const QString& base)
    {
        QVariantMap found;
        const auto& properties = channels_[channel];
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            if (it.key() == base || it.key().startsWith(base.endsWith('/') ? base : base + "/"))
                found.insert(it.key(), it.value());
        return found;
    }

    QDBusVariant GetProperty(const QString& channel, const QString& property)
    {
        const auto& properties = channels_[channel];
        if (!properties.contains(property)) {
            sendErrorReply("org.xfce.Xfconf.Error.PropertyNotFound", property);
            return {};
        }
        return QDBusVariant(properties.value(property));
    }

    void SetProperty(const QString& channel, const QString& property, const QDBusVariant& value)
    {
        channels_[channel][property] = value.variant();
    }

    void ResetProperty(const QString& channel, const QString& base, bool recursive)
    {
        auto& properties = channels_[channel];
        for (auto it = properties.begin(); it != properties.end();)
            if (it.key() == base || (recursive && it.key().startsWith(base + "/")))
                it = properties.erase(it);
            else
                ++it;
    }

    bool PropertyExists(const QString& channel, const QString& property)
    {
        return channels_[channel].contains(property);
    }

private:
    QMap<QString, QMap<QString, QVariant>> channels_;
};

bool Publish(QObject* object, const char* service, const char* path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.registerObject(path, object, QDBusConnection::ExportAllSlots) &&
           bus.registerService(service);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    std::unique_ptr<QObject> service;
    bool published = false;
    if (args.size() == 5 && args[1] == "plasma") {
        service = std::make_unique<PlasmaShell>(args[2], args[3], args[4].toInt());
        published = Publish(service.get(), "org.kde.plasmashell", "/PlasmaShell");
    } else if (args.size() == 3 && args[1] == "xfconf") {
        service = std::make_unique<Xfconf>(args[2] == "workspaces");
        published = Publish(service.get(), "org.xfce.Xfconf", "/org/xfce/Xfconf");
    } else {
        std::fprintf(stderr, "usage: %s plasma LOG VERSION DESKTOPS | xfconf none|workspaces\n",
                     argv[0]);
        return 2;
    }
    if (!published) {
        std::fprintf(stderr, "cannot publish on the session bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "fake_desktop.moc"

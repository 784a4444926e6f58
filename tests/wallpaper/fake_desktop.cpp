// Stands in for a desktop's session services on the test's private bus:
//   wallpaper_fake_desktop plasma LOG VERSION DESKTOPS [AFTER_MS] - org.kde.plasmashell,
//       runs each script in a JavaScript engine against DESKTOPS stand-in desktops
//       (none until AFTER_MS have passed, as a shell that is still starting) and
//       appends what the script left to LOG, one JSON object a line
//   wallpaper_fake_desktop xfconf none|workspaces|late  - org.xfce.Xfconf with a
//       few xfdesktop properties, none, or none for the first 600 ms (a desktop
//       that writes its folders a moment after the settings service is up)
// Prints "ready" once the name is owned.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QJSEngine>
#include <QJSValue>
#include <QMap>
#include <QTextStream>
#include <QTimer>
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

// Nothing a script does outlives its call except the line in the log: evaluateScript builds the
// desktops anew each time, so one script never sees another's writes. The QDBusContext base is
// what lets a slot answer with a D-Bus error instead of a plain return.
class PlasmaShell : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")
public:
    PlasmaShell(QString log, QString version, int desktops, int afterMs)
        : log_(std::move(log)), version_(std::move(version)), desktops_(desktops)
    {
        // The clock starts here, before main claims the bus name, so the waiting time counts from
        // construction and not from "ready" or from the first call.
        started_.start();
        afterMs_ = afterMs;
    }

public slots:
    // Runs the prelude, then the script, then reads back the state objects the prelude keeps
    // behind each desktop. The globals must be set first, since the prelude's loop reads __count
    // as it runs. A script that sets the group to ["Wallpaper", "org.kde.image", "General"] and
    // writes "Image" leaves the config key "Wallpaper/org.kde.image/General/Image".
    void evaluateScript(const QString& script)
    {
        // A fresh engine per call, as the shell does.
        QJSEngine engine;
        engine.globalObject().setProperty("applicationVersion", version_);
        // With DESKTOPS 2 and AFTER_MS 500, a call at 300 ms finds desktops() empty and logs
        // "desktops":[], while one at 500 ms finds two. With no waiting time the comparison is
        // never true.
        engine.globalObject().setProperty("__count", started_.elapsed() < afterMs_ ? 0 : desktops_);
        engine.evaluate(QString::fromUtf8(kPlasmaPrelude));
        // An exception thrown in the script comes back as an error value, not as a C++ exception,
        // so the steps below still run.
        const QJSValue result = engine.evaluate(script);
        const QString error = result.isError() ? result.toString() : QString();
        // Read even after a failed script, so the log also shows what was written before the
        // error.
        const QJSValue state = engine.evaluate("JSON.stringify(__desktops)");
        QFile file(log_);
        // The stream lives in this block only: its destructor writes the line out before the error
        // reply below is sent, so a caller holding the reply can read the log.
        if (file.open(QIODevice::Append)) {
            QTextStream out(&file);
            out << "{\"error\":" << (error.isEmpty() ? "null" : "true")
                << ",\"desktops\":" << state.toString() << "}\n";
        }
        // Sending an error reply also suppresses the ordinary empty reply, so the caller gets
        // exactly one answer.
        if (!error.isEmpty())
            sendErrorReply(QDBusError::Failed, error);
    }

private:
    QString log_;
    QString version_;
    int desktops_;
    int afterMs_ = 0;
    QElapsedTimer started_;
};

// An in-memory settings store: all slots work on the same map, so a value set by one call is seen
// by the next. AddWorkspaces stands outside the slots section and is therefore not offered on the
// bus.
class Xfconf : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.xfce.Xfconf")
public:
    // Any mode but "workspaces" and "late" leaves only the icon style. The timer for "late" needs
    // a running event loop, so the folders appear once main is in exec() and the 600 ms have
    // passed.
    explicit Xfconf(const QString& mode)
    {
        auto& desktop = channels_["xfce4-desktop"];
        // Lies outside /backdrop, so a query for "/" finds something in every mode while one for
        // "/backdrop" can still come up empty.
        desktop["/desktop-icons/style"] = 2;
        if (mode == "workspaces")
            AddWorkspaces();
        else if (mode == "late")
            QTimer::singleShot(600, this, &Xfconf::AddWorkspaces);
    }

    void AddWorkspaces()
    {
        auto& desktop = channels_["xfce4-desktop"];
        desktop["/backdrop/single-workspace-mode"] = true;
        for (const char* folder : {"/backdrop/screen0/monitorVirtual-1/workspace0",
                                   "/backdrop/screen0/monitorVirtual-1/workspace1",
                                   "/backdrop/screen0/monitorHDMI-1/workspace0"}) {
            desktop[QString::fromLatin1(folder) + "/last-image"] = QStringLiteral("/old.png");
            desktop[QString::fromLatin1(folder) + "/image-style"] = 5;
            desktop[QString::fromLatin1(folder) + "/color-style"] = 0;
        }
    }

public slots:
    // Collects base itself and all that lies below it. The slash is added before comparing so that
    // "/backdrop/screen0" does not also match "/backdrop/screen01/x"; "/" already ends in one and
    // matches every path.
    QVariantMap GetAllProperties(const QString& channel, const QString& base)
    {
        QVariantMap found;
        const auto& properties = channels_[channel];
        for (auto it = properties.cbegin(); it != properties.cend(); ++it)
            if (it.key() == base || it.key().startsWith(base.endsWith('/') ? base : base + "/"))
                found.insert(it.key(), it.value());
        // As the real service does for a folder that holds nothing.
        if (found.isEmpty() && base != "/")
            sendErrorReply("org.xfce.Xfconf.Error.PropertyNotFound", base);
        // Ignored when an error reply has been sent above.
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

    // Creates the channel and the property if need be. The value is stored without its D-Bus
    // wrapper, which GetProperty puts back on.
    void SetProperty(const QString& channel, const QString& property, const QDBusVariant& value)
    {
        channels_[channel][property] = value.variant();
    }

    // The store keeps no defaults, so resetting means erasing. For
    // "/backdrop/screen0/monitorHDMI-1", a recursive call removes the three values under its
    // workspace0; a plain one removes nothing, as the folder is not itself a property.
    void ResetProperty(const QString& channel, const QString& base, bool recursive)
    {
        auto& properties = channels_[channel];
        // erase() returns the following entry, so the iterator is advanced only when nothing was
        // erased.
        for (auto it = properties.begin(); it != properties.end();)
            if (it.key() == base || (recursive && it.key().startsWith(base + "/")))
                it = properties.erase(it);
            else
                ++it;
    }

    // Matches whole property paths only: a folder such as "/backdrop" does not exist by this test,
    // even with values below it.
    bool PropertyExists(const QString& channel, const QString& property)
    {
        return channels_[channel].contains(property);
    }

private:
    QMap<QString, QMap<QString, QVariant>> channels_;
};

// Registers the object before the name, so a client that sees the name appear can call it at once.
// If the path is refused the name is never requested. The caller keeps ownership of the object.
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
    // Declared after app, so the service is destroyed before the application object.
    std::unique_ptr<QObject> service;
    bool published = false;
    if ((args.size() == 5 || args.size() == 6) && args[1] == "plasma") {
        service = std::make_unique<PlasmaShell>(args[2], args[3], args[4].toInt(),
                                                args.size() == 6 ? args[5].toInt() : 0);
        published = Publish(service.get(), "org.kde.plasmashell", "/PlasmaShell");
    } else if (args.size() == 3 && args[1] == "xfconf") {
        service = std::make_unique<Xfconf>(args[2]);
        published = Publish(service.get(), "org.xfce.Xfconf", "/org/xfce/Xfconf");
    } else {
        std::fprintf(
            stderr,
            "usage: %s plasma LOG VERSION DESKTOPS [AFTER_MS] | xfconf none|workspaces|late\n",
            argv[0]);
        return 2;
    }
    if (!published) {
        std::fprintf(stderr, "cannot publish on the session bus\n");
        return 1;
    }
    std::printf("ready\n");
    // Output to a pipe is buffered in full, so without the flush a waiting test would not see
    // "ready" while exec() runs.
    std::fflush(stdout);
    return app.exec();
}

#include "fake_desktop.moc"

// Stands in for a desktop's session services on the test's private bus:
//   wallpaper_fake_desktop plasma LOG VERSION DESKTOPS [AFTER_MS] - org.kde.plasmashell,
//       runs each script in a JavaScript engine against DESKTOPS stand-in desktops
//       (none until AFTER_MS have passed, as a shell that is still starting; -1: a
//       shell whose scripting is locked) and appends what the script left to LOG,
//       one JSON object a line
//   wallpaper_fake_desktop xfconf none|workspaces|late  - org.xfce.Xfconf with a
//       few xfdesktop properties, none, or none for the first 600 ms (a desktop
//       that writes its folders a moment after the settings service is up); it
//       tells each change with PropertyChanged or PropertyRemoved, as xfconfd does
// A last argument "hold" makes it a hung service: it answers no call of the
// desktop's own until FakeRelease is called. FakeCalls lists the desktop's
// methods called so far, in order, and FakeLog the same with the property
// each is about (all on org.pictoday.FakeDesktop).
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
#include <functional>
#include <vector>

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
function desktops() {
    if (__count < 0) throw new Error("scripting is locked");
    return __all.slice();
}
)js";

// Notes the desktop's calls and answers each through `answer`, which makes
// the reply and does what the call asks: at once, or, while it holds, only
// once released.
class Service : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.pictoday.FakeDesktop")
public:
    explicit Service(bool hold) : hold_(hold) {}

public slots:
    QStringList FakeCalls() { return calls_; }
    QStringList FakeLog() { return log_; }
    void FakeRelease()
    {
        hold_ = false;
        for (const Held& held : held_)
            connection().send(held.answer(held.call));
        held_.clear();
    }

protected:
    using Answer = std::function<QDBusMessage(const QDBusMessage&)>;
    void Reply(const char* method, Answer answer, const QString& about = {})
    {
        calls_ << QString::fromLatin1(method);
        log_ << (about.isEmpty() ? calls_.last() : calls_.last() + ' ' + about);
        setDelayedReply(true);
        if (hold_)
            held_.push_back({message(), std::move(answer)});
        else
            connection().send(answer(message()));
    }

private:
    struct Held {
        QDBusMessage call;
        Answer answer;
    };
    bool hold_;
    QStringList calls_, log_;
    std::vector<Held> held_;
};

class PlasmaShell : public Service {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.PlasmaShell")
public:
    PlasmaShell(bool hold, QString log, QString version, int desktops, int afterMs)
        : Service(hold), log_(std::move(log)), version_(std::move(version)), desktops_(desktops)
    {
        started_.start();
        afterMs_ = afterMs;
    }

public slots:
    void evaluateScript(const QString& script)
    {
        Reply("evaluateScript", [this, script](const QDBusMessage& call) {
            const QString error = Run(script);
            return error.isEmpty() ? call.createReply()
                                   : call.createErrorReply(QDBusError::Failed, error);
        });
    }

private:
    // What went wrong, or "".
    QString Run(const QString& script)
    {
        // A fresh engine per call, as the shell does.
        QJSEngine engine;
        engine.globalObject().setProperty("applicationVersion", version_);
        engine.globalObject().setProperty("__count", started_.elapsed() < afterMs_ ? 0 : desktops_);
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
        return error;
    }

    QString log_;
    QString version_;
    int desktops_;
    int afterMs_ = 0;
    QElapsedTimer started_;
};

class Xfconf : public Service {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.xfce.Xfconf")
public:
    Xfconf(bool hold, const QString& mode) : Service(hold)
    {
        Change("xfce4-desktop", "/desktop-icons/style", 2);
        if (mode == "workspaces")
            AddWorkspaces();
        else if (mode == "late")
            QTimer::singleShot(600, this, &Xfconf::AddWorkspaces);
    }

    // As xfdesktop does at its first start: folder by folder, last-image last.
    void AddWorkspaces()
    {
        Change("xfce4-desktop", "/backdrop/single-workspace-mode", true);
        for (const char* folder : {"/backdrop/screen0/monitorVirtual-1/workspace0",
                                   "/backdrop/screen0/monitorVirtual-1/workspace1",
                                   "/backdrop/screen0/monitorHDMI-1/workspace0"}) {
            Change("xfce4-desktop", QString::fromLatin1(folder) + "/color-style", 0);
            Change("xfce4-desktop", QString::fromLatin1(folder) + "/image-style", 5);
            Change("xfce4-desktop", QString::fromLatin1(folder) + "/last-image",
                   QStringLiteral("/old.png"));
        }
    }

signals:
    void PropertyChanged(const QString& channel, const QString& property,
                         const QDBusVariant& value);
    void PropertyRemoved(const QString& channel, const QString& property);

public slots:
    QVariantMap GetAllProperties(const QString& channel, const QString& base)
    {
        Reply("GetAllProperties", [this, channel, base](const QDBusMessage& call) {
            QVariantMap found;
            const auto& properties = channels_[channel];
            for (auto it = properties.cbegin(); it != properties.cend(); ++it)
                if (it.key() == base || it.key().startsWith(base.endsWith('/') ? base : base + "/"))
                    found.insert(it.key(), it.value());
            // As the real service does for a folder that holds nothing.
            if (found.isEmpty() && base != "/")
                return call.createErrorReply("org.xfce.Xfconf.Error.PropertyNotFound", base);
            return call.createReply(QVariant::fromValue(found));
        });
        return {};
    }

    QDBusVariant GetProperty(const QString& channel, const QString& property)
    {
        Reply("GetProperty", [this, channel, property](const QDBusMessage& call) {
            const auto& properties = channels_[channel];
            if (!properties.contains(property))
                return call.createErrorReply("org.xfce.Xfconf.Error.PropertyNotFound", property);
            return call.createReply(QVariant::fromValue(QDBusVariant(properties.value(property))));
        });
        return {};
    }

    void SetProperty(const QString& channel, const QString& property, const QDBusVariant& value)
    {
        Reply(
            "SetProperty",
            [this, channel, property, value](const QDBusMessage& call) {
                Change(channel, property, value.variant());
                return call.createReply();
            },
            property);
    }

    // Like xfconfd, a property that is not there is an error, unless recursive.
    void ResetProperty(const QString& channel, const QString& base, bool recursive)
    {
        Reply(
            "ResetProperty",
            [this, channel, base, recursive](const QDBusMessage& call) {
                auto& properties = channels_[channel];
                QStringList removed;
                for (auto it = properties.begin(); it != properties.end();)
                    if (it.key() == base || (recursive && it.key().startsWith(base + "/"))) {
                        removed << it.key();
                        it = properties.erase(it);
                    } else {
                        ++it;
                    }
                if (removed.isEmpty() && !recursive)
                    return call.createErrorReply("org.xfce.Xfconf.Error.PropertyNotFound", base);
                for (const QString& property : removed)
                    emit PropertyRemoved(channel, property);
                return call.createReply();
            },
            base);
    }

    bool PropertyExists(const QString& channel, const QString& property)
    {
        Reply("PropertyExists", [this, channel, property](const QDBusMessage& call) {
            return call.createReply(channels_[channel].contains(property));
        });
        return false;
    }

private:
    void Change(const QString& channel, const QString& property, const QVariant& value)
    {
        channels_[channel][property] = value;
        emit PropertyChanged(channel, property, QDBusVariant(value));
    }

    QMap<QString, QMap<QString, QVariant>> channels_;
};

// dconf's writer: takes every change and stores nothing, so a value reads
// back as it was.
class DconfWriter : public Service {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "ca.desrt.dconf.Writer")
public:
    using Service::Service;

public slots:
    void Init()
    {
        Reply("Init", [](const QDBusMessage& call) { return call.createReply(); });
    }
    QString Change(const QByteArray& blob)
    {
        Reply("Change", [blob](const QDBusMessage& call) {
            return call.createReply(QString::number(qHash(blob)));
        });
        return {};
    }
};

bool Publish(QObject* object, const char* service, const char* path)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.registerObject(
               path, object, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
           bus.registerService(service);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qRegisterMetaType<QDBusVariant>();
    QStringList args = app.arguments();
    const bool hold = args.size() > 2 && args.last() == "hold";
    if (hold)
        args.removeLast();
    std::unique_ptr<QObject> service;
    bool published = false;
    if ((args.size() == 5 || args.size() == 6) && args[1] == "plasma") {
        service = std::make_unique<PlasmaShell>(hold, args[2], args[3], args[4].toInt(),
                                                args.size() == 6 ? args[5].toInt() : 0);
        published = Publish(service.get(), "org.kde.plasmashell", "/PlasmaShell");
    } else if (args.size() == 2 && args[1] == "dconf") {
        service = std::make_unique<DconfWriter>(hold);
        published = Publish(service.get(), "ca.desrt.dconf", "/ca/desrt/dconf/Writer/user");
    } else if (args.size() == 3 && args[1] == "xfconf") {
        service = std::make_unique<Xfconf>(hold, args[2]);
        published = Publish(service.get(), "org.xfce.Xfconf", "/org/xfce/Xfconf");
    } else {
        std::fprintf(stderr,
                     "usage: %s plasma LOG VERSION DESKTOPS [AFTER_MS] [hold] | "
                     "xfconf none|workspaces|late [hold]\n",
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

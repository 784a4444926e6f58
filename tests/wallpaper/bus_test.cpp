// KDE Plasma and XFCE against stand-ins with the same bus names and methods
// on the sandbox's private session bus. The Plasma stand-in runs the script
// in a JavaScript engine, so the test sees what the script does, not its text.
#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

#include "Helpers.h"
#include "platform/wallpaper/DesktopPicker.h"

namespace pictoday::testing {
namespace {

// Runs a stand-in for as long as the object lives.
class FakeDesktop {
public:
    explicit FakeDesktop(const QStringList& arguments)
    {
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start(QStringLiteral(PICTODAY_FAKE_DESKTOP), arguments);
        // There is no time limit, but a program that cannot start or exits early ends the loop
        // too. readLine() then has no "ready" to give and ready_ stays false, which the tests
        // assert on.
        while (process_.state() != QProcess::NotRunning && !process_.canReadLine())
            process_.waitForReadyRead(-1);
        ready_ = process_.readLine().trimmed() == "ready";
    }
    ~FakeDesktop()
    {
        process_.terminate();
        if (!process_.waitForFinished(10000))
            process_.kill();
        process_.waitForFinished(-1);
    }
    bool ready() const { return ready_; }

private:
    QProcess process_;
    bool ready_ = false;
};

std::string Awkward(const TempDir& dir)
{
    return dir / kAwkwardName;
}

// Runs the event loop until no apply waits for its desktop any more; false
// when one still waits after capMs.
bool RetriesSettle(int capMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer tick;
    // Retries happen while the event loop runs, so the state is polled from a timer inside that
    // same loop instead of by sleeping. Even with nothing pending at the start, the loop runs
    // until the first tick after 20 ms.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        if (!WallpaperRetryPending() || clock.elapsed() > capMs)
            loop.quit();
    });
    tick.start(20);
    loop.exec();
    // The loop also ends at the time cap, so the state is asked once more to tell the two endings
    // apart.
    return !WallpaperRetryPending();
}

class BusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion in SetUp keeps the test body from running, so a missing bus shows up
        // as this one message.
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "run through tests/sandbox --display, which gives a session bus";
    }
    void TearDown() override
    {
        // The forced back end and the retry times are not members of the fixture and outlast a
        // test, so they are put back here even when the body stopped at an assertion.
        ForceWallpaperBackEnd("");
        SetWallpaperRetryTimes(0, 0);
    }
};

// ---- KDE Plasma ----

class Plasma : public BusTest {
protected:
    // What every stand-in desktop was left with by the last script.
    QJsonArray LastRun()
    {
        // The log holds one JSON object a line, one for each script run. Without a log the result
        // is an empty array, which the callers' size checks turn into a failure.
        QFile file(QString::fromStdString(log_));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        // Trimming first matters: a newline at the end would otherwise make the last element of
        // the split empty.
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        const QJsonObject last = QJsonDocument::fromJson(lines.last()).object();
        // The key must be present and null. A missing key reads as undefined, for which isNull()
        // is false.
        EXPECT_TRUE(last.value("error").isNull()) << lines.last().toStdString();
        return last.value("desktops").toArray();
    }

    // dir_ has to stay declared before log_, whose initializer uses it.
    TempDir dir_;
    std::string log_ = dir_ / "scripts.log";
};

// One shell release and one request, with the plugin and fill mode that every desktop must end up
// with. Without a path the request is for the default picture.
struct PlasmaCase {
    const char* name;
    const char* version;
    bool withPath;
    WallpaperStyle style;
    const char* plugin;
    int fillMode; // 0: not written
    friend void PrintTo(const PlasmaCase& p, std::ostream* os) { *os << p.name; }
};

// Plasma already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class PlasmaVersions : public Plasma, public ::testing::WithParamInterface<PlasmaCase> {};

TEST_P(PlasmaVersions, EveryDesktopGetsThePictureInTheRightPlugin)
{
    const PlasmaCase& p = GetParam();
    // The arguments after the kind are the log to write, the version to report and the number of
    // desktops, which the size check below expects again.
    FakeDesktop shell({"plasma", QString::fromStdString(log_), p.version, "3"});
    ASSERT_TRUE(shell.ready());
    ForceWallpaperBackEnd("kde");
    const std::string path = Awkward(dir_);
    ASSERT_TRUE(ApplyDesktopWallpaper(p.withPath ? std::optional(path) : std::nullopt, p.style));

    const QJsonArray desktops = LastRun();
    ASSERT_EQ(desktops.size(), 3);
    const QString group = QStringLiteral("Wallpaper/%1/General/").arg(p.plugin);
    for (const QJsonValue& desktop : desktops) {
        const QJsonObject state = desktop.toObject();
        const QJsonObject config = state.value("config").toObject();
        EXPECT_EQ(state.value("plugin").toString(), p.plugin);
        // A missing key would read as an empty string and pass for the default picture, so its
        // presence is asserted first.
        ASSERT_TRUE(config.contains(group + "Image"))
            << QJsonDocument(state).toJson().toStdString();
        const QString image = config.value(group + "Image").toString();
        if (p.withPath) {
            ASSERT_TRUE(image.startsWith("file:///")) << image.toStdString();
            EXPECT_EQ(QByteArray::fromPercentEncoding(image.mid(7).toLatin1()).toStdString(), path);
        } else {
            EXPECT_EQ(image, "");
        }
        // toInt() gives 0 for a missing key as well, so for 0 the test checks that the key is
        // absent.
        if (p.fillMode)
            EXPECT_EQ(config.value(group + "FillMode").toInt(), p.fillMode);
        else
            EXPECT_FALSE(config.contains(group + "FillMode"));
    }
}

// 6.5.4 and 6.6.0 stand on either side of the change: before it a tiled picture is fill mode 3 of
// org.kde.image, after it the plugin is org.kde.tiled with no fill mode. "7.0" checks a larger
// major version with a smaller minor one. The default picture uses org.kde.image and mode 2
// whatever style is asked for.
INSTANTIATE_TEST_SUITE_P(
    Releases, PlasmaVersions,
    ::testing::Values(
        PlasmaCase{"Centred5", "5.27.11", true, WallpaperStyle::Centred, "org.kde.image", 6},
        PlasmaCase{"Tiled5", "5.27.11", true, WallpaperStyle::Tiled, "org.kde.image", 3},
        PlasmaCase{"Tiled6_5", "6.5.4", true, WallpaperStyle::Tiled, "org.kde.image", 3},
        PlasmaCase{"Tiled6_6", "6.6.0", true, WallpaperStyle::Tiled, "org.kde.tiled", 0},
        PlasmaCase{"Tiled7", "7.0", true, WallpaperStyle::Tiled, "org.kde.tiled", 0},
        PlasmaCase{"Centred6_6", "6.6.1", true, WallpaperStyle::Centred, "org.kde.image", 6},
        PlasmaCase{"Default6_6", "6.6.0", false, WallpaperStyle::Tiled, "org.kde.image", 2},
        PlasmaCase{"Default5", "5.27.11", false, WallpaperStyle::Centred, "org.kde.image", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The URL is encoded from the bytes, so a name that is not UTF-8 still
// names its own file.
TEST_F(Plasma, NamesThatAreNotUtf8ReachTheShellAsTheirBytes)
{
    FakeDesktop shell({"plasma", QString::fromStdString(log_), "6.6.0", "1"});
    ASSERT_TRUE(shell.ready());
    ForceWallpaperBackEnd("kde");
    // Neither byte is valid UTF-8 here: 0xe9 would need two continuation bytes after it, and 0xff
    // occurs in no sequence. A path that passed through a QString as UTF-8 would lose both.
    const std::string path = dir_ / "caf\xe9 \xff.bmp";
    ASSERT_TRUE(ApplyDesktopWallpaper(path, WallpaperStyle::Centred));
    const QJsonArray desktops = LastRun();
    ASSERT_EQ(desktops.size(), 1);
    const QString image = desktops[0]
                              .toObject()
                              .value("config")
                              .toObject()
                              .value("Wallpaper/org.kde.image/General/Image")
                              .toString();
    ASSERT_TRUE(image.startsWith("file:///")) << image.toStdString();
    EXPECT_EQ(QByteArray::fromPercentEncoding(image.mid(7).toLatin1()).toStdString(), path);
}

TEST_F(Plasma, FailingScriptOrNoShellIsAFailure)
{
    ForceWallpaperBackEnd("kde");
    EXPECT_FALSE(ApplyDesktopWallpaper("/x.png", WallpaperStyle::Centred)) << "no shell running";
    FakeDesktop shell({"plasma", QString::fromStdString(log_), "6.1.0", "0"});
    ASSERT_TRUE(shell.ready());
    EXPECT_FALSE(ApplyDesktopWallpaper("/x.png", WallpaperStyle::Centred)) << "no desktop to set";
}

TEST_F(Plasma, AShellStillStartingGetsThePictureOnceItHasDesktops)
{
    // As a first logon: the shell owns its name before it has made its desktops.
    FakeDesktop shell({"plasma", QString::fromStdString(log_), "5.27.5", "2", "700"});
    ASSERT_TRUE(shell.ready());
    ForceWallpaperBackEnd("kde");
    // False here means not yet: the request stays pending and is repeated while RetriesSettle runs
    // the event loop. LastRun then reads the newest script run, the one that found both desktops.
    EXPECT_FALSE(ApplyDesktopWallpaper("/pics/sea.png", WallpaperStyle::Tiled));
    EXPECT_TRUE(WallpaperRetryPending());
    ASSERT_TRUE(RetriesSettle());

    const QJsonArray desktops = LastRun();
    ASSERT_EQ(desktops.size(), 2);
    for (const QJsonValue& desktop : desktops) {
        const QJsonObject config = desktop.toObject().value("config").toObject();
        EXPECT_EQ(config.value("Wallpaper/org.kde.image/General/Image").toString(),
                  "file:///pics/sea.png");
        EXPECT_EQ(config.value("Wallpaper/org.kde.image/General/FillMode").toInt(), 3);
    }
}

TEST_F(Plasma, FoundByItsBusNameWhenTheSessionSaysNothing)
{
    FakeDesktop shell({"plasma", QString::fromStdString(log_), "6.1.0", "1"});
    ASSERT_TRUE(shell.ready());
    // With no back end forced, the apply has to find the running shell itself. The one desktop in
    // the log proves that the script reached it.
    ForceWallpaperBackEnd("");
    ASSERT_TRUE(ApplyDesktopWallpaper("/pics/sea.png", WallpaperStyle::Centred));
    ASSERT_EQ(LastRun().size(), 1);
}

// ---- XFCE ----

class Xfce : public BusTest {
protected:
    static QDBusMessage Call(const char* method, const QVariantList& arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall("org.xfce.Xfconf", "/org/xfce/Xfconf",
                                                           "org.xfce.Xfconf", method);
        call.setArguments(arguments);
        return QDBusConnection::sessionBus().call(call);
    }
    static QVariantMap Desktop()
    {
        const QDBusMessage reply = Call("GetAllProperties", {"xfce4-desktop", "/"});
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage);
        // EXPECT does not stop the function, so a reply without arguments becomes an empty map
        // instead of first() being called on an empty list. The map arrives still packed as a
        // D-Bus argument, hence qdbus_cast.
        return reply.arguments().isEmpty() ? QVariantMap()
                                           : qdbus_cast<QVariantMap>(reply.arguments().first());
    }

    // Two workspaces on one monitor and one on another, so that setting just the first workspace
    // or the first monitor fails the test.
    const QStringList folders_ = {"/backdrop/screen0/monitorVirtual-1/workspace0",
                                  "/backdrop/screen0/monitorVirtual-1/workspace1",
                                  "/backdrop/screen0/monitorHDMI-1/workspace0"};
};

TEST_F(Xfce, EveryWorkspaceGetsThePathAndStyleThenResets)
{
    FakeDesktop xfconf({"xfconf", "workspaces"});
    ASSERT_TRUE(xfconf.ready());
    ForceWallpaperBackEnd("xfce");
    TempDir dir;
    const std::string path = Awkward(dir);

    for (const auto& [style, code] :
         {std::pair{WallpaperStyle::Centred, 1}, {WallpaperStyle::Tiled, 2}}) {
        ASSERT_TRUE(ApplyDesktopWallpaper(path, style));
        const QVariantMap properties = Desktop();
        for (const QString& folder : folders_) {
            const QVariant image = properties.value(folder + "/last-image");
            const QVariant imageStyle = properties.value(folder + "/image-style");
            // The stored types are checked besides the values, because toInt() would also accept
            // the text "1".
            EXPECT_EQ(image.metaType().id(), QMetaType::QString) << folder.toStdString();
            EXPECT_EQ(image.toString().toStdString(), path) << folder.toStdString();
            EXPECT_EQ(imageStyle.metaType().id(), QMetaType::Int) << folder.toStdString();
            EXPECT_EQ(imageStyle.toInt(), code) << folder.toStdString();
            EXPECT_EQ(properties.value(folder + "/color-style").toInt(), 0);
        }
    }

    ASSERT_TRUE(ApplyDesktopWallpaper(std::nullopt, WallpaperStyle::Centred));
    const QVariantMap properties = Desktop();
    for (const QString& folder : folders_) {
        // A reset removes the two properties that name the picture and its style, but leaves
        // color-style in the same folder.
        EXPECT_FALSE(properties.contains(folder + "/last-image")) << folder.toStdString();
        EXPECT_FALSE(properties.contains(folder + "/image-style")) << folder.toStdString();
        EXPECT_TRUE(properties.contains(folder + "/color-style")) << folder.toStdString();
    }
    // Settings beside the workspace folders must outlive the reset; clearing everything under
    // /backdrop would lose the first of these.
    EXPECT_TRUE(properties.value("/backdrop/single-workspace-mode").toBool());
    EXPECT_EQ(properties.value("/desktop-icons/style").toInt(), 2);
}

TEST_F(Xfce, NothingToSetIsAFailure)
{
    ForceWallpaperBackEnd("xfce");
    EXPECT_FALSE(ApplyDesktopWallpaper("/x.png", WallpaperStyle::Centred)) << "no Xfconf";
    {
        FakeDesktop xfconf({"xfconf", "none"});
        ASSERT_TRUE(xfconf.ready());
        EXPECT_FALSE(ApplyDesktopWallpaper("/x.png", WallpaperStyle::Centred)) << "no workspace";
    }
    FakeDesktop xfconf({"xfconf", "workspaces"});
    ASSERT_TRUE(xfconf.ready());
    // D-Bus strings must be valid UTF-8, so this name cannot be sent. The old picture still being
    // there shows that the refusal came before anything was written.
    EXPECT_FALSE(ApplyDesktopWallpaper("/not-utf8-\xff.png", WallpaperStyle::Centred));
    EXPECT_EQ(Desktop().value(folders_[0] + "/last-image").toString(), "/old.png");
}

TEST_F(Xfce, AFirstLogonWaitsForTheDesktopToWriteItsFolders)
{
    FakeDesktop xfconf({"xfconf", "late"});
    ASSERT_TRUE(xfconf.ready());
    ForceWallpaperBackEnd("xfce");
    TempDir dir;
    const std::string first = dir / "first.bmp";
    const std::string path = Awkward(dir);

    // A refusal is final; a desktop that is not ready yet is asked again, and
    // only the newest picture is.
    EXPECT_FALSE(ApplyDesktopWallpaper("/not-utf8-\xff.png", WallpaperStyle::Centred));
    EXPECT_FALSE(WallpaperRetryPending()) << "a name D-Bus cannot carry is not retried";
    EXPECT_FALSE(ApplyDesktopWallpaper(first, WallpaperStyle::Centred));
    EXPECT_TRUE(WallpaperRetryPending());
    // This request takes the place of the one for first.bmp. Once the folders exist, they must
    // hold this path and the tiled code 2, with no late retry putting the older picture back.
    EXPECT_FALSE(ApplyDesktopWallpaper(path, WallpaperStyle::Tiled));
    ASSERT_TRUE(RetriesSettle());

    const QVariantMap properties = Desktop();
    for (const QString& folder : folders_) {
        EXPECT_EQ(properties.value(folder + "/last-image").toString().toStdString(), path)
            << folder.toStdString();
        EXPECT_EQ(properties.value(folder + "/image-style").toInt(), 2) << folder.toStdString();
    }
}

TEST_F(Xfce, ADesktopThatNeverComesIsGivenUp)
{
    SetWallpaperRetryTimes(20, 400);
    ForceWallpaperBackEnd("xfce");
    EXPECT_FALSE(ApplyDesktopWallpaper("/x.png", WallpaperStyle::Centred)) << "no Xfconf";
    EXPECT_TRUE(WallpaperRetryPending());
    EXPECT_TRUE(RetriesSettle(20000));
}

} // namespace
} // namespace pictoday::testing

// KDE Plasma and XFCE against stand-ins with the same bus names and methods
// on the sandbox's private session bus. The Plasma stand-in runs the script
// in a JavaScript engine, so the test sees what the script does, not its text.
#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include "FakeDesktop.h"
#include "Helpers.h"
#include "platform/linux/wallpaper/desktop_wait.h"
#include "platform/DesktopWallpaperTesting.h"
#include "platform/linux/wallpaper/desktop_apply.h"

namespace pictoday::testing {
namespace {

// The Plasma tests compare this path after percent-decoding and the XFCE tests as a plain string,
// so its name has to come through either desktop byte for byte.
std::string Awkward(const TempDir& dir)
{
    return dir / kAwkwardName;
}

// Both desktops' tests share this fixture. The forced back end and the wait plan live outside the
// test object, so TearDown puts both back and one test's choice cannot reach the next.
class BusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected())
            << "run through tests/sandbox --display, which gives a session bus";
    }
    void TearDown() override
    {
        ForceWallpaperBackEnd("");
        wallpaper::CurrentWaitPlan() = {};
    }
};

// ---- KDE Plasma ----

class Plasma : public BusTest {
protected:
    // What every stand-in desktop was left with by the last script.
    QJsonArray LastRun()
    {
        QFile file(QString::fromStdString(log_));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QList<QByteArray> lines = file.readAll().trimmed().split('\n');
        const QJsonObject last = QJsonDocument::fromJson(lines.last()).object();
        // A run that went well has "error": null. A missing key is undefined, not null, so an
        // empty log or an unreadable line fails here as well.
        EXPECT_TRUE(last.value("error").isNull()) << lines.last().toStdString();
        return last.value("desktops").toArray();
    }

    TempDir dir_;
    // Built from dir_, so it must stay declared after it: members are initialised in the order of
    // their declaration.
    std::string log_ = dir_ / "scripts.log";
};

struct PlasmaCase {
    const char* name;
    const char* version;
    bool withPath;
    WallpaperStyle style;
    const char* plugin;
    int fillMode; // 0: not written
    // GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages
    // instead of the raw bytes of the struct.
    friend void PrintTo(const PlasmaCase& p, std::ostream* os) { *os << p.name; }
};

class PlasmaVersions : public Plasma, public ::testing::WithParamInterface<PlasmaCase> {};

TEST_P(PlasmaVersions, EveryDesktopGetsThePictureInTheRightPlugin)
{
    const PlasmaCase& p = GetParam();
    FakeDesktop shell({"plasma", QString::fromStdString(log_), p.version, "3"});
    ASSERT_TRUE(shell.ready());
    ForceWallpaperBackEnd("kde");
    const std::string path = Awkward(dir_);
    // A true result means only that the request was taken on. Whether the shell accepted it is
    // known later, from Settled().
    ASSERT_TRUE(ApplyDesktopWallpaper(p.withPath ? std::optional(path) : std::nullopt, p.style));
    ASSERT_EQ(Settled(), WallpaperApplyState::Applied);

    const QJsonArray desktops = LastRun();
    ASSERT_EQ(desktops.size(), 3);
    const QString group = QStringLiteral("Wallpaper/%1/General/").arg(p.plugin);
    for (const QJsonValue& desktop : desktops) {
        const QJsonObject state = desktop.toObject();
        const QJsonObject config = state.value("config").toObject();
        EXPECT_EQ(state.value("plugin").toString(), p.plugin);
        // Checked before the value is read, because a missing key would also read as an empty
        // string and pass for the default picture below.
        ASSERT_TRUE(config.contains(group + "Image"))
            << QJsonDocument(state).toJson().toStdString();
        const QString image = config.value(group + "Image").toString();
        if (p.withPath) {
            ASSERT_TRUE(image.startsWith("file:///")) << image.toStdString();
            EXPECT_EQ(QByteArray::fromPercentEncoding(image.mid(7).toLatin1()).toStdString(), path);
        } else {
            EXPECT_EQ(image, "");
        }
        // A missing key reads as 0 through toInt(), so a case that expects no fill mode has to
        // check that the key is absent.
        if (p.fillMode)
            EXPECT_EQ(config.value(group + "FillMode").toInt(), p.fillMode);
        else
            EXPECT_FALSE(config.contains(group + "FillMode"));
    }
}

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
    // Neither byte is valid here: 0xE9 opens a three-byte UTF-8 sequence but a space follows, and
    // 0xFF never occurs in UTF-8. Decoding the name to a QString as UTF-8 on the way would replace
    // both and lose the file's real name.
    const std::string path = dir_ / "caf\xe9 \xff.bmp";
    ASSERT_TRUE(ApplyDesktopWallpaper(path, WallpaperStyle::Centred));
    ASSERT_EQ(Settled(), WallpaperApplyState::Applied);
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

TEST_F(Plasma, AShellThatRefusesTheScriptIsAFailure)
{
    FakeDesktop shell({"plasma", QString::fromStdString(log_), "6.1.0", "-1"});
    ASSERT_TRUE(shell.ready());
    ForceWallpaperBackEnd("kde");
    // Still true, because the refusal arrives only with the shell's reply.
    ASSERT_TRUE(ApplyDesktopWallpaper("/x.png", WallpaperStyle::Centred));
    EXPECT_EQ(Settled(), WallpaperApplyState::Failed);
    EXPECT_EQ(WallpaperApplyTries(), 1) << "a refusal is not asked again";
}

TEST_F(Plasma, AShellStillStartingGetsThePictureOnceItHasDesktops)
{
    // As a first logon: the shell owns its name before it has made its desktops.
    FakeDesktop shell({"plasma", QString::fromStdString(log_), "5.27.5", "2", "700"});
    ASSERT_TRUE(shell.ready());
    ForceWallpaperBackEnd("kde");
    ASSERT_TRUE(ApplyDesktopWallpaper("/pics/sea.png", WallpaperStyle::Tiled));
    ASSERT_EQ(Settled(), WallpaperApplyState::Applied);
    // Until the desktops exist the script runs without error on an empty list. More than one try
    // shows that such a run was not taken for success.
    EXPECT_GT(WallpaperApplyTries(), 1);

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
    ForceWallpaperBackEnd("");
    ASSERT_TRUE(ApplyDesktopWallpaper("/pics/sea.png", WallpaperStyle::Centred));
    ASSERT_EQ(Settled(), WallpaperApplyState::Applied);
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
        // The property map arrives as a still marshalled QDBusArgument inside the message, so it
        // needs qdbus_cast. An error reply has already failed the check above and is then read as
        // a map or gives an empty one.
        return reply.arguments().isEmpty() ? QVariantMap()
                                           : qdbus_cast<QVariantMap>(reply.arguments().first());
    }

    const QStringList folders_ = {"/backdrop/screen0/monitorVirtual-1/workspace0",
                                  "/backdrop/screen0/monitorVirtual-1/workspace1",
                                  "/backdrop/screen0/monitorHDMI-1/workspace0"};
};

// Only what is not so already is changed, and a reset takes back only the
// two properties this program writes: xfdesktop redraws on each change.
TEST_F(Xfce, EveryWorkspaceGetsThePathAndStyleThenResets)
{
    FakeDesktop xfconf({"xfconf", "workspaces"});
    ASSERT_TRUE(xfconf.ready());
    ForceWallpaperBackEnd("xfce");
    TempDir dir;
    const std::string path = Awkward(dir);
    // Returns the calls made since it was last asked: seen lives in the lambda and moves to the
    // end of the list each time. GetAllProperties is dropped because it only reads, and Desktop()
    // itself adds one per round.
    auto changes = [&xfconf, seen = qsizetype(0)]() mutable {
        const QStringList calls = xfconf.Calls();
        QStringList latest = calls.mid(seen);
        seen = calls.size();
        latest.removeAll("GetAllProperties");
        return latest;
    };

    // The folders start with style 5 and "/old.png", so the first round writes both properties in
    // three folders, 6 calls. The second keeps the path and writes only the style, 3 calls. The
    // third repeats the second and writes nothing.
    for (const auto& [style, code, expected] : {std::tuple{WallpaperStyle::Centred, 1, 6},
                                                {WallpaperStyle::Tiled, 2, 3},
                                                {WallpaperStyle::Tiled, 2, 0}}) {
        ASSERT_TRUE(ApplyDesktopWallpaper(path, style));
        ASSERT_EQ(Settled(), WallpaperApplyState::Applied);
        const QVariantMap properties = Desktop();
        for (const QString& folder : folders_) {
            const QVariant image = properties.value(folder + "/last-image");
            const QVariant imageStyle = properties.value(folder + "/image-style");
            // The types are checked apart from the values, since toString() and toInt() convert
            // and would hide a property stored with the wrong D-Bus type.
            EXPECT_EQ(image.metaType().id(), QMetaType::QString) << folder.toStdString();
            EXPECT_EQ(image.toString().toStdString(), path) << folder.toStdString();
            EXPECT_EQ(imageStyle.metaType().id(), QMetaType::Int) << folder.toStdString();
            EXPECT_EQ(imageStyle.toInt(), code) << folder.toStdString();
            EXPECT_EQ(properties.value(folder + "/color-style").toInt(), 0);
        }
        EXPECT_EQ(changes().size(), expected) << "style " << code;
    }

    // Twice: the second finds the default already there and changes nothing.
    for (const int expected : {6, 0}) {
        ASSERT_TRUE(ApplyDesktopWallpaper(std::nullopt, WallpaperStyle::Centred));
        ASSERT_EQ(Settled(), WallpaperApplyState::Applied);
        const QStringList made = changes();
        EXPECT_EQ(made.size(), expected);
        // Going back to the default must remove the properties, not write other values, so each
        // change has to be a reset.
        EXPECT_EQ(made.count("ResetProperty"), made.size());
        // The style before the picture: the other way round xfdesktop 4.18
        // may abort while it loads its default picture.
        const QStringList log = xfconf.Log();
        for (const QString& folder : folders_) {
            EXPECT_LT(log.lastIndexOf("ResetProperty " + folder + "/image-style"),
                      log.lastIndexOf("ResetProperty " + folder + "/last-image"))
                << folder.toStdString();
        }
        const QVariantMap properties = Desktop();
        for (const QString& folder : folders_) {
            EXPECT_FALSE(properties.contains(folder + "/last-image")) << folder.toStdString();
            EXPECT_FALSE(properties.contains(folder + "/image-style")) << folder.toStdString();
            // A recursive reset of the whole folder would have taken color-style with it.
            EXPECT_TRUE(properties.contains(folder + "/color-style")) << folder.toStdString();
        }
        EXPECT_TRUE(properties.value("/backdrop/single-workspace-mode").toBool());
        EXPECT_EQ(properties.value("/desktop-icons/style").toInt(), 2);
    }
}

// Not up yet is waited for; a value D-Bus cannot carry is refused at once.
TEST_F(Xfce, NotUpYetWaitsAndARefusalIsFinal)
{
    ForceWallpaperBackEnd("xfce");
    ASSERT_TRUE(ApplyDesktopWallpaper("/x.png", WallpaperStyle::Centred)) << "no Xfconf";
    EXPECT_EQ(CurrentWallpaperApply(), WallpaperApplyState::Pending);
    {
        FakeDesktop xfconf({"xfconf", "none"});
        ASSERT_TRUE(xfconf.ready());
        ASSERT_TRUE(ApplyDesktopWallpaper("/x.png", WallpaperStyle::Centred)) << "no workspace";
        EXPECT_EQ(CurrentWallpaperApply(), WallpaperApplyState::Pending);
    }
    FakeDesktop xfconf({"xfconf", "workspaces"});
    ASSERT_TRUE(xfconf.ready());
    // D-Bus strings must be valid UTF-8 and 0xFF never is, so waiting could not help. The state
    // goes from Pending straight to Failed.
    EXPECT_FALSE(ApplyDesktopWallpaper("/not-utf8-\xff.png", WallpaperStyle::Centred));
    EXPECT_EQ(CurrentWallpaperApply(), WallpaperApplyState::Failed);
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

    // Only the newest picture waits.
    ASSERT_TRUE(ApplyDesktopWallpaper(first, WallpaperStyle::Centred));
    EXPECT_EQ(CurrentWallpaperApply(), WallpaperApplyState::Pending);
    // Replaces the request still waiting. If the first one were kept, its path or its style 1
    // could end up in a folder instead of the path and style 2 expected below.
    ASSERT_TRUE(ApplyDesktopWallpaper(path, WallpaperStyle::Tiled));
    ASSERT_EQ(Settled(), WallpaperApplyState::Applied);

    const QVariantMap properties = Desktop();
    for (const QString& folder : folders_) {
        EXPECT_EQ(properties.value(folder + "/last-image").toString().toStdString(), path)
            << folder.toStdString();
        EXPECT_EQ(properties.value(folder + "/image-style").toInt(), 2) << folder.toStdString();
    }
}

} // namespace
} // namespace pictoday::testing

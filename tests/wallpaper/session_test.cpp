// Choosing the back end from what the session tells, and sway through a
// fake swaymsg that records its arguments.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <filesystem>
#include <set>

#include "Helpers.h"
#include "platform/wallpaper/BackEnds.h"
#include "platform/wallpaper/DesktopPicker.h"

namespace pictoday::testing {
namespace {

// One made-up session and the back end it must lead to. The strings are handed over as hints in
// this order, and busNames lists the names that count as owned on the bus. An empty expected means
// no back end fits.
struct Session {
    const char* currentDesktop;
    const char* kdeVersion;
    const char* wayland;
    const char* swaySock;
    const char* display;
    std::set<std::string> busNames;
    const char* expected;
    friend void PrintTo(const Session& s, std::ostream* os)
    {
        *os << '"' << s.currentDesktop << "\" -> " << s.expected;
    }
};

class Detection : public ::testing::TestWithParam<Session> {};

TEST_P(Detection, PicksTheDesktopsBackEnd)
{
    const Session& s = GetParam();
    wallpaper::SessionHints hints{s.currentDesktop,
                                  s.kdeVersion,
                                  s.wayland,
                                  s.swaySock,
                                  s.display,
                                  [&](std::string_view name) {
                                      // The set holds std::string and has no lookup by
                                      // string_view, so the name is converted first.
                                      return s.busNames.count(std::string(name)) > 0; }};
    EXPECT_EQ(wallpaper::ChooseBackEnd(hints), s.expected);
}

// The rows fix the order of the evidence as well as the names. The desktop list is split at colons
// and read without regard to case, so "kde" counts as "KDE". With no known desktop, the KDE
// version, the sway socket and the bus names decide. What is left falls to the displays: ":0"
// alone gives x11, "wayland-1" alone gives sway, and neither gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Sessions, Detection,
    ::testing::Values(
        Session{"GNOME", "", "wayland-0", "", ":0", {}, "gnome"},
        Session{"ubuntu:GNOME", "", "", "", ":0", {}, "gnome"},
        Session{"Budgie:GNOME", "", "", "", ":0", {}, "gnome"},
        Session{"Unity", "", "", "", ":0", {}, "gnome"},
        Session{"Pantheon", "", "", "", ":0", {}, "gnome"},
        Session{"X-Cinnamon", "", "", "", ":0", {}, "cinnamon"},
        Session{"MATE", "", "", "", ":0", {}, "mate"},
        Session{"KDE", "", "wayland-0", "", ":1", {}, "kde"},
        Session{"XFCE", "", "", "", ":0", {}, "xfce"},
        Session{"sway", "", "wayland-1", "", "", {}, "sway"},
        // Unknown entries are skipped, known ones later in the list still count.
        Session{"LXQt:X-Cinnamon", "", "", "", ":0", {}, "cinnamon"},
        Session{"kde", "", "", "", "", {}, "kde"}, Session{"", "5", "", "", ":0", {}, "kde"},
        Session{"", "", "wayland-1", "/run/user/1/sway-ipc.sock", "", {}, "sway"},
        Session{"", "", "", "", ":0", {"org.kde.plasmashell"}, "kde"},
        Session{"", "", "", "", ":0", {"org.gnome.Shell"}, "gnome"},
        Session{"", "", "", "", ":0", {"org.Cinnamon"}, "cinnamon"},
        Session{"", "", "", "", ":0", {"org.xfce.xfdesktop", "org.xfce.Xfconf"}, "xfce"},
        // Xfconf alone runs for any XFCE program, on any desktop.
        Session{"", "", "", "", ":0", {"org.xfce.Xfconf"}, "x11"},
        Session{"openbox", "", "", "", ":0", {}, "x11"},
        Session{"", "", "wayland-1", "", "", {}, "sway"}, Session{"", "", "", "", "", {}, ""}));

// Applies in this very process, so the variables set here are inherited by the fake swaymsg it
// starts. Each recorded call overwrites the log, which therefore holds the last command only;
// configuration queries exit before that and leave no trace.
class Sway : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Answers a configuration query from FAKE_SWAYMSG_CONFIG; records any
        // other call's arguments.
        WriteBytes(bin_ / "swaymsg",
                   "#!/bin/sh\n"
                   "if [ \"$1\" = -t ]; then printf '%s' \"$FAKE_SWAYMSG_CONFIG\"; exit 0; fi\n"
                   "printf '%s\\0' \"$@\" > \"$FAKE_SWAYMSG_LOG\"\n"
                   "exit \"${FAKE_SWAYMSG_STATUS:-0}\"\n");
        // Without the execute permission the script could not be started by name.
        QFile::setPermissions(QString::fromStdString(bin_ / "swaymsg"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        path_ = qgetenv("PATH");
        // The fake's folder goes first, so it is found ahead of an installed swaymsg, and the rest
        // of the path stays usable.
        qputenv("PATH", QByteArray::fromStdString(bin_.Dir()) + ":" + path_);
        qputenv("FAKE_SWAYMSG_LOG", QByteArray::fromStdString(log_));
        ForceWallpaperBackEnd("sway");
    }
    // The environment and the forced back end belong to the whole process, so later tests would
    // otherwise inherit this fixture's path, exit status and configuration.
    void TearDown() override
    {
        qputenv("PATH", path_);
        qunsetenv("FAKE_SWAYMSG_STATUS");
        qunsetenv("FAKE_SWAYMSG_CONFIG");
        ForceWallpaperBackEnd("");
    }

    // Splits the log at the zero bytes the script puts after every argument. An argument cannot
    // contain one, so spaces and newlines survive. For "reload" the end is found at 6, the next
    // start is 7, which is the size, and the loop stops with one entry.
    std::vector<std::string> Arguments() const
    {
        std::vector<std::string> arguments;
        const std::string recorded = ReadBytes(log_);
        for (std::size_t start = 0; start < recorded.size();) {
            const std::size_t end = recorded.find('\0', start);
            arguments.push_back(recorded.substr(start, end - start));
            start = end + 1;
        }
        return arguments;
    }

    // data_ must stay declared before log_, whose initialiser uses it.
    TempDir bin_, data_;
    std::string log_ = data_ / "arguments";
    // The PATH from before SetUp, put back by TearDown.
    QByteArray path_;
};

using Args = std::vector<std::string>;

// No configuration is set, so the query brings back nothing and the colour is the fallback
// #3a6ea5. Comparing the whole list shows that the star and the path arrive as single, unquoted
// arguments. Having no picture sends "reload", by which sway takes up the user's own configuration
// again.
TEST_F(Sway, PlainPathsGoAsTheyAre)
{
    const std::string path = data_ / "sea-1.bmp";
    ASSERT_TRUE(ApplyDesktopWallpaper(path, WallpaperStyle::Centred));
    EXPECT_EQ(Arguments(), (Args{"output", "*", "bg", path, "center", "#3a6ea5"}));
    ASSERT_TRUE(ApplyDesktopWallpaper(path, WallpaperStyle::Tiled));
    EXPECT_EQ(Arguments(), (Args{"output", "*", "bg", path, "tile", "#3a6ea5"}));
    ASSERT_TRUE(ApplyDesktopWallpaper(std::nullopt, WallpaperStyle::Tiled));
    EXPECT_EQ(Arguments(), (Args{"reload"}));
}

// sway reparses command text, so an awkward name arrives through a plainly
// named link to the very file.
TEST_F(Sway, AwkwardPathsArriveThroughAPlainLink)
{
    const std::string path = data_ / kAwkwardName;
    // The file has to exist, because canonicalFilePath() returns an empty string for a link whose
    // target is missing.
    WriteBytes(path, "BM");
    ASSERT_TRUE(ApplyDesktopWallpaper(path, WallpaperStyle::Tiled));
    const Args arguments = Arguments();
    // Fatal on purpose: the lines below index into the list.
    ASSERT_EQ(arguments.size(), 6u);
    EXPECT_EQ(Args(arguments.begin(), arguments.begin() + 3), (Args{"output", "*", "bg"}));
    EXPECT_EQ(arguments[4], "tile");
    const QString given = QString::fromStdString(arguments[3]);
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9/._+-]+$").match(given).hasMatch()) << arguments[3];
    // Resolves the link to its target and turns it back into file name bytes, so the comparison is
    // with the picture itself and not with the link's name.
    EXPECT_EQ(QFile::encodeName(QFileInfo(given).canonicalFilePath()).toStdString(), path);

    // A second picture replaces the link rather than piling them up.
    const std::string other = data_ / "other $picture.png";
    // The space and the dollar sign make this name need a link as well.
    WriteBytes(other, "PNG");
    ASSERT_TRUE(ApplyDesktopWallpaper(other, WallpaperStyle::Centred));
    // isSymLink() is also true for a link that leads nowhere, so this fails unless the first link
    // itself is gone.
    EXPECT_FALSE(QFileInfo(given).isSymLink()) << "the earlier link is left behind";
    EXPECT_EQ(
        QFile::encodeName(QFileInfo(QString::fromStdString(Arguments()[3])).canonicalFilePath())
            .toStdString(),
        other);
}

// A centred picture stands on the colour the user's configuration gives the
// outputs, not on sway's grey.
TEST_F(Sway, TheConfiguredBackgroundColourIsKept)
{
    // The rows require an entry for all outputs to win over one for a single output, whichever
    // comes first: #00ff0080 beats a later #111111, and #102030 beats an earlier one. A lone
    // output's colour is used when there is no other. Only hex colours count, so "red" and "$c"
    // lead to the fallback.
    const struct {
        const char* config;
        const char* colour;
    } cases[] = {
        {"", "#3a6ea5"},
        {"output * bg #123456 solid_color", "#123456"},
        {"output HDMI-A-1 mode 1920x1080 bg /x.png fill #ABCDEF", "#ABCDEF"},
        {"output * background #00ff0080 solid_color\n  output HDMI-A-1 bg #111111 solid_color",
         "#00ff0080"},
        {"output HDMI-A-1 bg #111111 solid_color\noutput * bg /y.png center #102030", "#102030"},
        {"output * bg red solid_color\nset $c #222222\noutput * bg $c solid_color", "#3a6ea5"},
    };
    // A plain name, so it is passed without a link and the whole argument list can be compared.
    const std::string path = data_ / "sea.bmp";
    for (const auto& c : cases) {
        // The fake prints this object as its answer to the query. Building it through
        // QJsonDocument escapes the newlines some of the configurations contain.
        const QJsonObject reply{{"config", QString::fromUtf8(c.config)}};
        qputenv("FAKE_SWAYMSG_CONFIG", QJsonDocument(reply).toJson(QJsonDocument::Compact));
        ASSERT_TRUE(ApplyDesktopWallpaper(path, WallpaperStyle::Centred)) << c.config;
        EXPECT_EQ(Arguments(), (Args{"output", "*", "bg", path, "center", c.colour})) << c.config;
    }
}

// A name that is not UTF-8 cannot be spelt in sway's command text: the link
// holds its own bytes, so it still names that very file.
TEST_F(Sway, NamesThatAreNotUtf8ArriveThroughALinkToTheirOwnBytes)
{
    const std::string path = data_ / "caf\xe9 \xff.bmp";
    WriteBytes(path, "BM");
    ASSERT_TRUE(ApplyDesktopWallpaper(path, WallpaperStyle::Centred));
    const Args arguments = Arguments();
    ASSERT_GE(arguments.size(), 5u);
    // Reads the link's stored target as bytes, which a detour through QString would not preserve.
    EXPECT_EQ(std::filesystem::read_symlink(arguments[3]).string(), path);
    // The link's name must be plain and still end in the picture's extension.
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9/._+-]+\\.bmp$")
                    .match(QString::fromStdString(arguments[3]))
                    .hasMatch())
        << arguments[3];
}

// The fake answers configuration queries with 0 whatever the status, so the failure comes from the
// command itself, first for a picture and then for the reload.
TEST_F(Sway, RefusalOrNoSwaymsgIsAFailure)
{
    qputenv("FAKE_SWAYMSG_STATUS", "2");
    EXPECT_FALSE(ApplyDesktopWallpaper("/pics/sea.bmp", WallpaperStyle::Centred));
    EXPECT_FALSE(ApplyDesktopWallpaper(std::nullopt, WallpaperStyle::Centred));
    // Leaves only a folder without any swaymsg on the path, so the program cannot be started at
    // all.
    qputenv("PATH", QByteArray::fromStdString(data_.Dir()));
    EXPECT_FALSE(ApplyDesktopWallpaper("/pics/sea.bmp", WallpaperStyle::Centred));
}

// A forced name that matches no back end must fail and not fall back to another one. The name is
// cleared afterwards because it stays in force for the whole process.
TEST(UnknownBackEnd, AppliesNothing)
{
    ForceWallpaperBackEnd("no-such-desktop");
    EXPECT_FALSE(ApplyDesktopWallpaper("/pics/sea.bmp", WallpaperStyle::Centred));
    ForceWallpaperBackEnd("");
}

} // namespace
} // namespace pictoday::testing

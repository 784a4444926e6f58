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
#include "ScopedEnv.h"
#include "platform/linux/wallpaper/desktop_choice.h"
#include "platform/DesktopWallpaperTesting.h"
#include "platform/linux/wallpaper/desktop_apply.h"

namespace pictoday::testing {
namespace {

// Checks two things: which back end a set of session hints leads to, and what the sway back end
// hands to swaymsg. The first is a table of sessions fed straight to ChooseBackEnd. For the
// second, a shell script named swaymsg stands first on PATH, answers configuration queries from an
// environment variable and writes the arguments of other calls to a log. A test sets up files or a
// reply, applies a wallpaper, then compares the log with the expected command. Each recorded call
// overwrites the log, so it has to be read before the next apply.
struct Session {
    const char* currentDesktop;
    const char* kdeVersion;
    const char* wayland;
    const char* swaySock;
    const char* display;
    // Stands in for the session bus: the lookup given to ChooseBackEnd finds these names and no
    // others.
    std::set<std::string> busNames;
    const char* expected;
    // GoogleTest finds this by argument-dependent lookup and uses it to show the row in a failure,
    // in place of a dump of the struct's bytes.
    friend void PrintTo(const Session& s, std::ostream* os)
    {
        *os << '"' << s.currentDesktop << "\" -> " << s.expected;
    }
};

class Detection : public ::testing::TestWithParam<Session> {};

TEST_P(Detection, PicksTheDesktopsBackEnd)
{
    const Session& s = GetParam();
    // The values are matched by position, so their order has to follow the members of
    // SessionHints. The lookup captures the row by reference, which is enough because the hints
    // live no longer than this test body.
    wallpaper::SessionHints hints{s.currentDesktop,
                                  s.kdeVersion,
                                  s.wayland,
                                  s.swaySock,
                                  s.display,
                                  [&](std::string_view name) {
                                      // The set compares std::string keys, so the string_view has
                                      // to be turned into one before the lookup.
                                      return s.busNames.count(std::string(name)) > 0; }};
    EXPECT_EQ(wallpaper::ChooseBackEnd(hints), s.expected);
}

// Each row follows the member order of Session, ending in the expected back end. With no desktop
// name, the other hints decide: KDE version "5" gives kde, a sway socket gives sway, a known bus
// name gives its desktop. A display alone gives x11, a Wayland display alone gives sway, and no
// hint at all gives an empty name.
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

// Runs the real apply against the fake swaymsg. The script and the data sit in separate folders,
// so a test can point PATH at the data folder and find no swaymsg there.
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
        // The script has to be executable by its owner, or the search along PATH would not run it.
        QFile::setPermissions(QString::fromStdString(bin_ / "swaymsg"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Saved before the change below, for TearDown to put back.
        path_ = qgetenv("PATH");
        // The fake's folder goes in front of the old PATH, so it is found before any installed
        // swaymsg while other programs stay reachable.
        qputenv("PATH", QByteArray::fromStdString(bin_.Dir()) + ":" + path_);
        qputenv("FAKE_SWAYMSG_LOG", QByteArray::fromStdString(log_));
        ForceWallpaperBackEnd("sway");
    }
    void TearDown() override
    {
        // Environment and forced back end belong to the whole process, so whatever a test changed
        // would otherwise carry over into the next one.
        qputenv("PATH", path_);
        qunsetenv("FAKE_SWAYMSG_STATUS");
        qunsetenv("FAKE_SWAYMSG_CONFIG");
        ForceWallpaperBackEnd("");
    }

    // Splits the log at the NUL that the script writes after each argument; blanks, quotes and
    // newlines within an argument therefore survive. For "output", NUL, "*", NUL the first end is
    // 6, the next start 7, then end 8 and start 9, which equals the size and stops the loop. The
    // loop relies on the last argument having its NUL too.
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

    TempDir bin_, data_;
    // Built from data_, so it has to be declared after it: members are initialised in declaration
    // order.
    std::string log_ = data_ / "arguments";
    QByteArray path_;
};

using Args = std::vector<std::string>;

TEST_F(Sway, PlainPathsGoAsTheyAre)
{
    const std::string path = data_ / "sea-1.bmp";
    ASSERT_TRUE(ApplyDesktopWallpaper(path, WallpaperStyle::Centred));
    // No configuration reply is set in this test, so the colour is the one used when none is
    // configured.
    EXPECT_EQ(Arguments(), (Args{"output", "*", "bg", path, "center", "#3a6ea5"}));
    ASSERT_TRUE(ApplyDesktopWallpaper(path, WallpaperStyle::Tiled));
    EXPECT_EQ(Arguments(), (Args{"output", "*", "bg", path, "tile", "#3a6ea5"}));
}

// sway reparses command text, so an awkward name arrives through a plainly
// named link to the very file.
TEST_F(Sway, AwkwardPathsArriveThroughAPlainLink)
{
    const std::string path = data_ / kAwkwardName;
    // The file has to exist, since canonicalFilePath below gives an empty string for a link that
    // leads nowhere.
    WriteBytes(path, "BM");
    ASSERT_TRUE(ApplyDesktopWallpaper(path, WallpaperStyle::Tiled));
    const Args arguments = Arguments();
    ASSERT_EQ(arguments.size(), 6u);
    EXPECT_EQ(Args(arguments.begin(), arguments.begin() + 3), (Args{"output", "*", "bg"}));
    EXPECT_EQ(arguments[4], "tile");
    const QString given = QString::fromStdString(arguments[3]);
    // The whole path of the link is checked, not just its last part: a blank, quote, dollar sign
    // or comma anywhere in it would fail.
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9/._+-]+$").match(given).hasMatch()) << arguments[3];
    EXPECT_EQ(QFile::encodeName(QFileInfo(given).canonicalFilePath()).toStdString(), path);

    // A second picture replaces the link rather than piling them up.
    const std::string other = data_ / "other $picture.png";
    WriteBytes(other, "PNG");
    ASSERT_TRUE(ApplyDesktopWallpaper(other, WallpaperStyle::Centred));
    // This also requires the second link to have another name than the first; had the name been
    // reused, the old path would still be a link.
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
    // An "output *" colour is preferred to one for a named output: the fourth row keeps #00ff0080
    // although HDMI-A-1 sets #111111 after it. Among several "output *" lines the later one
    // counts, as in the sixth row, where $c is replaced by #222222. A named output's colour serves
    // when there is no other, as in the third.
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
        {"output * bg red solid_color\nset $c #222222\noutput * bg $c solid_color", "#222222"},
        {"output * {\n  mode 1280x720\n  bg #333333 solid_color\n}", "#333333"},
    };
    const std::string path = data_ / "sea.bmp";
    for (const auto& c : cases) {
        // Building the reply as JSON escapes the newlines and quotes in the configuration text,
        // which the script then prints unchanged.
        const QJsonObject reply{{"config", QString::fromUtf8(c.config)}};
        qputenv("FAKE_SWAYMSG_CONFIG", QJsonDocument(reply).toJson(QJsonDocument::Compact));
        // The reply changes between applies within one process, so the configuration has to be
        // asked for afresh at every apply.
        ASSERT_TRUE(ApplyDesktopWallpaper(path, WallpaperStyle::Centred)) << c.config;
        EXPECT_EQ(Arguments(), (Args{"output", "*", "bg", path, "center", c.colour})) << c.config;
    }
}

// A configuration spread over files, as sway finds it: the main one in the
// user's config folder, answering get_config, and what it includes.
class SwayFiles : public Sway {
protected:
    using Files = std::vector<std::pair<std::string, std::string>>;
    // Lays out one case's files below the fake home, with names relative to it. The list has to
    // include .config/sway/config, because the fake's reply is read back from that file; its
    // include lines are left as written, so the back end has to follow them on disk itself.
    void Use(const Files& files)
    {
        // A file left from an earlier case could otherwise match an include of a later one.
        std::filesystem::remove_all(root_ / "home");
        for (const auto& [name, text] : files) {
            const std::string path = root_ / ("home/" + name);
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            WriteBytes(path, text);
        }
        const QJsonObject reply{
            {"config", QString::fromStdString(ReadBytes(root_ / "home/.config/sway/config"))}};
        qputenv("FAKE_SWAYMSG_CONFIG", QJsonDocument(reply).toJson(QJsonDocument::Compact));
    }
    TempDir root_;
    // These use root_, so they have to be declared after it. They make "~" and the user's config
    // folder lead into the case's own files.
    ScopedEnv home_{"HOME", root_ / "home"};
    ScopedEnv config_{"XDG_CONFIG_HOME", root_ / "home/.config"};
    ScopedEnv socket_{"SWAYSOCK", ""};
};

// Debian's own configuration ends in "include /etc/sway/config.d/*": a colour
// set there, or anywhere sway's includes reach, is the one sway shows.
TEST_F(SwayFiles, IncludedFilesAreReadAsSwayReadsThem)
{
    const std::string main = ".config/sway/config";
    // Lines count in the order they are read, includes being taken where they stand. In the first
    // row #000001 is followed by 10-a's #000002 and 20-b's #000003, which wins; 20-b is listed
    // first so that the order of creation cannot give the right result by chance. In the loop row
    // #000009 is read at the include, then the main file's own later line gives #000008.
    const struct {
        const char* what;
        Files files;
        const char* colour;
    } cases[] = {
        {"a glob relative to the main file, in name order",
         {{main, "output * bg #000001 solid_color\ninclude config.d/*"},
          {".config/sway/config.d/20-b", "output * bg #000003 solid_color"},
          {".config/sway/config.d/10-a", "output * bg #000002 solid_color"}},
         "#000003"},
        {"a later line wins over an included one",
         {{main, "include colours\noutput * bg #000005 solid_color"},
          {".config/sway/colours", "output * bg #000004 solid_color"}},
         "#000005"},
        {"~ and a nested include relative to the file that includes it",
         {{main, "include ~/sway.d/first"},
          {"sway.d/first", "include ../deeper/second"},
          {"deeper/second", "output * bg #000006 solid_color"}},
         "#000006"},
        {"a variable in the pattern, an escaped blank in the name",
         {{main, "set $parts my\\ parts\ninclude $parts/*.conf"},
          {".config/sway/my parts/x.conf", "output * bg #000007 solid_color"}},
         "#000007"},
        {"a file that includes itself and its includer is read once",
         {{main, "include loop\noutput * bg #000008 solid_color"},
          {".config/sway/loop", "include loop\ninclude config\noutput * bg #000009 solid_color"}},
         "#000008"},
        {"a pattern that runs a command is not expanded",
         {{main, "include $(touch\\ ran)\ninclude `touch ran`"}},
         "#3a6ea5"},
    };
    const std::string path = data_ / "sea.bmp";
    for (const auto& c : cases) {
        Use(c.files);
        ASSERT_TRUE(ApplyDesktopWallpaper(path, WallpaperStyle::Centred)) << c.what;
        EXPECT_EQ(Arguments(), (Args{"output", "*", "bg", path, "center", c.colour})) << c.what;
    }
    // A command run from an include could leave its file in the configuration's folder or in the
    // working directory, so both are checked. The row with the commands has to stay last in the
    // table, since Use() clears the fake home before each case.
    EXPECT_FALSE(std::filesystem::exists(root_ / "home/.config/sway/ran"));
    EXPECT_FALSE(std::filesystem::exists("ran"));
}

// No entry for the day puts back what the configuration sets, line by line
// in its order, and never reloads it: a reload would undo what the user
// changed since (an output's scale, a mode).
TEST_F(SwayFiles, TheDefaultIsTheConfiguredBackgroundNeverAReload)
{
    const std::string main = ".config/sway/config";
    // Kept as sway keeps it: the including file's folder, then the name.
    const std::string picture = root_ / "home/.config/sway/config.d/../blue.png";
    const std::string awkward = root_ / "home/my pictures/sea,1.png";
    const std::string grey = "#404040";
    // Each background becomes a command of its own, with ";" as a separate argument between them.
    // Other settings on the same line are left out: "scale 2" and "scale 1" in the second row do
    // not appear in what is expected. Quotes around an output's name are kept.
    const struct {
        const char* what;
        Files files;
        Args expected;
    } cases[] = {
        {"nothing configured: sway's own grey",
         {{main, "output * mode 1280x720"}},
         {"output", "*", "bg", grey, "solid_color"}},
        {"an included picture, relative to its file, with its fallback",
         {{main, "output * scale 2 bg #101010 solid_color\ninclude config.d/*"},
          {".config/sway/blue.png", "PNG"},
          {".config/sway/config.d/bg", "output * bg ../blue.png fill #123456 scale 1"}},
         {"output", "*", "bg", "#101010", "solid_color", ";", "output", "*", "bg", picture, "fill",
          "#123456"}},
        {"one output only: the others get the grey first",
         {{main, "output \"Some Maker 0x1\" bg #111111 solid_color\noutput HDMI-A-1 {\n  bg "
                 "#222222 solid_color\n}"}},
         {"output", "*", "bg", grey, "solid_color", ";", "output", "\"Some Maker 0x1\"", "bg",
          "#111111", "solid_color", ";", "output", "HDMI-A-1", "bg", "#222222", "solid_color"}},
        {"a missing picture is its fallback colour",
         {{main, "output * bg /no/such.png stretch #abcdef"}},
         {"output", "*", "bg", "#abcdef", "solid_color"}},
    };
    for (const auto& c : cases) {
        Use(c.files);
        // An empty path stands for a day without an entry, which asks for the configured
        // background.
        ASSERT_TRUE(ApplyDesktopWallpaper(std::nullopt, WallpaperStyle::Centred)) << c.what;
        EXPECT_EQ(Arguments(), c.expected) << c.what;
    }

    // A picture whose name sway would reparse comes back through a link.
    Use({{main, "output * bg ~/my pictures/sea,1.png center"}, {"my pictures/sea,1.png", "PNG"}});
    ASSERT_TRUE(ApplyDesktopWallpaper(std::nullopt, WallpaperStyle::Centred));
    const Args arguments = Arguments();
    // Five rather than six arguments, because this configuration line names no fallback colour
    // after "center".
    ASSERT_EQ(arguments.size(), 5u);
    EXPECT_EQ(arguments[4], "center");
    // read_symlink gives the target as stored in the link, without resolving it, so the exact text
    // is compared.
    EXPECT_EQ(std::filesystem::read_symlink(arguments[3]).string(), awkward);
}

// A name that is not UTF-8 cannot be spelt in sway's command text: the link
// holds its own bytes, so it still names that very file.
TEST_F(Sway, NamesThatAreNotUtf8ArriveThroughALinkToTheirOwnBytes)
{
    // Byte 0xff never occurs in UTF-8, and 0xe9 may not be followed by a blank. That blank also
    // ends the hex escape, which would otherwise take in any hex digit after it.
    const std::string path = data_ / "caf\xe9 \xff.bmp";
    WriteBytes(path, "BM");
    ASSERT_TRUE(ApplyDesktopWallpaper(path, WallpaperStyle::Centred));
    const Args arguments = Arguments();
    ASSERT_GE(arguments.size(), 5u);
    // Compared as plain bytes and not through QString, which could not carry these bytes
    // unchanged.
    EXPECT_EQ(std::filesystem::read_symlink(arguments[3]).string(), path);
    EXPECT_TRUE(QRegularExpression("^[A-Za-z0-9/._+-]+\\.bmp$")
                    .match(QString::fromStdString(arguments[3]))
                    .hasMatch())
        << arguments[3];
}

TEST_F(Sway, RefusalOrNoSwaymsgIsAFailure)
{
    // The status affects the recorded calls only; the script still answers a configuration query
    // with exit code 0.
    qputenv("FAKE_SWAYMSG_STATUS", "2");
    EXPECT_FALSE(ApplyDesktopWallpaper("/pics/sea.bmp", WallpaperStyle::Centred));
    EXPECT_FALSE(ApplyDesktopWallpaper(std::nullopt, WallpaperStyle::Centred));
    // Replaces PATH altogether, so no swaymsg is found, neither the fake nor an installed one.
    // TearDown puts the old value back.
    qputenv("PATH", QByteArray::fromStdString(data_.Dir()));
    EXPECT_FALSE(ApplyDesktopWallpaper("/pics/sea.bmp", WallpaperStyle::Centred));
}

// There is no fixture here to clear the forced back end, so the test does it itself. The check is
// an EXPECT, which lets the test run on to that last line even when it fails.
TEST(UnknownBackEnd, AppliesNothing)
{
    ForceWallpaperBackEnd("no-such-desktop");
    EXPECT_FALSE(ApplyDesktopWallpaper("/pics/sea.bmp", WallpaperStyle::Centred));
    ForceWallpaperBackEnd("");
}

} // namespace
} // namespace pictoday::testing

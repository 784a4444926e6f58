// GNOME, Cinnamon and MATE against real GSettings: the keyfile backend in the
// sandbox's XDG_CONFIG_HOME, read back by `gsettings` in another process.
// Each apply runs in a child, since a process fixes its schemas and backend
// at first use.
// GLib before Qt, whose keyword macros clash with its headers.
#include <gio/gio.h>

#include <QCoreApplication>
#include <QUrl>
#include <gtest/gtest.h>

#include "Helpers.h"

namespace pictoday::testing {
namespace {

// Starts from the process's own environment, so the sandbox's XDG_CONFIG_HOME carries over. The
// child that applies and the `gsettings` that reads back must agree on both backend and folder, or
// the check would look into another store.
QProcessEnvironment KeyfileEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GSETTINGS_BACKEND", "keyfile");
    return env;
}

// Starts this same test binary in its --apply mode and returns its exit code: 0 for applied, 1 for
// not. No path becomes "-", the request to reset. A crash is reported on its own, because GLib
// aborts the process on a missing schema or key and the exit code alone would not tell that apart.
int ApplyInChild(const std::string& backEnd, const std::optional<std::string>& path,
                 const char* style, const QProcessEnvironment& env = KeyfileEnvironment())
{
    const Outcome run = RunProgram(QCoreApplication::applicationFilePath(),
                                   {"--apply", QString::fromStdString(backEnd),
                                    path ? QString::fromStdString(*path) : QStringLiteral("-"),
                                    QString::fromLatin1(style)},
                                   env);
    EXPECT_FALSE(run.crashed) << backEnd << " aborted";
    return run.exitCode;
}

// The stored string, decoded from the text `gsettings get` prints.
std::string Stored(const char* schema, const char* key,
                   const QProcessEnvironment& env = KeyfileEnvironment())
{
    const Outcome run = RunProgram("gsettings", {"get", schema, key}, env);
    EXPECT_EQ(run.exitCode, 0) << schema << " " << key;
    // The tool prints GVariant text, with quotes and escapes, so it is parsed rather than
    // stripped: 'zoom' in quotes becomes zoom. Enum keys are printed as a quoted nick too, so they
    // pass through the same way.
    GVariant* value = g_variant_parse(G_VARIANT_TYPE_STRING, run.out.trimmed().toUtf8().constData(),
                                      nullptr, nullptr, nullptr);
    // Text that is not a string literal parses to null; the marker then shows the raw output in
    // the failed comparison.
    if (!value)
        return "<unparsable: " + run.out.toStdString() + ">";
    // Copied before the unref, since the characters belong to the variant.
    std::string text = g_variant_get_string(value, nullptr);
    g_variant_unref(value);
    return text;
}

// What a key holds in a settings folder nobody has written to.
std::string Default(const char* schema, const char* key)
{
    TempDir fresh;
    QProcessEnvironment env = KeyfileEnvironment();
    // With no settings file in this folder, `gsettings` falls back to the default the schema
    // gives. The folder has to last until Stored has returned.
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(fresh.Dir()));
    return Stored(schema, key, env);
}

// Checks the form of the URI as well as decoding it: a space has to appear as %20, while the
// percent sign itself may stand. Bytes are compared as unsigned so that those above 0x7f are
// caught instead of turning negative.
std::string FromUri(const std::string& uri)
{
    const QUrl url(QString::fromStdString(uri), QUrl::StrictMode);
    EXPECT_TRUE(url.isValid()) << uri;
    EXPECT_EQ(url.scheme(), "file") << uri;
    // Nothing a URI must escape is left raw.
    for (const unsigned char c : uri)
        EXPECT_TRUE(c > ' ' && c < 0x7f && c != '"' && c != '\\' && c != '`') << uri;
    return url.toLocalFile().toStdString();
}

// One desktop's row of test data. When uri is false the picture key holds a plain path; a null
// darkKey means there is no second key to check.
struct Desktop {
    const char* backEnd;
    const char* schema;
    const char* pictureKey;
    bool uri;
    const char* darkKey;
    friend void PrintTo(const Desktop& d, std::ostream* os) { *os << d.backEnd; }
};

const Desktop kDesktops[] = {
    {"gnome", "org.gnome.desktop.background", "picture-uri", true, "picture-uri-dark"},
    {"cinnamon", "org.cinnamon.desktop.background", "picture-uri", true, nullptr},
    {"mate", "org.mate.background", "picture-filename", false, nullptr},
};

class GSettingsDesktop : public ::testing::TestWithParam<Desktop> {};

// Applies two styles in turn to the same store, so the second must overwrite the first, then
// resets and expects the schema's own values back. Both keys are read after each step, since
// picture and mode are stored apart.
TEST_P(GSettingsDesktop, StoresThePictureAndModeThenResets)
{
    const Desktop& d = GetParam();
    TempDir dir;
    // No file is written at this path, so applying has to succeed without one.
    const std::string path = dir / kAwkwardName;
    // Read from a fresh folder, so the values hold even if an earlier test has left settings in
    // the sandbox.
    const std::string defaultPicture = Default(d.schema, d.pictureKey);
    const std::string defaultOptions = Default(d.schema, "picture-options");

    for (const auto& [style, option] : {std::pair{"centred", "centered"}, {"tiled", "wallpaper"}}) {
        ASSERT_EQ(ApplyInChild(d.backEnd, path, style), 0) << style;
        const std::string picture = Stored(d.schema, d.pictureKey);
        EXPECT_EQ(d.uri ? FromUri(picture) : picture, path) << style;
        // The dark key must hold the very same text as the light one, or the picture would change
        // with the colour scheme.
        if (d.darkKey) {
            EXPECT_EQ(Stored(d.schema, d.darkKey), picture) << style;
        }
        EXPECT_EQ(Stored(d.schema, "picture-options"), option) << style;
    }

    ASSERT_EQ(ApplyInChild(d.backEnd, std::nullopt, "centred"), 0);
    EXPECT_EQ(Stored(d.schema, d.pictureKey), defaultPicture);
    if (d.darkKey) {
        EXPECT_EQ(Stored(d.schema, d.darkKey), Default(d.schema, d.darkKey));
    }
    EXPECT_EQ(Stored(d.schema, "picture-options"), defaultOptions);
}

// A name that is not UTF-8: a URI spells out its bytes; a plain-path key
// (a GSettings string holds UTF-8 only) is refused and left as it was,
// never set to another file's name.
TEST_P(GSettingsDesktop, NamesThatAreNotUtf8NameTheirFileOrAreRefused)
{
    const Desktop& d = GetParam();
    TempDir dir;
    // A hex escape runs on as long as hex digits follow; the space and the dot end these two,
    // leaving the single bytes E9 and FF.
    const std::string path = dir / "caf\xe9 \xff.bmp";
    WriteBytes(dir / "path", path);
    // Read before applying, as the refusal is judged by the key still holding this value.
    const std::string before = Stored(d.schema, d.pictureKey);
    const int status = ApplyInChild(d.backEnd, "@" + (dir / "path"), "centred");
    if (!d.uri) {
        EXPECT_EQ(status, 1);
        EXPECT_EQ(Stored(d.schema, d.pictureKey), before);
        return;
    }
    ASSERT_EQ(status, 0);
    const std::string uri = Stored(d.schema, d.pictureKey);
    const QUrl url(QString::fromStdString(uri), QUrl::StrictMode);
    EXPECT_EQ(url.scheme(), "file") << uri;
    // The path is taken still encoded and decoded to bytes here: %E9 and %FF are not valid UTF-8,
    // so decoding them into a QString would lose them.
    const QByteArray encoded = url.path(QUrl::FullyEncoded).toLatin1();
    EXPECT_EQ(QByteArray::fromPercentEncoding(encoded).toStdString(), path) << uri;
}

// GLib looks for compiled schemas below the data folders and in GSETTINGS_SCHEMA_DIR, so all three
// variables have to be changed to hide the installed ones. Applying and resetting must both exit
// with 1, and ApplyInChild adds the check that the child did not crash.
TEST_P(GSettingsDesktop, MissingSchemaIsAFailureNotAnAbort)
{
    TempDir empty;
    QProcessEnvironment env = KeyfileEnvironment();
    env.insert("XDG_DATA_DIRS", QString::fromStdString(empty.Dir()));
    env.insert("XDG_DATA_HOME", QString::fromStdString(empty.Dir()));
    env.remove("GSETTINGS_SCHEMA_DIR");
    EXPECT_EQ(ApplyInChild(GetParam().backEnd, "/x.bmp", "tiled", env), 1);
    EXPECT_EQ(ApplyInChild(GetParam().backEnd, std::nullopt, "tiled", env), 1);
}

INSTANTIATE_TEST_SUITE_P(Desktops, GSettingsDesktop, ::testing::ValuesIn(kDesktops),
                         [](const auto& info) { return std::string(info.param.backEnd); });

// A schema folder holding only an older GNOME schema, one without the dark
// picture key.
class OlderGnomeSchema : public ::testing::Test {
protected:
    // Defines the GNOME schema's real id with only two keys, so the gnome back end finds it but
    // meets no picture-uri-dark. GLib reads only the compiled form, hence the compiler run,
    // without which none of the tests here could say anything.
    void SetUp() override
    {
        WriteBytes(dir_ / "older.gschema.xml", R"(<schemalist>
  <enum id="test.options">
    <value nick="none" value="0"/><value nick="wallpaper" value="1"/>
    <value nick="centered" value="2"/><value nick="zoom" value="5"/>
  </enum>
  <schema id="org.gnome.desktop.background" path="/org/gnome/desktop/background/">
    <key name="picture-uri" type="s"><default>'file:///old-default.png'</default></key>
    <key name="picture-options" enum="test.options"><default>'zoom'</default></key>
  </schema>
</schemalist>
)");
        ASSERT_EQ(RunProgram("glib-compile-schemas", {QString::fromStdString(dir_.Dir())}).exitCode,
                  0);
        env_ = KeyfileEnvironment();
        env_.insert("XDG_DATA_DIRS", QString::fromStdString(empty_.Dir()));
        env_.insert("XDG_DATA_HOME", QString::fromStdString(empty_.Dir()));
        env_.insert("GSETTINGS_SCHEMA_DIR", QString::fromStdString(dir_.Dir()));
        // Its own settings file, since the keys differ from the system schema's.
        env_.insert("XDG_CONFIG_HOME", QString::fromStdString(config_.Dir()));
    }

    // The compiled schema, the folder that stands for all data folders, and the settings file's
    // home. As members they last through every child process of a test.
    TempDir dir_, empty_, config_;
    QProcessEnvironment env_;
};

// GLib aborts when a key missing from the schema is written, so success here shows that the dark
// key was left alone. The readers get the same env_, without which they would look at the system's
// schema and another store. The reset returns to the default written in SetUp.
TEST_F(OlderGnomeSchema, SetsTheKeysItHas)
{
    ASSERT_EQ(ApplyInChild("gnome", "/pics/sea.bmp", "tiled", env_), 0);
    EXPECT_EQ(Stored("org.gnome.desktop.background", "picture-uri", env_), "file:///pics/sea.bmp");
    EXPECT_EQ(Stored("org.gnome.desktop.background", "picture-options", env_), "wallpaper");
    ASSERT_EQ(ApplyInChild("gnome", std::nullopt, "tiled", env_), 0);
    EXPECT_EQ(Stored("org.gnome.desktop.background", "picture-uri", env_),
              "file:///old-default.png");
}

// The folder holds the GNOME schema alone, so the other two back ends must report failure rather
// than write to it.
TEST_F(OlderGnomeSchema, OtherDesktopsFindNoSchema)
{
    EXPECT_EQ(ApplyInChild("cinnamon", "/pics/sea.bmp", "tiled", env_), 1);
    EXPECT_EQ(ApplyInChild("mate", "/pics/sea.bmp", "centred", env_), 1);
}

} // namespace
} // namespace pictoday::testing

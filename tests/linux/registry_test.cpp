/*
 * Tests a registry kept in ordinary files: the user's values in a REGEDIT4 text file below
 * XDG_CONFIG_HOME, and the machine-wide logon list as a desktop file in the autostart folder of
 * the first XDG_CONFIG_DIRS entry. The fixture points both variables into a temporary folder
 * before a test touches the store. Tests write through the TRegistry wrapper, or straight through
 * the store where the type and raw bytes matter, and then look at the files themselves. Logon
 * entries are also validated and started by child processes, whose output shows which path was
 * really run.
 */
#include <gtest/gtest.h>
#include <climits>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "RegistryWrapperCases.h"
#include "ScopedEnv.h"
#include "TempDir.h"
#include "platform/RegistryStore.h"
#include "settings/Registry.h"

using namespace pictoday;
using namespace std::string_literals;

namespace {

// What a child process left behind. The status stays -1 unless the child exited by itself, so a
// failed pipe or fork and a death by signal can be told from an exit code; 127 also comes from a
// program that could not be executed.
struct Ran {
    int status = -1;
    std::string out;
};

// Runs a program from PATH with an argument vector; its standard output,
// with standard error too when asked, is collected.
Ran RunProgram(const std::vector<std::string>& args, bool withErrors)
{
    // These pointers lead into the strings of args, which the caller keeps alive for the whole
    // call. The cast only suits the signature of execvp, which does not change the strings.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    // execvp finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        if (withErrors)
            dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        execvp(argv[0], argv.data());
        // Reached only if execvp failed. _exit skips the exit handlers and the flushing of stdio
        // buffers copied from the test process, which would otherwise print its pending output
        // twice.
        _exit(127);
    }
    // The parent must give up its own write end, or the read below would never see the end of the
    // output. If fork failed this was the last write end, so the loop ends at once.
    close(out[1]);
    Ran ran;
    char buffer[4096];
    // The output is drained before waiting for the child, because a child that fills the pipe
    // would block and never exit. A read interrupted by a signal is tried again; another error
    // ends the loop.
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            ran.out.append(buffer, std::size_t(n));
        else if (errno != EINTR)
            break;
    }
    close(out[0]);
    int status = 0;
    // The test on pid matters after a failed fork: waitpid with -1 would wait for any child at
    // all.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        ran.status = WEXITSTATUS(status);
    return ran;
}

// Finds the copies of a store file by prefix: for HKEY_CURRENT_USER.reg, the names that start with
// HKEY_CURRENT_USER.reg.bad- in the same folder. The folder must exist, since directory_iterator
// throws if it does not.
std::vector<std::string> CopiesBeside(const std::string& file)
{
    std::vector<std::string> copies;
    const std::filesystem::path path(file);
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        if (entry.path().filename().string().starts_with(path.filename().string() + ".bad-"))
            copies.push_back(entry.path());
    return copies;
}

// Each test gets its own user store and its own machine-wide config folder,
// inside the sandbox's temporary folder.
class Registry : public ::testing::Test {
protected:
    // Declared first because the two variables below are built from it; members are destroyed in
    // reverse order, so the folder outlives them.
    TempDir tmp;
    ScopedEnv config{"XDG_CONFIG_HOME", tmp / "config"};
    // Two folders joined by a colon, so that a test can tell that the logon entry goes to the
    // first and leaves the second alone.
    ScopedEnv dirs{"XDG_CONFIG_DIRS", tmp / "xdg" + ":" + tmp / "second"};
    // The store goes by the variables as they are when it is used: some tests change them after
    // this reference is bound and expect the change to take effect.
    IRegistryStore& store = SystemRegistryStore();

    std::string StoreFile() const { return tmp / "config/pictoday/HKEY_CURRENT_USER.reg"; }
    std::string AutostartFile() const { return tmp / "xdg/autostart/Pictoday.desktop"; }

    // Puts a value of any type and bytes in place, beneath the wrapper.
    void Seed(const std::string& key, const std::string& name, RegType type,
              const std::string& data)
    {
        // If this ASSERT fails it leaves Seed alone and the calling test carries on. The data is
        // stored as given, so a caller has to supply the closing NUL of a text and the four
        // little-endian bytes of a number.
        const auto handle = store.OpenKey(HKEY_CURRENT_USER, key, true);
        ASSERT_TRUE(handle) << key;
        EXPECT_TRUE(store.SetValue(*handle, name, type, data)) << name;
        store.CloseKey(*handle);
    }

    std::optional<RegValue> Query(const std::string& key, const std::string& name)
    {
        return wrapper_cases::QueryValue(store, key, name);
    }
};

} // namespace

TEST_F(Registry, WrapperOverTheUserStore)
{
    wrapper_cases::CheckWrapperOverStore(store);
    // Only the logon list is machine-wide here: other such keys cannot be opened.
    const auto otherMachineKey = [](TRegistry& r) {
        r.SetRootKey(HKEY_LOCAL_MACHINE);
        return wrapper_cases::Text(r.OpenKey("Software\\Other", true));
    };
    // Opening such a key answers false, even when asked to create it, and raises no error.
    EXPECT_EQ(wrapper_cases::Outcome(store, otherMachineKey), "false");
}

TEST_F(Registry, StoreFileIsRegeditTextThatKeepsEveryValueExactly)
{
    // The s suffix keeps NUL bytes inside and at the end of the data, which a plain literal turned
    // into a string would cut off. The number 15 is given as 0f 00 00 00 and appears in the file
    // as dword:0000000f.
    const struct {
        const char* name;
        RegType type;
        std::string data;
    } values[] = {
        {"n", REG_DWORD, "\x0f\0\0\0"s},
        {"", REG_SZ, "default\0"s},
        {"path \"q\"", REG_SZ, "c:\\pics\\a.bmp\0"s},
        {"exp", REG_EXPAND_SZ, "%A%\0"s},
        {"nul", REG_SZ, "a\0b\0"s}, // no quoted form holds these three
        {"bare", REG_SZ, "ab"},
        {"short", REG_DWORD, "\x01"},
        {"bin", REG_BINARY, "\xff\x00"s},
        {"odd", 0x1b, ""},
        {"long", REG_BINARY, std::string(30, '\x5a')},
    };
    for (const auto& v : values)
        Seed("Software\\Fmt", v.name, v.type, v.data);
    // A line feed inside a text cannot stand between quotes in a file that is read line by line,
    // so this text is written as hex too.
    Seed("Software\\Fmt\\Sub", "line", REG_SZ, "a\nb\0"s);

    // Software has no values of its own but still gets a header. Data that its type's usual form
    // cannot carry falls back to hex with the type in brackets, as the one-byte number does in
    // hex(4). The 30 bytes of "long" are broken after 22, where the line with its backslash has
    // reached 78 characters; the other 8 follow, indented by two blanks.
    EXPECT_EQ(ReadBytes(StoreFile()),
              "REGEDIT4\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software]\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Fmt]\n"
              "\"n\"=dword:0000000f\n"
              "@=\"default\"\n"
              "\"path \\\"q\\\"\"=\"c:\\\\pics\\\\a.bmp\"\n"
              "\"exp\"=hex(2):25,41,25,00\n"
              "\"nul\"=hex(1):61,00,62,00\n"
              "\"bare\"=hex(1):61,62\n"
              "\"short\"=hex(4):01\n"
              "\"bin\"=hex:ff,00\n"
              "\"odd\"=hex(1b):\n"
              "\"long\"=hex:5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,5a,\\\n"
              "  5a,5a,5a,5a,5a,5a,5a,5a\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\Fmt\\Sub]\n"
              "\"line\"=hex(1):61,0a,62,00\n");

    // Every query parses the file again: each value comes back byte for byte.
    for (const auto& v : values) {
        const std::optional<RegValue> back = Query("Software\\Fmt", v.name);
        ASSERT_TRUE(back) << v.name;
        EXPECT_EQ(back->type, v.type) << v.name;
        EXPECT_EQ(back->data, v.data) << v.name;
    }
    EXPECT_EQ(Query("Software\\Fmt\\Sub", "line")->data, "a\nb\0"s);

    struct stat st {};
    ASSERT_EQ(stat(StoreFile().c_str(), &st), 0);
    // The store is private to its owner: no other account may read the file or enter its folder.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((tmp / "config/pictoday").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

namespace {

// "\\a" once per level.
std::string Levels(std::size_t n)
{
    // Levels(3) gives \a\a\a, with a leading backslash, ready to follow a root's name.
    std::string path;
    for (std::size_t i = 0; i < n; ++i)
        path += "\\a";
    return path;
}

// A text of `bytes` bytes, its NUL the last, as hex data.
std::string HexText(std::size_t bytes)
{
    // HexText(3) gives 61,61,00, which is the text "aa" and its NUL.
    std::string hex;
    for (std::size_t i = 1; i < bytes; ++i)
        hex += "61,";
    return hex + "00";
}

} // namespace

TEST_F(Registry, MalformedStoreFileKeepsWhatParsesAndIsCopiedBeforeTheFirstRewrite)
{
    const struct {
        const char* what;
        std::string head;
        std::string line;
    } cases[] = {
        {"stray text", "REGEDIT4", "garbage"},
        {"bad number", "REGEDIT4", "\"x\"=dword:xyz"},
        {"number of nine digits", "REGEDIT4", "\"x\"=dword:123456789"},
        {"unterminated name", "REGEDIT4", "\"x=1"},
        {"unterminated text", "REGEDIT4", "\"x\"=\"open"},
        {"unknown escape", "REGEDIT4", "\"x\"=\"a\\q\""},
        {"bad hex byte", "REGEDIT4", "\"x\"=hex:1,2,zz"},
        {"bad hex type", "REGEDIT4", "\"x\"=hex(zz):01"},
        {"trailing comma", "REGEDIT4", "\"x\"=hex:01,"},
        {"continuation into a header", "REGEDIT4", "\"x\"=hex:01,\\"},
        {"deletion line", "REGEDIT4", "\"x\"=-"},
        {"key deletion", "REGEDIT4", "[-HKEY_CURRENT_USER\\Software\\M]"},
        {"another root, with a value", "REGEDIT4", "[HKEY_LOCAL_MACHINE\\Software]\n\"x\"=dword:1"},
        {"empty key part", "REGEDIT4", "[HKEY_CURRENT_USER\\a\\\\b]"},
        {"unclosed header", "REGEDIT4", "[HKEY_CURRENT_USER\\Software\\M"},
        {"binary junk", "REGEDIT4", "\x01\xff\xfe\0junk\r"s},
        {"key part past 255 characters", "REGEDIT4",
         "[HKEY_CURRENT_USER\\Software\\" + std::string(256, 'k') + "]\n\"x\"=dword:1"},
        {"key 513 levels deep", "REGEDIT4",
         "[HKEY_CURRENT_USER" + Levels(513) + "]\n\"x\"=dword:1"},
        {"header of 100,000 parts", "REGEDIT4",
         "[HKEY_CURRENT_USER" + Levels(100000) + "]\n\"x\"=dword:1"},
        {"value name past 16,383 characters", "REGEDIT4",
         "\"" + std::string(16384, 'x') + "\"=dword:1"},
        {"text longer than any path", "REGEDIT4",
         "\"x\"=\"/" + std::string(PATH_MAX - 1, 'p') + "\""},
        {"expandable text longer than any path", "REGEDIT4",
         "\"x\"=hex(2):" + HexText(PATH_MAX + 1)},
        {"no REGEDIT4 line", "", ""},
        {"binary junk at the start",
         "\x7f"
         "ELF\x02\x01\0\0"s,
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the copies of the previous case as well, or the count of exactly one copy below
        // would be wrong.
        std::filesystem::remove_all(tmp / "config");
        std::filesystem::create_directories(tmp / "config/pictoday");
        // The bad line stands between two sections of the same key. The second header opens the
        // key again, so "after" can be found even when the bad line was itself a header, or a
        // continuation that must not swallow the header following it.
        const std::string original =
            c.head + "\n[HKEY_CURRENT_USER\\Software\\M]\n\"before\"=dword:1\n" + c.line +
            "\n[HKEY_CURRENT_USER\\Software\\M]\n\"after\"=\"2\"\n";
        WriteBytes(StoreFile(), original);

        TRegistry reg(store);
        ASSERT_TRUE(reg.OpenKey("\\Software\\M", false));
        EXPECT_EQ(reg.ReadInteger("before"), 1);
        EXPECT_EQ(reg.ReadString("after"), "2");
        // A malformed value is dropped whole, not read in part. Where the bad line is a header,
        // the "x" beneath it must not slip into the key that was open before.
        EXPECT_FALSE(reg.ValueExists("x"));
        EXPECT_TRUE(CopiesBeside(StoreFile()).empty()) << "reading made a copy";

        // The first write has to replace the file and would lose the lines that did not parse, so
        // the original is copied aside first.
        reg.WriteInteger("new", 3);
        reg.WriteInteger("newer", 4); // the rewritten file parses: no second copy
        const std::vector<std::string> copies = CopiesBeside(StoreFile());
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(ReadBytes(copies.front()), original);
        // 1 + 3 + 4 = 8: the value that was there before and both new ones have survived the
        // rewrites.
        EXPECT_EQ(reg.ReadInteger("before") + reg.ReadInteger("new") + reg.ReadInteger("newer"), 8);
        EXPECT_EQ(reg.ReadString("after"), "2");
    }
}

// The longest path is still a text like any other, in both of its forms.
TEST_F(Registry, ATextAsLongAsTheLongestPathReadsBackClean)
{
    // The slash and PATH_MAX - 2 letters make PATH_MAX - 1 characters, and the NUL brings the text
    // to PATH_MAX bytes. One letter more is among the malformed cases above.
    const std::string path = "/" + std::string(PATH_MAX - 2, 'p');
    std::filesystem::create_directories(tmp / "config/pictoday");
    WriteBytes(StoreFile(), "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\M]\n\"x\"=\"" + path +
                                "\"\n\"y\"=hex(2):" + HexText(PATH_MAX) + "\n");
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey("\\Software\\M", false));
    EXPECT_TRUE(reg.ReadString("x") == path);
    EXPECT_EQ(reg.ReadString("y"), std::string(PATH_MAX - 1, 'a'));
    // A write is needed to show that the file counted as well formed, because reading alone never
    // makes a copy.
    reg.WriteInteger("new", 1);
    EXPECT_TRUE(CopiesBeside(StoreFile()).empty());
}

TEST_F(Registry, TheSystemRegistrysLimitsHoldForKeysAndValueNames)
{
    // Drops the leading backslash, since the loop below puts one before each key.
    const std::string deep = Levels(512).substr(1);
    const struct {
        const char* what;
        std::string key;
        std::string name;
        bool stored;
    } cases[] = {
        {"key part of 255 characters", "Software\\" + std::string(255, 'k'), "v", true},
        {"key part of 256 characters", "Software\\" + std::string(256, 'k'), "v", false},
        {"512 levels", deep, "v", true},
        {"513 levels", deep + "\\a", "v", false},
        {"value name of 16,383 characters", "Software\\N", std::string(16383, 'n'), true},
        {"value name of 16,384 characters", "Software\\N", std::string(16384, 'n'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(tmp / "config");
        TRegistry reg(store);
        const bool opened = reg.OpenKey("\\" + c.key, true);
        // A key beyond the limits and a name beyond the limits end in the same error: writing
        // raises it whether or not the key could be opened, which is why the result of OpenKey is
        // checked only for the stored cases.
        try {
            reg.WriteInteger(c.name, 5);
            EXPECT_TRUE(c.stored) << "stored past the limit";
        } catch (const ERegistryException& e) {
            EXPECT_FALSE(c.stored) << e.what();
            EXPECT_EQ(e.what(), "Failed to set data for '" + c.name + "'");
        }
        if (!c.stored)
            continue;
        EXPECT_TRUE(opened);
        // What was stored reads back clean: a rewrite keeps no copy.
        TRegistry again(store);
        ASSERT_TRUE(again.OpenKey("\\" + c.key, false));
        EXPECT_EQ(again.ReadInteger(c.name), 5);
        // The value must differ from the stored 5, since writing an equal one would leave the file
        // alone and prove nothing about a rewrite.
        again.WriteInteger(c.name, 6);
        EXPECT_TRUE(CopiesBeside(StoreFile()).empty());
    }
}

TEST_F(Registry, StoreThatCannotBeWrittenFailsTheWrite)
{
    // Root may write anywhere, so no file mode can refuse it: the store's
    // folder is put below a regular file, where no folder can be made.
    WriteBytes(tmp / "plain", "");
    {
        // Holds for this block only; the part after it needs the usual folder back to seed a
        // value.
        ScopedEnv blocked("XDG_CONFIG_HOME", tmp / "plain/config");
        TRegistry reg(store);
        EXPECT_FALSE(reg.OpenKey("\\Software\\Tarvenn\\Pictoday\\Setup", true));
        try {
            reg.WriteInteger("top", 1);
            ADD_FAILURE() << "no error";
        } catch (const ERegistryException& e) {
            EXPECT_STREQ(e.what(), "Failed to set data for 'top'");
        }
    }
    // A store file without write bits is refused by the store itself, root or not.
    Seed("Software\\Setup", "top", REG_DWORD, "\x01\0\0\0"s);
    const std::string before = ReadBytes(StoreFile());
    chmod(StoreFile().c_str(), 0444);
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Setup", false));
    EXPECT_THROW(reg.WriteInteger("top", 2), ERegistryException);
    EXPECT_EQ(ReadBytes(StoreFile()), before);
}

TEST_F(Registry, WritingTheSameValueAgainLeavesTheFileAlone)
{
    // A save puts a new file in place of the old one, so a changed inode number shows a rewrite.
    // Each number is compared just with that of the file directly before it, because a number that
    // has been freed may be used again.
    const auto inode = [this] {
        struct stat st {};
        return stat(StoreFile().c_str(), &st) == 0 ? st.st_ino : ino_t(0);
    };
    TRegistry reg(store);
    ASSERT_TRUE(reg.OpenKey("\\Control Panel\\Desktop", true));
    reg.WriteString("TileWallpaper", "1");
    const ino_t first = inode();
    reg.WriteString("TileWallpaper", "1");
    EXPECT_EQ(inode(), first) << "an unchanged value rewrote the file";
    reg.WriteInteger("TileWallpaper", 1); // another type is a change
    EXPECT_NE(inode(), first);
    const ino_t second = inode();
    reg.WriteString("TileWallpaper", "0");
    EXPECT_NE(inode(), second);
    EXPECT_EQ(reg.ReadString("TileWallpaper"), "0");

    // Unchanged or not, a file without write bits refuses.
    chmod(StoreFile().c_str(), 0444);
    // The stored value is already "0", so the refusal must come before the check that would skip
    // an unchanged write.
    EXPECT_THROW(reg.WriteString("TileWallpaper", "0"), ERegistryException);

    // So does a link that another account put in its place, which a save
    // would not follow. The link is handed to uid 65534 with lchown, which
    // needs root (as the tests run in CI).
    if (geteuid() != 0)
        return;
    // Gives the write bits back, so that the refusal at the end can come only from the owner of
    // the link.
    chmod(StoreFile().c_str(), 0600);
    std::filesystem::rename(StoreFile(), tmp / "elsewhere.reg");
    std::filesystem::create_symlink(tmp / "elsewhere.reg", StoreFile());
    EXPECT_NO_THROW(reg.WriteString("TileWallpaper", "0")) << "our own link is followed";
    // lchown changes the owner of the link itself; chown would follow it to the store file.
    ASSERT_EQ(lchown(StoreFile().c_str(), 65534, 65534), 0);
    EXPECT_THROW(reg.WriteString("TileWallpaper", "0"), ERegistryException);
}

namespace {

const std::string kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// What EnableAutoRun does, with the program's path given.
void EnableAutoRun(const std::string& program)
{
    // The result of OpenKey is ignored here, as a key that cannot be opened shows up as an
    // exception from WriteString.
    TRegistry reg(SystemRegistryStore());
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    reg.OpenKey(kRunKey, true);
    reg.WriteString("Pictoday", "\"" + program + "\"");
}

} // namespace

TEST_F(Registry, LogonEntryIsADesktopFileThatGLibStartsWithTheExactPath)
{
#ifndef PICTODAY_DESKTOP_EXEC_PROBE
    // Fails instead of skipping, so that a build without the probe cannot pass unnoticed.
    FAIL()
        << "desktop_exec_probe was not built: install libglib2.0-dev (scripts/install-deps --test)";
#else
    // The folder names hold characters with a meaning in the Exec line of a desktop file or in a
    // shell: blanks, quotes, dollar signs, percent codes, backslashes and backticks. Each must
    // reach the started program unchanged.
    const struct {
        std::string folder;
        bool writable;
    } cases[] = {
        {"plain", true},
        {"my dir", true},
        {"quote\"d", true},
        {"dollar$HOME", true},
        {"100%", true},
        {"%f %u", true},
        {"back\\slash", true},
        {"back`tick", true},
        {"a=b", true},
        {"all \"$`\\% ;mixed", true},
        // env, needed for the %, would take a word holding "=" for a variable.
        {"50%=off", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::string program = tmp / ("programs/" + c.folder + "/pictoday");
        std::filesystem::create_directories(std::filesystem::path(program).parent_path());
        // The script prints the path it was started by, so comparing that output with program
        // shows that no character was lost or expanded on the way.
        WriteBytes(program, "#!/bin/sh\nprintf '%s\\n' \"$0\"\n");
        chmod(program.c_str(), 0755);
        // Removes the entry of the previous case; a leftover would spoil the check that a refused
        // path writes no file. Removing a file that is not there is no error.
        std::filesystem::remove(AutostartFile());

        if (!c.writable) {
            try {
                EnableAutoRun(program);
                ADD_FAILURE() << "written";
            } catch (const ERegistryException& e) {
                EXPECT_STREQ(e.what(), "Failed to set data for 'Pictoday'");
            }
            EXPECT_FALSE(std::filesystem::exists(AutostartFile()));
            continue;
        }
        ASSERT_NO_THROW(EnableAutoRun(program));
        // Standard error is collected too, so a mere warning from the validator fails the test as
        // well.
        const Ran valid = RunProgram({"desktop-file-validate", AutostartFile()}, true);
        EXPECT_EQ(valid.status, 0) << valid.out << ReadBytes(AutostartFile());
        EXPECT_EQ(valid.out, "");
        const Ran started = RunProgram({PICTODAY_DESKTOP_EXEC_PROBE, AutostartFile()}, false);
        EXPECT_EQ(started.status, 0);
        EXPECT_EQ(started.out, program + "\n") << ReadBytes(AutostartFile());

        TRegistry reg(store);
        reg.SetRootKey(HKEY_LOCAL_MACHINE);
        reg.OpenKey(kRunKey, false);
        // Reading undoes the quoting of the desktop file and gives back the very text that was
        // written, with its surrounding quotes.
        EXPECT_EQ(reg.ReadString("Pictoday"), "\"" + program + "\"");
    }
#endif
}

TEST_F(Registry, LogonEntryComesAndGoesWithTheValue)
{
    TRegistry reg(store);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg.OpenKey(kRunKey, false)) << "the folder is not there yet";
    // Named from the root or not, in any case.
    ASSERT_TRUE(reg.OpenKey("\\software\\microsoft\\windows\\currentversion\\RUN", true));
    // Opening the key with creation allowed makes room for the list but enters nothing in it.
    EXPECT_FALSE(reg.ValueExists("Pictoday"));
    reg.WriteString("Pictoday", "\"/opt/pictoday/pictoday\"");
    EXPECT_TRUE(std::filesystem::exists(AutostartFile()));
    EXPECT_FALSE(std::filesystem::exists(tmp / "second/autostart"))
        << "only the first folder counts";
    EXPECT_TRUE(reg.ValueExists("Pictoday"));
    EXPECT_FALSE(reg.ValueExists("Other"));

    // A second wrapper has nothing in memory from the first, so what it finds comes from the
    // desktop file.
    TRegistry off(store);
    off.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(off.OpenKey(kRunKey, false));
    EXPECT_TRUE(off.DeleteValue("Pictoday"));
    EXPECT_FALSE(std::filesystem::exists(AutostartFile()));
    EXPECT_FALSE(off.ValueExists("Pictoday"));
    // Deleting a value that is already gone answers false and raises no error.
    EXPECT_FALSE(off.DeleteValue("Pictoday"));
}

TEST_F(Registry, UnwritableAutostartFolderFailsTheWrite)
{
    // As root no mode stops us, so the autostart folder's parent is a
    // regular file: nothing can be made below it.
    WriteBytes(tmp / "plain", "");
    ScopedEnv blocked("XDG_CONFIG_DIRS", tmp / "plain/xdg");
    TRegistry reg(store);
    reg.SetRootKey(HKEY_LOCAL_MACHINE);
    // The key cannot be created, yet the reason surfaces only with the write below, as an
    // exception that names the value.
    EXPECT_FALSE(reg.OpenKey(kRunKey, true));
    try {
        reg.WriteString("Pictoday", "\"/opt/pictoday/pictoday\"");
        ADD_FAILURE() << "no error";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'Pictoday'");
    }
    // Switching it off raises nothing and finds nothing.
    EXPECT_FALSE(reg.OpenKey(kRunKey, false));
    EXPECT_FALSE(reg.ValueExists("Pictoday"));
    EXPECT_FALSE(reg.DeleteValue("Pictoday"));
}

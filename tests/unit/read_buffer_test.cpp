// Reading a day into a buffer the caller keeps: the same bytes and entries as
// a fresh read, no new room while the old one is large enough, and nothing
// left over from the file read before.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "MemoryFileSystem.h"
#include "TempDir.h"
#include "schedule/Errors.h"
#include "schedule/IniFiles32.h"
#include "schedule/Schedule.h"

using namespace pictoday;
using namespace std::chrono;

TEST(FileBufferRead, EachReadHoldsExactlyThatFileAndReusesTheRoom)
{
    TempDir tmp;
    IFileSystem& fs = SystemFileSystem();
    // Sizes around the one spare byte the read asks for, and growth across
    // a buffer already in use.
    const std::string sizes[] = {
        std::string(100, 'a'), "", std::string(1, 'b'), std::string(101, 'c'),
        std::string(202, 'd'), std::string(70000, 'e'), std::string(3, 'f'),
    };
    FileBuffer buffer;
    std::size_t biggest = 0;
    const char* room = nullptr;
    for (const auto& content : sizes) {
        SCOPED_TRACE(content.size());
        WriteBytes(tmp / "file", content);
        const bool fits = content.size() < biggest;
        ASSERT_TRUE(fs.ReadWholeFileInto(tmp / "file", buffer));
        EXPECT_EQ(buffer.View(), content);
        if (fits)
            EXPECT_EQ(buffer.View().data(), room) << "no new room for a file that fits";
        room = buffer.View().data();
        biggest = std::max(biggest, content.size());
    }

    // A file whose size the system does not know ahead (st_size 0).
    ASSERT_TRUE(fs.ReadWholeFileInto("/proc/self/cmdline", buffer));
    EXPECT_EQ(buffer.View(), *fs.ReadWholeFile("/proc/self/cmdline"));
    EXPECT_FALSE(buffer.View().empty());

    // What cannot be read leaves nothing of the last file behind. A pipe
    // stands for a file that cannot be opened (root reads every mode).
    ASSERT_EQ(mkfifo((tmp / "pipe").c_str(), 0644), 0);
    std::filesystem::create_directory(tmp / "folder");
    for (const std::string bad : {"missing", "pipe", "folder"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(fs.ReadWholeFileInto(tmp / bad, buffer));
        EXPECT_TRUE(buffer.View().empty());
        ASSERT_TRUE(fs.ReadWholeFileInto(tmp / "file", buffer));
    }
}

TEST(FileBufferRead, EngineOnAKeptBufferReadsAndWritesAsOneThatOwnsItsBytes)
{
    const std::string file = "/data/shedule.dat";
    const std::string other = "/data/other.dat";
    const Date day = year{2004} / 3 / 5;
    const struct {
        const char* name;
        std::optional<std::string> content;
    } cases[] = {
        {"no file", std::nullopt},
        {"empty", ""},
        {"the day", "\r\n[05\\03\\2004]\r\nWall=/a.bmp\r\nTile=1\r\n"},
        {"bare LFs, unended", "x\n[05\\03\\2004]\nTile=-1\nWall=/b.bmp"},
        {"no entry", "[05\\03\\2004]\r\nWall=Pas de papier\r\nTile=1\r\n"},
    };
    FileBuffer scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem files;
        if (c.content)
            files.files[file] = *c.content;
        files.files[other] = std::string(5000, 'o');
        const auto fresh = ReadScheduleEntry(files, file, day);
        const auto kept = ReadScheduleEntry(files, file, day, scratch);
        ASSERT_EQ(kept.has_value(), fresh.has_value());
        if (fresh) {
            EXPECT_EQ(kept->Wall, fresh->Wall);
            EXPECT_EQ(kept->DisplayMode, fresh->DisplayMode);
        }

        // A write takes the bytes over: the buffer may then hold another file.
        MemoryFileSystem owned = files;
        TIniFile32 a(file, files, scratch), b(file, owned);
        EXPECT_EQ(a.Lines(), b.Lines());
        a.WriteString("05\\03\\2004", "Tile", "0");
        b.WriteString("05\\03\\2004", "Tile", "0");
        ASSERT_TRUE(files.ReadWholeFileInto(other, scratch));
        a.WriteString("06\\03\\2004", "Wall", "/c.bmp");
        b.WriteString("06\\03\\2004", "Wall", "/c.bmp");
        EXPECT_EQ(files.files[file], owned.files[file]);
        EXPECT_EQ(a.Lines(), b.Lines());
    }

    MemoryFileSystem files;
    files.files[file] = "";
    files.unreadable.insert(file);
    EXPECT_THROW(TIniFile32(file, files, scratch), EFOpenError);
}

// The engine on a buffer the caller keeps: the same entries as a fresh read
// wherever the parts of a read end, and a write that takes the bytes over.
// (The disk's own reads into such a buffer are in tests/linux.)
#include <gtest/gtest.h>

#include "MemoryFileSystem.h"
#include "core/Errors.h"
#include "schedule/IniFiles32.h"
#include "schedule/Schedule.h"

using namespace pictoday;
using namespace std::chrono;

TEST(FileBufferRead, EngineOnAKeptBufferReadsAndWritesAsOneThatOwnsItsBytes)
{
    const std::string file = "/data/shedule.dat";
    const std::string other = "/data/other.dat";
    const Date day = year{2004} / 3 / 5;
    const struct {
        const char* name;
        std::optional<std::string> content;
        std::optional<ScheduleEntry> entry;
    } cases[] = {
        {"no file", std::nullopt, std::nullopt},
        {"empty", "", std::nullopt},
        {"the day", "\r\n[05\\03\\2004]\r\nWall=/a.bmp\r\nTile=1\r\n", {{"/a.bmp", 1}}},
        {"bare LFs, unended", "x\n[05\\03\\2004]\nTile=-1\nWall=/b.bmp", {{"/b.bmp", -1}}},
        {"CRs alone", "[05\\03\\2004]\rWall=/b.bmp\rTile=1", {{"/b.bmp", 1}}},
        {"no entry", "[05\\03\\2004]\r\nWall=Pas de papier\r\nTile=1\r\n", std::nullopt},
        {"Tile only", "[05\\03\\2004]\r\nTile=1\r\n", std::nullopt},
        // Each key's first line in the section counts, whatever comes between.
        {"Tile first, Wall twice",
         "[05\\03\\2004]\r\nTile=1\r\nWall=/a.bmp\r\nTile=0\r\nWall=/b.bmp\r\n",
         {{"/a.bmp", 1}}},
        {"names that only start alike",
         "[05\\03\\2004]\r\nWallpaper=/x.bmp\r\nWall =/y.bmp\r\nTile=x\r\nWall=/a.bmp\r\n",
         {{"/a.bmp", 0}}},
        // A "[" in a value stays in it; one in a name part ends the section.
        {"brackets",
         "[05\\03\\2004]\r\nWall=/[2004] sea/a.bmp\r\nTi[le=2\r\nTile=1\r\n",
         {{"/[2004] sea/a.bmp", 0}}},
        {"the next day first",
         "[05\\03\\2004]\r\nWall=/a.bmp\r\n[06\\03\\2004]\r\nTile=1\r\n[05\\03\\2004]\r\nTile=1",
         {{"/a.bmp", 0}}},
    };
    FileBuffer scratch;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFileSystem files;
        if (c.content)
            files.files[file] = *c.content;
        files.files[other] = std::string(5000, 'o');
        const auto expect = [&](const std::optional<ScheduleEntry>& entry) {
            ASSERT_EQ(entry.has_value(), c.entry.has_value());
            if (entry) {
                EXPECT_EQ(entry->Wall, c.entry->Wall);
                EXPECT_EQ(entry->DisplayMode, c.entry->DisplayMode);
            }
        };
        expect(ReadScheduleEntry(files, file, day));
        expect(ReadScheduleEntry(files, file, day, scratch));
        // Read in parts, the read stops once the day's lines are in: a part
        // may end inside any line, between CR and LF, or inside a value.
        for (const std::size_t part : {1, 2, 3, 5, 8, 13}) {
            SCOPED_TRACE(part);
            files.readPart = part;
            expect(ReadScheduleEntry(files, file, day, scratch));
        }
        files.readPart = 0;

        // A write takes the bytes over: the buffer may then hold another file.
        MemoryFileSystem owned = files;
        TIniFile32 a(file, files, scratch, "05\\03\\2004"), b(file, owned);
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
    EXPECT_THROW(TIniFile32(file, files, scratch, "05\\03\\2004"), EFOpenError);
    EXPECT_THROW(ReadScheduleEntry(files, file, day, scratch), EFOpenError);
}

// The header looked for while the bytes arrive is the one the whole file
// gives, wherever the parts of the read end.
TEST(FileBufferRead, HeaderFoundWhileReadingIsTheFirstWholeLineWhereverPartsEnd)
{
    const std::string path = "/data/shedule.dat";
    const std::string header = "[05\\03\\2004]";
    // Each of these holds the header's bytes, or all but one, and is no
    // line equal to it.
    const std::string lookalikes = "x" + header + "\r\nWall=inside\r\n" + header +
                                   "x\r\nWall=longer\r\n[15\\03\\2004]\r\nWall=other\r\n"
                                   "[05\\03\\2004\r\nWall=open\r\n";
    const std::string bodies[] = {
        lookalikes + header + "\r\nWall=found\r\n" + header + "\r\nWall=second\r\n",
        lookalikes + header + "\nWall=found",   // LF alone
        lookalikes + header + "\rWall=found\r", // CR alone
        lookalikes + header,                    // the header is the last line, unended
        lookalikes + header + "x",              // ...with one byte more: no header at all
        header + "\n\rWall=gap",                // at the very start, LF CR after it
        "",
    };
    MemoryFileSystem files;
    FileBuffer scratch;
    for (const auto& body : bodies)
        for (const std::size_t pad : {0, 1, 5, 13})
            for (const std::size_t part : {1, 2, 3, 7, 13, 64, 4096}) {
                SCOPED_TRACE(::testing::PrintToString(body) + " pad " + std::to_string(pad) +
                             " part " + std::to_string(part));
                files.files[path] = std::string(pad, 'p') + (pad ? "\n" : "") + body;
                files.readPart = part;
                const TIniFile32 watched(path, files, scratch, "05\\03\\2004");
                const TIniFile32 whole(path, files);
                EXPECT_EQ(watched.SectionIndex("05\\03\\2004"), whole.SectionIndex("05\\03\\2004"));
                EXPECT_EQ(watched.ReadString("05\\03\\2004", "Wall", "none"),
                          whole.ReadString("05\\03\\2004", "Wall", "none"));
            }

    // Headers with letters are found after the read, ignoring case.
    files.files[path] = "[ABC]\r\nk=1\r\n";
    EXPECT_EQ(TIniFile32(path, files, scratch, "abc").ReadString("abc", "k", "none"), "1");
}

// The engine's lookups and first writes on files in memory, through every
// search path. Free of POSIX calls: the Windows test set runs it too.
#include <gtest/gtest.h>

#include "MemoryFileSystem.h"
#include "SearchPaths.h"
#include "schedule/IniFiles32.h"

using namespace pictoday;

namespace {

class EngineLookup : public SearchPathTest {};
class EngineWrites : public SearchPathTest {};

} // namespace

PICTODAY_BOTH_SEARCH_PATHS(EngineLookup);
PICTODAY_BOTH_SEARCH_PATHS(EngineWrites);

TEST_P(EngineLookup, TheFirstWholeHeaderLineCountsWhereverItLiesAndWhateverEndsItsLines)
{
    // Each of these holds the header's bytes, or all but one, and is no
    // line equal to it.
    const std::string lookalikes = "x[05\\03\\2004]\r\nWall=inside\r\n"
                                   "[05\\03\\2004]x\r\nWall=longer\r\n"
                                   "[15\\03\\2004]\r\nWall=other day\r\n"
                                   "[05\\03\\2004\r\nWall=open\r\n";
    const struct {
        std::string before;
        int index;
        const char* otherDay;
    } around[] = {{"", 1, "none"}, {lookalikes, 9, "other day"}};
    const std::string path = "/data/shedule.dat";
    MemoryFileSystem files;
    // The padding moves the header across every position of the blocks a
    // search may look at together, and every line end across the words the
    // line walk reads at once; its bytes are those next to CR and LF, other
    // control bytes and bytes with the top bit set.
    const std::string odd = "p\t\x0b\x0c\x0e\x8a\x8d\xff";
    for (const auto& a : around)
        for (const std::string end : {"\r\n", "\n", "\r"})
            for (std::size_t pad = 0; pad < 200; ++pad) {
                SCOPED_TRACE(::testing::PrintToString(end) + " after " + std::to_string(pad));
                std::string padding;
                for (std::size_t i = 0; i < pad; ++i)
                    padding += odd[i % odd.size()];
                files.files[path] = padding + end + a.before + "[05\\03\\2004]" + end +
                                    "Wall=found" + odd + end + std::string(150, 'f') + end +
                                    "[05\\03\\2004]" + end + "Wall=second" + end;
                const TIniFile32 ini(path, files);
                EXPECT_EQ(ini.ReadString("05\\03\\2004", "Wall", "none"), "found" + odd);
                EXPECT_EQ(ini.SectionIndex("05\\03\\2004"), a.index);
                EXPECT_EQ(ini.ReadString("15\\03\\2004", "Wall", "none"), a.otherDay);
            }

    const struct {
        std::string content;
        std::string section;
        int index;
    } edges[] = {
        {"[05\\03\\2004]\nWall=a", "05\\03\\2004", 0},  // at the very start
        {"Tile=0\n[05\\03\\2004]", "05\\03\\2004", 1},  // the last line, unended
        {"x\n\r[05\\03\\2004]\n", "05\\03\\2004", 2},   // LF CR: an empty line between
        {"[05\\03\n2004]\nWall=a", "05\\03\n2004", -1}, // no line holds a break
    };
    for (const auto& e : edges) {
        SCOPED_TRACE(::testing::PrintToString(e.content));
        files.files[path] = e.content;
        EXPECT_EQ(TIniFile32(path, files).SectionIndex(e.section), e.index);
    }
}

TEST_P(EngineWrites, TheFirstWriteEndsEveryLineWithCrLfAndEditsTheLineTheScanChose)
{
    const struct {
        std::string content;
        const char* section;
        std::string afterFirst; // after writing k=v
    } cases[] = {
        {"a\nb", "s", "a\r\nb\r\n\r\n[s]\r\nk=v\r\n"},
        {"[s]\nk=old\nj=1\n", "s", "[s]\r\nk=v\r\nj=1\r\n"},
        {"[s]\rj=1\r[t]\rk=1", "s", "[s]\r\nj=1\r\nk=v\r\n[t]\r\nk=1\r\n"},
        {"x\n\r[s]\n\rk=old", "s", "x\r\n\r\n[s]\r\n\r\nk=v\r\n"},
        {"[s]", "s", "[s]\r\nk=v\r\n"},
        {"[S]\r\nk=old\r\n[s]\r\n", "s", "[S]\r\nk=v\r\n[s]\r\n"},
        {"\r\n[01\\01\\2004]\r\nk=old\r\n", "01\\01\\2004", "\r\n[01\\01\\2004]\r\nk=v\r\n"},
        // Bare LFs early in a long file that ends in CR LF.
        {"[s]\nk=old\n" + std::string(100, 'x') + "\r\n", "s",
         "[s]\r\nk=v\r\n" + std::string(100, 'x') + "\r\n"},
    };
    const std::string path = "/data/shedule.dat";
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.content));
        MemoryFileSystem files;
        files.files[path] = c.content;
        TIniFile32 ini(path, files);
        ini.WriteString(c.section, "k", "v");
        EXPECT_EQ(files.files[path], c.afterFirst);
        // A second write to the same day, as Tile follows Wall.
        ini.WriteString(c.section, "k", "longer value");
        std::string afterSecond = c.afterFirst;
        afterSecond.replace(afterSecond.find("k=v"), 3, "k=longer value");
        EXPECT_EQ(files.files[path], afterSecond);
        EXPECT_EQ(files.saveCount, 2u);
        EXPECT_EQ(TIniFile32::JoinLines(ini.Lines()), afterSecond);
    }
}

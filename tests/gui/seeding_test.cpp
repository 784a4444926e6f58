// The start-up seeds the program's one generator from the clock, in universal
// time; the schedule that Create draws afterwards is what shows it.
#include <QListWidget>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "MainWindowTest.h"
#include "MemoryFileSystem.h"
#include "platform/RegistryStore.h"
#include "schedule/DateKey.h"
#include "schedule/Generator.h"
#include "schedule/IniFiles32.h"
#include "selection/FolderListing.h"
#include "selection/SelUnit.h"
#include "widgets/OvalButton.h"
#include "widgets/Text.h"

using namespace pictoday;
using namespace pictoday::testing;
using namespace std::chrono;

namespace {

// The 32 days' pictures from start, each without its folder where it is in it.
std::vector<std::string> Picked(const TIniFile32& ini, const Date& start, const std::string& folder)
{
    const std::string prefix = folder + SystemFolderStyle().Separator;
    std::vector<std::string> names;
    for (int d = 0; d < kScheduleDays; ++d) {
        const std::string wall = ini.ReadString(DateKey(AddDays(start, d)), "Wall", "");
        names.push_back(wall.rfind(prefix, 0) == 0 ? wall.substr(prefix.size()) : wall);
    }
    return names;
}

class Seeding : public MainWindowTest {
protected:
    struct Drawn {
        std::vector<std::string> walls;
        std::string folder;
        std::vector<std::string> names;
        Date start;
    };

    // A start of the program at `utc`, with the local clock `zone` away, then
    // Create over a folder of bitmaps.
    Drawn CreateAfterAStartAt(UtcMoment utc, minutes zone)
    {
        clock.utc = utc;
        clock.local = LocalMoment{utc.time_since_epoch() + zone};
        random = TRandom(); // each start is a process of its own
        std::filesystem::remove_all(tmp / "data");
        std::filesystem::create_directories(tmp / "pics");
        for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp", "f.bmp", "g.bmp"})
            WriteBytes(tmp / ("pics/" + std::string(name)), "BM");

        form = std::make_unique<TMainForm>(Services());
        TSelectionForm selection(*form,
                                 {fs, random, box, screen, SystemRegistryStore(), "Pictoday"});
        std::string folder = tmp / "pics";
        for (char& c : folder)
            c = c == '/' ? SystemFolderStyle().Separator : c;
        selection.RestoreFolder(folder);
        selection.OpenForSchedule();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&selection));
        QTest::mouseClick(selection.SheduleButton, Qt::LeftButton);

        Drawn drawn{{}, selection.Directory(), {}, CalendarDay(clock.local)};
        for (int i = 0; i < selection.ListBox1->count(); ++i)
            drawn.names.push_back(ToSystem(selection.ListBox1->item(i)->text()));
        drawn.walls = Picked(TIniFile32(form->Paths().ScheduleFile, fs), drawn.start, drawn.folder);
        return drawn;
    }

    // What the generator draws over the same list once seeded with `seed`.
    static std::vector<std::string> DrawnWithSeed(std::uint32_t seed, const Drawn& like)
    {
        MemoryFileSystem memory;
        TIniFile32 ini("/shedule.dat", memory);
        TRandom seeded;
        seeded.Randomize(seed);
        GenerateSchedule(ini, like.folder, like.names, like.start, 0, seeded,
                         SystemFolderStyle().Separator);
        return Picked(ini, like.start, like.folder);
    }
};

TEST_F(Seeding, EachStartDrawsFromTheMillisecondOfTheDayInUniversalTime)
{
    // 08:13:07.250 UTC and a millisecond later, in zones ahead and behind, so
    // that local time would give other seeds; the microseconds are dropped.
    const UtcMoment morning = UtcMoment{sys_days{year{2004} / 2 / 15}} + 8h + 13min + 7s + 250ms;
    const Drawn first = CreateAfterAStartAt(morning + 600us, 2h);
    ASSERT_EQ(first.names.size(), 7u);
    ASSERT_EQ(first.walls.size(), std::size_t(kScheduleDays));
    EXPECT_EQ(first.walls, DrawnWithSeed(((8 * 60 + 13) * 60 + 7) * 1000 + 250, first));

    const Drawn next = CreateAfterAStartAt(morning + 1ms, -5h - 30min);
    EXPECT_EQ(next.walls, DrawnWithSeed(((8 * 60 + 13) * 60 + 7) * 1000 + 251, next));
    EXPECT_NE(next.walls, first.walls) << "two starts at other moments draw other schedules";
}

} // namespace

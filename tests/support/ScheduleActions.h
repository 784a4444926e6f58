#pragma once
// Update and Create as actions on the schedule's engine, run as the program
// runs them (one deferred save) or write by write, for the tests that hold
// the one against the other.
#include <functional>
#include <string>
#include <vector>

#include "schedule/Generator.h"
#include "schedule/IniFiles32.h"
#include "schedule/Schedule.h"

namespace pictoday::testing {

inline const std::string kExample = "\r\n[05\\03\\2004]\r\nWall=C:\\Images\\sea.bmp\r\nTile=0\r\n"
                                    "\r\n[06\\03\\2004]\r\nWall=C:\\Images\\hill.bmp\r\nTile=1\r\n";

using Action = std::function<void(TIniFile32&)>;

inline Action Store(std::string wall, int mode, Date date)
{
    return [=](TIniFile32& ini) { StoreScheduleEntry(ini, wall, mode, date); };
}

inline Action Create(std::vector<std::string> names, int mode, Date start)
{
    return [=](TIniFile32& ini) {
        TRandom random;
        random.Randomize(20040305);
        GenerateSchedule(ini, "/pics", names, start, mode, random, '/');
    };
}

// The action as Update and Create run it: one engine, one deferred save.
inline void Batched(IFileSystem& files, const ProgramPaths& paths, const Action& action)
{
    TIniFile32 ini = OpenScheduleForWriting(files, paths);
    TIniFile32::DeferredSave once(ini);
    action(ini);
    once.Commit();
}

inline void WriteByWrite(IFileSystem& files, const ProgramPaths& paths, const Action& action)
{
    TIniFile32 ini = OpenScheduleForWriting(files, paths);
    action(ini);
}

} // namespace pictoday::testing

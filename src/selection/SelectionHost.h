#pragma once
#include <QPoint>
#include <string>

#include "schedule/DateKey.h"
#include "schedule/Paths.h"

namespace pictoday {

// What the selection window asks of the window it works for; the program
// hands the main window in.
class ISelectionHost {
public:
    virtual const ProgramPaths& Paths() const = 0;
    // The first day of a generated schedule.
    virtual Date SelectedDate() const = 0;
    // The display mode written with every generated day (-1: none chosen).
    virtual int DisplayMode() const = 0;
    // Takes a picked picture's path as the file name.
    virtual void SetFileName(const std::string& path) = 0;
    // Where the selection window goes when it is opened from hidden.
    virtual QPoint SelectionPlace() const = 0;

protected:
    ~ISelectionHost() = default;
};

} // namespace pictoday

#pragma once

namespace pictoday {

enum TCursor : int { crDefault = 0, crHourGlass = -11, crHandPoint = -21 };

// The cursor shown over all of the program's windows.
class IScreenCursor {
public:
    virtual ~IScreenCursor() = default;
    virtual TCursor Cursor() const = 0;
    virtual void SetCursor(TCursor cursor) = 0;
};

// Shows the hourglass for a scope and puts back what was there, also when
// an error leaves the scope.
class HourglassGuard {
public:
    explicit HourglassGuard(IScreenCursor& screen) : screen_(screen), saved_(screen.Cursor())
    {
        screen_.SetCursor(crHourGlass);
    }
    ~HourglassGuard() { screen_.SetCursor(saved_); }
    HourglassGuard(const HourglassGuard&) = delete;
    HourglassGuard& operator=(const HourglassGuard&) = delete;

private:
    IScreenCursor& screen_;
    TCursor saved_;
};

} // namespace pictoday

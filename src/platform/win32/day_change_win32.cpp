// Waits for the next local midnight with a waitable timer set to an absolute
// time, which Windows signals on resume when that time passed during sleep. A
// hidden top-level window hears clock and zone changes (WM_TIMECHANGE) and
// resumes (PBT_APMRESUMEAUTOMATIC), which are broadcast to such windows only.
#include <windows.h>

#include <QWinEventNotifier>
#include <cstdint>
#include <ctime>

#include "platform/DayChangeTesting.h"
#include "platform/LocalCalendar.h"

namespace pictoday {

namespace {

const wchar_t kWindowClass[] = L"PictodayDayChange";

class Win32DayChange final : public IDayChange {
public:
    explicit Win32DayChange(std::function<UtcMoment()> nextWake) : nextWake_(std::move(nextWake))
    {
        timer_ = CreateWaitableTimerW(nullptr, FALSE, nullptr);
        if (timer_) {
            notifier_ = std::make_unique<QWinEventNotifier>(timer_);
            QObject::connect(notifier_.get(), &QWinEventNotifier::activated, [this] { Recheck(); });
            Arm();
        }
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW type{};
        type.lpfnWndProc = &Win32DayChange::WindowProc;
        type.hInstance = instance;
        type.lpszClassName = kWindowClass;
        RegisterClassW(&type); // fails harmlessly when already registered
        // Not a message-only window: those hear no broadcasts.
        window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kWindowClass, L"", WS_POPUP, 0, 0, 0, 0,
                                  nullptr, nullptr, instance, this);
    }

    ~Win32DayChange() override
    {
        if (window_)
            DestroyWindow(window_);
        notifier_.reset();
        if (timer_)
            CloseHandle(timer_);
    }

    void Watch(std::function<void()> mayHaveChanged) override
    {
        listener_ = std::move(mayHaveChanged);
    }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM w, LPARAM l)
    {
        if (message == WM_NCCREATE) {
            const auto* create = reinterpret_cast<const CREATESTRUCTW*>(l);
            SetWindowLongPtrW(window, GWLP_USERDATA,
                              reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        }
        auto* self = reinterpret_cast<Win32DayChange*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && (message == WM_TIMECHANGE ||
                     (message == WM_POWERBROADCAST && w == PBT_APMRESUMEAUTOMATIC)))
            self->Recheck();
        if (message == WM_POWERBROADCAST)
            return TRUE;
        return DefWindowProcW(window, message, w, l);
    }

    void Arm()
    {
        // A positive due time is absolute: 100 ns units (ten to the
        // microsecond) since 1601, in UTC.
        LARGE_INTEGER due;
        due.QuadPart = nextWake_().time_since_epoch().count() * 10 + 116444736000000000LL;
        SetWaitableTimer(timer_, &due, 0, nullptr, nullptr, FALSE);
    }

    void Recheck()
    {
        ReloadTimeZone();
        // Armed again first, so a listener that fails cannot stop the watch.
        if (timer_)
            Arm();
        if (listener_)
            listener_();
    }

    std::function<UtcMoment()> nextWake_;
    HANDLE timer_ = nullptr;
    HWND window_ = nullptr;
    std::unique_ptr<QWinEventNotifier> notifier_;
    std::function<void()> listener_;
};

} // namespace

std::unique_ptr<IDayChange> MakeWaitableTimerDayChange(std::function<UtcMoment()> nextWake)
{
    return std::make_unique<Win32DayChange>(std::move(nextWake));
}

std::unique_ptr<IDayChange> MakeSystemDayChange()
{
    return MakeWaitableTimerDayChange(NextLocalMidnight);
}

} // namespace pictoday

#pragma once
#include <deque>
#include <functional>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include "ForwardingFileSystem.h"
#include "platform/Clock.h"
#include "platform/DayChange.h"
#include "platform/DesktopWallpaper.h"
#include "platform/FileChooser.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"
#include "platform/RegistryStore.h"
#include "platform/ScreenCursor.h"
#include "settings/Registry.h"

namespace pictoday::testing {

struct FakeClock final : IClock {
    LocalMoment local{};
    UtcMoment utc{};
    LocalMoment NowLocal() const override { return local; }
    UtcMoment NowUtc() const override { return utc; }
};

// Answers boxes from a queue (IDOK when empty) and records what was shown.
struct RecordingMessageBox final : IMessageBox {
    struct Shown {
        std::string text, caption;
        unsigned flags;
    };
    std::vector<Shown> shown;
    std::deque<int> answers;
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override
    {
        shown.push_back({text, caption, flags});
        if (answers.empty())
            return IDOK;
        const int answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

struct ChooserDouble final : IFileChooser {
    std::optional<std::string> answer;
    std::vector<OpenDialogOptions> asked;
    std::optional<std::string> Execute(const OpenDialogOptions& options) override
    {
        asked.push_back(options);
        return answer;
    }
};

// The real disk, with reads that can be made to fail; reads and saves are
// counted.
struct CountingFileSystem final : ForwardingFileSystem {
    bool failReads = false;
    int reads = 0;
    int saves = 0;
    CountingFileSystem() : ForwardingFileSystem(SystemFileSystem()) {}
    std::optional<std::string> ReadWholeFile(const std::string& p) override
    {
        ++reads;
        return failReads ? std::nullopt : ForwardingFileSystem::ReadWholeFile(p);
    }
    bool WriteWholeFile(const std::string& p, std::string_view d) override
    {
        ++saves;
        return ForwardingFileSystem::WriteWholeFile(p, d);
    }
};

// Records each call; answers `result`, or throws when asked to.
struct WallpaperDouble final : IDesktopWallpaper {
    struct Call {
        bool null;
        std::string path;
    };
    std::vector<Call> calls;
    bool result = true;
    bool fail = false;
    bool SetDesktopWallpaper(const char* path) override
    {
        calls.push_back({path == nullptr, path ? path : ""});
        if (fail)
            throw std::runtime_error("the desktop went away");
        return result;
    }
};

// Notes what the desktop would see at the moment of each call: the path,
// the TileWallpaper text and the cursor.
struct WitnessWallpaper final : IDesktopWallpaper {
    IRegistryStore& store;
    IScreenCursor& screen;
    struct Call {
        bool null;
        std::string path, tileWallpaper;
        TCursor cursor;
    };
    std::vector<Call> calls;
    WitnessWallpaper(IRegistryStore& s, IScreenCursor& c) : store(s), screen(c) {}
    bool SetDesktopWallpaper(const char* path) override
    {
        TRegistry reg(store);
        reg.OpenKey("\\Control Panel\\Desktop", false);
        calls.push_back(
            {path == nullptr, path ? path : "", reg.ReadString("TileWallpaper"), screen.Cursor()});
        return true;
    }
};

// Wakes the listener when the test says the date may have changed.
struct DayChangeDouble final : IDayChange {
    std::function<void()> listener;
    void Watch(std::function<void()> mayHaveChanged) override
    {
        listener = std::move(mayHaveChanged);
    }
    void Fire() const
    {
        if (listener)
            listener();
    }
};

RecordingMessageBox& AppMessages();

} // namespace pictoday::testing

#include <QDate>
#include <QString>
#include <ostream>

// Readable failure messages for Qt values.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QDate& date, std::ostream* os)
{
    *os << date.toString(Qt::ISODate).toStdString();
}

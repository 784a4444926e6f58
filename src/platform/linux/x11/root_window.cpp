#include "platform/linux/x11/root_window.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/DesktopWallpaperTesting.h"
#include "platform/linux/x11/root_picture.h"

namespace pictoday::wallpaper {

namespace {

// Every apply is numbered; a later one has the last word, also over one
// whose picture was still being read when the later one began.
std::atomic<std::uint64_t> latestApply{0};
std::atomic<int> readyAhead{0};

// A read of the picture that has not come back in this long means that the
// file's server is gone (a network mount): the apply returns without the
// picture, and the thread reading it sets it should it ever arrive. A file
// that answers is waited for however long it takes.
constexpr std::chrono::seconds kStalledRead{2};

// One apply, on a thread of its own. An expected one makes its picture
// before it is asked for, then waits until it is (go) or is not (dropped).
struct Job {
    std::mutex lock;
    std::condition_variable changed;
    // Set by the thread.
    bool found = false; // what was expected is known
    std::optional<ExpectedWallpaper> expected;
    bool done = false;
    bool applied = false;
    // Set by the caller.
    bool go = false;
    bool dropped = false;
    std::uint64_t generation = 0;
    PendingFileCall pending;

    void Finish(bool result)
    {
        {
            const std::lock_guard hold(lock);
            done = true;
            applied = result;
        }
        changed.notify_all();
    }
    bool Shows(RootPicture& picture) const
    {
        return picture.Show([this] { return generation == latestApply; });
    }
};

// The expected apply nobody has asked for yet.
std::mutex expectedLock;
std::shared_ptr<Job> expectedJob;

// The expected job when it expects exactly this, told to go; any other is dropped.
std::shared_ptr<Job> TakeExpected(const std::optional<std::string>& path, WallpaperStyle style,
                                  std::uint64_t generation)
{
    std::shared_ptr<Job> job;
    {
        const std::lock_guard hold(expectedLock);
        job = std::exchange(expectedJob, nullptr);
    }
    if (!job)
        return nullptr;
    bool taken = false;
    {
        const std::lock_guard hold(job->lock);
        taken = path && job->found && job->expected && job->expected->path == *path &&
                job->expected->style == style;
        job->go = taken;
        job->dropped = !taken;
        job->generation = generation;
    }
    job->changed.notify_all();
    return taken ? job : nullptr;
}

void RunExpected(const std::shared_ptr<Job>& job, const FindExpectedWallpaper& find)
{
    std::optional<ExpectedWallpaper> expected;
    try {
        expected = find();
    } catch (...) {
        // Nothing to expect: the apply reads the picture itself.
    }
    bool dropped = false;
    {
        const std::lock_guard hold(job->lock);
        job->found = true;
        job->expected = expected;
        dropped = job->dropped;
    }
    std::unique_ptr<RootPicture> picture;
    if (expected && !dropped)
        picture = RootPicture::Make(expected->path, expected->style, &job->pending, true);
    {
        std::unique_lock hold(job->lock);
        job->changed.wait(hold, [&] { return job->go || job->dropped; });
        if (job->dropped) {
            hold.unlock();
            job->Finish(false);
            return;
        }
    }
    // Asked for: the very picture the apply would read, or read now.
    if (picture && picture->StillTheFile(expected->path)) {
        ++readyAhead;
    } else {
        picture.reset();
        picture = RootPicture::Make(expected->path, expected->style, &job->pending);
    }
    job->Finish(picture && job->Shows(*picture));
}

} // namespace

bool ShowOnRootWindow(const std::optional<std::string>& path, WallpaperStyle style)
{
    const std::uint64_t generation = ++latestApply;
    std::shared_ptr<Job> job = TakeExpected(path, style, generation);
    if (!path) {
        const std::unique_ptr<RootPicture> picture = RootPicture::Make(path, style, nullptr);
        return picture && picture->Show([generation] { return generation == latestApply; });
    }
    if (!job) {
        job = std::make_shared<Job>();
        job->generation = generation;
        std::thread([job, path = *path, style] {
            const std::unique_ptr<RootPicture> picture =
                RootPicture::Make(path, style, &job->pending);
            job->Finish(picture && job->Shows(*picture));
        }).detach();
    }
    std::unique_lock lock(job->lock);
    while (!job->changed.wait_for(lock, std::chrono::milliseconds(50), [&] { return job->done; })) {
        const std::int64_t since = job->pending.since;
        const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count();
        if (since != 0 && now - since > std::chrono::nanoseconds(kStalledRead).count())
            return false;
    }
    return job->applied;
}

void ExpectOnRootWindow(FindExpectedWallpaper find)
{
    DropExpectedOnRootWindow();
    auto job = std::make_shared<Job>();
    {
        const std::lock_guard hold(expectedLock);
        expectedJob = job;
    }
    try {
        std::thread([job, find = std::move(find)] { RunExpected(job, find); }).detach();
    } catch (const std::system_error&) {
        // No thread: the apply reads the picture itself.
        DropExpectedOnRootWindow();
    }
}

void DropExpectedOnRootWindow()
{
    TakeExpected(std::nullopt, WallpaperStyle::Centred, 0);
}

} // namespace pictoday::wallpaper

namespace pictoday {

int WallpapersReadyAhead()
{
    return wallpaper::readyAhead;
}

} // namespace pictoday

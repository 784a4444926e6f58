#include "core/BoundedCall.h"

#include <algorithm>
#include <condition_variable>
#include <system_error>
#include <thread>
#include <vector>

#include "core/FolderTexts.h"

namespace pictoday {

namespace {

// More works than this left waiting on gone mounts, and nothing new starts:
// their threads are few and stay few.
constexpr std::size_t kMostLeft = 16;

struct Run {
    std::shared_ptr<BoundedProgress> progress;
    std::string path;
    bool ended = false;
    bool left = false; // the caller went on without it
};

// The works under way and the paths of those left behind. Never destroyed:
// a thread left behind may come back while the process exits.
struct Works {
    std::mutex lock;
    std::condition_variable ended;
    std::vector<std::shared_ptr<Run>> left;
};

Works& TheWorks()
{
    static Works* const works = new Works;
    return *works;
}

bool BelowALeftOne(const Works& works, const std::string& path, const FolderStyle& style)
{
    return std::any_of(works.left.begin(), works.left.end(),
                       [&](const auto& run) { return IsAtOrBelow(path, run->path, style); });
}

} // namespace

bool RunBounded(const std::string& path, const FolderStyle& style,
                std::shared_ptr<BoundedProgress> progress, std::function<void()> work)
{
    Works& works = TheWorks();
    const auto run = std::make_shared<Run>();
    run->progress = std::move(progress);
    run->path = path;
    {
        const std::lock_guard hold(works.lock);
        if (works.left.size() >= kMostLeft || BelowALeftOne(works, path, style))
            return false;
    }
    run->progress->Answered();
    try {
        std::thread([run, work = std::move(work), &works] {
            try {
                work();
            } catch (...) {
                // What it had found stands.
            }
            const std::lock_guard hold(works.lock);
            run->ended = true;
            if (run->left)
                std::erase(works.left, run);
            works.ended.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return false; // no thread to be had
    }

    std::unique_lock hold(works.lock);
    for (;;) {
        const auto deadline = run->progress->LastAnswer() + kUnanswered;
        if (works.ended.wait_until(hold, deadline, [&] { return run->ended; }))
            return true;
        // An answer may have come while we slept.
        if (std::chrono::steady_clock::now() >= run->progress->LastAnswer() + kUnanswered) {
            run->left = true;
            works.left.push_back(run);
            return false;
        }
    }
}

} // namespace pictoday

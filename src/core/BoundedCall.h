#pragma once
// Calls into the file system on a path the user named, none of them allowed
// to hold the program: on a network mount whose server has gone, a call
// never comes back, and a thread waiting on it in the kernel cannot be
// called off. Such work runs on a thread of its own while the caller waits
// for as long as each of its calls answers within kUnanswered.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "core/FolderTexts.h"

namespace pictoday {

// A call that has not come back in this long means its path has gone.
inline constexpr std::chrono::milliseconds kUnanswered{2000};

// What a bounded work and its caller share: when the work last heard back
// from the file system.
class BoundedProgress {
public:
    virtual ~BoundedProgress() = default;
    // A call has come back: the caller waits on.
    void Answered() { lastAnswer_ = std::chrono::steady_clock::now().time_since_epoch().count(); }
    std::chrono::steady_clock::time_point LastAnswer() const
    {
        return std::chrono::steady_clock::time_point(
            std::chrono::steady_clock::duration(lastAnswer_.load()));
    }

private:
    std::atomic<std::chrono::steady_clock::rep> lastAnswer_{
        std::chrono::steady_clock::now().time_since_epoch().count()};
};

// What the work has found so far, which the caller takes whether or not
// the work has ended.
template <class Found> class BoundedFinding final : public BoundedProgress {
public:
    // Changes what was found; counts as an answer.
    template <class Change> void Keep(Change change)
    {
        const std::lock_guard hold(lock_);
        change(found_);
        Answered();
    }
    Found Take(bool ended)
    {
        const std::lock_guard hold(lock_);
        // An ended work touches it no more.
        return ended ? std::move(found_) : found_;
    }

private:
    std::mutex lock_;
    Found found_{};
};

// Runs work on a thread of its own and waits for it while its calls
// answer; true when it ended, false when one of its calls went unanswered
// for kUnanswered. A work given up on is left to finish alone, whenever
// its call comes back or with the process: nothing waits for it, not even
// the exit. Until it ends, every later call on its path or below it (in
// the style's folders) fails at once, so a gone mount costs one wait and
// one thread, not one per call; and with many works left at once, every
// call fails at once.
bool RunBounded(const std::string& path, const FolderStyle& style,
                std::shared_ptr<BoundedProgress> progress, std::function<void()> work);

// The same for a work that keeps what it finds in a BoundedFinding: what
// it had found, and whether it ended. The work outlives the call when it
// stalls, so it must hold everything it uses by value.
template <class Found, class Work>
std::pair<Found, bool> CallBounded(const std::string& path, const FolderStyle& style, Work work)
{
    const auto finding = std::make_shared<BoundedFinding<Found>>();
    const bool ended = RunBounded(path, style, finding,
                                  [finding, work = std::move(work)]() mutable { work(*finding); });
    return {finding->Take(ended), ended};
}

} // namespace pictoday

#include "bandhelpers.h"

#include "bands.h"

#include <algorithm>
#include <system_error>

BandHelpers& BandHelpers::Shared()
{
    // Kept until the process ends, its threads idle then: they are never
    // joined at exit, where Windows ends every other thread first.
    static BandHelpers* const helpers = new BandHelpers(CoreCount() - 1);
    return *helpers;
}

BandHelpers::BandHelpers(int count) : wanted_(std::max(0, count))
{
    // Reserved, so that a helper's entry never moves while its thread runs.
    helpers_.reserve(static_cast<std::size_t>(wanted_));
}

bool BandHelpers::TryRun(const std::function<void()>& job)
{
    std::unique_lock guard(lock_);
    const auto idle = std::find_if(helpers_.begin(), helpers_.end(),
                                   [](const Helper& helper) { return !helper.busy; });
    if (idle != helpers_.end()) {
        idle->job = job;
        idle->busy = true;
        guard.unlock();
        changed_.notify_all();
        return true;
    }
    if (static_cast<int>(helpers_.size()) >= wanted_)
        return false;
    // Without a thread to be had (a limit on threads or on memory), the
    // caller does the work itself, from now on.
    helpers_.push_back({job, true});
    try {
        std::thread(&BandHelpers::Serve, this, helpers_.size() - 1).detach();
    } catch (const std::system_error&) {
        helpers_.pop_back();
        wanted_ = static_cast<int>(helpers_.size());
        return false;
    }
    return true;
}

void BandHelpers::Serve(std::size_t index)
{
    std::unique_lock guard(lock_);
    for (;;) {
        changed_.wait(guard, [&] { return static_cast<bool>(helpers_[index].job); });
        const std::function<void()> job = std::move(helpers_[index].job);
        helpers_[index].job = nullptr;
        guard.unlock();
        job();
        guard.lock();
        helpers_[index].busy = false;
    }
}

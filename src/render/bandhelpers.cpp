#include "bandhelpers.h"

#include "bands.h"

#include <algorithm>
#include <system_error>
#include <thread>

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

std::optional<BandHelpers::Ticket> BandHelpers::TryRun(const std::function<void()>& job)
{
    std::unique_lock guard(lock_);
    auto idle = std::find_if(helpers_.begin(), helpers_.end(),
                             [](const Helper& helper) { return !helper.busy; });
    if (idle == helpers_.end()) {
        if (static_cast<int>(helpers_.size()) >= wanted_)
            return std::nullopt;
        // Without a thread to be had (a limit on threads or on memory), the
        // caller does the work itself, from now on.
        helpers_.emplace_back();
        try {
            std::thread(&BandHelpers::Serve, this, helpers_.size() - 1).detach();
        } catch (const std::system_error&) {
            helpers_.pop_back();
            wanted_ = static_cast<int>(helpers_.size());
            return std::nullopt;
        }
        idle = helpers_.end() - 1;
    }
    idle->job = job;
    idle->busy = true;
    const Ticket ticket{static_cast<std::size_t>(idle - helpers_.begin()), ++idle->handed};
    guard.unlock();
    changed_.notify_all();
    return ticket;
}

void BandHelpers::Wait(const Ticket& ticket)
{
    std::unique_lock guard(lock_);
    changed_.wait(guard, [&] { return helpers_[ticket.helper].ended >= ticket.number; });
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
        ++helpers_[index].ended;
        changed_.notify_all();
    }
}

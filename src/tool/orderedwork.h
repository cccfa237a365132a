#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

// Work on a list by several threads whose results are taken in the list's
// order: each thread makes its own worker (a renderer with its own layers
// and fonts) on its own thread, then takes the next index of the list and
// works it. At most a window of two results a thread wait to be taken, so
// memory stays a few results a thread however long the list. With one job
// nothing runs aside: Take works each index on the caller's thread. What a
// thread throws, making its worker or working an index, is thrown by the
// Take of that index, as it would be with one job.
template <typename Worker, typename Result> class OrderedWork
{
public:
    using MakeWorker = std::function<Worker()>;
    using Work = std::function<Result(Worker&, std::size_t index)>;

    OrderedWork(std::size_t count, int jobs, MakeWorker make, Work work)
        : count_(count), window_(2 * static_cast<std::size_t>(std::max(1, jobs))),
          make_(std::move(make)), work_(std::move(work)), slots_(window_)
    {
        if (jobs <= 1)
            return;
        for (int j = 0; j < jobs; ++j)
            threads_.emplace_back([this] { RunWorker(); });
    }

    ~OrderedWork()
    {
        {
            const std::lock_guard guard(lock_);
            stopping_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_)
            thread.join();
    }

    OrderedWork(const OrderedWork&) = delete;
    OrderedWork& operator=(const OrderedWork&) = delete;

    // The result of the next index, in order, waiting for it when needed.
    Result Take()
    {
        const std::size_t index = taken_++;
        if (threads_.empty()) {
            if (!inline_)
                inline_.emplace(make_());
            return work_(*inline_, index);
        }
        std::unique_lock guard(lock_);
        std::optional<Outcome>& slot = slots_[index % window_];
        changed_.wait(guard, [&] { return slot.has_value(); });
        Outcome outcome = std::move(*slot);
        slot.reset();
        delivered_ = index + 1;
        guard.unlock();
        changed_.notify_all();
        if (auto* thrown = std::get_if<std::exception_ptr>(&outcome))
            std::rethrow_exception(*thrown);
        return std::get<Result>(std::move(outcome));
    }

private:
    using Outcome = std::variant<Result, std::exception_ptr>;

    void RunWorker()
    {
        std::optional<Worker> worker;
        std::exception_ptr unmade;
        try {
            worker.emplace(make_());
        } catch (...) {
            unmade = std::current_exception();
        }
        std::unique_lock guard(lock_);
        for (;;) {
            changed_.wait(guard, [&] {
                return stopping_ || next_ >= count_ || next_ < delivered_ + window_;
            });
            if (stopping_ || next_ >= count_)
                return;
            const std::size_t index = next_++;
            guard.unlock();
            Outcome outcome = unmade;
            if (!unmade) {
                try {
                    outcome = work_(*worker, index);
                } catch (...) {
                    outcome = std::current_exception();
                }
            }
            guard.lock();
            slots_[index % window_] = std::move(outcome);
            changed_.notify_all();
        }
    }

    const std::size_t count_;
    const std::size_t window_;
    MakeWorker make_;
    Work work_;
    std::optional<Worker> inline_;
    std::size_t taken_ = 0;

    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<std::optional<Outcome>> slots_;
    std::size_t next_ = 0;      // the next index a thread takes
    std::size_t delivered_ = 0; // the indices below were taken
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

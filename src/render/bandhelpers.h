#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// The threads that run the lower bands of the passes over large pictures:
// started when first asked for and kept for every later pass of every
// render, instead of a thread started and ended for each pass. There is one
// a core beyond the first; a batch drawing on every core finds them busy
// and draws both bands itself.
class BandHelpers
{
public:
    static BandHelpers& Shared();

    // Runs job on an idle helper and returns true; returns false at once,
    // the job not run, when every helper is busy or none can be started.
    // The caller learns of the job's end from the job, which must not throw.
    bool TryRun(const std::function<void()>& job);

    BandHelpers(const BandHelpers&) = delete;
    BandHelpers& operator=(const BandHelpers&) = delete;

private:
    explicit BandHelpers(int count);
    [[noreturn]] void Serve(std::size_t index);

    struct Helper {
        std::function<void()> job; // the next job, taken when it starts
        bool busy = false;         // from the job's hand-over to its end
    };
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Helper> helpers_;
    int wanted_;
};

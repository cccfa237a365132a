#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

// The threads that run the lower bands of the passes over large pictures:
// started when first asked for and kept for every later pass of every
// render, instead of a thread started and ended for each pass. There is one
// a core beyond the first; a batch drawing on every core finds them busy
// and draws both bands itself.
class BandHelpers
{
public:
    // A job handed to a helper, to wait for.
    struct Ticket {
        std::size_t helper;
        std::uint64_t number;
    };

    static BandHelpers& Shared();

    // Runs job on an idle helper and returns its ticket; returns nothing at
    // once, the job not run, when every helper is busy or none can be
    // started. The job must not throw.
    std::optional<Ticket> TryRun(const std::function<void()>& job);
    // Returns once the job is over. Its helper is idle again by then, so
    // that the next pass finds it free.
    void Wait(const Ticket& ticket);

    BandHelpers(const BandHelpers&) = delete;
    BandHelpers& operator=(const BandHelpers&) = delete;

private:
    explicit BandHelpers(int count);
    [[noreturn]] void Serve(std::size_t index);

    struct Helper {
        std::function<void()> job; // the next job, taken when it starts
        bool busy = false;         // from the job's hand-over to its end
        std::uint64_t handed = 0;  // jobs handed to it
        std::uint64_t ended = 0;   // and ended
    };
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Helper> helpers_;
    int wanted_;
};

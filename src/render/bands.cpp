#include "bands.h"

#include "kernelpaths.h"

#include <exception>
#include <optional>
#include <system_error>
#include <thread>

namespace
{
// A thread starts in tens of microseconds; a pass over this many bytes takes
// about a millisecond.
constexpr qsizetype BandingFrom = 4 * 1024 * 1024;
} // namespace

int BandSplit(int rows, qsizetype bytes, int step)
{
    // glibc reads the count of cores from /sys at each call; a render asks
    // four times.
    static const unsigned cores = std::thread::hardware_concurrency();
    if (bytes < BandingFrom || cores < 2 || !KernelPaths::Bands())
        return 0;
    return rows / 2 / step * step;
}

void RunBands(int rows, int split, const std::function<void(int, int)>& work)
{
    if (split <= 0 || split >= rows) {
        work(0, rows);
        return;
    }
    // What the thread throws (a buffer it could not allocate) reaches the
    // caller once both bands are over, as it would from one band.
    std::exception_ptr lowerFailure;
    {
        std::optional<std::jthread> lower;
        try {
            lower.emplace([&] {
                try {
                    work(split, rows);
                } catch (...) {
                    lowerFailure = std::current_exception();
                }
            });
        } catch (const std::system_error&) {
            // No thread to be had: the caller does it all.
            work(0, rows);
            return;
        }
        work(0, split);
    }
    if (lowerFailure)
        std::rethrow_exception(lowerFailure);
}

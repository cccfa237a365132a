#include "bands.h"

#include "bandhelpers.h"
#include "kernelpaths.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <thread>

namespace
{
// A band is handed to a helper in microseconds; a pass over this many bytes
// takes about a millisecond.
constexpr qsizetype BandingFrom = 4 * 1024 * 1024;
} // namespace

int CoreCount()
{
    // glibc reads the count from /sys at each call; a render asks often.
    static const int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    return cores;
}

int BandSplit(int rows, qsizetype bytes, int step)
{
    if (bytes < BandingFrom || CoreCount() < 2 || !KernelPaths::Bands())
        return 0;
    return rows / 2 / step * step;
}

void RunBands(int rows, int split, const std::function<void(int, int)>& work)
{
    if (split <= 0 || split >= rows) {
        work(0, rows);
        return;
    }
    // What the lower band throws (a buffer it could not allocate) reaches
    // the caller once both bands are over, as it would from one band.
    std::exception_ptr lowerFailure;
    BandHelpers& helpers = BandHelpers::Shared();
    const std::optional<BandHelpers::Ticket> lower = helpers.TryRun([&] {
        try {
            work(split, rows);
        } catch (...) {
            lowerFailure = std::current_exception();
        }
    });
    if (!lower) {
        work(0, rows);
        return;
    }
    // The lower band uses this frame: it is waited for even when the upper
    // band throws.
    try {
        work(0, split);
    } catch (...) {
        helpers.Wait(*lower);
        throw;
    }
    helpers.Wait(*lower);
    if (lowerFailure)
        std::rethrow_exception(lowerFailure);
}

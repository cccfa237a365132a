/*
 * Holds the two process-wide switches behind KernelPaths, both on at start; relaxed order suffices
 * as each flag stands alone and guards no other data.
 */
#include "kernelpaths.h"

#include <atomic>

namespace
{
std::atomic<bool> vector{true};
std::atomic<bool> bands{true};
} // namespace

bool KernelPaths::Vector()
{
    return vector.load(std::memory_order_relaxed);
}

void KernelPaths::SetVector(bool on)
{
    vector.store(on, std::memory_order_relaxed);
}

bool KernelPaths::Bands()
{
    return bands.load(std::memory_order_relaxed);
}

void KernelPaths::SetBands(bool on)
{
    bands.store(on, std::memory_order_relaxed);
}

#pragma once

#include <QtGlobal>
#include <functional>

// A pass over a large picture runs on two cores: the rows [0, rows) are split
// into an upper and a lower band, the lower one begun at a multiple of step,
// and a helper thread runs the lower band while the caller runs the upper
// one (or the caller both, when no helper is free). The bands must write no
// pixel in common.

// The processor's cores, as the bands and a batch's jobs count them; at
// least 1.
int CoreCount();

// Where the lower band begins, or 0 for one band on the caller's thread: a
// picture of fewer bytes than repays a thread's start, or a machine with one
// core.
int BandSplit(int rows, qsizetype bytes, int step);

// work(first, end) for the rows [0, split) and [split, rows) at once.
void RunBands(int rows, int split, const std::function<void(int, int)>& work);

inline void InBands(int rows, qsizetype bytes, int step, const std::function<void(int, int)>& work)
{
    RunBands(rows, BandSplit(rows, bytes, step), work);
}

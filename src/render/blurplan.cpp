#include "blurplan.h"

#include <algorithm>
#include <cmath>

namespace
{
// The boxes' half-widths for a sum of s, as even as may be: each next sum
// widens one box by a pixel, so that neighbouring sums share two boxes.
std::array<int, 3> EvenHalves(int s)
{
    const int t = s / 3;
    switch (s % 3) {
    case 0:
        return {t, t, t};
    case 1:
        return {t, t, t + 1};
    default:
        return {t, t + 1, t + 1};
    }
}

// A box of 2 half + 1 pixels has the variance half (half + 1) / 3; boxes
// one after another add theirs.
double Variance(const std::array<int, 3>& halves)
{
    double sum = 0;
    for (const int half : halves)
        sum += half * (half + 1) / 3.0;
    return sum;
}

// A wide blur is made on the plane reduced by a factor and enlarged again:
// the shadow is smooth at that scale, and the work stays near one pass over
// the plane whatever the blur.
int BlurFactor(int blur, int scale)
{
    constexpr int StepsPerBlock = 4;
    const int atOneX = std::clamp(blur / scale / StepsPerBlock, 1, 8);
    return atOneX == 1 ? 1 : atOneX * scale;
}
} // namespace

BlurPlan BlurPlan::For(int blur, int scale)
{
    const int factor = BlurFactor(blur, scale);
    const std::array<int, 3> even = EvenHalves(blur);
    if (factor == 1)
        return {1, {even[0], even[1]}, even[2], 0};
    // The spread of the three boxes on the plane itself, less what the
    // block's mean ((f^2 - 1) / 12) and the interpolation between blocks
    // (f^2 / 6 - 1 / 12) add, in reduced pixels.
    const double f2 = double(factor) * factor;
    const double wanted = (Variance(even) - (3 * f2 - 2) / 12) / f2;
    int s = 0;
    while (Variance(EvenHalves(s + 1)) <= wanted)
        ++s;
    const std::array<int, 3> halves = EvenHalves(s);
    // The sum s + 1 widens the box of half s / 3 by a pixel.
    const int last = s / 3;
    std::array<int, 2> shared{};
    bool taken = false;
    auto into = shared.begin();
    for (const int half : halves) {
        if (!taken && half == last) {
            taken = true;
            continue;
        }
        *into++ = half;
    }
    const double low = Variance(halves);
    const double high = low + 2.0 * (last + 1) / 3.0;
    const double weight = std::clamp((wanted - low) / (high - low), 0.0, 1.0);
    return {factor, shared, last, static_cast<int>(std::lround(weight * 256))};
}

int BlurPlan::Reach(int blur, int scale)
{
    // The reduced plane's block and the interpolation across the next take
    // it up to two blocks further.
    const int factor = BlurFactor(blur, scale);
    return blur + (factor > 1 ? 2 * factor : 0);
}

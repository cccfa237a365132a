#pragma once

#include <cmath>

// Millimetres and pixels convert at the display's resolution.
struct Resolution {
    double dotsPerInch = 96.0;

    double PxToMm(double px) const { return px * 25.4 / dotsPerInch; }
    double MmToPxExact(double mm) const { return mm * dotsPerInch / 25.4; }
    // A fractional pixel count becomes whole by rounding to the nearest; the
    // tiny bias keeps a size that came from whole pixels whole after the trip
    // through millimetres.
    long long MmToPx(double mm) const { return std::llround(MmToPxExact(mm) + 1e-9); }
};

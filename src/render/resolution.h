#pragma once

#include <cmath>

// Millimetres and pixels convert at the display's resolution, times the
// picture's scale. A picture at a scale is the picture of 1x with every
// length the scale's times as many pixels, so a length in pixels is first
// made whole at 1x and then multiplied.
struct Resolution {
    double dotsPerInch = 96.0; // the scale's included
    int scale = 1;

    Resolution OneX() const { return {dotsPerInch / scale, 1}; }
    // The display's resolution drawn at a scale.
    Resolution Scaled(int by) const { return {OneX().dotsPerInch * by, by}; }

    double PxToMm(double px) const { return px * 25.4 / dotsPerInch; }
    double MmToPxExact(double mm) const { return mm * dotsPerInch / 25.4; }
    // A fractional pixel count becomes whole by rounding to the nearest; the
    // tiny bias keeps a size that came from whole pixels whole after the trip
    // through millimetres.
    long long MmToPx(double mm) const
    {
        return scale * std::llround(OneX().MmToPxExact(mm) + 1e-9);
    }

    bool operator==(const Resolution&) const = default;
};

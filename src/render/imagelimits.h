#pragma once

// The largest picture a render may make. Every layer of a render is this big,
// so the pixel count bounds a render's memory at a few gigabytes.
struct ImageLimits {
    static constexpr long long MaxSide = 16384;
    static constexpr long long MaxPixels = 64LL * 1024 * 1024;

    static bool TooLarge(long long width, long long height)
    {
        return width > MaxSide || height > MaxSide || width * height > MaxPixels;
    }
};

#pragma once

#include <array>

// How a soft shadow's blur of a given radius is made. A narrow blur is
// three boxes whose half-widths add up to the radius, as even as may be, on
// the plane itself.
// A wide one works on the plane reduced by factor and enlarged again: two
// boxes (shared), then a blend of a third of half-width last and of one a
// pixel wider, weighed so that the shadow spreads as far as the three even
// boxes of the radius would. So every radius has a spread of its own, and it
// grows evenly with the radius.
struct BlurPlan {
    int factor = 1;
    std::array<int, 2> shared{};
    int last = 0;
    int widerWeight = 0; // of 256, for the third box a pixel wider than last

    // At a scale, blur is the scale's times the blur of 1x, and the plan is
    // that of 1x with blocks the scale's times as wide: the shadow is the
    // one of 1x, as smooth and as far.
    static BlurPlan For(int blur, int scale = 1);
    // How far the shadow may spread past its caster.
    static int Reach(int blur, int scale = 1);
};

#pragma once

#include "colorref.h"

#include <algorithm>
#include <array>

// The settings beyond a style: how digits stand in vertical writing, the
// rims' widths, a second rim, the shadow's softness and the picture's scale.
// Each is off, or at the value every picture had before it existed, by
// default, so that the defaults draw the very pixels a style alone draws.
// Named styles do not carry them: the sibling programs read those files.
struct AdvancedSettings {
    static constexpr int MaxUprightDigits = 4;
    static constexpr int MinRimWidth = 1;
    static constexpr int MaxRimWidth = 64;
    static constexpr int SquareRimWidth = 2; // the rim every style has had
    static constexpr int MaxShadowBlur = 64;
    static constexpr int MaxScale = 4;

    // Runs of 1 to this many half-width digits, and !! !? ?! ??, stand across
    // one em of a vertical column (縦中横); 0 is off.
    int uprightDigits = 0;
    // The outline's rim, in pixels at 1x; 2 is square, the others round.
    int rimWidth = SquareRimWidth;
    // A second rim round the first, in its own colour; 0 is off.
    int outerRimWidth = 0;
    ColorRef outerRimColor = RgbColor(0, 0, 0);
    // How far the shadow's edge fades, in pixels at 1x; 0 is a hard edge.
    int shadowBlur = 0;
    // Every length of the picture times this.
    int scale = 1;

    // The same settings with every value brought into its range.
    AdvancedSettings Clamped() const
    {
        AdvancedSettings s = *this;
        s.uprightDigits = std::clamp(uprightDigits, 0, MaxUprightDigits);
        s.rimWidth = std::clamp(rimWidth, MinRimWidth, MaxRimWidth);
        s.outerRimWidth = std::clamp(outerRimWidth, 0, MaxRimWidth);
        s.outerRimColor = outerRimColor & 0xFFFFFFu;
        s.shadowBlur = std::clamp(shadowBlur, 0, MaxShadowBlur);
        s.scale = std::clamp(scale, 1, MaxScale);
        return s;
    }

    bool operator==(const AdvancedSettings&) const = default;
};

// The whole-number settings under the names quillo-render's options and the
// settings file give them, each with its range.
struct AdvancedNumber {
    const char* name;
    int AdvancedSettings::*value;
    int least;
    int most;
};
inline constexpr std::array<AdvancedNumber, 5> AdvancedNumbers{{
    {"tcy", &AdvancedSettings::uprightDigits, 0, AdvancedSettings::MaxUprightDigits},
    {"outline-width", &AdvancedSettings::rimWidth, AdvancedSettings::MinRimWidth,
     AdvancedSettings::MaxRimWidth},
    {"outline2-width", &AdvancedSettings::outerRimWidth, 0, AdvancedSettings::MaxRimWidth},
    {"shadow-blur", &AdvancedSettings::shadowBlur, 0, AdvancedSettings::MaxShadowBlur},
    {"scale", &AdvancedSettings::scale, 1, AdvancedSettings::MaxScale},
}};
inline constexpr char OuterRimColorName[] = "outline2-color";

#pragma once

#include "colorref.h"

#include <QString>
#include <array>

enum ToggleIndex : int {
    ToggleBold = 0,
    ToggleItalic = 1,
    ToggleUnderline = 2,
    ToggleStrikeout = 3,
    ToggleShadow = 4,
    ToggleOutline = 5,
    ToggleVertical = 6,
    ToggleFrame = 7,
};

enum ColorIndex : int {
    ColorText = 0,
    ColorBackground = 1,
    ColorShadow = 2,
    ColorOutline = 3,
    ColorFrame = 4,
};

// The style that one render draws, as the editing controls hold it. Toggles are
// 0 (off), 1 (on) or 2 (greyed, only ever read from a style file).
struct TextStyle {
    QString Text; // lines separated by CR LF
    QString FontName;
    QString FontSizeText; // read through NumericValue
    std::array<int, 8> Toggles{};
    std::array<ColorRef, 5> Colors = InitialColors();

    static constexpr std::array<ColorRef, 5> InitialColors()
    {
        return {RgbColor(0, 0, 0), RgbColor(255, 255, 255), RgbColor(192, 192, 192),
                RgbColor(192, 192, 192), RgbColor(255, 0, 0)};
    }

    // A greyed value counts as off everywhere but in two places: it still means
    // vertical writing, and on the outline toggle it suppresses the composer's
    // frame without running the outline renderer.
    bool IsOn(ToggleIndex i) const { return Toggles[i] == 1; }
    bool IsVertical() const { return Toggles[ToggleVertical] != 0; }
    bool ComposerDrawsFrame() const { return IsOn(ToggleFrame) && Toggles[ToggleOutline] == 0; }
};

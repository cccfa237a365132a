#pragma once

// How a scroll bar fits a picture in the viewport, along one axis, in
// millimetres: enabled with a maximum of the difference (halves to the even
// neighbour, within the bar's 16-bit range) and its value in the middle, or
// disabled, keeping whatever maximum and value it had.
struct ScrollFit {
    bool enabled = false;
    int maximum = 0;
    int value = 0;
};

ScrollFit FitScrollBar(double pictureMm, double viewportMm);

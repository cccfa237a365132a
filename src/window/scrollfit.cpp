/*
 * Enables a scroll bar only when the picture is longer than the viewport; NaN sizes disable it.
 */
#include "window/scrollfit.h"

#include "render/numeric.h"

#include <algorithm>

ScrollFit FitScrollBar(double pictureMm, double viewportMm)
{
    if (!(pictureMm > viewportMm))
        return {};
    const int maximum =
        static_cast<int>(std::clamp(WholeNumber(pictureMm - viewportMm), 0.0, 32767.0));
    return {true, maximum, maximum / 2};
}

#include "render/boldstrikes.h"
#include "render/fontrequest.h"

#include <cmath>

std::vector<QPoint> BoldStrikeOffsets(const QFont& font)
{
    std::vector<QPoint> offsets{QPoint()};
    if (!IsSynthesisedBold(font))
        return offsets;
    // Windows' engine strikes the glyphs twice, a pixel apart, at any size.
    // The rest of the 24th is a ring of strikes round the place, which
    // thickens each stroke by the ring's radius on either side; a radius of
    // whole pixels, as the engine places glyphs on them.
    constexpr double EngineThickening = 1.0;
    const int radius =
        static_cast<int>(std::lround((font.pixelSize() / 24.0 - EngineThickening) / 2));
    for (int dy = -radius - 1; dy <= radius + 1 && radius > 0; ++dy)
        for (int dx = -radius - 1; dx <= radius + 1; ++dx)
            if (std::abs(std::hypot(dx, dy) - radius) <= 0.5)
                offsets.emplace_back(dx, dy);
    return offsets;
}

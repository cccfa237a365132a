#include "render/boldstrikes.h"

std::vector<QPoint> BoldStrikeOffsets(const QFont&)
{
    // FreeType thickens the outline itself by the whole 24th (SetUpFonts
    // lifts the toolkit's limit on it).
    return {QPoint()};
}

/*
 * Derives from one line's pixel height the italic room, the shadow's offset and the frame's pixel
 * count.
 */
#include "derived.h"

#include "numeric.h"

float ItalicAllowance(int lineHeight, bool italic)
{
    if (!italic)
        return 0.0f;
    // For example, a line height of 40 gives 40 / 1000 * 264.584 * 0.25 = 2.64584 mm.
    return static_cast<float>(lineHeight / 1000.0 * 264.584 * 0.25);
}

double ShadowOffset(int lineHeight)
{
    return 0.05 * lineHeight;
}

int FrameCount(int lineHeight)
{
    return static_cast<int>(WholeNumber(lineHeight * 0.025));
}

#pragma once

// Quantities every render derives from the height of one line in pixels.

// Room for the italic slant, in millimetres: a quarter of the line height at the
// fixed 264.584 / 1000 mm a pixel, computed in double and kept in single
// precision, whatever the display's resolution.
float ItalicAllowance(int lineHeight, bool italic);

// The shadow's offset right and down, in pixels; may be fractional.
double ShadowOffset(int lineHeight);

// The frame is FrameCount + 1 pixels thick.
int FrameCount(int lineHeight);

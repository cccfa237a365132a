#pragma once

#include <cstddef>

// The toolkit's drawing code is built without exceptions: an allocation
// that fails inside it unwinds past its locks without releasing them, and
// the next text drawn waits for ever. So before the toolkit draws, the
// render makes sure that this many bytes can still be had, and throws
// std::bad_alloc itself, in its own code, when they cannot: wherever an
// allocation can fail at all (under a limit on the address space, with
// strict overcommit, on Windows).
void RequireHeadroom(std::size_t bytes);

// What the toolkit may allocate while one painter draws glyphs of this
// pixel size: its rasteriser's buffers and a glyph's image, with room over.
std::size_t GlyphDrawingHeadroom(int pixelSize);

#include "headroom.h"

#include <cstdlib>
#include <new>

void RequireHeadroom(std::size_t bytes)
{
    // Only address space is asked for: no page is touched, so the probe
    // costs a mapping and its removal.
    void* probe = std::malloc(bytes);
    if (!probe)
        throw std::bad_alloc();
    std::free(probe);
}

std::size_t GlyphDrawingHeadroom(int pixelSize)
{
    constexpr std::size_t Base = 48u << 20;
    const auto side = static_cast<std::size_t>(pixelSize > 0 ? pixelSize : 0);
    return Base + 16 * side * side;
}

#include "headroom.h"

#include <QtGlobal>
#include <cstdlib>
#include <new>
#ifdef Q_OS_UNIX
#include <fstream>
#include <sys/resource.h>
#endif

namespace
{
// Whether an allocation may fail while the system has memory to give. On
// Linux, without a limit on the address space and without strict
// overcommit, the kernel grants address space and a shortage ends the
// process instead; a limit (ulimit -v, a container's) makes allocations
// fail, and so may Windows' commit limit.
bool AllocationsMayFail()
{
#ifdef Q_OS_UNIX
    static const bool strictOvercommit = [] {
        std::ifstream mode("/proc/sys/vm/overcommit_memory");
        int value = 0;
        return mode >> value && value == 2;
    }();
    // Asked each time: a limit may be set while the program runs.
    rlimit limit{};
    return strictOvercommit ||
           (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY);
#else
    return true;
#endif
}
} // namespace

void RequireHeadroom(std::size_t bytes)
{
    if (!AllocationsMayFail())
        return;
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

#pragma once

// Which paths the pixel kernels take: by default the vector code wherever
// it was built in (SSE2), and two bands on a large picture. Tests switch
// either off, so that one program compares every path byte for byte.
namespace KernelPaths
{
bool Vector();
void SetVector(bool on);
bool Bands();
void SetBands(bool on);
} // namespace KernelPaths

/*
 * Feeds arbitrary UTF-8 text to NumericValue and aborts on NaN. WholeNumber then takes the value,
 * and FormatTenths takes it with infinities replaced by zero.
 */
#include "fuzz/fuzz_main.h"
#include "render/numeric.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const double value = NumericValue(QString::fromUtf8(Bytes(data, size)));
    if (std::isnan(value))
        std::abort();
    (void)WholeNumber(value);
    (void)FormatTenths(std::isfinite(value) ? value : 0.0);
    return 0;
}

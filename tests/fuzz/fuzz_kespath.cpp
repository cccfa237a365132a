/*
 * Feeds arbitrary bytes to KespathItem and reads the size of any item it returns.
 */
#include "fuzz/fuzz_main.h"
#include "window/folders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (const auto item = KespathItem(Bytes(data, size)))
        (void)item->size();
    return 0;
}

#include "fuzz/fuzz_main.h"
#include "stylefile/codepage932.h"
#include "stylefile/itemreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ItemReader reader(DecodeCp932(Bytes(data, size)));
    // Every item consumes at least one character, so this ends.
    while (const auto item = reader.Next())
        (void)item->size();
    return 0;
}

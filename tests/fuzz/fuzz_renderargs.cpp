// quillo-render's arguments, the input split at zero bytes. Parsing reads no
// file, so no input can make the target open one.
#include "fuzz/fuzz_main.h"
#include "tool/renderoptions.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList arguments;
    for (const QByteArray& part : Bytes(data, size).split('\0'))
        arguments << QString::fromUtf8(part);
    const ParsedArguments parsed = ParseRenderArguments(arguments);
    (void)parsed.error.size();
    return 0;
}

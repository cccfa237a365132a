// quillo-render's arguments: the input split at zero bytes.
#include "app/renderoptions.h"
#include "fuzz/fuzz_main.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartGuiForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList arguments;
    for (const QByteArray& part : Bytes(data, size).split('\0'))
        arguments << QString::fromUtf8(part);
    const ParsedArguments parsed = ParseRenderArguments(arguments, QStringLiteral("IPAGothic"));
    (void)parsed.error.size();
    return 0;
}

// A style file read as the window reads it: the parse, the font choice among
// the screen's fonts, and the controls' values that result.
#include "fuzz/fuzz_main.h"
#include "render/fontsetup.h"
#include "render/textstyle.h"
#include "stylefile/fontchoice.h"
#include "stylefile/stylefile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartGuiForFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QStringList fonts = ScreenFontFamilies();
    const StyleFileContent content = ParseStyleFile(Bytes(data, size));
    TextStyle style;
    if (content.fontLine)
        if (const auto entry = ChooseFontEntry(*content.fontLine, fonts))
            style.FontName = fonts[*entry];
    for (std::size_t i = 0; i < style.Toggles.size(); ++i) {
        style.Toggles[i] = content.toggles[i].value_or(0);
        if (style.Toggles[i] < 0 || style.Toggles[i] > 2)
            std::abort();
    }
    for (std::size_t i = 0; i < style.Colors.size(); ++i) {
        style.Colors[i] = content.colors[i].value_or(0);
        if (style.Colors[i] > 0xFFFFFF)
            std::abort();
    }
    return 0;
}

// Render benchmarks: run build/bench/bench_render (offscreen, no display needed).
#include "render/composer.h"
#include "render/fontsetup.h"
#include "stylefile/stylefile.h"

#include <benchmark/benchmark.h>
#include <cstring>

namespace
{
TextStyle JapaneseLines(int lines, int charactersPerLine, const char* size)
{
    const QString line = QStringLiteral("縦書きテスト、かなカナ漢字。ABCxyz１２３")
                             .repeated(4)
                             .left(charactersPerLine);
    TextStyle style;
    style.Text = QStringList(lines, line).join(QStringLiteral("\r\n"));
    style.FontName = QStringLiteral("IPAGothic");
    style.FontSizeText = QString::fromLatin1(size);
    return style;
}

void RenderLoop(benchmark::State& state, const TextStyle& style,
                const AdvancedSettings& settings = {})
{
    TextImageRenderer renderer(Resolution{96});
    // A keystroke follows the render before it: its layers are already the
    // size of the picture, so the first touch of fresh pages is not counted.
    renderer.RenderTextImage(style, settings);
    for (auto _ : state) {
        renderer.RenderTextImage(style, settings);
        benchmark::DoNotOptimize(renderer.Picture1.Image().constBits());
    }
    const QSize size = renderer.Picture1.InnerSizePx();
    state.counters["pixels"] = static_cast<double>(size.width()) * size.height();
}

void BM_Horizontal3LinesAt32(benchmark::State& state)
{
    RenderLoop(state, JapaneseLines(3, 12, "32"));
}

void BM_Horizontal3LinesAt32AllToggles(benchmark::State& state)
{
    TextStyle style = JapaneseLines(3, 12, "32");
    for (int i :
         {ToggleBold, ToggleItalic, ToggleUnderline, ToggleStrikeout, ToggleShadow, ToggleFrame})
        style.Toggles[static_cast<std::size_t>(i)] = 1;
    RenderLoop(state, style);
}

void BM_Horizontal20LinesAt200ShadowFrame(benchmark::State& state)
{
    TextStyle style = JapaneseLines(20, 12, "200");
    style.Toggles[ToggleShadow] = 1;
    style.Toggles[ToggleFrame] = 1;
    RenderLoop(state, style);
}
void BM_Vertical10LinesAt200OutlineShadow(benchmark::State& state)
{
    TextStyle style = JapaneseLines(10, 12, "200");
    style.Toggles[ToggleVertical] = 1;
    style.Toggles[ToggleOutline] = 1;
    style.Toggles[ToggleShadow] = 1;
    RenderLoop(state, style);
}
// About 13.5 million pixels with every layer: the large keystroke.
TextStyle LargeEveryLayer()
{
    TextStyle style = JapaneseLines(24, 14, "150");
    for (int i : {ToggleVertical, ToggleOutline, ToggleShadow, ToggleFrame})
        style.Toggles[static_cast<std::size_t>(i)] = 1;
    return style;
}

void BM_LargeVerticalEveryLayer(benchmark::State& state)
{
    RenderLoop(state, LargeEveryLayer());
}

// The same picture with the settings beyond the style, set beside it: a rim
// of 8 pixels, a shadow blurred over 16, and every length doubled.
void BM_LargeVerticalEveryLayerRim8(benchmark::State& state)
{
    AdvancedSettings settings;
    settings.rimWidth = 8;
    RenderLoop(state, LargeEveryLayer(), settings);
}

void BM_LargeVerticalEveryLayerBlur16(benchmark::State& state)
{
    AdvancedSettings settings;
    settings.shadowBlur = 16;
    RenderLoop(state, LargeEveryLayer(), settings);
}

// A caption at 1x and 2x: every length doubled is four times the pixels.
TextStyle Caption()
{
    TextStyle style = JapaneseLines(2, 12, "72");
    for (int i : {ToggleBold, ToggleOutline, ToggleShadow})
        style.Toggles[static_cast<std::size_t>(i)] = 1;
    return style;
}

void BM_CaptionAt1x(benchmark::State& state)
{
    RenderLoop(state, Caption());
}

void BM_CaptionAt2x(benchmark::State& state)
{
    AdvancedSettings settings;
    settings.scale = 2;
    RenderLoop(state, Caption(), settings);
}

// A plain copy of as many bytes as the large render's picture: the yardstick.
void BM_CopyOfLargeRenderBytes(benchmark::State& state)
{
    TextImageRenderer renderer(Resolution{96});
    renderer.RenderTextImage(LargeEveryLayer());
    const QImage& picture = renderer.Picture1.Image();
    QImage copy(picture.size(), picture.format());
    for (auto _ : state) {
        std::memcpy(copy.bits(), picture.constBits(),
                    static_cast<std::size_t>(picture.sizeInBytes()));
        benchmark::DoNotOptimize(copy.constBits());
    }
}

QByteArray StyleFileOf(const TextStyle& style)
{
    StyleFileFields fields;
    fields.versionLine = QStringLiteral(" 21.00     ");
    fields.fontName = style.FontName;
    fields.sizeText = style.FontSizeText;
    fields.text = style.Text;
    return SerializeStyleFile(fields);
}

void BM_ReadStyleFile100000Lines(benchmark::State& state)
{
    const QByteArray file = StyleFileOf(JapaneseLines(100000, 12, "32"));
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseStyleFile(file).text->size());
    state.counters["bytes"] = static_cast<double>(file.size());
}

// One render of the same text: past the size limit, it is refused after its
// measurement, which is the whole of its cost.
void BM_Render100000Lines(benchmark::State& state)
{
    RenderLoop(state, JapaneseLines(100000, 12, "32"));
}
} // namespace

BENCHMARK(BM_LargeVerticalEveryLayer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyOfLargeRenderBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeVerticalEveryLayerRim8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargeVerticalEveryLayerBlur16)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptionAt1x)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptionAt2x)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStyleFile100000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Render100000Lines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Vertical10LinesAt200OutlineShadow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Horizontal3LinesAt32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Horizontal3LinesAt32AllToggles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Horizontal20LinesAt200ShadowFrame)->Unit(benchmark::kMillisecond);

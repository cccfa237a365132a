// Render benchmarks: run build/bench/bench_render (offscreen, no display needed).
#include "render/composer.h"
#include "render/fontsetup.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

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

void RenderLoop(benchmark::State& state, const TextStyle& style)
{
    TextImageRenderer renderer(Resolution{96});
    for (auto _ : state) {
        renderer.RenderTextImage(style);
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
} // namespace

BENCHMARK(BM_Vertical10LinesAt200OutlineShadow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Horizontal3LinesAt32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Horizontal3LinesAt32AllToggles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Horizontal20LinesAt200ShadowFrame)->Unit(benchmark::kMillisecond);

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InstallFontSubstitutions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

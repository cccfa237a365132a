// Pixel-work benchmarks beside a plain copy of the same bytes, the limit to approach.
#include "render/composite.h"
#include "render/quarterturn.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstring>

namespace
{
// Lines of text in IPAGothic, as close as a text image sets them.
QImage TextLikeImage(int width, int height, int pointSize = 120)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("IPAGothic"), pointSize));
    for (int y = pointSize * 5 / 4; y < height; y += pointSize * 17 / 12)
        painter.drawText(QPointF(10, y),
                         QStringLiteral("縁取りのテストABC縁取りのテスト縁取りのテスト"));
    return image;
}

void BM_CopySameBytes(benchmark::State& state)
{
    const QImage source = TextLikeImage(5000, 3000);
    QImage target(3000, 5000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        std::memcpy(target.bits(), source.constBits(), static_cast<size_t>(source.sizeInBytes()));
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_QuarterTurn(benchmark::State& state)
{
    const QImage source = TextLikeImage(5000, 3000);
    QImage target(3000, 5000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        RotateQuarterTurn(source, target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void BM_OutlineDilation(benchmark::State& state)
{
    const QImage layer = TextLikeImage(5000, 3000);
    QImage target(layer.size(), QImage::Format_ARGB32_Premultiplied);
    // The whole outline pass: background, rim, and the layer over it.
    const Backdrop backdrop{qRgb(255, 255, 255), qRgb(255, 0, 0), 0};
    for (auto _ : state) {
        ComposePicture(target, backdrop, &layer, qRgb(128, 128, 128), layer);
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The same pass on a keystroke's small picture, which stays in the cache:
// without an outline (argument 0) and with one (1).
void BM_OutlinePassSmall(benchmark::State& state)
{
    const QImage layer = TextLikeImage(600, 120, 32);
    QImage target(layer.size(), QImage::Format_ARGB32_Premultiplied);
    const Backdrop backdrop{qRgb(255, 255, 255), qRgb(255, 0, 0), 0};
    const QImage* silhouette = state.range(0) != 0 ? &layer : nullptr;
    for (auto _ : state) {
        ComposePicture(target, backdrop, silhouette, qRgb(128, 128, 128), layer);
        benchmark::DoNotOptimize(target.constBits());
    }
}
} // namespace

BENCHMARK(BM_CopySameBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuarterTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlineDilation)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OutlinePassSmall)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

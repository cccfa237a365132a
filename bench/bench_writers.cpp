// The image writers on a text image of about 15 million pixels.
#include "export/exportfile.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace
{
// Draws black IPAGothic text at 110 points on a white 5000 by 3000 picture, about 15 million
// pixels, so that every writer encodes the same image.
QImage TextImage()
{
    QImage image(5000, 3000, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("IPAGothic"), 110));
    // Baselines run from 160 to 2990 in steps of 170, which gives 17 rows of text.
    for (int y = 160; y < 3000; y += 170)
        painter.drawText(QPointF(10, y),
                         QStringLiteral("文字画像の書き出しを測るABCxyz文字画像の書き出し"));
    return image;
}

// Each iteration writes the same image to one path in a temporary directory, overwriting the last
// file. The directory and its file go when dir leaves scope. After the loop, the size of the last
// file written is reported as the bytes counter.
void WriteLoop(benchmark::State& state, int type)
{
    const QImage image = TextImage();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out"));
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteExportFile(image, path, type));
    state.counters["bytes"] = static_cast<double>(QFileInfo(path).size());
}

void BM_WritePng(benchmark::State& state)
{
    WriteLoop(state, ExportPng);
}
void BM_WriteJpeg(benchmark::State& state)
{
    WriteLoop(state, ExportJpeg);
}
void BM_WriteBmp(benchmark::State& state)
{
    WriteLoop(state, ExportBmp);
}
} // namespace

BENCHMARK(BM_WritePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteBmp)->Unit(benchmark::kMillisecond);

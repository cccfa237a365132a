// Code page 932 writing: a text of about a megabyte in which half the
// characters are emoji the code page lacks, against one it holds whole.
#include "stylefile/codepage932.h"

#include <benchmark/benchmark.h>

namespace
{
QString Text(bool halfEmoji)
{
    QString text;
    const QString kanji = QStringLiteral("文字画像");
    for (int i = 0; text.size() < 512 * 1024; ++i) {
        text += kanji[i % kanji.size()];
        if (halfEmoji)
            text += QStringLiteral("😀");
        else
            text += QChar(u'あ' + i % 80);
    }
    return text;
}

void EncodeLoop(benchmark::State& state, bool halfEmoji)
{
    const QString text = Text(halfEmoji);
    bool lossy = false;
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeCp932(text, &lossy));
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}

void BM_EncodeHeldText(benchmark::State& state)
{
    EncodeLoop(state, false);
}
void BM_EncodeHalfEmoji(benchmark::State& state)
{
    EncodeLoop(state, true);
}
} // namespace

BENCHMARK(BM_EncodeHeldText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeHalfEmoji)->Unit(benchmark::kMillisecond);

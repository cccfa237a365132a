// One hash of the pixels of every toggle combination, run before and after a
// change that must keep the very pixels: build/bench/pixel_hash.
//
// Each of the 256 combinations of the eight toggles is rendered with two texts
// (horizontal and vertical shapes, a line break, kana, kanji and Latin) in
// five colour cases, among them text, shadow and outline in the background
// colour, which erase; then one picture far larger than the cache. Both the picture and
// its transparent form go into the hash, in order, with their sizes.
#include "render/composer.h"
#include "render/fontsetup.h"

#include <QCryptographicHash>
#include <QGuiApplication>
#include <array>
#include <cstdio>

namespace
{
using Colors = std::array<ColorRef, 5>; // text, background, shadow, outline, frame

constexpr ColorRef White = RgbColor(255, 255, 255);
constexpr std::array<Colors, 5> ColorCases{{
    {RgbColor(0, 0, 0), White, RgbColor(192, 192, 192), RgbColor(192, 192, 192),
     RgbColor(255, 0, 0)},
    {RgbColor(200, 30, 60), RgbColor(250, 240, 200), RgbColor(40, 90, 200), RgbColor(30, 160, 60),
     RgbColor(90, 60, 20)},
    {White, White, RgbColor(0, 0, 255), RgbColor(0, 128, 0), RgbColor(0, 0, 0)},
    {RgbColor(0, 0, 0), White, White, RgbColor(255, 128, 0), RgbColor(0, 0, 128)},
    {RgbColor(255, 255, 0), RgbColor(0, 0, 64), RgbColor(128, 0, 128), RgbColor(0, 0, 64),
     RgbColor(255, 255, 255)},
}};

void AddPicture(QCryptographicHash& hash, const QImage& image)
{
    const qint32 size[2] = {image.width(), image.height()};
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(size), sizeof size));
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constScanLine(y)),
                                    static_cast<qsizetype>(image.width()) * 4));
}
} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InstallFontSubstitutions();
    const std::array<QString, 2> texts{QStringLiteral("縦書き「テスト」、\r\nAbg 漢字ー１２"),
                                       QStringLiteral("影と縁。\r\nWy")};
    TextImageRenderer renderer(Resolution{96});
    QCryptographicHash hash(QCryptographicHash::Sha256);
    int renders = 0;
    for (unsigned toggles = 0; toggles < 256; ++toggles)
        for (const QString& text : texts)
            for (const Colors& colors : ColorCases) {
                TextStyle style;
                style.Text = text;
                style.FontName = QStringLiteral("IPAGothic");
                style.FontSizeText = QStringLiteral("28");
                for (int i = 0; i < 8; ++i)
                    style.Toggles[static_cast<std::size_t>(i)] =
                        static_cast<int>((toggles >> i) & 1U);
                style.Colors = colors;
                if (renderer.RenderTextImage(style) != RenderOutcome::Rendered)
                    return 1;
                AddPicture(hash, renderer.Picture1.Image());
                AddPicture(hash, renderer.TransparentPicture());
                ++renders;
            }
    // And a picture far larger than the cache: the large vertical render of
    // the benchmarks with every layer.
    TextStyle large;
    large.Text = QStringList(24, QStringLiteral("縦書きテスト、かなカナ漢字。AB")).join(u"\r\n");
    large.FontName = QStringLiteral("IPAGothic");
    large.FontSizeText = QStringLiteral("150");
    for (ToggleIndex toggle : {ToggleShadow, ToggleOutline, ToggleVertical, ToggleFrame})
        large.Toggles[toggle] = 1;
    if (renderer.RenderTextImage(large) != RenderOutcome::Rendered)
        return 1;
    AddPicture(hash, renderer.Picture1.Image());
    AddPicture(hash, renderer.TransparentPicture());
    ++renders;
    std::printf("%d renders  %s\n", renders, hash.result().toHex().constData());
    return 0;
}

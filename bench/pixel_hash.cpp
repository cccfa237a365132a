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
// The looks beyond a style, in a second hash: round and double rims, soft
// shadows, scales and upright digits, horizontal and vertical, at sizes that
// run in one band and in two. Kept apart so that the first line stays the
// hash of the style alone.
bool HashSoftLooks(TextImageRenderer& renderer)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    int renders = 0;
    struct Look {
        int rim, outerRim, blur, scale;
    };
    constexpr std::array<Look, 6> Looks{
        {{2, 0, 5, 1}, {7, 0, 0, 1}, {5, 3, 12, 1}, {24, 0, 20, 2}, {1, 9, 40, 1}, {3, 2, 7, 3}}};
    for (const Look& look : Looks)
        for (const bool vertical : {false, true})
            for (const QString& size : {QStringLiteral("28"), QStringLiteral("160")}) {
                TextStyle style;
                style.Text = QStringLiteral("影と縁、令和7年12月\r\nAbg 漢字ー１２");
                style.FontName = QStringLiteral("IPAGothic");
                style.FontSizeText = size;
                for (ToggleIndex toggle : {ToggleShadow, ToggleOutline, ToggleFrame})
                    style.Toggles[toggle] = 1;
                style.Toggles[ToggleVertical] = vertical ? 1 : 0;
                style.Colors = ColorCases[1];
                AdvancedSettings settings;
                settings.rimWidth = look.rim;
                settings.outerRimWidth = look.outerRim;
                settings.outerRimColor = RgbColor(20, 40, 200);
                settings.shadowBlur = look.blur;
                settings.scale = look.scale;
                settings.uprightDigits = 2;
                if (renderer.RenderTextImage(style, settings) != RenderOutcome::Rendered)
                    return false;
                AddPicture(hash, renderer.Picture1.Image());
                AddPicture(hash, renderer.TransparentPicture());
                ++renders;
            }
    std::printf("%d soft renders  %s\n", renders, hash.result().toHex().constData());
    return true;
}
} // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SetUpFonts();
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
    return HashSoftLooks(renderer) ? 0 : 1;
}

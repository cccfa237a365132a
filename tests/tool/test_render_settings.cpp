// The settings beyond the style, as quillo-render draws them: digits across
// a vertical column, wide, round and double rims, a soft shadow and a scale.
#include "render/advancedsettings.h"
#include "support/imageprobe.h"
#include "support/missing.h"
#include "support/toolrun.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
class RenderSettingsTest : public ::testing::Test
{
protected:
    QString Path(const QString& name) const { return dir.filePath(name); }

    // Renders and reads the picture back.
    QImage Rendered(const QStringList& arguments, const QString& name = QStringLiteral("a.png"))
    {
        const ToolRun run = RunTool(arguments + QStringList{"-o", Path(name)});
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        return QImage(Path(name)).convertToFormat(QImage::Format_ARGB32);
    }

    QByteArray Bytes(const QString& name)
    {
        QFile file(Path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

const QStringList Sign{"--text", "看板\nAg", "--font", "IPAGothic", "--size", "24"};

// For every pixel, the distance to the nearest pixel that passes the test,
// found the slow way: an oracle of its own for the rims' distances.
std::vector<double> DistancesTo(const QImage& image, const PixelTest& ink)
{
    std::vector<QPoint> inked;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (ink(image.pixel(x, y)))
                inked.emplace_back(x, y);
    std::vector<double> distances(static_cast<std::size_t>(image.width()) * image.height(), 1e9);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            double& nearest = distances[static_cast<std::size_t>(y) * image.width() + x];
            for (const QPoint p : inked)
                nearest = std::min(nearest, std::hypot(p.x() - x, p.y() - y));
        }
    return distances;
}

bool IsWhite(QRgb p)
{
    return IsColor(p, 255, 255, 255);
}

// Every pixel of the picture's outermost rows and columns is white: nothing
// reaches the edge, so nothing was cut off.
bool EdgesAreWhite(const QImage& image)
{
    for (int x = 0; x < image.width(); ++x)
        if (!IsWhite(image.pixel(x, 0)) || !IsWhite(image.pixel(x, image.height() - 1)))
            return false;
    for (int y = 0; y < image.height(); ++y)
        if (!IsWhite(image.pixel(0, y)) || !IsWhite(image.pixel(image.width() - 1, y)))
            return false;
    return true;
}
} // namespace

TEST_F(RenderSettingsTest, AtTheirDefaultsTheSettingsChangeNoByte)
{
    for (const char* vertical : {"--bold", "--vertical"}) {
        const QStringList style =
            Sign + QStringList{"--shadow", "--outline", "--frame",      "--italic",
                               vertical,   "--text",    "令和7年12月!?"};
        ASSERT_EQ(RunTool(style + QStringList{"-o", Path("plain.png")}).status, 0);
        ASSERT_EQ(
            RunTool(style + QStringList{"--tcy", "0", "--outline-width", "2", "--outline2-width",
                                        "0", "--outline2-color", "#123456", "--shadow-blur", "0",
                                        "--scale", "1", "-o", Path("defaults.png")})
                .status,
            0);
        EXPECT_EQ(Bytes("plain.png"), Bytes("defaults.png")) << vertical;
    }
}

TEST_F(RenderSettingsTest, ARimCoversWhatLiesWithinItsWidthAndNoMore)
{
    // Black text on a green rim: ink is where the text covers more than half.
    const auto ink = [](QRgb p) { return qGreen(p) < 128 && qRed(p) < 64; };
    const QImage plain = Rendered(Sign);
    // Up to about 30 pixels the distances are found offset by offset, beyond
    // that from the envelope of each row: 40 takes the second way.
    for (const int width : {1, 3, 8, 20, 40}) {
        const QImage picture =
            Rendered(Sign + QStringList{"--outline", "--outline-color", "#00ff00",
                                        "--outline-width", QString::number(width)});
        // The picture grows by what the rim needs, and no more.
        EXPECT_GE(picture.width(), plain.width()) << width;
        EXPECT_LE(picture.width(), plain.width() + 2 * (width + 1)) << width;
        EXPECT_TRUE(EdgesAreWhite(picture)) << width;
        const std::vector<double> distance = DistancesTo(picture, ink);
        int rim = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const double d = distance[static_cast<std::size_t>(y) * picture.width() + x];
                const QRgb p = picture.pixel(x, y);
                if (d > 0 && d <= width) {
                    // Rim, or text over it: no paper shows through.
                    ASSERT_TRUE(qRed(p) < 40 && qBlue(p) < 40) << width << " at " << x << "," << y;
                    ++rim;
                } else if (d >= width + 1.5) {
                    ASSERT_TRUE(IsWhite(p)) << width << " at " << x << "," << y;
                }
            }
        EXPECT_GT(rim, 100) << width;
    }
}

TEST_F(RenderSettingsTest, ASecondRimLiesOutsideTheFirstInItsOwnColour)
{
    const auto ink = [](QRgb p) { return qGreen(p) < 128 && qRed(p) < 64 && qBlue(p) < 64; };
    const QImage picture =
        Rendered(Sign + QStringList{"--outline", "--outline-color", "#00ff00", "--outline-width",
                                    "4", "--outline2-color", "#0000ff", "--outline2-width", "5"});
    EXPECT_TRUE(EdgesAreWhite(picture));
    const std::vector<double> distance = DistancesTo(picture, ink);
    int outer = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const double d = distance[static_cast<std::size_t>(y) * picture.width() + x];
            const QRgb p = picture.pixel(x, y);
            if (d > 0 && d <= 3.5) {
                ASSERT_TRUE(qRed(p) < 40 && qBlue(p) < 40) << x << "," << y;
            } else if (d >= 5.5 && d <= 8.5) {
                ASSERT_TRUE(IsColor(p, 0, 0, 255)) << x << "," << y;
                ++outer;
            } else if (d >= 10.5) {
                ASSERT_TRUE(IsWhite(p)) << x << "," << y;
            }
        }
    EXPECT_GT(outer, 100);
}

TEST_F(RenderSettingsTest, ASoftShadowFadesOverItsRadiusAndIsNeverCutOff)
{
    const QStringList shadow =
        Sign + QStringList{"--shadow", "--shadow-color", "#ff0000", "--text-color", "#000000"};
    const auto tinted = [](QRgb p) { return qRed(p) == 255 && qGreen(p) < 255; };
    const QImage hard = Rendered(shadow, QStringLiteral("hard.png"));
    const QImage soft = Rendered(shadow + QStringList{"--shadow-blur", "12"});
    EXPECT_TRUE(EdgesAreWhite(soft));
    // The soft shadow's red reaches further than the hard one's and fades:
    // many levels of red between the paper and the full colour.
    const QRect hardBox = BoundingBox(hard, tinted);
    const QRect softBox = BoundingBox(soft, tinted);
    EXPECT_GE(softBox.width(), hardBox.width() + 12);
    EXPECT_LE(softBox.width(), hardBox.width() + 2 * 12 + 4);
    std::vector<bool> levels(256);
    for (int y = 0; y < soft.height(); ++y)
        for (int x = 0; x < soft.width(); ++x)
            if (tinted(soft.pixel(x, y)) && qGreen(soft.pixel(x, y)) == qBlue(soft.pixel(x, y)))
                levels[static_cast<std::size_t>(qGreen(soft.pixel(x, y)))] = true;
    EXPECT_GT(std::count(levels.begin(), levels.end(), true), 100);
}

// The spread of a soft shadow: the standard deviation of its ink across
// the picture, less the caster's own, of a square cast in black on white
// with the square itself in the paper's colour.
namespace
{
double InkVariance(const QImage& image)
{
    std::vector<double> columns(static_cast<std::size_t>(image.width()));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            columns[static_cast<std::size_t>(x)] += Darkness(image.pixel(x, y));
    double total = 0, first = 0, second = 0;
    for (std::size_t x = 0; x < columns.size(); ++x) {
        total += columns[x];
        first += columns[x] * double(x);
        second += columns[x] * double(x) * double(x);
    }
    const double mean = first / total;
    return second / total - mean * mean;
}
} // namespace

TEST_F(RenderSettingsTest, EachRadiusSpreadsTheShadowFurtherAndEvenlyAtEveryScale)
{
    const QStringList square{"--text", "■", "--size", "48"};
    for (const QString& scale : {QStringLiteral("1"), QStringLiteral("2")}) {
        SCOPED_TRACE(scale.toStdString());
        const QStringList scaled = square + QStringList{"--scale", scale};
        const double caster = InkVariance(Rendered(scaled, QStringLiteral("caster.png")));
        double last = 0;
        for (int blur = 1; blur <= AdvancedSettings::MaxShadowBlur; ++blur) {
            SCOPED_TRACE(blur);
            const QImage shadow = Rendered(
                scaled + QStringList{"--shadow", "--shadow-blur", QString::number(blur),
                                     "--text-color", "#ffffff", "--shadow-color", "#000000"});
            const double spread = std::sqrt(InkVariance(shadow) - caster) / scale.toDouble();
            // Further with every step; about a third of the radius, as three
            // boxes whose half-widths add up to it spread.
            EXPECT_GT(spread, last + 0.05);
            EXPECT_NEAR(spread, blur / 3.0, 0.1 * blur / 3.0 + 0.5);
            last = spread;
        }
    }
}

TEST_F(RenderSettingsTest, OverItsBackgroundTheTransparentPictureIsTheOpaqueOne)
{
    const QStringList caption =
        Sign + QStringList{"--shadow", "--outline",       "--frame", "--background-color",
                           "#fae6c8",  "--outline-color", "#ffffff"};
    const std::vector<QStringList> looks{
        {"--outline-width", "6", "--outline2-color", "#000080", "--outline2-width", "4"},
        {"--shadow-blur", "10"},
        {"--outline-width", "9", "--shadow-blur", "16", "--scale", "2", "--vertical"},
    };
    for (const QStringList& look : looks) {
        const QImage opaque = Rendered(caption + look, QStringLiteral("opaque.png"));
        const QImage clear =
            Rendered(caption + look + QStringList{"--transparent"}, QStringLiteral("clear.png"));
        ASSERT_EQ(clear.size(), opaque.size()) << look.join(' ').toStdString();
        // Up to four layers over the paper, each rounded once.
        EXPECT_LE(LargestChannelDifference(LaidOver(clear, QColor(0xfa, 0xe6, 0xc8)), opaque), 2)
            << look.join(' ').toStdString();
        // No fringe: every pixel shown as the paper is transparent, but for
        // the faintest tail of a soft shadow, too faint to change the paper.
        for (int y = 0; y < opaque.height(); ++y)
            for (int x = 0; x < opaque.width(); ++x) {
                if (IsColor(opaque.pixel(x, y), 0xfa, 0xe6, 0xc8)) {
                    ASSERT_LE(qAlpha(clear.pixel(x, y)), 2) << x << "," << y;
                }
            }
    }
}

namespace
{
// Where the picture's ink lies, channel by channel: the mean position of
// each of red, green and blue weighed by how far it falls from white, in
// pixels of 1x (a pixel of the picture at scale n is an n-th of one).
std::array<QPointF, 3> InkCentres(const QImage& image, int n)
{
    std::array<double, 3> total{}, x{}, y{};
    for (int row = 0; row < image.height(); ++row)
        for (int column = 0; column < image.width(); ++column) {
            const QRgb p = image.pixel(column, row);
            const std::array<int, 3> channels{qRed(p), qGreen(p), qBlue(p)};
            for (std::size_t c = 0; c < 3; ++c) {
                const double weight = 255 - channels[c];
                total[c] += weight;
                x[c] += weight * (column + 0.5) / n;
                y[c] += weight * (row + 0.5) / n;
            }
        }
    std::array<QPointF, 3> centres;
    for (std::size_t c = 0; c < 3; ++c)
        centres[c] = total[c] > 0 ? QPointF(x[c] / total[c], y[c] / total[c]) : QPointF();
    return centres;
}
} // namespace

TEST_F(RenderSettingsTest, AtEveryScaleThePictureIsThatOf1xInFinerPixels)
{
    // Text black, shadow red and rims blue, so that each channel's ink shows
    // where a part lies; sizes whose pixels at 1x are fractional among them.
    const QStringList colours{"--shadow-color", "#ff0000",       "--outline-color",
                              "#0000ff",        "--frame-color", "#00ff00"};
    const std::vector<QStringList> looks{
        {"--text", "露天風呂\n鬱蒼", "--size", "48", "--shadow", "--shadow-blur", "16"},
        {"--text", "露天風呂\n鬱蒼", "--size", "48", "--outline", "--outline-width", "8"},
        {"--text", "口 Ag", "--size", "11", "--shadow", "--frame", "--italic", "--bold"},
        {"--text", "縦書き12\nAg", "--size", "10.5", "--vertical", "--tcy", "2", "--shadow",
         "--shadow-blur", "5", "--outline", "--outline-width", "3"},
        {"--text", "影と縁", "--size", "37", "--shadow", "--shadow-blur", "3", "--outline",
         "--outline-width", "2", "--outline2-color", "#0000ff", "--outline2-width", "2"},
    };
    for (const QStringList& look : looks) {
        SCOPED_TRACE(look.join(' ').toStdString());
        const QStringList arguments = colours + look;
        const ToolRun once = RunTool(arguments + QStringList{"-o", Path("1.png")});
        ASSERT_EQ(once.status, 0) << once.err.toStdString();
        const QImage a = QImage(Path("1.png")).convertToFormat(QImage::Format_ARGB32);
        const std::array<QPointF, 3> centresAt1x = InkCentres(a, 1);
        for (const int n : {2, 3, 4}) {
            SCOPED_TRACE(n);
            const ToolRun scaled = RunTool(
                arguments + QStringList{"--scale", QString::number(n), "-o", Path("n.png")});
            ASSERT_EQ(scaled.status, 0) << scaled.err.toStdString();
            const QImage b = QImage(Path("n.png")).convertToFormat(QImage::Format_ARGB32);
            EXPECT_EQ(b.size(), a.size() * n);
            // A rim or a soft shadow grows the canvas as far as it reaches.
            if (!look.contains(QStringLiteral("--frame"))) {
                EXPECT_TRUE(EdgesAreWhite(b));
            }
            // The size line keeps the millimetres of 1x.
            EXPECT_EQ(scaled.out.section(u' ', 2), once.out.section(u' ', 2));
            const std::array<QPointF, 3> centres = InkCentres(b, n);
            for (std::size_t c = 0; c < 3; ++c) {
                EXPECT_NEAR(centres[c].x(), centresAt1x[c].x(), 0.5) << "channel " << c;
                EXPECT_NEAR(centres[c].y(), centresAt1x[c].y(), 0.5) << "channel " << c;
            }
        }
    }
}

TEST_F(RenderSettingsTest, AtTwiceTheScaleTheBandAndTheOffsetDoubleAndTheFilesSayTheirResolution)
{
    const QStringList style =
        Sign + QStringList{"--text",  "口",       "--size",         "48",      "--shadow",
                           "--frame", "--italic", "--shadow-color", "#ff0000", "--frame-color",
                           "#0000ff"};
    const QImage a = Rendered(style, QStringLiteral("once.png"));
    const QImage b = Rendered(style + QStringList{"--scale", "2"}, QStringLiteral("twice.png"));
    // The frame's band and the shadow's offset from the text's flat top
    // double.
    const auto band = [](const QImage& image) {
        int x = 0;
        while (x < image.width() && IsColor(image.pixel(x, image.height() / 2), 0, 0, 255))
            ++x;
        return x;
    };
    EXPECT_EQ(band(b), 2 * band(a));
    const auto black = [](QRgb p) { return qRed(p) < 128 && qGreen(p) < 128 && qBlue(p) < 128; };
    const auto red = [](QRgb p) { return qRed(p) >= 128 && qGreen(p) < 128; };
    const int offsetOnce = BoundingBox(a, red).top() - BoundingBox(a, black).top();
    const int offsetTwice = BoundingBox(b, red).top() - BoundingBox(b, black).top();
    EXPECT_GT(offsetOnce, 0);
    EXPECT_EQ(offsetTwice, 2 * offsetOnce);
    // 96 dpi times 2, in the PNG's pHYs and the JPEG's density.
    ASSERT_EQ(RunTool(style + QStringList{"--scale", "2", "-o", Path("twice.jpg")}).status, 0);
    for (const char* name : {"twice.png", "twice.jpg"}) {
        const QImage read = QImageReader(Path(QString::fromLatin1(name))).read();
        EXPECT_NEAR(read.dotsPerMeterX() * 0.0254, 192.0, 0.1) << name;
        EXPECT_NEAR(read.dotsPerMeterY() * 0.0254, 192.0, 0.1) << name;
    }
    EXPECT_TRUE(Bytes("twice.png").contains("sRGB"));
}

TEST_F(RenderSettingsTest, OnlyWholeRunsUpToTheLengthStandAcross)
{
    const QStringList style = Sign + QStringList{"--vertical", "--text", "年2025日"};
    ASSERT_EQ(RunTool(style + QStringList{"-o", Path("off.png")}).status, 0);
    ASSERT_EQ(RunTool(style + QStringList{"--tcy", "3", "-o", Path("three.png")}).status, 0);
    ASSERT_EQ(RunTool(style + QStringList{"--tcy", "4", "-o", Path("four.png")}).status, 0);
    // Four digits are no run of three: they lie as before.
    EXPECT_EQ(Bytes("three.png"), Bytes("off.png"));
    // Set across, they take one em and never widen the column.
    const QImage off(Path("off.png"));
    const QImage four(Path("four.png"));
    EXPECT_EQ(four.width(), off.width());
    EXPECT_LT(four.height(), off.height());
}

TEST_F(RenderSettingsTest, TheMillimetresAreThoseOfTheWrittenPictureRimsIncluded)
{
    const ToolRun run = RunTool({"--text", "露天", "--size", "200", "--outline", "--outline-width",
                                 "32", "--shadow", "--shadow-blur", "9", "-o", Path("rim.png")});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QImage image(Path("rim.png"));
    const auto mm = [](int px) { return QString::number(px * 25.4 / 96, 'f', 1); };
    EXPECT_EQ(run.out, QStringLiteral("%1x%2 px  %3 x %4 mm\n")
                           .arg(image.width())
                           .arg(image.height())
                           .arg(mm(image.width()), mm(image.height())));
}

TEST_F(RenderSettingsTest, ABitmapStatesThePicturesResolution)
{
    for (const auto& [arguments, dpi] : std::vector<std::pair<QStringList, int>>{
             {{}, 96}, {{"--scale", "2"}, 192}, {{"--dpi", "300"}, 300}}) {
        ASSERT_EQ(RunTool(arguments + QStringList{"--text", "字", "-o", Path("r.bmp")}).status, 0);
        const QByteArray bmp = Bytes("r.bmp");
        // BITMAPINFOHEADER's pixels per metre across and down, little-endian.
        const auto perMetre = [&](int at) {
            return qFromLittleEndian<qint32>(reinterpret_cast<const uchar*>(bmp.constData()) + at);
        };
        const int expected = static_cast<int>(std::lround(dpi / 0.0254));
        EXPECT_EQ(perMetre(38), expected) << dpi;
        EXPECT_EQ(perMetre(42), expected) << dpi;
    }
}

TEST_F(RenderSettingsTest, AMarkAfterARunAcrossTheColumnStaysWithIt)
{
    const QStringList style{"--vertical", "--tcy", "2", "--size", "72", "--font", "IPAGothic"};
    ASSERT_EQ(RunTool(style + QStringList{"--text", "12月", "-o", Path("plain.png")}).status, 0);
    ASSERT_EQ(RunTool(style +
                      QStringList{"--text", QStringLiteral("12\u0301月"), "-o", Path("marked.png")})
                  .status,
              0);
    // The accent sits on the run and takes no room of its own down the column.
    const QImage plain(Path("plain.png"));
    const QImage marked(Path("marked.png"));
    EXPECT_EQ(marked.size(), plain.size());
    EXPECT_NE(marked, plain);
}

// The layout of digits across a column against a browser's
// text-combine-upright on the same runs, in the same font at the same size.
namespace
{
struct InkRun {
    int top, bottom, left, right;
};

// The runs of rows with ink down a single column of text, each with its box.
std::vector<InkRun> InkRunsDown(const QImage& image)
{
    std::vector<InkRun> runs;
    bool inRun = false;
    for (int y = 0; y < image.height(); ++y) {
        int left = image.width(), right = -1;
        for (int x = 0; x < image.width(); ++x)
            if (Darkness(image.pixel(x, y)) > 96) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        if (right < 0) {
            inRun = false;
            continue;
        }
        if (!inRun)
            runs.push_back({y, y, left, right});
        inRun = true;
        InkRun& run = runs.back();
        run.bottom = y;
        run.left = std::min(run.left, left);
        run.right = std::max(run.right, right);
    }
    return runs;
}
} // namespace

TEST_F(RenderSettingsTest, DigitsAcrossAColumnAreLaidOutAsABrowserLaysThem)
{
    const QString browser = QStandardPaths::findExecutable(QStringLiteral("chromium"));
    if (browser.isEmpty())
        QUILLO_MISSING("chromium, the browser whose layout is the reference");
    // 40 pt at 96 dpi is a font of 53 pixels, the size the picture draws.
    const QString text = QStringLiteral("年12月2025日!?");
    const QString page =
        QStringLiteral("<!DOCTYPE html><meta charset=utf-8><style>"
                       "html,body{margin:0;background:#fff}"
                       "p{margin:20px;writing-mode:vertical-rl;font:53px/1 'IPAGothic';color:#000}"
                       "b{font-weight:normal;text-combine-upright:all}</style>"
                       "<p>年<b>12</b>月<b>2025</b>日<b>!?</b></p>");
    QFile html(Path("page.html"));
    ASSERT_TRUE(html.open(QIODevice::WriteOnly));
    html.write(page.toUtf8());
    html.close();
    QProcess chromium;
    chromium.start(browser, {"--headless", "--no-sandbox", "--disable-gpu", "--hide-scrollbars",
                             "--force-device-scale-factor=1", "--window-size=200,600",
                             "--screenshot=" + Path("browser.png"), "file://" + Path("page.html")});
    ASSERT_TRUE(chromium.waitForFinished(120000));
    const QImage reference(Path("browser.png"));
    ASSERT_FALSE(reference.isNull()) << chromium.readAllStandardError().toStdString();
    const QImage ours = Rendered(
        {"--text", text, "--font", "IPAGothic", "--size", "40", "--vertical", "--tcy", "4"});
    const std::vector<InkRun> expected = InkRunsDown(reference);
    const std::vector<InkRun> got = InkRunsDown(ours);
    ASSERT_EQ(got.size(), expected.size());
    ASSERT_GE(got.size(), 6u);
    // Every run's box measured from the first character's, within 2 pixels.
    const InkRun& e0 = expected.front();
    const InkRun& g0 = got.front();
    for (std::size_t i = 1; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].top - g0.top, expected[i].top - e0.top, 2) << i;
        EXPECT_NEAR(got[i].bottom - g0.top, expected[i].bottom - e0.top, 2) << i;
        EXPECT_NEAR(got[i].left - g0.left, expected[i].left - e0.left, 2) << i;
        EXPECT_NEAR(got[i].right - g0.left, expected[i].right - e0.left, 2) << i;
    }
}

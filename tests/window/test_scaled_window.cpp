// The real window on an X server whose screen is scaled (ctest runs this
// suite at 1.5 and at 2 through QT_SCALE_FACTOR): what the screen shows.
#include "support/form1fixture.h"
#include "support/missing.h"
#include "window/toolbaricons.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <cmath>
#include <functional>

namespace
{
class ScaledWindowTest : public Form1Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb")
            QUILLO_MISSING("an X server in QUILLO_TEST_DISPLAY (run-tests.sh starts Xvfb)");
        scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble();
        ASSERT_GT(scale, 1.0) << "QT_SCALE_FACTOR is not set";
        form.SetText(QStringLiteral("縦書き\nHiDPI"));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ASSERT_EQ(form.devicePixelRatioF(), scale);
    }

    bool WholeScale() const { return scale == std::floor(scale); }

    // What the screen shows of a control, at the screen's own pixels, once
    // it passes the test (the server paints when it gets to it), or as it is
    // after ten seconds. At a whole scale every control starts on a whole
    // pixel of the screen.
    QImage Shown(const QWidget& control, const std::function<bool(const QImage&)>& passes)
    {
        const QRect area(control.mapTo(&form, QPoint()) * scale, control.size() * scale);
        QImage shown;
        [[maybe_unused]] const bool passed = QTest::qWaitFor(
            [&] {
                QCoreApplication::processEvents();
                shown = form.screen()
                            ->grabWindow(form.winId())
                            .toImage()
                            .copy(area)
                            .convertToFormat(QImage::Format_RGB32);
                return passes(shown);
            },
            10000);
        return shown;
    }

    QImage Picture() const
    {
        return form.Renderer().Picture1.Image().convertToFormat(QImage::Format_RGB32);
    }

    double scale = 1;
};

// The share of the pixels in which two images of one size differ by more
// than `by` in a red, green or blue value.
double DifferingShare(const QImage& a, const QImage& b, int by)
{
    EXPECT_EQ(a.size(), b.size());
    const QImage p = a.convertToFormat(QImage::Format_RGB32);
    const QImage q = b.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            const QRgb s = p.pixel(x, y), t = q.pixel(x, y);
            count += std::abs(qRed(s) - qRed(t)) > by || std::abs(qGreen(s) - qGreen(t)) > by ||
                     std::abs(qBlue(s) - qBlue(t)) > by;
        }
    return count / double(p.width() * p.height());
}

QImage Enlarged(const QImage& image, QSize size, Qt::TransformationMode mode)
{
    return image.scaled(size, Qt::IgnoreAspectRatio, mode);
}
} // namespace

TEST_F(ScaledWindowTest, AtAWholeScaleEachPixelOfThePictureIsASharpBlock)
{
    ASSERT_TRUE(WholeScale()) << "run at a whole scale only";
    const QImage blocks =
        Enlarged(Picture(), form.Picture1->size() * scale, Qt::FastTransformation);
    EXPECT_EQ(Shown(*form.Picture1, [&](const QImage& shown) { return shown == blocks; }), blocks);
}

TEST_F(ScaledWindowTest, AtAFractionalScaleThePictureIsScaledSmoothly)
{
    ASSERT_FALSE(WholeScale()) << "run at a fractional scale only";
    // The preview as it paints itself at the screen's ratio, from a whole
    // pixel (on the screen it may begin between two).
    const QImage shown = form.Picture1->grab().toImage();
    ASSERT_EQ(shown.devicePixelRatio(), scale);
    const QSize size = shown.size();
    // Bilinear, as a smooth enlargement is: close to it almost everywhere;
    // blocks of one or two pixels would stand far from it along every stroke.
    EXPECT_LT(DifferingShare(shown, Enlarged(Picture(), size, Qt::SmoothTransformation), 40), 0.01);
    EXPECT_GT(DifferingShare(shown, Enlarged(Picture(), size, Qt::FastTransformation), 40), 0.05);
}

TEST_F(ScaledWindowTest, TheToolbarIconsAreDrawnAtTheScreensPixels)
{
    for (const ToolbarCommand& command : Form1::ToolbarCommands()) {
        if (command.left < 0)
            continue; // the panel is not shown; the preview's commands have no button
        const int index = command.index;
        SCOPED_TRACE(index);
        const QImage drawn = ToolbarIcon(command.picture).pixmap(ToolbarIconSize, scale).toImage();
        ASSERT_EQ(drawn.size(), ToolbarIconSize * scale);
        const QImage small = ToolbarIcon(command.picture).pixmap(ToolbarIconSize, 1.0).toImage();
        // The icon drawn at the screen's pixels is no enlargement of the small one...
        for (const auto mode : {Qt::FastTransformation, Qt::SmoothTransformation})
            ASSERT_GT(DifferingShare(drawn, Enlarged(small, drawn.size(), mode), 32), 0.02);
        // ...and the screen shows it.
        const auto showsDrawn = [&](const QImage& shown) {
            return DifferingShare(shown, drawn, 8) < 0.002;
        };
        EXPECT_TRUE(showsDrawn(Shown(*form.ImageOp[index], showsDrawn)));
    }
}

TEST_F(ScaledWindowTest, TheToggleGlyphsComeAtTheScreensRatio)
{
    for (const int toggle : {ToggleBold, ToggleItalic, ToggleUnderline}) {
        SCOPED_TRACE(toggle);
        const ToggleButton& button = *form.Check2[static_cast<std::size_t>(toggle)];
        const QPixmap glyph = button.icon().pixmap(button.iconSize(), scale);
        EXPECT_EQ(glyph.devicePixelRatio(), scale);
        EXPECT_EQ(glyph.size(), (QSizeF(ToggleGlyphSize(toggle)) * scale).toSize());
    }
}

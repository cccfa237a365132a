// The real window on a real X server: what the screen shows.
#include "support/form1fixture.h"
#include "support/missing.h"

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

namespace
{
QImage GrabWindow(const QWidget& window)
{
    QCoreApplication::processEvents();
    return window.screen()->grabWindow(window.winId()).toImage();
}
// The server paints when it gets to it: the window's picture once the pixel
// shows the colour, or after ten seconds as it is then.
QImage GrabOnceShown(const QWidget& window, QPoint pixel, QColor color)
{
    QImage grabbed;
    const bool shown = QTest::qWaitFor(
        [&] {
            grabbed = GrabWindow(window);
            return grabbed.pixelColor(pixel) == color;
        },
        10000);
    EXPECT_TRUE(shown) << pixel.x() << "," << pixel.y();
    return grabbed;
}

// The window shown on the X server, with a text in it.
class RealWindowTest : public Form1Test
{
protected:
    void ShowWith(const QString& text)
    {
        form.SetText(text);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb")
            QUILLO_MISSING("an X server in QUILLO_TEST_DISPLAY (run-tests.sh starts Xvfb)");
    }
};
} // namespace

TEST_F(RealWindowTest, TheScreenShowsTheBannerAndTheTintOverAHoveredButton)
{
    ShowWith(QStringLiteral("画面"));
    const QPoint ground = form.ImageOp[0]->geometry().topLeft() + QPoint(2, 2);
    const QImage before = GrabOnceShown(form, ground, QColor(0x40, 0x40, 0x40));
    ASSERT_EQ(before.size(), form.size());
    // The banner between the print and home-page buttons.
    EXPECT_EQ(before.pixelColor(340, 40), QColor(0x40, 0x40, 0x40));

    // The server's own pointer is moved, as a user's hand moves it: a made-up
    // move would be undone by the server's next report of where the pointer is.
    // It starts off the window, wherever an earlier test left it.
    QCursor::setPos(form.screen(), form.mapToGlobal(QPoint(-20, -20)));
    QTest::qWait(20);
    QCursor::setPos(form.screen(), form.ImageOp[0]->mapToGlobal(QPoint(24, 24)));
    // #404040 AND #FFFF80 is #404000; white turns #FFFF80.
    const QImage hovered = GrabOnceShown(form, ground, QColor(0x40, 0x40, 0x00));
    int tinted = 0;
    const QRect button = form.ImageOp[0]->geometry();
    for (int y = button.top(); y <= button.bottom(); ++y)
        for (int x = button.left(); x <= button.right(); ++x)
            tinted += hovered.pixelColor(x, y) == QColor(0xFF, 0xFF, 0x80) ? 1 : 0;
    EXPECT_GT(tinted, 20);
    // Outside the button nothing changed.
    EXPECT_EQ(hovered.pixelColor(340, 40), QColor(0x40, 0x40, 0x40));
}

TEST_F(RealWindowTest, AnotherProgramReadsTheCopiedBitmapFromTheClipboard)
{
    ShowWith(QStringLiteral("クリップボード"));
    QTest::mouseClick(form.ImageOp[3], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(desktop.beeps, 1);

    // The other program asks us for the data: keep our event loop running.
    QProcess reader;
    QSignalSpy finished(&reader, &QProcess::finished);
    const QString saved = temporary.dir.filePath("pasted.png");
    reader.start(QStringLiteral(QUILLO_CLIPBOARD_READER), {saved});
    ASSERT_TRUE(finished.wait(20000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(QImage(saved).convertToFormat(QImage::Format_RGB32),
              form.Renderer().Picture1.Image().convertToFormat(QImage::Format_RGB32));
}

/*
 * Checks the shown main window's layout: its size and widget rectangles at creation, how they
 * follow outer resizes, the toolbar highlight masks, the keyboard order and the size field's
 * width. It also runs a table of cases against FitScrollBar. The LayoutTest fixture shows the form
 * and waits for it to be exposed before each test. Resizes go through SetOuterSize, and Geometries
 * snapshots the widgets that a resize can move.
 */
#include "support/form1fixture.h"
#include "window/scrollfit.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

namespace
{
class LayoutTest : public Form1Test
{
protected:
    // Shows the window and waits for it to be exposed, so geometry and focus are measured on a
    // mapped window; a timeout is recorded without aborting the test.
    LayoutTest()
    {
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }

    // Resizes so that the outer size is the one given.
    void SetOuterSize(int width, int height)
    {
        // Subtracts the gap between OuterSize() and size(): if that gap is (8, 27), then
        // SetOuterSize(900, 600) resizes the client to 892x573.
        form.resize(QSize(width, height) - (form.OuterSize() - form.size()));
        // Lets the resize and layout events run before any geometry is read.
        QCoreApplication::processEvents();
    }

    // Six rectangles in a fixed order, so one list comparison notices any of them moving.
    QList<QRect> Geometries() const
    {
        return {form.PictureFrm->geometry(),   form.VScroll1->geometry(),
                form.HScroll1->geometry(),     form.LabelInfo->geometry(),
                form.LabelVVer[0]->geometry(), form.LabelLnk->geometry()};
    }
};
} // namespace

// The rectangles tile exactly: 475 + 17 = 492 across, and 168 + 138 = 306, 306 + 17 = 323, 323 +
// 17 = 340 down.
TEST_F(LayoutTest, TheCreationSizeLaysOutTheViewportAndStatusLine)
{
    EXPECT_EQ(form.size(), QSize(492, 340));
    EXPECT_EQ(form.PictureFrm->geometry(), QRect(0, 168, 475, 138));
    EXPECT_EQ(form.VScroll1->geometry(), QRect(475, 168, 17, 138));
    EXPECT_EQ(form.HScroll1->geometry(), QRect(0, 306, 475, 17));
    EXPECT_EQ(form.LabelInfo->geometry(), QRect(0, 323, 492, 17));
    EXPECT_EQ(form.LabelVVer[0]->width(), 492);
    // Either form of focus is accepted.
    EXPECT_TRUE(form.Text1->hasFocus() || QApplication::focusWidget() == form.Text1);
}

// A width of 499, or a height of 366, each leaves every rectangle unchanged on its own, while 500
// by 367 moves them.
TEST_F(LayoutTest, BelowTheOuterLimitsNothingMoves)
{
    const QList<QRect> before = Geometries();
    SetOuterSize(499, 400);
    EXPECT_EQ(Geometries(), before);
    SetOuterSize(600, 366);
    EXPECT_EQ(Geometries(), before);
    SetOuterSize(500, 367);
    EXPECT_NE(Geometries(), before);
    // After the move, the status line sits on the bottom edge and the vertical bar on the right
    // edge.
    EXPECT_EQ(form.LabelInfo->y(), form.height() - form.LabelInfo->height());
    EXPECT_EQ(form.VScroll1->x(), form.width() - form.VScroll1->width());
}

// Toolbar buttons and Text1 keep their creation positions, the viewport keeps its top at 168, and
// only the banners take the new width.
TEST_F(LayoutTest, WideningKeepsTheToolbarAndStretchesTheBanners)
{
    SetOuterSize(900, 600);
    EXPECT_EQ(form.ImageOp[4]->pos(), QPoint(392, 16));
    EXPECT_EQ(form.ImageOp[5]->pos(), QPoint(440, 16));
    EXPECT_EQ(form.LabelVVer[0]->width(), form.width());
    EXPECT_EQ(form.LabelLnk->width(), form.width());
    EXPECT_EQ(form.PictureFrm->y(), 168);
    EXPECT_EQ(form.Text1->geometry(), QRect(8, 72, 217, 89));
}

// difference is how far the first argument of FitScrollBar exceeds the second; the other fields
// are the expected result.
struct ScrollCase {
    double difference;
    bool enabled;
    int maximum;
    int value;
};

class ScrollFitTest : public ::testing::TestWithParam<ScrollCase>
{
};

TEST_P(ScrollFitTest, MaximumAndMiddle)
{
    const ScrollFit fit = FitScrollBar(50.0 + GetParam().difference, 50.0);
    EXPECT_EQ(fit.enabled, GetParam().enabled);
    // Maximum and value are only compared when the bar is enabled, so disabled rows leave them
    // unconstrained.
    if (fit.enabled) {
        EXPECT_EQ(fit.maximum, GetParam().maximum);
        EXPECT_EQ(fit.value, GetParam().value);
    }
}

// Per the table, 10.5 gives 10 and 11.5 gives 12; the value is half the maximum rounded down (7
// gives 3); 0.4 still enables a zero range; 0 and below disable; 1e9 stops at 32767 with value
// 16383.
INSTANTIATE_TEST_SUITE_P(Differences, ScrollFitTest,
                         ::testing::Values(ScrollCase{10.5, true, 10, 5},
                                           ScrollCase{11.5, true, 12, 6}, ScrollCase{7, true, 7, 3},
                                           ScrollCase{0.4, true, 0, 0}, ScrollCase{0, false, 0, 0},
                                           ScrollCase{-3, false, 0, 0},
                                           ScrollCase{1e9, true, 32767, 16383}));

TEST_F(LayoutTest, ALargeImageCentresTheBarsAndASmallOneDisablesThemKeepingTheirValues)
{
    form.SetText(QStringLiteral("とても長い一行のテキストです\r\n二行目"));
    form.SetSizeText(QStringLiteral("72"));
    ASSERT_TRUE(form.HScroll1->isEnabled());
    ASSERT_TRUE(form.VScroll1->isEnabled());
    EXPECT_EQ(form.HScroll1->value(), form.HScroll1->maximum() / 2);
    // The picture's x place is the negated bar value, so scrolling moves the picture one unit per
    // bar step.
    EXPECT_DOUBLE_EQ(form.Picture1PlaceMm().x(), -form.HScroll1->value());
    // The user scrolls; the next edit brings the view back to the middle.
    form.HScroll1->setValue(0);
    EXPECT_DOUBLE_EQ(form.Picture1PlaceMm().x(), 0.0);
    form.SetText(QStringLiteral("とても長い一行のテキストですね"));
    EXPECT_EQ(form.HScroll1->value(), form.HScroll1->maximum() / 2);

    // Recorded before shrinking, to show that disabling the bars keeps their last range and
    // position.
    const int maximum = form.HScroll1->maximum();
    const int value = form.HScroll1->value();
    form.SetText(QStringLiteral("小"));
    form.SetSizeText(QStringLiteral("9"));
    EXPECT_FALSE(form.HScroll1->isEnabled());
    EXPECT_FALSE(form.VScroll1->isEnabled());
    EXPECT_EQ(form.HScroll1->maximum(), maximum);
    EXPECT_EQ(form.HScroll1->value(), value);
}

// The mask shows over each hovered toolbar button and stays up over a toggle; it hides over the
// text box, a banner, or a bare spot on the form.
TEST_F(LayoutTest, TheHighlightFollowsTheButtonsAndHidesOnTheListedSurfaces)
{
    AndMaskShape* mask = form.ShapeCMask[0];
    QTest::mouseMove(form.ImageOp[0], QPoint(10, 10));
    ASSERT_TRUE(mask->isVisible());
    EXPECT_EQ(mask->geometry(), form.ImageOp[0]->geometry());
    QTest::mouseMove(form.ImageOp[3], QPoint(20, 20));
    EXPECT_EQ(mask->geometry(), form.ImageOp[3]->geometry());
    // A toggle is no hiding surface; the text box is.
    QTest::mouseMove(form.Check2[ToggleShadow], QPoint(5, 5));
    EXPECT_TRUE(mask->isVisible());
    QTest::mouseMove(form.Text1->viewport(), QPoint(5, 5));
    EXPECT_FALSE(mask->isVisible());
    // The pointer returns to a button first, so each hide starts from a visible mask.
    QTest::mouseMove(form.ImageOp[2], QPoint(5, 5));
    QTest::mouseMove(form.LabelVVer[0], QPoint(300, 5));
    EXPECT_FALSE(mask->isVisible());
    QTest::mouseMove(form.ImageOp[2], QPoint(5, 5));
    QTest::mouseMove(&form, QPoint(240, 66));
    EXPECT_FALSE(mask->isVisible());
}

TEST_F(LayoutTest, AClickHidesTheHighlightBeforeItsCommand)
{
    form.SetText(QStringLiteral("消える"));
    QTest::mouseMove(form.ImageOp[0], QPoint(10, 10));
    ASSERT_TRUE(form.ShapeCMask[0]->isVisible());
    QTest::mouseClick(form.ImageOp[0], Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(form.ShapeCMask[0]->isVisible());
    // The command behind ImageOp[0] leaves the style text empty.
    EXPECT_EQ(form.CurrentStyle().Text, "");
}

// With the panel shown, its button uses mask 2 and leaves mask 0 where the toolbar put it. A gap
// inside the panel hides mask 2, and a click on ImageOp[20] hides the panel.
TEST_F(LayoutTest, ThePanelsCloseButtonUsesTheRectangleInsideThePanel)
{
    form.PictureM0->show();
    QTest::mouseMove(form.ImageOp[0], QPoint(10, 10)); // covered by the panel now
    QTest::mouseMove(form.ImageOp[4], QPoint(10, 10));
    const QRect toolbarMask = form.ShapeCMask[0]->geometry();
    QTest::mouseMove(form.ImageOp[20], QPoint(10, 10));
    EXPECT_EQ(form.HoverMaskIndex, 2);
    EXPECT_TRUE(form.ShapeCMask[2]->isVisible());
    EXPECT_EQ(form.ShapeCMask[2]->geometry(), form.ImageOp[20]->geometry());
    EXPECT_EQ(form.ShapeCMask[0]->geometry(), toolbarMask);
    QTest::mouseMove(form.PictureM0, QPoint(260, 200)); // between the buttons
    EXPECT_FALSE(form.ShapeCMask[2]->isVisible());
    QTest::mouseClick(form.ImageOp[20], Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(form.PictureM0->isVisible());
}

TEST_F(LayoutTest, TheKeyboardOrderRunsLeftToRight)
{
    form.Text1->setFocus();
    QList<QWidget*> expected{form.ComboFont1, form.ComboFS1};
    // Toggle 7 comes between 4 and 5, and command 4 before 3.
    for (int i : {0, 1, 2, 3, 4, 7, 5, 6})
        expected.append(form.Check2[static_cast<std::size_t>(i)]);
    for (int i : {0, 1, 2, 4, 3})
        expected.append(form.CommandCo1[static_cast<std::size_t>(i)]);
    QWidget* widget = form.Text1;
    for (QWidget* next : expected) {
        widget = widget->nextInFocusChain();
        // Skips widgets that take no focus, have a proxy or are hidden, so only widgets a Tab
        // could stop on are compared.
        while (widget->focusPolicy() == Qt::NoFocus || widget->focusProxy() || !widget->isVisible())
            widget = widget->nextInFocusChain();
        EXPECT_EQ(widget, next);
    }
}

// The size field keeps its width, and shows three digits whole: 120, 200 and
// 400 must not read 20, 00 and 00.
TEST_F(Form1Test, TheSizeFieldShowsThreeDigitsWhole)
{
    form.show();
    QLineEdit* field = form.ComboFS1->lineEdit();
    EXPECT_EQ(form.ComboFS1->width(), 41); // 615 twips
    for (const QString text : {"120", "200", "400", "388"}) {
        SCOPED_TRACE(text.toStdString());
        form.SetSizeText(text);
        // Where the text starts and ends on the field, with the cursor at
        // either end: scrolled, a digit would lie outside.
        field->setCursorPosition(0);
        // The cursor rectangle's centre marks where the text starts; its distance to the end
        // equals the text's advance only if nothing is scrolled, and both ends must lie within the
        // field.
        const int start = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        field->setCursorPosition(static_cast<int>(text.size()));
        const int end = field->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
        EXPECT_EQ(end - start, field->fontMetrics().horizontalAdvance(text));
        EXPECT_GE(start, 0);
        EXPECT_LE(end, field->width());
    }
}

// Form1's controls at their places, with their colours, fonts and captions.
// Places and sizes are the layout's twips at 15 to the pixel.
#include "window/form1.h"

#include "render/fontsetup.h"
#include "window/narrowarrowstyle.h"
#include "window/toolbaricons.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace
{
// Banner colours, used only by MakeBanner: a dark grey ground under pale green captions.
const QColor BannerBack(0x40, 0x40, 0x40);
const QColor BannerText(0xC0, 0xFF, 0xC0);
const QColor PaleGreen(0xC0, 0xFF, 0xC0);
// The colour passed to both hover masks, ShapeCMask[0] on the window and ShapeCMask[2] on the file
// panel.
const QColor HighlightMask(0xFF, 0xFF, 0x80);
// Wide enough for the arrow's glyph.
constexpr int SizeFieldArrowWidth = 11;

// Converts each value by integer division, so a value that is not a multiple of 15 loses its
// remainder: 7215 × 960 twips gives 481 × 64 pixels, and 100 twips would give 6.
QRect Twips(int left, int top, int width, int height)
{
    return {left / 15, top / 15, width / 15, height / 15};
}

// Changes one role on a copy of the widget's palette and sets the copy back. A Window colour only
// shows once the widget fills its own background, hence the auto-fill.
void Paint(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
    if (role == QPalette::Window)
        widget->setAutoFillBackground(true);
}

// The family comes from InstalledFamily for the given name, and fractional sizes such as 11.25 or
// 9.75 points are kept as they are.
QFont UiFont(const QString& name, double points, bool bold = false)
{
    QFont font(InstalledFamily(name));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// An auto-sizing label: its caption decides its size.
QLabel* MakeLabel(QWidget* parent, const QString& caption, QRect place)
{
    auto* label = new QLabel(caption, parent);
    // Only the top-left corner of place is used; the width and height passed in are ignored.
    label->move(place.topLeft());
    label->adjustSize();
    return label;
}

// Unlike MakeLabel, the banner takes the whole of place, so its size is fixed whatever its
// caption.
QLabel* MakeBanner(QWidget* parent, const QString& caption, QRect place)
{
    auto* banner = new QLabel(caption, parent);
    banner->setGeometry(place);
    Paint(banner, QPalette::Window, BannerBack);
    Paint(banner, QPalette::WindowText, BannerText);
    return banner;
}

// Pairs an index into Check2 with that toggle's left edge in twips; every toggle shares the same
// top and size.
struct TogglePlace {
    int index;
    int left;
};
} // namespace

void Form1::CreateControls()
{
    setWindowTitle(QStringLiteral("♪Quillo[Kestrune♪アプリ]"));
    setFont(UiFont(DefaultUiFontName, 9));
    Paint(this, QPalette::Window, QColor(0x80, 0xFF, 0x80));
    // Inner size in pixels. With OuterSize's fixed frame of 16 × 38 this gives 508 × 378, just
    // above the 500 × 367 minimum under which LayOutControls does nothing.
    resize(492, 340);

    LabelVVer[0] = MakeBanner(this, QStringLiteral("*"), Twips(0, 0, 7215, 960));
    LabelVVer[0]->setAlignment(Qt::AlignRight | Qt::AlignTop);

    LabelLnk = new QLabel(QStringLiteral("*"), this);
    LabelLnk->setGeometry(Twips(0, 0, 10545, 180));
    LabelLnk->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    LabelLnk->setFont(UiFont(QStringLiteral("ＭＳ Ｐゴシック"), 9, true));
    Paint(LabelLnk, QPalette::WindowText, QColor(0x00, 0x80, 0x80));
    LabelLnk->hide();

    // Must run before SetStackingOrder, which raises the ImageOp buttons and ShapeCMask[0] created
    // here.
    CreateToolbar();

    Text1 = new QPlainTextEdit(this);
    Text1->setGeometry(Twips(120, 1080, 3255, 1335));
    // As in the forms it comes from, Tab moves on rather than typing a tab.
    Text1->setTabChangesFocus(true);

    ComboFont1 = new QComboBox(this);
    ComboFont1->setGeometry(Twips(3480, 1080, 2175, 300));
    FontCaption = new QLabel(QStringLiteral("フォント"), this);
    // The caption exists but is never shown.
    FontCaption->hide();

    // Each caption sizes itself, so the widths and heights given here (870 × 180 and so on) have
    // no effect.
    Label2[0] = MakeLabel(this, QStringLiteral("文字サイズ"), Twips(5760, 1080, 870, 180));
    Label2[1] = MakeLabel(this, QStringLiteral("文字色"), Twips(3480, 2190, 540, 180));
    Label2[2] = MakeLabel(this, QStringLiteral("背景色"), Twips(4200, 2190, 540, 180));

    ComboFS1 = new QComboBox(this);
    ComboFS1->setEditable(true);
    // Typed sizes are neither completed from the list nor added to it.
    ComboFS1->setCompleter(nullptr);
    ComboFS1->setInsertPolicy(QComboBox::NoInsert);
    ComboFS1->setGeometry(Twips(6720, 1080, 615, 300));
    // Three digits (120, 400) fit the field's fixed width: the arrow gives up
    // some of its room.
    ComboFS1->setStyle(new NarrowArrowStyle(SizeFieldArrowWidth, ComboFS1));
    // The starting size shown in the field.
    ComboFS1->setEditText(QStringLiteral("12"));

    // The left edges are not in index order: toggle 7 sits at 5520, between toggle 4 at 5040 and
    // toggle 5 at 6000. Each toggle is 25 × 25 pixels at a top of 96 pixels.
    static constexpr std::array<TogglePlace, 8> togglePlaces{
        {{0, 3480}, {1, 3840}, {2, 4200}, {3, 4560}, {4, 5040}, {5, 6000}, {6, 6480}, {7, 5520}}};
    for (const TogglePlace& place : togglePlaces) {
        auto* toggle = new ToggleButton(this);
        toggle->setGeometry(Twips(place.left, 1440, 375, 375));
        Check2[static_cast<std::size_t>(place.index)] = toggle;
    }
    // Only these three toggles get a drawn glyph; the other five show text captions set below.
    for (int i : {ToggleBold, ToggleItalic, ToggleUnderline}) {
        Check2[static_cast<std::size_t>(i)]->setIcon(ToggleGlyph(i));
        Check2[static_cast<std::size_t>(i)]->setIconSize(ToggleGlyphSize(i));
    }
    QFont struck = UiFont(QStringLiteral("ＭＳ Ｐ明朝"), 12, true);
    struck.setStrikeOut(true);
    Check2[ToggleStrikeout]->setFont(struck);
    Check2[ToggleStrikeout]->setText(QStringLiteral("S"));
    const QFont layerFont = UiFont(QStringLiteral("ＭＳ Ｐゴシック"), 11.25);
    const std::array<std::pair<ToggleIndex, const char*>, 4> layerCaptions{
        {{ToggleShadow, "影"}, {ToggleFrame, "枠"}, {ToggleOutline, "縁"}, {ToggleVertical, "縦"}}};
    for (const auto& [index, caption] : layerCaptions) {
        Check2[index]->setFont(layerFont);
        Check2[index]->setText(QString::fromUtf8(caption));
    }

    // Each layer's colour stands under its toggle.
    const std::array<QRect, 5> colorPlaces{Twips(3480, 1800, 735, 375), Twips(4200, 1800, 735, 375),
                                           Twips(5040, 1800, 375, 375), Twips(6000, 1800, 375, 375),
                                           Twips(5520, 1800, 375, 375)};
    // colorPlaces and initialColors are read at the same index as CommandCo1, so both need at
    // least CommandCo1.size() entries. The first two buttons are 49 pixels wide, the rest 25.
    const auto initialColors = TextStyle::InitialColors();
    for (std::size_t i = 0; i < CommandCo1.size(); ++i) {
        CommandCo1[i] = new ColorButton(initialColors[i], this);
        CommandCo1[i]->setGeometry(colorPlaces[i]);
    }

    PictureFrm = new QFrame(this);
    // The frame style and line width must be set before contentsRect is read below, since the
    // border width decides the inner area.
    PictureFrm->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PictureFrm->setLineWidth(2);
    PictureFrm->setGeometry(Twips(0, 2520, 3975, 1815));
    Paint(PictureFrm, QPalette::Window, PaleGreen);
    // The inner area clips the picture when it is larger than the viewport.
    viewportArea_ = new QWidget(PictureFrm);
    // Set once here from the frame's first size; LayOutControls sets it again after every resize.
    viewportArea_->setGeometry(PictureFrm->contentsRect());
    Picture1 = new ResultPicture(renderer_.Picture1, viewportArea_);
    // Only a starting place of 80 × 24 pixels; LayOutControls later centres the picture in the
    // viewport.
    Picture1->move(Twips(1200, 360, 0, 0).topLeft());

    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setGeometry(Twips(3960, 2520, 255, 1815));
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setGeometry(Twips(0, 4320, 3975, 255));
    for (QScrollBar* bar : {VScroll1, HScroll1}) {
        // An empty range until UpdateScrollBars gives each bar a maximum; a step is one unit, a
        // page ten.
        bar->setRange(0, 0);
        bar->setSingleStep(1);
        bar->setPageStep(10);
    }

    LabelInfo = new QLabel(this);
    LabelInfo->setFrameStyle(QFrame::Box | QFrame::Plain);
    // LayOutControls later stretches this bar to the window's width and pins it to the bottom
    // edge.
    LabelInfo->setGeometry(Twips(0, 4680, 3735, 255));
    Paint(LabelInfo, QPalette::Window, PaleGreen);
    Paint(LabelInfo, QPalette::WindowText, Qt::black);

    // Must precede SetStackingOrder, which raises PictureM0, the panel's close button and
    // ShapeCMask[2], all created in CreateFilePanel.
    CreateFilePanel();
    SetStackingOrder();
}

void Form1::CreateToolbar()
{
    // Only commands with a non-negative left get a button on the window, 16 pixels from the top;
    // the panel's and the menu's commands are skipped.
    for (const ToolbarCommand& command : ToolbarCommands())
        if (command.left >= 0)
            MakeCommandButton(command, this)->move(Twips(command.left, 240, 0, 0).topLeft());
    ShapeCMask[0] = new AndMaskShape(HighlightMask, this);
    // A starting size only: ImageOp_MouseMove moves the mask onto whichever button the mouse is
    // over.
    ShapeCMask[0]->setGeometry(Twips(0, 0, 615, 495));
    ShapeCMask[0]->hide();
}

void Form1::CreateFilePanel()
{
    PictureM0 = new QFrame(this);
    PictureM0->setFrameStyle(QFrame::Panel | QFrame::Raised);
    PictureM0->setLineWidth(2);
    PictureM0->setGeometry(Twips(4920, 3000, 4575, 5055));
    // The raised panel fills its own background, so it hides the controls it covers when shown.
    PictureM0->setAutoFillBackground(true);
    PictureM0->hide();
    // The panel's controls are placed in its inner area, inside the border.
    const QPoint inner = PictureM0->contentsRect().topLeft();
    const auto inside = [&](QRect place) { return place.translated(inner); };

    LabelVVer[2] = MakeBanner(PictureM0, QStringLiteral("　開く"), inside(Twips(0, 0, 4575, 720)));
    LabelVVer[2]->setFont(UiFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    LabelVVer[2]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    for (const ToolbarCommand& command : ToolbarCommands())
        if (command.left == OnThePanel)
            MakeCommandButton(command, PictureM0)->move(inside(Twips(3840, 0, 0, 0)).topLeft());
    ShapeCMask[2] = new AndMaskShape(HighlightMask, PictureM0);
    ShapeCMask[2]->setGeometry(inside(Twips(0, 0, 615, 495)));
    ShapeCMask[2]->hide();

    // The panel's two captions, never resized, take their size when the panel
    // first shows: measured now, they would load two fonts the first frame
    // does not show.
    LabelAlb = new QLabel(QStringLiteral("*"), PictureM0);
    // ResolveFolders later sets this caption to the data folder's path.
    LabelAlb->move(inside(Twips(360, 840, 90, 180)).topLeft());
    FileAlb = new StyleList(PictureM0);
    FileAlb->setGeometry(inside(Twips(360, 1080, 2895, 2970)));
    FileAlb->setFont(UiFont(QStringLiteral("ＭＳ Ｐゴシック"), 12));
    Command1[1] = new QPushButton(QStringLiteral("削除"), PictureM0);
    Command1[1]->setGeometry(inside(Twips(3480, 1080, 855, 495)));
    LabelM = new QLabel(QStringLiteral("ファイル名"), PictureM0);
    LabelM->move(inside(Twips(360, 4200, 825, 195)).topLeft());
    LabelM->setFont(UiFont(QStringLiteral("ＭＳ Ｐゴシック"), 9.75));
    TextAlb = new QLineEdit(PictureM0);
    TextAlb->setGeometry(inside(Twips(360, 4440, 2895, 270)));
    Command1[0] = new QPushButton(QStringLiteral("開く"), PictureM0);
    Command1[0]->setGeometry(inside(Twips(3480, 4320, 855, 495)));
    // Neither button acts as a default button.
    for (QPushButton* button : Command1) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
}

// Each raise puts a widget above its siblings, so the last one raised ends at the front and the
// file panel, raised last, covers everything else.
void Form1::SetStackingOrder()
{
    // From back to front. Windowed controls lie above the windowless ones.
    QList<QWidget*> backToFront{LabelVVer[0], LabelInfo, Label2[0], Label2[1], Label2[2]};
    // Every index listed here must have been given a button by CreateToolbar.
    for (int i : {0, 1, 2, 3, 4, 5, 10, 9})
        backToFront.append(ImageOp[i]);
    backToFront.append({LabelLnk, ShapeCMask[0]});
    for (int i = 0; i <= 7; ++i)
        backToFront.append(Check2[static_cast<std::size_t>(i)]);
    backToFront.append({CommandCo1[0], ComboFS1, ComboFont1, Text1, PictureFrm, CommandCo1[1],
                        CommandCo1[2], CommandCo1[3], CommandCo1[4], HScroll1, VScroll1,
                        PictureM0});
    for (QWidget* widget : backToFront)
        widget->raise();
    // These two are children of the panel: raised last, the mask lies above the close button it
    // highlights.
    ImageOp[ClosePanelCommand]->raise();
    ShapeCMask[2]->raise();
}

void Form1::SetTabOrder()
{
    QList<QWidget*> order{Text1, ComboFont1, ComboFS1};
    // This follows the toggles' places from left to right: 3480, 3840, 4200, 4560, 5040, then 7 at
    // 5520, 5 at 6000 and 6 at 6480.
    for (int i : {0, 1, 2, 3, 4, 7, 5, 6})
        order.append(Check2[static_cast<std::size_t>(i)]);
    // Also left to right: the colour buttons stand at 3480, 4200, 5040, 5520 (index 4) and 6000
    // (index 3).
    for (int i : {0, 1, 2, 4, 3})
        order.append(CommandCo1[static_cast<std::size_t>(i)]);
    // The picture takes the focus by key alone, for its menu: a click on it
    // leaves the focus where it was.
    Picture1->setFocusPolicy(Qt::TabFocus);
    order.append({Picture1, FileAlb, Command1[0], Command1[1], TextAlb});
    // Links each widget to the next, so Tab runs through the list in order.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    for (QWidget* unfocused : {static_cast<QWidget*>(VScroll1), static_cast<QWidget*>(HScroll1)})
        unfocused->setFocusPolicy(Qt::NoFocus);
    Text1->setFocus();
}

void Form1::MoveFilePanel()
{
    // Puts the file panel at the window's top-left corner.
    PictureM0->move(0, 0);
}

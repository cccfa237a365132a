// Creation of Form1's controls at their places. Places and sizes are the
// layout's twips at 15 to the pixel.
#include "app/form1.h"

#include "render/fontsetup.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace {
const QColor BannerBack(0x40, 0x40, 0x40);
const QColor BannerText(0xC0, 0xFF, 0xC0);
const QColor PaleGreen(0xC0, 0xFF, 0xC0);

// Converts a rectangle in twips to pixels by integer division by 15, which truncates: Twips(120,
// 1080, 3255, 1335) gives (8, 72, 217, 89).
QRect Twips(int left, int top, int width, int height)
{
    return {left / 15, top / 15, width / 15, height / 15};
}

// Sets one colour role on a copy of the widget's palette and puts the copy back. A Window colour
// shows only once the widget fills its own background, so that role also turns autofill on.
void Paint(QWidget* widget, QPalette::ColorRole role, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
    if (role == QPalette::Window)
        widget->setAutoFillBackground(true);
}

// adjustSize after setGeometry keeps the place's top-left corner but lets the caption decide the
// size, so the given width and height are overridden.
QLabel* MakeLabel(QWidget* parent, const QString& caption, QRect place)
{
    auto* label = new QLabel(caption, parent);
    label->setGeometry(place);
    label->adjustSize();  // auto-sizing: the caption decides
    return label;
}

// Pairs a toggle's index in Check2 with its left edge in twips.
struct TogglePlace {
    int index;
    int left;
};
} // namespace

void Form1::CreateControls()
{
    setWindowTitle(QStringLiteral("♪Quillo[Kestrune♪アプリ]"));
    setFont(QFont(DefaultUiFontName, 9));
    Paint(this, QPalette::Window, QColor(0x80, 0xFF, 0x80));
    resize(492, 340);

    // A banner across the top, 481 by 64 pixels, with its caption at the top right.
    LabelVVer0 = new QLabel(QStringLiteral("*"), this);
    LabelVVer0->setGeometry(Twips(0, 0, 7215, 960));
    LabelVVer0->setAlignment(Qt::AlignRight | Qt::AlignTop);
    Paint(LabelVVer0, QPalette::Window, BannerBack);
    Paint(LabelVVer0, QPalette::WindowText, BannerText);

    Text1 = new QPlainTextEdit(this);
    Text1->setGeometry(Twips(120, 1080, 3255, 1335));
    Text1->setTabChangesFocus(true);
    // The form sees this box's events first, through its own eventFilter.
    Text1->installEventFilter(this);

    ComboFont1 = new QComboBox(this);
    ComboFont1->setGeometry(Twips(3480, 1080, 2175, 300));

    Label2[0] = MakeLabel(this, QStringLiteral("文字サイズ"), Twips(5760, 1080, 870, 180));
    Label2[1] = MakeLabel(this, QStringLiteral("文字色"), Twips(3480, 2190, 540, 180));
    Label2[2] = MakeLabel(this, QStringLiteral("背景色"), Twips(4200, 2190, 540, 180));

    ComboFS1 = new QComboBox(this);
    ComboFS1->setEditable(true);
    // Typed sizes are neither completed from the list nor added to it.
    ComboFS1->setCompleter(nullptr);
    ComboFS1->setInsertPolicy(QComboBox::NoInsert);
    ComboFS1->setGeometry(Twips(6720, 1080, 615, 300));
    ComboFS1->setEditText(QStringLiteral("12"));

    // Listed in index order, but on screen index 7 (left 5520) sits between 4 (5040) and 5 (6000).
    static constexpr std::array<TogglePlace, 8> togglePlaces{
        {{0, 3480}, {1, 3840}, {2, 4200}, {3, 4560}, {4, 5040}, {5, 6000}, {6, 6480}, {7, 5520}}};
    const QStringList toggleCaptions{QStringLiteral("B"),  QStringLiteral("I"),
                                     QStringLiteral("U"),  QStringLiteral("S"),
                                     QStringLiteral("影"), QStringLiteral("縁"),
                                     QStringLiteral("縦"), QStringLiteral("枠")};
    // Each button is 25 pixels square at a top of 96 pixels. It is stored by its index, so Check2
    // follows the toggle order whatever the screen order.
    for (const TogglePlace& place : togglePlaces) {
        auto* toggle = new ToggleButton(this);
        toggle->setGeometry(Twips(place.left, 1440, 375, 375));
        toggle->setText(toggleCaptions[place.index]);
        Check2[static_cast<std::size_t>(place.index)] = toggle;
    }
    QFont bold = font();
    bold.setBold(true);
    Check2[ToggleBold]->setFont(bold);
    QFont italic = font();
    italic.setItalic(true);
    Check2[ToggleItalic]->setFont(italic);
    QFont underline = font();
    underline.setUnderline(true);
    Check2[ToggleUnderline]->setFont(underline);
    QFont struck(QStringLiteral("ＭＳ Ｐ明朝"), 12);
    struck.setBold(true);
    struck.setStrikeOut(true);
    Check2[ToggleStrikeout]->setFont(struck);
    for (int i : {ToggleShadow, ToggleOutline, ToggleVertical, ToggleFrame}) {
        QFont layerFont(QStringLiteral("ＭＳ Ｐゴシック"));
        layerFont.setPointSizeF(11.25);
        Check2[static_cast<std::size_t>(i)]->setFont(layerFont);
    }

    // Places follow CommandCo1's index order. Text and background get the two 49-pixel buttons.
    // Shadow, outline and frame get 25-pixel buttons at the same left edges as their toggles, so
    // frame sits between shadow and outline.
    const std::array<QRect, 5> colorPlaces{Twips(3480, 1800, 735, 375), Twips(4200, 1800, 735, 375),
                                           Twips(5040, 1800, 375, 375), Twips(6000, 1800, 375, 375),
                                           Twips(5520, 1800, 375, 375)};
    // Each colour button starts at the first-start colour of the same index.
    const auto initialColors = TextStyle::InitialColors();
    for (std::size_t i = 0; i < CommandCo1.size(); ++i) {
        CommandCo1[i] = new ColorButton(initialColors[i], this);
        CommandCo1[i]->setGeometry(colorPlaces[i]);
    }

    PictureFrm = new QFrame(this);
    PictureFrm->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PictureFrm->setLineWidth(2);
    PictureFrm->setGeometry(Twips(0, 2520, 3975, 1815));
    Paint(PictureFrm, QPalette::Window, PaleGreen);
    // The inner area clips the picture when it is larger than the viewport.
    viewportArea_ = new QWidget(PictureFrm);
    // contentsRect is read now, inside the 2-pixel sunken border, so the frame style and line
    // width must be set before this line.
    viewportArea_->setGeometry(PictureFrm->contentsRect());
    Picture1 = new ResultPicture(renderer_.Picture1, viewportArea_);
    // Only the top-left corner of the Twips rectangle is used: the picture starts at (80, 24)
    // inside the inner area.
    Picture1->move(Twips(1200, 360, 0, 0).topLeft());

    VScroll1 = new QScrollBar(Qt::Vertical, this);
    VScroll1->setGeometry(Twips(3960, 2520, 255, 1815));
    HScroll1 = new QScrollBar(Qt::Horizontal, this);
    HScroll1->setGeometry(Twips(0, 4320, 3975, 255));
    for (QScrollBar* bar : {VScroll1, HScroll1}) {
        // A range of 0 to 0 leaves the bars with nothing to scroll until something sets their
        // range.
        bar->setRange(0, 0);
        bar->setSingleStep(1);
        bar->setPageStep(10);
    }

    LabelInfo = new QLabel(this);
    LabelInfo->setFrameStyle(QFrame::Box | QFrame::Plain);
    LabelInfo->setGeometry(Twips(0, 4680, 3735, 255));
    Paint(LabelInfo, QPalette::Window, PaleGreen);
    Paint(LabelInfo, QPalette::WindowText, Qt::black);
}

// Tab runs from the text box through the font and size boxes. It then visits the toggles left to
// right on screen (7 between 4 and 5) and the colour buttons in screen order (frame before
// outline). setTabOrder chains each neighbouring pair.
void Form1::SetTabOrder()
{
    QList<QWidget*> order{Text1, ComboFont1, ComboFS1};
    for (int i : {0, 1, 2, 3, 4, 7, 5, 6})
        order.append(Check2[static_cast<std::size_t>(i)]);
    for (int i : {0, 1, 2, 4, 3})
        order.append(CommandCo1[static_cast<std::size_t>(i)]);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // The window opens with focus in the text box.
    Text1->setFocus();
}

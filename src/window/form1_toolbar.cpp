// The toolbar's commands and the hover highlight over its buttons.
#include "window/form1.h"

#include "window/desktop.h"
#include "window/dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>

namespace
{
// The maker's home page; QUILLO_HOME_PAGE sets another.
QString HomePageAddress()
{
    const QString configured = qEnvironmentVariable("QUILLO_HOME_PAGE");
    return configured.isEmpty() ? QStringLiteral("https://kestrune.jp/") : configured;
}
} // namespace

void Form1::ImageOp_MouseMove(int index)
{
    // The panel's close button has a rectangle of its own inside the panel.
    HoverMaskIndex = index == ClosePanelCommand ? 2 : 0;
    AndMaskShape* mask = ShapeCMask[HoverMaskIndex];
    mask->setGeometry(ImageOp[index]->geometry());
    mask->show();
}

void Form1::HideHighlight()
{
    ShapeCMask[HoverMaskIndex]->hide();
}

const ToolbarCommandTable& Form1::ToolbarCommands()
{
    // Ctrl+C copies text in the text boxes, so the picture is copied with
    // Shift; Escape closes the panel while the focus is in it.
    static const ToolbarCommandTable commands{{
        {NewCommand, "新規", 0, Qt::CTRL | Qt::Key_N, DrawNewIcon, &Form1::NewText},
        {OpenCommand, "開く", 720, Qt::CTRL | Qt::Key_O, DrawOpenIcon, &Form1::ShowOpenPanel},
        {SaveCommand, "保存", 1440, Qt::CTRL | Qt::Key_S, DrawSaveIcon, &Form1::OfferSaveName},
        {CopyCommand, "コピー", 2160, Qt::CTRL | Qt::SHIFT | Qt::Key_C, DrawCopyIcon,
         &Form1::CopyImage},
        {ExportCommand, "ペイント：Bmp,Jpg,Gifファイルで保存する", 2880, Qt::CTRL | Qt::Key_E,
         DrawExportIcon, &Form1::ExportImage},
        {PrintCommand, "印刷", 3600, Qt::CTRL | Qt::Key_P, DrawPrintIcon, &Form1::PrintImage},
        {HomePageCommand,
         "Kestrune♪ホームページへアクセスする",
         5880,
         {},
         DrawHomePageIcon,
         &Form1::OpenHomePage},
        {ManualCommand, "説明書", 6600, Qt::Key_F1, DrawManualIcon, &Form1::OpenManual},
        {ClosePanelCommand, "閉じる", OnThePanel, Qt::Key_Escape, DrawCloseIcon,
         &Form1::HideFilePanel},
        {WholePictureCommand, "全体を表示", InTheMenu, Qt::CTRL | Qt::Key_0, nullptr,
         &Form1::ShowWholePicture},
        {ActualSizeCommand, "等倍で表示", InTheMenu, Qt::CTRL | Qt::Key_1, nullptr,
         &Form1::ShowActualSize},
        {AdvancedSettingsCommand, "詳細設定", InTheMenu, Qt::CTRL | Qt::Key_K, nullptr,
         &Form1::ShowAdvancedSettings},
    }};
    return commands;
}

ImageButton* Form1::MakeCommandButton(const ToolbarCommand& command, QWidget* parent)
{
    auto* button = new ImageButton(ToolbarIcon(command.picture), ToolbarIconSize,
                                   QString::fromUtf8(command.toolTip), parent);
    ImageOp[command.index] = button;
    return button;
}

void Form1::ImageOp_Click(int index)
{
    HideHighlight();
    for (const ToolbarCommand& command : ToolbarCommands())
        if (command.index == index)
            (this->*command.run)();
}

void Form1::NewText()
{
    SetText(QString(), TextReplacement::Undoable);
    desktop_.Beep();
}

void Form1::OpenHomePage()
{
    OpenOrSaySo(HomePageAddress(), QStringLiteral("ホームページ"));
}

void Form1::OpenManual()
{
    OpenOrSaySo(places_.programFolder + QStringLiteral("/quillo.htm"), QStringLiteral("説明書"));
}

void Form1::OpenOrSaySo(const QString& address, const QString& what)
{
    // The answer can come after the window closed.
    desktop_.OpenUrl(address, [window = QPointer<Form1>(this), address, what] {
        if (window)
            window->dialogs_.ShowFailure(
                window, QStringLiteral("%1を開けませんでした。\n%2").arg(what, address), what);
    });
}

void Form1::OfferSaveName()
{
    // The name on offer: the text without its line breaks, cut to 8 characters.
    if (TextAlb->text().isEmpty())
        TextAlb->setText(CurrentStyle().Text.remove(QStringLiteral("\r\n")).left(8));
    ShowFilePanel(9);
}

void Form1::ShowOpenPanel()
{
    ShowFilePanel(10);
}

void Form1::PrintImage()
{
    if (!dialogs_.AskOkCancel(this, QStringLiteral("印刷します")))
        return;
    // A picture drawn at a scale prints at the size of 1x, its pixels finer.
    switch (desktop_.Print(renderer_.Picture1.Image(), renderer_.PictureDotsPerInch())) {
    case Desktop::PrintResult::Printed:
        break;
    case Desktop::PrintResult::NoPrinter:
        dialogs_.ShowFailure(
            this, QStringLiteral("プリンタが見つかりません。通常使うプリンタを設定してください。"),
            QStringLiteral("印刷"));
        break;
    case Desktop::PrintResult::Failed:
        dialogs_.ShowFailure(this, QStringLiteral("印刷できませんでした。"),
                             QStringLiteral("印刷"));
        break;
    }
}

void Form1::CopyImage()
{
    // The bitmap alone: whatever the clipboard held before is gone.
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setImage(renderer_.Picture1.Image().convertToFormat(QImage::Format_RGB32));
    desktop_.Beep();
}

void Form1::WatchMouseMoves()
{
    for (auto it = ImageOp.cbegin(); it != ImageOp.cend(); ++it) {
        const int index = it.key();
        connect(it.value(), &ImageButton::MouseMove, this,
                [this, index] { ImageOp_MouseMove(index); });
        connect(it.value(), &ImageButton::Click, this, [this, index] { ImageOp_Click(index); });
    }
    highlightHiders_ = {this,       LabelVVer[0],  LabelVVer[2], Text1,    Text1->viewport(),
                        PictureFrm, viewportArea_, Picture1,     PictureM0};
    for (QObject* object : std::as_const(highlightHiders_)) {
        auto* surface = static_cast<QWidget*>(object);
        surface->setMouseTracking(true);
        if (surface != this)
            surface->installEventFilter(this);
    }
    // Every other control keeps its mouse moves to itself, so that they do
    // not reach the window or the panel beneath and hide the highlight.
    for (QWidget* container : {static_cast<QWidget*>(this), static_cast<QWidget*>(PictureM0)}) {
        for (QWidget* child : container->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!highlightHiders_.contains(child) && !qobject_cast<ImageButton*>(child))
                child->setAttribute(Qt::WA_NoMousePropagation);
        }
    }
}

void Form1::mouseMoveEvent(QMouseEvent* event)
{
    HideHighlight();
    QWidget::mouseMoveEvent(event);
}

#include "window/form1.h"

#include "render/fontsetup.h"
#include "render/numeric.h"
#include "window/dialogs.h"
#include "window/toolbaricons.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QWindow>
#include <algorithm>

namespace
{
constexpr int VersionMajor = 21;
constexpr int VersionMinor = 0;

Resolution ScreenResolution()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return Resolution{screen ? screen->logicalDotsPerInchX() : 96.0};
}

QString VersionBanner()
{
    return QStringLiteral("Ver. %1.%2     ")
        .arg(VersionMajor)
        .arg(VersionMinor, 2, 10, QChar(u'0'));
}
} // namespace

Form1::Form1(Dialogs& dialogs, Desktop& desktop, CallerWindowService& callerWindows,
             FolderPlaces places, QString commandLine, QWidget* parent)
    : QWidget(parent), dialogs_(dialogs), desktop_(desktop), callerWindows_(callerWindows),
      places_(std::move(places)), commandLine_(std::move(commandLine)),
      renderer_(ScreenResolution())
{
    renderer_.beginBusy = [] { QGuiApplication::setOverrideCursor(Qt::WaitCursor); };
    renderer_.endBusy = [] { QGuiApplication::restoreOverrideCursor(); };
    CreateControls();
    ConnectEvents();
    WatchMouseMoves();
    ConnectFilePanel();
    SetTabOrder();
    NameControls();
    CreateShortcuts();
    CreatePreviewMenu();
}

void Form1::ConnectEvents()
{
    connect(Text1, &QPlainTextEdit::textChanged, this, &Form1::Text1_Change);
    connect(ComboFont1, &QComboBox::activated, this, &Form1::ComboFont1_Click);
    connect(ComboFS1, &QComboBox::activated, this, &Form1::ComboFS1_Click);
    // Leaving the field, or Enter in it, while it holds one of the list's
    // texts would select that entry as if it were picked (a Click that
    // renders again and re-centres the scroll bars). Only a pick is a Click.
    disconnect(ComboFS1->lineEdit(), &QLineEdit::editingFinished, ComboFS1, nullptr);
    // Only the user's typing: an entry picked from the list also rewrites the
    // field, and that is a Click, not a Change.
    connect(ComboFS1->lineEdit(), &QLineEdit::textEdited, this, &Form1::ComboFS1_Change);
    for (ToggleButton* toggle : Check2)
        connect(toggle, &ToggleButton::Click, this, &Form1::Check2_Click);
    for (std::size_t i = 0; i < CommandCo1.size(); ++i)
        connect(CommandCo1[i], &QPushButton::clicked, this,
                [this, i] { CommandCo1_Click(static_cast<int>(i)); });
    connect(HScroll1, &QScrollBar::valueChanged, this, &Form1::HScroll1_Change);
    connect(VScroll1, &QScrollBar::valueChanged, this, &Form1::VScroll1_Change);
}

Form1::RenderBatch::RenderBatch(Form1& form) : form_(form)
{
    ++form_.batchDepth_;
}

Form1::RenderBatch::~RenderBatch()
{
    if (--form_.batchDepth_ > 0)
        return;
    if (std::exchange(form_.renderPending_, false))
        form_.RenderTextImage();
    if (std::exchange(form_.scrollPending_, false))
        form_.UpdateScrollBars();
}

void Form1::Load()
{
    // The font, the size, the autosave and a caller each ask for the picture:
    // it is drawn once, for the window's first frame.
    const RenderBatch batch(*this);
    ResolveFolders();
    ComboFont1->addItems(ScreenFontFamilies());
    SelectFont(ResolvedFamily(Text1->font().family()));
    for (int size = 9; size <= 50; ++size)
        ComboFS1->addItem(QString::number(size));
    SelectSizeEntry(23);
    LabelVVer[0]->setText(VersionBanner());
    MoveFilePanel();
    ReadAutosaveFile();
    ApplyCallerMode();
}

void Form1::QueryUnload()
{
    WriteAutosaveFile();
    HandOffToCaller();
}

void Form1::closeEvent(QCloseEvent* event)
{
    // The close box, the window manager, a signal and the end of the session
    // all arrive here; the sequence runs once and the close is never refused.
    if (!shutDownDone_) {
        shutDownDone_ = true;
        QueryUnload();
    }
    event->accept();
    emit Closed();
}

void Form1::CloseUnattended()
{
    unattended_ = true;
    close();
}

void Form1::SaveForSession()
{
    const bool attended = std::exchange(unattended_, true);
    WriteAutosaveFile();
    unattended_ = attended;
}

TextStyle Form1::CurrentStyle() const
{
    TextStyle style;
    style.Text = Text1->toPlainText().replace(u'\n', QStringLiteral("\r\n"));
    style.FontName = ComboFont1->currentText();
    style.FontSizeText = ComboFS1->currentText();
    for (std::size_t i = 0; i < Check2.size(); ++i)
        style.Toggles[i] = Check2[i]->Value();
    for (std::size_t i = 0; i < CommandCo1.size(); ++i)
        style.Colors[i] = CommandCo1[i]->Color();
    return style;
}

void Form1::SetText(const QString& text, TextReplacement how)
{
    const QString plain = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (how == TextReplacement::Fresh) {
        Text1->setPlainText(plain);
        return;
    }
    // The same text is no edit, but raises the Change all the same.
    if (Text1->toPlainText() == plain) {
        Text1_Change();
        return;
    }
    QTextCursor cursor(Text1->document());
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.insertText(plain);
    cursor.endEditBlock();
}

void Form1::SelectFont(const QString& name)
{
    const int index = ComboFont1->findText(name, Qt::MatchFixedString);
    // A name the list lacks selects its first entry; an empty list still renders.
    ComboFont1->setCurrentIndex(index >= 0 ? index : std::min(0, ComboFont1->count() - 1));
    ComboFont1_Click();
}

void Form1::SetSizeText(const QString& text)
{
    ComboFS1->setEditText(text);
    ComboFS1_Change();
}

void Form1::SelectSizeEntry(int index)
{
    ComboFS1->setCurrentIndex(index);
    ComboFS1_Click();
}

void Form1::Text1_Change()
{
    // An input method's pre-edit (each romaji key, a conversion, Escape)
    // changes what the box shows, not its text: no Change.
    QString committed = Text1->toPlainText();
    if (committed == text1Committed_)
        return;
    text1Committed_ = std::move(committed);
    RenderTextImage();
    UpdateScrollBars();
}

void Form1::showEvent(QShowEvent* event)
{
    // The icon is drawn once the window is on the screen: the first frame
    // need not wait for the glyph at seven sizes, and the desktop takes an
    // icon whenever it comes.
    if (!std::exchange(iconAsked_, true))
        windowHandle()->installEventFilter(this);
    QWidget::showEvent(event);
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == windowHandle()) {
        if (event->type() == QEvent::Expose && windowHandle()->isExposed()) {
            windowHandle()->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this, [this] { setWindowIcon(WindowIcon()); }, Qt::QueuedConnection);
        }
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseMove && highlightHiders_.contains(watched))
        HideHighlight();
    if (IsCommandKey(event) || FilePanelEvent(watched, event))
        return true;
    // Enter renders before the line break goes in; the change that follows
    // renders again.
    if (watched == Text1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            RenderTextImage();
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::ComboFont1_Click()
{
    RenderTextImage();
    UpdateScrollBars();
}

void Form1::ComboFS1_Click()
{
    RenderTextImage();
    UpdateScrollBars();
}

void Form1::ComboFS1_Change()
{
    const double size = NumericValue(ComboFS1->currentText());
    if (size > 7 && size < 401)
        RenderTextImage();
    UpdateScrollBars();
}

void Form1::Check2_Click()
{
    RenderTextImage();
    UpdateScrollBars();
}

void Form1::CommandCo1_Click(int index)
{
    const std::optional<ColorRef> chosen = dialogs_.ChooseColor(this, colorDialogColor_);
    if (!chosen)
        return;
    colorDialogColor_ = *chosen;
    CommandCo1[static_cast<std::size_t>(index)]->SetColor(*chosen);
    // A colour never changes the image's size, so the scroll bars stay.
    RenderTextImage();
}

void Form1::RenderTextImage()
{
    if (batchDepth_ > 0) {
        renderPending_ = true;
        return;
    }
    // A picture that cannot be drawn leaves the last one shown, and the
    // status line says why the new one is missing.
    switch (renderer_.RenderTextImage(CurrentStyle(), settings_)) {
    case RenderOutcome::TooLarge:
        ShowStatus(TextImageRenderer::TooLargeText());
        return;
    case RenderOutcome::OutOfMemory:
        ShowStatus(renderer_.OutOfMemoryText());
        return;
    case RenderOutcome::Rendered:
        break;
    }
    Picture1->SetShownScale(ShownScale());
    CentrePicture1(wholePicture_ ? ShownSizeMm(renderer_.Picture1)
                                 : ShownSizeMm(renderer_.PictureOri));
    ShowStatus(renderer_.StatusText());
    emit Rendered();
}

void Form1::ShowStatus(const QString& text)
{
    LabelInfo->setText(text);
    Picture1->setAccessibleDescription(text);
}

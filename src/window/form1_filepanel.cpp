// The style-file panel: saving, opening and deleting named styles.
#include "window/form1.h"

#include "stylefile/stylenames.h"
#include "window/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>
#include <array>

namespace
{
const QString SaveWord = QStringLiteral("保存");
const QString OpenWord = QStringLiteral("開く");

// A file, not a folder. A name that begins with a point is an ordinary one
// to this program, as it is where its style files come from.
bool IsOrdinaryFile(const QString& path)
{
    return QFileInfo(path).isFile();
}
} // namespace

void Form1::ConnectFilePanel()
{
    connect(FileAlb, &QListWidget::itemClicked, this, &Form1::FileAlb_Click);
    connect(FileAlb, &StyleList::SpacePicked, this, &Form1::FileAlb_Click);
    connect(FileAlb, &StyleList::KeyPicked, this, &Form1::FileAlb_KeyPick);
    connect(FileAlb, &StyleList::ActionAsked, this, [this] { Command1[0]->click(); });
    connect(Command1[0], &QPushButton::clicked, this, [this] { Command1_Click(0); });
    connect(Command1[1], &QPushButton::clicked, this, [this] { Command1_Click(1); });
    TextAlb->installEventFilter(this);
}

bool Form1::FilePanelEvent(QObject* watched, QEvent* event)
{
    if (watched != TextAlb)
        return false;
    if (event->type() == QEvent::FocusIn) {
        TextAlb->selectAll();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter presses the action button, whatever the shift state.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Command1[0]->click();
            return true;
        }
        // Up and Down pick the names of the list as they do in the list.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && FileAlb->count() > 0) {
            const int step = key == Qt::Key_Down ? 1 : -1;
            FileAlb->setCurrentRow(
                std::clamp(FileAlb->currentRow() + step, 0, FileAlb->count() - 1));
            FileAlb_KeyPick();
            TextAlb->selectAll();
            return true;
        }
    }
    return false;
}

bool Form1::focusNextPrevChild(bool next)
{
    if (!PictureM0->isVisible())
        return QWidget::focusNextPrevChild(next);
    const std::array<QWidget*, 4> panel{FileAlb, Command1[0], Command1[1], TextAlb};
    const auto at = std::find(panel.cbegin(), panel.cend(), focusWidget());
    const std::size_t here = at == panel.cend() ? panel.size() - 1 : at - panel.cbegin();
    const std::size_t there = (here + (next ? 1 : panel.size() - 1)) % panel.size();
    panel[there]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void Form1::ShowFilePanel(int index)
{
    if (index == 9 || index == 10) {
        const QString& word = index == 9 ? SaveWord : OpenWord;
        LabelVVer[2]->setText(u'　' + word);
        Command1[0]->setText(word);
        // Named apart from the toolbar's 開く and 保存 beside it.
        Command1[0]->setAccessibleName(QStringLiteral("スタイルを") + word);
    }
    RefreshFileList();
    PictureM0->show();
    PictureM0->raise();
    TextAlb->setFocus();
    TextAlb->selectAll();
}

void Form1::RefreshFileList()
{
    FileAlb->clear();
    const QDir folder(DataFolder);
    FileAlb->addItems(
        folder.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name));
}

void Form1::FileAlb_Click()
{
    FileAlb_KeyPick();
    TextAlb->setFocus();
    TextAlb->selectAll();
}

void Form1::FileAlb_KeyPick()
{
    if (const QListWidgetItem* item = FileAlb->currentItem())
        TextAlb->setText(item->text());
}

void Form1::HideFilePanel()
{
    PictureM0->hide();
    Text1->setFocus();
}

void Form1::Command1_Click(int index)
{
    if (index == 1) {
        DeleteNamedStyle();
        return;
    }
    if (TextAlb->text().isEmpty())
        return;
    if (Command1[0]->text().contains(OpenWord))
        OpenNamedStyle(TextAlb->text());
    else
        SaveNamedStyle();
}

void Form1::OpenNamedStyle(const QString& name)
{
    // A name with a path in it names no style file: nothing outside the data
    // folder is ever read.
    if (NamesAFileInFolder(name))
        ReadStyleFile(PathInDataFolder(name), TextReplacement::Undoable);
    HideFilePanel();
    RefreshFileList();
}

void Form1::SaveNamedStyle()
{
    TextAlb->setText(SaveNameFor(TextAlb->text()));
    const QString name = TextAlb->text();
    const QString path = PathInDataFolder(name);
    if (IsOrdinaryFile(path) &&
        !dialogs_.AskYesNo(this, name + QStringLiteral(" は既に存在します。上書き保存しますか？"),
                           SaveWord))
        return;
    bool lossy = false;
    SerializeStyleFile(StyleFields(), &lossy);
    if (lossy && !dialogs_.AskYesNo(this,
                                    QStringLiteral("文字コード Shift_JIS で表せない文字があります。"
                                                   "その文字は「?」に置き換えて保存されます。"
                                                   "保存しますか？"),
                                    SaveWord))
        return;
    if (const QString problem = WriteStyleFile(path); !problem.isEmpty()) {
        dialogs_.ShowFailure(
            this, QStringLiteral("%1 に保存できませんでした。\n(%2)").arg(path, problem), SaveWord);
        return;
    }
    HideFilePanel();
    RefreshFileList();
}

void Form1::DeleteNamedStyle()
{
    const QString name = TextAlb->text();
    if (!NamesAFileInFolder(name))
        return;
    const QString path = PathInDataFolder(name);
    if (!IsOrdinaryFile(path))
        return;
    if (!dialogs_.AskYesNo(this, name + QStringLiteral(" を削除しますか？"),
                           QStringLiteral("削除")))
        return;
    QFile::remove(path);
    // The companion folder goes with its files; a subfolder in it keeps it.
    // A link in its place goes alone, never what it points to.
    const QString companionPath = path + QStringLiteral(".files");
    if (QFileInfo(companionPath).isSymLink()) {
        QFile::remove(companionPath);
    } else if (QDir companion(companionPath); companion.exists()) {
        for (const QString& file : companion.entryList(QDir::Files | QDir::Hidden | QDir::System))
            companion.remove(file);
        QDir().rmdir(companion.path());
    }
    RefreshFileList();
}

// The window without a mouse: the commands' keys, and the names that
// assistive tools (a screen reader, say) read for every control.
#include "window/form1.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

namespace
{
constexpr std::array<QKeyCombination, 2> CloseKeys{Qt::CTRL | Qt::Key_Q, Qt::CTRL | Qt::Key_W};

// The tooltip with its key after it: 「保存 (Ctrl+S)」.
void NameKeyInToolTip(QWidget* button, const QKeySequence& key)
{
    button->setToolTip(
        QStringLiteral("%1 (%2)").arg(button->toolTip(), key.toString(QKeySequence::NativeText)));
}

QAction* AddKeyAction(QWidget* owner, const QKeySequence& key, Qt::ShortcutContext context)
{
    auto* action = new QAction(owner);
    action->setShortcut(key);
    action->setShortcutContext(context);
    owner->addAction(action);
    return action;
}

// A caption tied to its control: assistive tools read the control by it.
void Caption(QLabel* label, QWidget* control)
{
    label->setBuddy(control);
    control->setAccessibleName(label->text());
}
} // namespace

void Form1::CreateShortcuts()
{
    for (const ToolbarCommand& command : ToolbarCommands()) {
        if (command.key.toCombined() == 0)
            continue;
        const QKeySequence key(command.key);
        // The panel's own command works while the focus is in the panel.
        const bool onThePanel = command.left == OnThePanel;
        connect(AddKeyAction(onThePanel ? PictureM0 : static_cast<QWidget*>(this), key,
                             onThePanel ? Qt::WidgetWithChildrenShortcut : Qt::WindowShortcut),
                &QAction::triggered, this, [this, index = command.index] { ImageOp_Click(index); });
        if (command.left != InTheMenu)
            NameKeyInToolTip(ImageOp[command.index], key);
        if (!onThePanel)
            commandKeys_.append(key);
    }
    for (const QKeyCombination closeKey : CloseKeys) {
        connect(AddKeyAction(this, closeKey, Qt::WindowShortcut), &QAction::triggered, this,
                &QWidget::close);
        commandKeys_.append(closeKey);
    }
    for (QObject* textBox : {static_cast<QObject*>(Text1), static_cast<QObject*>(TextAlb),
                             static_cast<QObject*>(ComboFS1)})
        textBox->installEventFilter(this);
}

bool Form1::IsCommandKey(QEvent* event) const
{
    // A text box claims the keys it edits with before any shortcut sees
    // them (on X11 Ctrl+E moves to the line's end); a command's key is left
    // to the command.
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    return commandKeys_.contains(QKeySequence(static_cast<QKeyEvent*>(event)->keyCombination()));
}

void Form1::NameControls()
{
    // A toolbar button is named by its tooltip, what a sighted user reads
    // of it (before its key is added to it).
    for (ImageButton* button : ImageOp)
        if (button)
            button->setAccessibleName(button->toolTip());

    static constexpr std::array<const char*, 8> toggleNames{
        "太字", "斜体", "下線", "取り消し線", "影", "縁取り", "縦書き", "枠"};
    for (std::size_t i = 0; i < Check2.size(); ++i)
        Check2[i]->setAccessibleName(QString::fromUtf8(toggleNames[i]));
    static constexpr std::array<const char*, 5> colorNames{"文字色", "背景色", "影の色", "縁の色",
                                                           "枠の色"};
    for (std::size_t i = 0; i < CommandCo1.size(); ++i)
        CommandCo1[i]->setAccessibleName(QString::fromUtf8(colorNames[i]));
    Label2[1]->setBuddy(CommandCo1[0]);
    Label2[2]->setBuddy(CommandCo1[1]);

    Text1->setAccessibleName(QStringLiteral("テキスト"));
    // The font list has no caption of its own on the window: a hidden one
    // names it to assistive tools, which name a list box by its caption.
    Caption(FontCaption, ComboFont1);
    Caption(Label2[0], ComboFS1);
    ComboFS1->lineEdit()->setAccessibleName(Label2[0]->text());
    Picture1->setAccessibleName(QStringLiteral("プレビュー"));
    VScroll1->setAccessibleName(QStringLiteral("プレビューの縦スクロール"));
    HScroll1->setAccessibleName(QStringLiteral("プレビューの横スクロール"));

    Caption(LabelM, TextAlb);
    LabelAlb->setBuddy(FileAlb);
    FileAlb->setAccessibleName(QStringLiteral("保存したスタイル"));
}

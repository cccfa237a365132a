// The window as assistive tools (a screen reader) read it: the toolkit's
// accessibility interface of each control, its name, role and actions.
#include "support/form1fixture.h"
#include "support/missing.h"
#include "window/advancedsettingsdialog.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <algorithm>

namespace
{
class AccessibilityTest : public Form1Test
{
protected:
    AccessibilityTest()
    {
        QAccessible::setActive(true);
        form.show();
    }

    static QAccessibleInterface* Interface(QObject* control)
    {
        return QAccessible::queryAccessibleInterface(control);
    }

    // Runs an action as a screen reader's user asks for it.
    static void Act(QObject* control, const QString& action)
    {
        QAccessibleActionInterface* actions = Interface(control)->actionInterface();
        ASSERT_NE(actions, nullptr);
        ASSERT_TRUE(actions->actionNames().contains(action));
        actions->doAction(action);
    }
};

// Whether a name is Japanese: written in kana or kanji.
bool IsJapanese(const QString& name)
{
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.script() == QChar::Script_Han || c.script() == QChar::Script_Hiragana ||
               c.script() == QChar::Script_Katakana;
    });
}

// Whether a user reaches the control: by the focus, by a press or a toggle,
// or by reading it (the picture, its scroll bars).
bool Reached(QAccessibleInterface* control)
{
    const QStringList actions =
        control->actionInterface() ? control->actionInterface()->actionNames() : QStringList();
    return control->state().focusable ||
           actions.contains(QAccessibleActionInterface::pressAction()) ||
           actions.contains(QAccessibleActionInterface::toggleAction()) ||
           control->role() == QAccessible::Graphic || control->role() == QAccessible::ScrollBar;
}
} // namespace

// What a user can check without the code: every control a user can reach
// (by focus, by a press, or by reading it) has a Japanese name of its own on
// the window, and a control that shows a tooltip is named by what the
// tooltip says (its key, in brackets after it, aside).
TEST_F(AccessibilityTest, EveryControlHasAJapaneseNameOfItsOwnThatItsTooltipShows)
{
    form.ShowFilePanel(10); // the panel's controls too
    QHash<QString, QWidget*> named;
    int tooltips = 0;
    for (QWidget* widget : form.findChildren<QWidget*>()) {
        QAccessibleInterface* control = Interface(widget);
        if (!control || control->object() != widget)
            continue;
        if (!Reached(control) || !widget->isVisible() || qobject_cast<QComboBox*>(widget))
            continue; // a combo box is read by its caption (below)
        const QString name = control->text(QAccessible::Name);
        SCOPED_TRACE(QStringLiteral("%1 %2")
                         .arg(QLatin1String(widget->metaObject()->className()), name)
                         .toStdString());
        EXPECT_TRUE(IsJapanese(name));
        if (QWidget* other = named.value(name); other && other != widget)
            ADD_FAILURE() << "the name is another control's too";
        named.insert(name, widget);
        if (!widget->toolTip().isEmpty()) {
            ++tooltips;
            EXPECT_EQ(widget->toolTip().section(QStringLiteral(" ("), 0, 0), name);
        }
    }
    // The toolbar's nine buttons, the eight toggles, the five colours, the
    // text box, the size field, the picture, two scroll bars, the panel's
    // list, name box and two buttons.
    EXPECT_EQ(named.size(), 9 + 8 + 5 + 1 + 1 + 1 + 2 + 4);
    EXPECT_GE(tooltips, 9); // the toolbar's
}

// A list box is read by its caption, which the toolkit gives as the label
// relation (its name is its value there).
TEST_F(AccessibilityTest, TheFontListAndTheSizeFieldAreLabelledByTheirCaptions)
{
    const std::vector<std::pair<QObject*, const char*>> lists{{form.ComboFont1, "フォント"},
                                                              {form.ComboFS1, "文字サイズ"}};
    for (const auto& [list, caption] : lists) {
        SCOPED_TRACE(caption);
        QStringList labels;
        for (const auto& [label, relation] : Interface(list)->relations(QAccessible::Label))
            labels << label->text(QAccessible::Name);
        EXPECT_EQ(labels, QStringList{QString::fromUtf8(caption)});
    }
}

// 「詳細設定」 as a screen reader reads it: every control a user reaches has
// a Japanese name of its own, and each field is labelled by its caption,
// whose access key moves the focus to it.
TEST_F(AccessibilityTest, TheSettingsDialogsControlsAreNamedAndLabelledByTheirCaptions)
{
    form.ImageOp_Click(AdvancedSettingsCommand);
    auto* dialog = form.findChild<AdvancedSettingsDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QStringList names;
    for (QWidget* widget : dialog->findChildren<QWidget*>()) {
        QAccessibleInterface* control = Interface(widget);
        if (!control || control->object() != widget || !Reached(control))
            continue;
        const QString name = control->text(QAccessible::Name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(IsJapanese(name));
        // A number's field within it is read by the same name.
        if (qobject_cast<QSpinBox*>(widget->parentWidget()))
            continue;
        EXPECT_FALSE(names.contains(name));
        names << name;
        QStringList labels;
        for (const auto& [label, relation] : control->relations(QAccessible::Label))
            labels << label->text(QAccessible::Name);
        if (qobject_cast<QSpinBox*>(widget) || qobject_cast<ColorButton*>(widget)) {
            ASSERT_EQ(labels.size(), 1);
            EXPECT_TRUE(labels[0].startsWith(name));
        }
    }
    // Five numbers, the second rim's colour and two buttons.
    EXPECT_EQ(names.size(), 8) << names.join(u' ').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("縦中横（半角数字の桁数）")));
    EXPECT_TRUE(names.contains(QStringLiteral("既定に戻す(D)")) ||
                names.contains(QStringLiteral("既定に戻す")));
}

TEST_F(AccessibilityTest, TheToolbarsPressRunsTheCommandAndNoButtonTakesTheFocus)
{
    for (const auto& button : form.ImageOp) {
        EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(Interface(button)->state().focusable);
    }
    Act(form.ImageOp[0], QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([this] { return desktop.beeps == 1; }, 3000));
    EXPECT_TRUE(form.Text1->toPlainText().isEmpty());
    Act(form.ImageOp[9], QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([this] { return form.PictureM0->isVisible(); }, 3000));
    EXPECT_EQ(form.Command1[0]->text(), "保存");
    Act(form.ImageOp[20], QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([this] { return !form.PictureM0->isVisible(); }, 3000));
}

TEST_F(AccessibilityTest, AToggleKeepsItsStateAndItsActionTurnsIt)
{
    QObject* vertical = form.Check2[ToggleVertical];
    EXPECT_FALSE(Interface(vertical)->state().checked);
    Act(vertical, QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(form.Check2[ToggleVertical]->Value(), 1);
    EXPECT_TRUE(Interface(vertical)->state().checked);
}

TEST_F(AccessibilityTest, ThePicturesDescriptionGivesItsSizeAsTheStatusLineDoes)
{
    form.SetText(QStringLiteral("大きさ"));
    const QString small = Interface(form.Picture1)->text(QAccessible::Description);
    EXPECT_EQ(small, form.LabelInfo->text());
    EXPECT_TRUE(small.endsWith(" mm")) << small.toStdString();
    form.SetText(QStringLiteral("もっと大きな絵"));
    EXPECT_NE(Interface(form.Picture1)->text(QAccessible::Description), small);
    EXPECT_EQ(Interface(form.Picture1)->text(QAccessible::Description), form.LabelInfo->text());
}

TEST_F(AccessibilityTest, AColourButtonGivesItsColour)
{
    EXPECT_EQ(Interface(form.CommandCo1[4])->text(QAccessible::Description), "#FF0000");
    dialogs.colorAnswers.push_back(RgbColor(0x12, 0x34, 0x56));
    form.CommandCo1[0]->click();
    EXPECT_EQ(Interface(form.CommandCo1[0])->text(QAccessible::Description), "#123456");
}

// Qt lists a family that several foundries install once a foundry, with the
// foundry in brackets; the list shows each family once, by its name.
TEST_F(AccessibilityTest, TheFontListShowsEachFamilyOnceAndAFoundrysNameStillFindsIt)
{
    QStringList listed;
    for (int i = 0; i < form.ComboFont1->count(); ++i)
        listed << form.ComboFont1->itemText(i);
    EXPECT_EQ(listed.filter(QStringLiteral(" [")), QStringList());
    EXPECT_EQ(QStringList(listed).removeDuplicates(), 0);
    if (!listed.contains(QStringLiteral("Nimbus Sans")))
        QUILLO_MISSING("the font Nimbus Sans (fonts-urw-base35)");
    // A style file written while the list showed the foundry.
    const QString path = temporary.dir.filePath("foundry.ini");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("\r\n\r\n\r\n\r\n 21.00     \r\nNimbus Sans [urw]\r\n40\r\n");
    file.close();
    form.ReadStyleFile(path);
    EXPECT_EQ(form.ComboFont1->currentText(), "Nimbus Sans");
}

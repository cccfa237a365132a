// The window as assistive tools (a screen reader) read it: the toolkit's
// accessibility interface of each control, its name, role and actions.
#include "support/form1fixture.h"
#include "support/missing.h"

#include <QAccessible>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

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

struct Named {
    QObject* control;
    QAccessible::Role role;
    const char* name;
};
} // namespace

TEST_F(AccessibilityTest, EveryControlThatTakesFocusOrAPressHasAJapaneseNameAndItsRole)
{
    std::vector<Named> controls;
    const std::vector<std::pair<int, const char*>> toolbar{
        {0, "新規"}, {10, "開く"},        {9, "保存"},   {3, "コピー"}, {1, "画像ファイルに保存"},
        {2, "印刷"}, {4, "ホームページ"}, {5, "説明書"}, {20, "閉じる"}};
    for (const auto& [index, name] : toolbar)
        controls.push_back({form.ImageOp[index], QAccessible::Button, name});
    const std::array<const char*, 8> toggles{"太字", "斜体",   "下線",   "取り消し線",
                                             "影",   "縁取り", "縦書き", "枠"};
    for (std::size_t i = 0; i < toggles.size(); ++i)
        controls.push_back({form.Check2[i], QAccessible::CheckBox, toggles[i]});
    const std::array<const char*, 5> colours{"文字色", "背景色", "影の色", "縁の色", "枠の色"};
    for (std::size_t i = 0; i < colours.size(); ++i)
        controls.push_back({form.CommandCo1[i], QAccessible::Button, colours[i]});
    controls.insert(controls.end(),
                    {{form.Text1, QAccessible::EditableText, "テキスト"},
                     {form.ComboFS1->lineEdit(), QAccessible::EditableText, "文字サイズ"},
                     {form.Picture1, QAccessible::Graphic, "プレビュー"},
                     {form.VScroll1, QAccessible::ScrollBar, "プレビューの縦スクロール"},
                     {form.HScroll1, QAccessible::ScrollBar, "プレビューの横スクロール"},
                     {form.FileAlb, QAccessible::List, "保存したスタイル"},
                     {form.TextAlb, QAccessible::EditableText, "ファイル名"},
                     {form.Command1[0], QAccessible::Button, "開く"},
                     {form.Command1[1], QAccessible::Button, "削除"}});
    for (const Named& expected : controls) {
        SCOPED_TRACE(expected.name);
        QAccessibleInterface* control = Interface(expected.control);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->text(QAccessible::Name), QString::fromUtf8(expected.name));
        EXPECT_EQ(control->role(), expected.role);
    }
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

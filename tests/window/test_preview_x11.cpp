// The preview's own commands on the real window: its context menu by mouse
// and by key, the whole picture shown scaled down, and 「詳細設定」, with keys
// and clicks sent through the X server.
#include "support/x11keyboard.h"

#include "stylefile/settingsfile.h"
#include "window/advancedsettingsdialog.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QScrollBar>
#include <QSpinBox>

namespace
{
class PreviewTest : public X11KeyboardTest
{
protected:
    // The menu that is open now, or none.
    static QMenu* OpenMenu() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

    // Its entries as a user reads them: caption and key; "-" for a separator.
    static QStringList Entries(const QMenu& menu)
    {
        QStringList entries;
        for (const QAction* action : menu.actions())
            entries.append(action->isSeparator()
                               ? QStringLiteral("-")
                               : action->text() + u' ' +
                                     action->shortcut().toString(QKeySequence::PortableText));
        return entries;
    }

    AdvancedSettingsDialog* Dialog() const { return form.findChild<AdvancedSettingsDialog*>(); }
};
} // namespace

TEST_F(PreviewTest, TheMenuKeyAndShiftF10OnThePictureOpenItsMenuMadeFromTheCommands)
{
    ASSERT_TRUE(Press({"shift+Tab"}, [&] { return form.Picture1->hasFocus(); }));
    const QStringList expected{
        "コピー Ctrl+Shift+C", "ペイント：Bmp,Jpg,Gifファイルで保存する Ctrl+E",
        "印刷 Ctrl+P",         "-",
        "全体を表示 Ctrl+0",   "詳細設定 Ctrl+K"};
    for (const char* key : {"Menu", "shift+F10"}) {
        ASSERT_TRUE(Press({key}, [] { return OpenMenu() != nullptr; })) << key;
        EXPECT_EQ(Entries(*OpenMenu()), expected) << key;
        ASSERT_TRUE(Press({"Escape"}, [] { return OpenMenu() == nullptr; })) << key;
    }
}

TEST_F(PreviewTest, ARightClickOffersTheWholePictureWhichShrinksTheViewAndNotThePicture)
{
    form.SetSizeText(QStringLiteral("200"));
    form.SetText(QStringLiteral("大きな看板"));
    const QImage picture = form.Renderer().Picture1.Image().copy();
    ASSERT_GT(picture.width(), form.PictureFrm->contentsRect().width());
    const QPoint inViewport = form.PictureFrm->geometry().center();
    ASSERT_TRUE(
        Xdotool({"mousemove", "--window", QString::number(form.winId()),
                 QString::number(inViewport.x()), QString::number(inViewport.y()), "click", "3"},
                [] { return OpenMenu() != nullptr; }));
    ASSERT_TRUE(Entries(*OpenMenu()).contains(QStringLiteral("全体を表示 Ctrl+0")));
    // Down to the entry and Return, as a user picks it.
    ASSERT_TRUE(Press({"Down", "Down", "Down", "Down", "Return"},
                      [&] { return form.ShowsWholePicture(); }));
    const QSize shown = form.Picture1->size();
    const QSize viewport = form.PictureFrm->contentsRect().size();
    EXPECT_TRUE(shown.width() <= viewport.width() && shown.height() <= viewport.height());
    EXPECT_TRUE(shown.width() == viewport.width() || shown.height() == viewport.height());
    EXPECT_FALSE(form.HScroll1->isEnabled());
    // What is exported, copied and printed is still the whole picture.
    EXPECT_EQ(form.Renderer().Picture1.Image(), picture);
    // The menu now offers the picture's own size, and Ctrl+1 brings it back.
    form.Text1->setFocus();
    ASSERT_TRUE(Press({"ctrl+1"}, [&] { return !form.ShowsWholePicture(); }));
    EXPECT_EQ(form.Picture1->size(), picture.size());
    EXPECT_TRUE(form.HScroll1->isEnabled());
}

TEST_F(PreviewTest, CtrlKOpensTheSettingsWhoseEveryChangeRendersAndTheDefaultsComeBack)
{
    form.Check2[ToggleOutline]->SetValue(1);
    form.RenderTextImage();
    const QImage before = form.Renderer().Picture1.Image().copy();
    ASSERT_TRUE(Press({"ctrl+k"}, [&] { return Dialog() && Dialog()->isActiveWindow(); }));
    // The rim's width by its access key, then a new value typed over it.
    ASSERT_TRUE(Press({"alt+w", "ctrl+a", "8"}, [&] { return form.Settings().rimWidth == 8; }));
    EXPECT_GT(form.Renderer().Picture1.InnerSizePx().width(), before.width());
    ASSERT_TRUE(Press({"alt+d"}, [&] { return form.Settings() == AdvancedSettings{}; }));
    EXPECT_EQ(form.Renderer().Picture1.Image(), before);
    EXPECT_EQ(Dialog()->findChildren<QSpinBox*>()[1]->value(), 2);
    ASSERT_TRUE(Press({"Escape"}, [&] { return !Dialog() || !Dialog()->isVisible(); }));
}

TEST_F(PreviewTest, TheSettingsAreKeptBesideTheAutosaveAndNeverInAStyle)
{
    const QString named = form.DataFolder + QStringLiteral("/plain");
    ASSERT_EQ(form.WriteStyleFile(named), QString());
    AdvancedSettings settings;
    settings.rimWidth = 8;
    settings.outerRimWidth = 4;
    settings.outerRimColor = RgbColor(0, 0, 128);
    settings.scale = 2;
    form.SetSettings(settings);
    const QString withSettings = form.DataFolder + QStringLiteral("/with");
    ASSERT_EQ(form.WriteStyleFile(withSettings), QString());
    QFile plain(named), with(withSettings);
    ASSERT_TRUE(plain.open(QIODevice::ReadOnly) && with.open(QIODevice::ReadOnly));
    EXPECT_EQ(with.readAll(), plain.readAll());
    form.close();
    QFile kept(form.UserFolder + u'/' + SettingsFileName);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    const QByteArray file = kept.readAll();
    EXPECT_TRUE(file.contains("outline-width=8\n") && file.contains("outline2-color=#000080\n"))
        << file.toStdString();
    // The next start draws with them.
    Form1 next(dialogs, desktop, callerWindows, temporary.places, QString());
    next.Load();
    EXPECT_EQ(next.Settings(), settings);
    EXPECT_EQ(next.Renderer().PictureDotsPerInch(), 2 * next.Renderer().resolution.dotsPerInch);
}

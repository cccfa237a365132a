// The toolkit's own dialogs speak Japanese like the window, whatever the
// system's locale (ctest runs this under C).
#include "support/missing.h"
#include "window/qttranslation.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

TEST(JapaneseDialogs, AMessageBoxsButtonsAreJapanese)
{
    if (!InstallToolkitJapanese(*QCoreApplication::instance()))
        QUILLO_MISSING("qtbase_ja.qm (qt6-translations-l10n)");
    QMessageBox box(QMessageBox::Warning, QStringLiteral("保存"),
                    QStringLiteral("上書きしますか？"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith(QStringLiteral("はい")))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith(QStringLiteral("いいえ")));
    EXPECT_TRUE(box.button(QMessageBox::Cancel)->text().startsWith(QStringLiteral("キャンセル")));
}

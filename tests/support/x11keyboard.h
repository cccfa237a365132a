#pragma once

#include "support/form1fixture.h"
#include "support/missing.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <functional>

// The window shown on the test's X server, its text box with the focus, and
// keys and clicks sent through the server (with xdotool, as a person's
// keyboard and mouse send them).
class X11KeyboardTest : public Form1Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != u"xcb")
            QUILLO_MISSING("an X server in QUILLO_TEST_DISPLAY (run-tests.sh starts Xvfb)");
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            QUILLO_MISSING("xdotool");
        form.SetText(QStringLiteral("鍵盤"));
        form.show();
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
        ASSERT_TRUE(QTest::qWaitFor([this] { return form.Text1->hasFocus(); }));
    }

    // Runs xdotool with the arguments given ("key", "ctrl+s"; "click", "3")
    // and waits, within a bound, until the window shows what they should
    // do: the server delivers them when it gets to it.
    [[nodiscard]] bool Xdotool(const QStringList& arguments, const std::function<bool()>& done)
    {
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), arguments);
        if (!xdotool.waitForFinished(10000) || xdotool.exitCode() != 0) {
            ADD_FAILURE() << xdotool.readAllStandardError().toStdString();
            return false;
        }
        return QTest::qWaitFor(done, 3000);
    }

    // Presses keys on the server's keyboard ("ctrl+s", "Tab"), one after
    // the other.
    [[nodiscard]] bool Press(const QStringList& keys, const std::function<bool()>& done)
    {
        return Xdotool(QStringList{"key", "--delay", "30"} + keys, done);
    }
};

// Test main for code that needs the GUI library (fonts, images) or widgets.
// Runs offscreen, or on the X server in QUILLO_TEST_DISPLAY for the tests
// that need a real one (those skip themselves when there is none).
#include "render/fontsetup.h"
#include "support/skipstatus.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char* argv[])
{
    const QByteArray testDisplay = qgetenv("QUILLO_TEST_DISPLAY");
    if (qEnvironmentVariableIsSet("QUILLO_X11_TEST") && !testDisplay.isEmpty()) {
        qputenv("DISPLAY", testDisplay);
        qputenv("QT_QPA_PLATFORM", "xcb");
    } else if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
               qEnvironmentVariableIsSet("QUILLO_X11_TEST")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    SetUpFonts();
    ::testing::InitGoogleTest(&argc, argv);
    return StatusWithSkips(RUN_ALL_TESTS());
}

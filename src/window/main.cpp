#include "platform/display.h"
#include "render/fontsetup.h"
#include "window/callerwindowservice.h"
#include "window/commandline.h"
#include "window/form1.h"
#include "window/qtdesktop.h"
#include "window/qtdialogs.h"
#include "window/qttranslation.h"
#include "window/sessionbusahead.h"
#include "window/shutdownsignals.h"

#include <QApplication>
#include <QScreen>
#include <cstdio>
#include <thread>

namespace
{
// The text after the program's path: the arguments joined by single blanks.
QString CommandLineOf(const QStringList& arguments)
{
    return arguments.mid(1).join(u' ');
}
} // namespace

int main(int argc, char* argv[])
{
    if (const std::optional<int> answered = AnswerWithoutWindow(argc, argv))
        return *answered;
    platform::DisplayHold display;
    if (const auto& problem = display.Problem()) {
        std::fprintf(stderr,
                     "quillo: %s. The window needs an X display; to render images "
                     "without one, use quillo-render (see quillo-render --help).\n",
                     problem->c_str());
        return 1;
    }
    const bool platformChosen = !display.ChosenPlatform().empty();
    if (platformChosen)
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(display.ChosenPlatform()));
    // The font configuration is read on another core while the toolkit
    // starts: the window's first font would otherwise wait for it, a tenth
    // of the start.
    std::jthread fontConfiguration(ReadFontConfiguration);
    QApplication app(argc, argv);
    fontConfiguration.join();
    // Our choice is the window's alone: a program it starts (the browser, the
    // manual's viewer) chooses for itself, on Wayland too.
    if (platformChosen)
        qunsetenv("QT_QPA_PLATFORM");
    display.Release();
    const SessionBusAhead sessionBus;
    if (!InstallToolkitJapanese(app))
        std::fprintf(stderr, "quillo: the toolkit's Japanese translation (qtbase_ja.qm) is not "
                             "installed; its dialogs' buttons stay English.\n");
    SetUpFonts();
    QtDialogs dialogs;
    QtDesktop desktop;
    PlatformCallerWindows callerWindows;
    Form1 form(dialogs, desktop, callerWindows, FolderPlaces::OfThisProcess(),
               CommandLineOf(QApplication::arguments()));
    // Caught before the start-up runs, which may take a while for a large
    // autosave: a request to end that comes meanwhile waits for the event
    // loop, and then shuts down as any other does, with the hand-off.
    ShutdownSignals shutdownSignals([&form] { form.CloseUnattended(); });
    form.Load();
    if (const QScreen* screen = form.screen())
        form.move(screen->availableGeometry().center() - form.rect().center());
    form.show();
    // The program lives exactly as long as its window: it ends when the
    // window has closed, whatever other window (a tooltip, say) still stands.
    QObject::connect(&form, &Form1::Closed, &app, &QCoreApplication::quit, Qt::QueuedConnection);
    // A session manager asks for the data before the session ends, and also
    // when it saves a session that goes on (or a log-out is cancelled): the
    // autosave is written then, and the window stays. The session's real end
    // (Windows has no SIGTERM) quits the application: the shut-down runs
    // then, as for a signal, with the hand-off, and nothing waits for an
    // answer.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form] { form.SaveForSession(); });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &form, [&form] {
        if (form.isVisible())
            form.CloseUnattended();
    });
    return app.exec();
}

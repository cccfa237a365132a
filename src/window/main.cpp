#include "platform/display.h"
#include "render/fontsetup.h"
#include "window/callerwindowservice.h"
#include "window/commandline.h"
#include "window/form1.h"
#include "window/qtdesktop.h"
#include "window/qtdialogs.h"
#include "window/qttranslation.h"
#include "window/shutdownsignals.h"

#include <QApplication>
#include <QScreen>
#include <cstdio>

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
    if (!display.ChosenPlatform().empty())
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(display.ChosenPlatform()));
    QApplication app(argc, argv);
    display.Release();
    if (!InstallToolkitJapanese(app))
        std::fprintf(stderr, "quillo: the toolkit's Japanese translation (qtbase_ja.qm) is not "
                             "installed; its dialogs' buttons stay English.\n");
    InstallFontSubstitutions();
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
    // The end of the user's session (Windows has no SIGTERM): as a signal,
    // nothing waits for an answer at a log-out.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &form,
                     [&form] { form.CloseUnattended(); });
    return app.exec();
}

/*
 * Starts Xvfb, optionally with openbox, and owns every process started for a test, killing them
 * all when it ends. The constructor reads the display number Xvfb reports and sets DISPLAY for
 * this process, so later xcb_connect(nullptr) calls and started processes reach that server. Free
 * helpers find a window by title and read its size or icons; LaunchQuillo starts the program on
 * the server and hands it over to be owned, and PressCloseOnce times a close request.
 */
#include "support/xserver.h"

#include "platform/callerwindows.h"

#include <QElapsedTimer>
#include <QThread>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <xcb/xcb.h>

XServer::XServer(bool windowManager, Reset reset, const QString& screen)
{
    QStringList arguments{"-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp"};
    // Without -noreset the X server resets each time its last client disconnects.
    if (reset == Reset::Never)
        arguments << "-noreset";
    // The display number comes through -displayfd: no probe connects and
    // leaves before the test's own clients.
    QProcess* xvfb = Start(QStringLiteral("Xvfb"), arguments);
    xvfb->waitForReadyRead(10000);
    // Xvfb writes its display number to descriptor 1, its standard output; output "5\n" gives
    // ":5".
    display_ = u':' + QString::fromLatin1(xvfb->readAllStandardOutput()).trimmed();
    qputenv("DISPLAY", display_.toLocal8Bit());
    if (windowManager) {
        Start(QStringLiteral("openbox"), {}, /*readOutput=*/false);
        // A fixed half-second pause for openbox to start managing windows.
        QThread::msleep(500);
    }
}

XServer::~XServer()
{
    // Reverse start order kills clients such as openbox and launched programs before Xvfb.
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        (*it)->kill();
        (*it)->waitForFinished(5000);
    }
}

QProcess* XServer::Start(const QString& program, const QStringList& arguments, bool readOutput)
{
    auto process = std::make_unique<QProcess>();
    // Standard error is always discarded; standard output is kept only for a caller that reads it,
    // as the constructor does for Xvfb.
    process->setStandardErrorFile(QProcess::nullDevice());
    if (!readOutput)
        process->setStandardOutputFile(QProcess::nullDevice());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Empty only while Xvfb itself starts; each later process gets its display.
    if (!display_.isEmpty())
        environment.insert("DISPLAY", display_);
    process->setProcessEnvironment(environment);
    process->start(program, arguments);
    process->waitForStarted(10000);
    processes_.push_back(std::move(process));
    return processes_.back().get();
}

void XServer::Adopt(QProcess* process)
{
    // Takes ownership: the process is killed and deleted with the server.
    processes_.emplace_back(process);
}

bool XServer::ShortLivedClient() const
{
    xcb_connection_t* connection = xcb_connect(display_.toLocal8Bit().constData(), nullptr);
    bool answered = false;
    // xcb_connect returns a connection even on failure, which must still reach xcb_disconnect; the
    // focus request is a round trip, so a reply proves the server answered.
    if (xcb_connection_has_error(connection) == 0) {
        auto* reply =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        answered = reply != nullptr;
        std::free(reply);
    }
    xcb_disconnect(connection);
    return answered;
}

void XServer::SetResources(const QByteArray& resources) const
{
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display_.toLocal8Bit().constData(), &screenNumber);
    if (xcb_connection_has_error(connection) == 0) {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        // xcb_connect stored the screen the display names; the root iterator is advanced to it.
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, screens.data->root,
                            XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                            static_cast<uint32_t>(resources.size()), resources.constData());
        // A round trip after the change, so the server has handled it before the connection
        // closes.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    xcb_disconnect(connection);
}

bool WaitForWindow(const QString& title)
{
    // Polls up to 200 times at 50 ms; once found, waits 700 ms more before returning.
    for (int i = 0; i < 200; ++i) {
        if (platform::FindWindowByTitle(title.toStdString())) {
            QThread::msleep(700);
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

QSize WindowPixelSize(const QString& title)
{
    const auto window = platform::FindWindowByTitle(title.toStdString());
    if (!window)
        return {};
    // Connects through DISPLAY, which the XServer constructor set.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    QSize size;
    if (auto* geometry = xcb_get_geometry_reply(
            connection, xcb_get_geometry(connection, static_cast<xcb_window_t>(*window)),
            nullptr)) {
        size = QSize(geometry->width, geometry->height);
        std::free(geometry);
    }
    xcb_disconnect(connection);
    return size;
}

std::vector<QImage> WindowIcons(const QString& title)
{
    const auto window = platform::FindWindowByTitle(title.toStdString());
    if (!window)
        return {};
    const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    const auto freed = [](auto* reply) {
        return std::unique_ptr<void, decltype(&std::free)>(reply, &std::free);
    };
    const char name[] = "_NET_WM_ICON";
    auto* atom = xcb_intern_atom_reply(
        connection.get(), xcb_intern_atom(connection.get(), 1, sizeof name - 1, name), nullptr);
    const auto atomHeld = freed(atom);
    auto* property =
        atom ? xcb_get_property_reply(connection.get(),
                                      xcb_get_property(connection.get(), 0,
                                                       static_cast<xcb_window_t>(*window),
                                                       atom->atom, XCB_ATOM_CARDINAL, 0, 1 << 24),
                                      nullptr)
             : nullptr;
    const auto propertyHeld = freed(property);
    std::vector<QImage> icons;
    if (!property || property->format != 32)
        return icons;
    // Each picture: its width, its height, then its ARGB pixels row by row.
    const auto* values = static_cast<const quint32*>(xcb_get_property_value(property));
    const std::size_t count = static_cast<std::size_t>(xcb_get_property_value_length(property)) / 4;
    // Values 2,1,p,q,16,16 then 256 pixels hold a 2×1 icon at 0 and a 16×16 one at 4; parsing
    // stops at a non-positive size or a picture running past the end.
    for (std::size_t at = 0; at + 2 <= count;) {
        const int width = static_cast<int>(values[at]), height = static_cast<int>(values[at + 1]);
        const std::size_t pixels = std::size_t(width) * std::size_t(height);
        if (width <= 0 || height <= 0 || at + 2 + pixels > count)
            break;
        QImage icon(width, height, QImage::Format_ARGB32);
        for (int y = 0; y < height; ++y)
            std::memcpy(icon.scanLine(y), values + at + 2 + std::size_t(y) * width,
                        std::size_t(width) * 4);
        icons.push_back(icon);
        at += 2 + pixels;
    }
    return icons;
}

const QString QuilloTitle = QStringLiteral("♪Quillo[Kestrune♪アプリ]");

QProcess* LaunchQuillo(XServer& server, const QString& folder, const QStringList& arguments,
                       const std::function<void(QProcessEnvironment&)>& adjust)
{
    // Owned by the server after Adopt below, so it is killed when the server ends.
    auto* quillo = new QProcess;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", server.Display());
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("XDG_CONFIG_HOME", folder + "/config");
    environment.insert("XDG_DATA_HOME", folder + "/data");
    environment.insert("QUILLO_ROOT_FOLDER", folder);
    // No session bus here: without this, D-Bus may try to start one over
    // the X display and hold the program's start for its 25-second timeout.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    // Runs last, so it can override any variable set above.
    if (adjust)
        adjust(environment);
    quillo->setProcessEnvironment(environment);
    quillo->setStandardOutputFile(QProcess::nullDevice());
    quillo->start(QStringLiteral(QUILLO_PROGRAM), arguments);
    quillo->waitForStarted(10000);
    server.Adopt(quillo);
    return quillo;
}

qint64 PressCloseOnce(XServer& server, QProcess* quillo)
{
    QElapsedTimer timer;
    timer.start();
    // The timing includes starting the closer, its run and the program's exit, with waits of up to
    // 10 and 20 seconds.
    QProcess* closer = server.Start(QStringLiteral(QUILLO_SIBLING), {"--close", QuilloTitle});
    closer->waitForFinished(10000);
    quillo->waitForFinished(20000);
    return timer.elapsed();
}

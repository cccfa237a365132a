/*
 * Runs a private CUPS scheduler in a temporary folder with one default queue that prints to a
 * file. The constructor works in order: find cupsd and lpadmin, write both configuration files,
 * point CUPS_SERVER at the scheduler's socket, start cupsd, wait until the socket accepts
 * connections, then add the queue and make it default. A failing step leaves its reason in
 * problem_ and stops. Tests then poll job counts through lpstat.
 */
#include "support/printserver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

namespace
{
const QString QueueName = QStringLiteral("quillo-test");

// The scheduler's administration tools live in /usr/sbin, often off a
// user's PATH.
QString FindAdminTool(const QString& name)
{
    const QString onPath = QStandardPaths::findExecutable(name);
    // The fallback searches only these two folders.
    return onPath.isEmpty() ? QStandardPaths::findExecutable(name, {"/usr/sbin", "/sbin"}) : onPath;
}

// Runs lpadmin; what it said when it failed, or nothing.
QString Lpadmin(const QStringList& arguments)
{
    // Child processes inherit this process's environment, so lpadmin reaches the private scheduler
    // through CUPS_SERVER.
    QProcess lpadmin;
    lpadmin.start(FindAdminTool(QStringLiteral("lpadmin")), arguments);
    // A timeout, a crash or a non-zero exit all count as failure; the empty string means success,
    // and the constructor stores the result as its problem text.
    if (lpadmin.waitForFinished(20000) && lpadmin.exitStatus() == QProcess::NormalExit &&
        lpadmin.exitCode() == 0)
        return {};
    return QStringLiteral("lpadmin could not make the queue: ") +
           QString::fromLocal8Bit(lpadmin.readAllStandardError());
}

bool WriteText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}
} // namespace

PrintServer::PrintServer()
{
    const QString cupsd = FindAdminTool(QStringLiteral("cupsd"));
    if (cupsd.isEmpty() || FindAdminTool(QStringLiteral("lpadmin")).isEmpty()) {
        problem_ = QStringLiteral("cupsd or lpadmin is not installed");
        return;
    }
    // Set before any later step can fail, so Installed() stays true when the tools exist but the
    // queue could not be made.
    installed_ = true;
    // The filters run as another user when the scheduler runs as root; they
    // must be able to reach the spool and temporary folders.
    QFile::setPermissions(folder_.path(), QFile::permissions(folder_.path()) | QFile::ReadGroup |
                                              QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
    if (!WriteConfiguration()) {
        problem_ = QStringLiteral("cannot write the scheduler's configuration");
        return;
    }
    // Set before cupsd starts and lpadmin runs, so every CUPS client this process starts, lpstat
    // included, talks to this scheduler.
    qputenv("CUPS_SERVER", Path(QStringLiteral("cups.sock")).toLocal8Bit());
    scheduler_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -f keeps cupsd in the foreground as this QProcess's child, so terminating it stops the
    // scheduler; -c and -s name the two files written above.
    scheduler_.start(cupsd, {"-f", "-c", Path(QStringLiteral("cupsd.conf")), "-s",
                             Path(QStringLiteral("cups-files.conf"))});
    if (!scheduler_.waitForStarted(10000) || !WaitForSocket()) {
        problem_ = QStringLiteral("the scheduler did not start");
        return;
    }
    problem_ = Lpadmin({"-p", QueueName, "-E", "-v", QUrl::fromLocalFile(DeviceFile()).toString(),
                        "-P", QStringLiteral(QUILLO_FILE_PRINTER_PPD)});
    if (problem_.isEmpty())
        problem_ = Lpadmin({"-d", QueueName});
    // Lpadmin returns an empty string on success, so the queue counts as usable only when both
    // calls succeeded.
    usable_ = problem_.isEmpty();
}

PrintServer::~PrintServer()
{
    // Terminates first, kills after ten seconds, then waits again so the scheduler has exited
    // before the temporary folder is removed.
    if (scheduler_.state() != QProcess::NotRunning) {
        scheduler_.terminate();
        if (!scheduler_.waitForFinished(10000))
            scheduler_.kill();
        scheduler_.waitForFinished(5000);
    }
}

bool PrintServer::WriteConfiguration() const
{
    for (const char* name : {"spool", "cache", "state", "tmp", "log"})
        if (!QDir(folder_.path()).mkpath(QString::fromLatin1(name)))
            return false;
    // The scheduler listens only on a socket inside the temporary folder, with its web interface,
    // browsing and authentication off.
    const QString scheduler = QStringLiteral("Listen %1\n"
                                             "LogLevel info\n"
                                             "WebInterface No\n"
                                             "Browsing Off\n"
                                             "DefaultAuthType None\n"
                                             "<Location />\n  Order allow,deny\n  Allow all\n"
                                             "</Location>\n"
                                             "<Policy default>\n  <Limit All>\n"
                                             "    Order deny,allow\n  </Limit>\n</Policy>\n")
                                  .arg(Path(QStringLiteral("cups.sock")));
    // The file device is off by default; this queue needs it.
    const QString files = QStringLiteral("FileDevice Yes\n"
                                         "ServerRoot %1\n"
                                         "RequestRoot %1/spool\n"
                                         "CacheDir %1/cache\n"
                                         "StateDir %1/state\n"
                                         "TempDir %1/tmp\n"
                                         "ErrorLog %1/log/error_log\n"
                                         "AccessLog %1/log/access_log\n"
                                         "PageLog %1/log/page_log\n")
                              .arg(folder_.path());
    return WriteText(Path(QStringLiteral("cupsd.conf")), scheduler) &&
           WriteText(Path(QStringLiteral("cups-files.conf")), files);
}

bool PrintServer::WaitForSocket() const
{
    QElapsedTimer clock;
    clock.start();
    // Gives up early if cupsd exits; each probe waits up to half a second, then pauses 50 ms, all
    // within ten seconds.
    while (clock.elapsed() < 10000 && scheduler_.state() == QProcess::Running) {
        QLocalSocket probe;
        probe.connectToServer(Path(QStringLiteral("cups.sock")));
        if (probe.waitForConnected(500))
            return true;
        QThread::msleep(50);
    }
    return false;
}

int PrintServer::CountJobs(const QString& which) const
{
    QProcess lpstat;
    lpstat.start(QStringLiteral("lpstat"), {"-W", which, "-o", QueueName});
    lpstat.waitForFinished(10000);
    const QByteArray listing = lpstat.readAllStandardOutput().trimmed();
    // lpstat prints one line per job: trimmed output with one newline counts as two jobs, and
    // empty output as none.
    return listing.isEmpty() ? 0 : int(listing.count('\n')) + 1;
}

bool PrintServer::WaitForCompletedJobs(int count, int milliseconds) const
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        // Both counts must hold at once: a still-pending job would make a right-sized completed
        // count premature.
        if (CountJobs(QStringLiteral("not-completed")) == 0 &&
            CountJobs(QStringLiteral("completed")) == count)
            return true;
        QThread::msleep(100);
    }
    return false;
}

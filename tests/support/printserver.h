#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private CUPS scheduler on a socket of its own, with one default queue
// whose device is a file: what is printed arrives there as the PDF that
// leaves the filters. The process's CUPS_SERVER points at it, so the
// system's printers, if any, play no part. Installed() says whether cupsd and
// lpadmin were found, Usable() whether the queue was made.
class PrintServer
{
public:
    PrintServer();
    ~PrintServer();
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;

    bool Installed() const { return installed_; }
    bool Usable() const { return usable_; }
    QString Problem() const { return problem_; }

    // Waits until the scheduler has finished this many jobs and none is
    // pending; false when that does not happen within the time.
    bool WaitForCompletedJobs(int count, int milliseconds) const;

    // Where the queue's device writes.
    QString DeviceFile() const { return folder_.filePath(QStringLiteral("printed.pdf")); }

private:
    QString Path(const QString& name) const { return folder_.filePath(name); }
    bool WriteConfiguration() const;
    bool WaitForSocket() const;
    int CountJobs(const QString& which) const;

    QTemporaryDir folder_;
    QProcess scheduler_;
    bool installed_ = false;
    bool usable_ = false;
    QString problem_;
};

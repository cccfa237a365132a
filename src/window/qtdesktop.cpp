#include "window/qtdesktop.h"

#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QUrl>

void QtDesktop::Beep()
{
    QApplication::beep();
}

void QtDesktop::OpenUrl(const QString& address, std::function<void()> unopened)
{
#ifdef Q_OS_WIN
    // The shell's own handler of the address: a web page in the browser, the
    // manual beside the program in the program for .htm files.
    if (!QDesktopServices::openUrl(QUrl::fromUserInput(address)))
        unopened();
#else
    // An argument list, never a shell: the address cannot become a command.
    // xdg-open ends at once, unsuccessful, when no program takes the
    // address; with no desktop of its own it runs the browser itself and
    // ends with it. It is not waited for, and it outlives the window: it has
    // no parent, and nothing of the window's for its output.
    auto* opener = new QProcess;
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, unopened](int status, QProcess::ExitStatus how) {
                         if (how != QProcess::NormalExit || status != 0)
                             unopened();
                         opener->deleteLater();
                     });
    QObject::connect(opener, &QProcess::errorOccurred, opener,
                     [opener, unopened](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart) {
                             unopened();
                             opener->deleteLater();
                         }
                     });
    opener->start(QStringLiteral("xdg-open"), {address});
#endif
}

Desktop::PrintResult QtDesktop::Print(const QImage& image, double screenDotsPerInch)
{
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull())
        return PrintResult::NoPrinter;
    QPrinter printer(defaultPrinter, QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Quillo"));
    QPainter painter;
    if (!painter.begin(&printer))
        return PrintResult::Failed;
    // A text image printed through JPEG would blur the edges of its letters.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    // At its own size from the printable area's corner; a picture larger
    // than that area (a sign at 200 pt) is scaled down to it, centred and in
    // proportion, rather than cut off.
    const double scale = printer.resolution() / screenDotsPerInch;
    const QSizeF natural(image.width() * scale, image.height() * scale);
    const QRectF printable(0, 0, printer.width(), printer.height());
    QRectF place(QPointF(), natural);
    if (natural.width() > printable.width() || natural.height() > printable.height()) {
        place.setSize(natural.scaled(printable.size(), Qt::KeepAspectRatio));
        place.moveCenter(printable.center());
    }
    painter.drawImage(place, image);
    return painter.end() ? PrintResult::Printed : PrintResult::Failed;
}

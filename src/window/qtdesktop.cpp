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

bool QtDesktop::OpenUrl(const QString& address)
{
#ifdef Q_OS_WIN
    // The shell's own handler of the address: a web page in the browser, the
    // manual beside the program in the program for .htm files.
    return QDesktopServices::openUrl(QUrl::fromUserInput(address));
#else
    // An argument list, never a shell: the address cannot become a command.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {address});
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
    const double scale = printer.resolution() / screenDotsPerInch;
    painter.drawImage(QRectF(0, 0, image.width() * scale, image.height() * scale), image);
    return painter.end() ? PrintResult::Printed : PrintResult::Failed;
}

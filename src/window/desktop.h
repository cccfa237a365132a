#pragma once

#include <QString>
#include <functional>

class QImage;

// The desktop's services that the toolbar uses, behind one interface so that
// tests stand in for them: the beep, the URL handler and the printer.
class Desktop
{
public:
    virtual ~Desktop() = default;

    virtual void Beep() = 0;
    // Hands a web address or a document's path to the desktop's handler
    // without waiting for it; calls unopened, then or later, when no program
    // took it.
    virtual void OpenUrl(const QString& address, std::function<void()> unopened) = 0;

    enum class PrintResult { Printed, NoPrinter, Failed };
    // One page on the default printer: the image at the top-left of the
    // printable area, each pixel the size of a screen pixel.
    virtual PrintResult Print(const QImage& image, double screenDotsPerInch) = 0;
};

#pragma once

#include "window/desktop.h"

// The real desktop: the system beep, xdg-open, the default CUPS printer.
class QtDesktop : public Desktop
{
public:
    void Beep() override;
    void OpenUrl(const QString& address, std::function<void()> unopened) override;
    PrintResult Print(const QImage& image, double screenDotsPerInch) override;
};

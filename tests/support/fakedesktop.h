#pragma once

#include "window/desktop.h"

#include <QImage>
#include <QStringList>

// Records what the toolbar asks of the desktop.
class FakeDesktop : public Desktop
{
public:
    int beeps = 0;
    QStringList opened;
    QList<QImage> printed;
    PrintResult printResult = PrintResult::Printed;

    void Beep() override { ++beeps; }

    bool opens = true; // whether a program takes what is opened
    void OpenUrl(const QString& address, std::function<void()> unopened) override
    {
        opened << address;
        if (!opens)
            unopened();
    }

    PrintResult Print(const QImage& image, double) override
    {
        if (printResult == PrintResult::Printed)
            printed << image;
        return printResult;
    }
};

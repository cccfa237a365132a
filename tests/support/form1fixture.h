#pragma once

#include "support/fakecallerwindows.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "window/form1.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Folder places inside a temporary folder: a program folder named quillo, a
// root above it, and the user's folders.
struct TemporaryPlaces {
    TemporaryPlaces()
    {
        QDir(dir.path()).mkpath(QStringLiteral("root/apps/quillo"));
        places.root = dir.filePath(QStringLiteral("root")) + u'/';
        places.programFolder = dir.filePath(QStringLiteral("root/apps/quillo"));
        places.appDataFolder = dir.filePath(QStringLiteral("config"));
        places.dataHomeFolder = dir.filePath(QStringLiteral("data"));
    }

    QTemporaryDir dir;
    FolderPlaces places;
};

// The window after its start-up sequence, with dialogs that tests answer.
class Form1Test : public ::testing::Test
{
protected:
    Form1Test() { form.Load(); }

    TemporaryPlaces temporary;
    FakeDialogs dialogs;
    FakeDesktop desktop;
    FakeCallerWindows callerWindows;
    Form1 form{dialogs, desktop, callerWindows, temporary.places, QString()};
};

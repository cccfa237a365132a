// A style file opened by the window itself: the parse, the font choice among
// the window's fonts, the controls that take the values, and the render that
// follows. Whatever the bytes, the controls end with values they can hold.
#include "fuzz/fuzz_main.h"
#include "support/fakecallerwindows.h"
#include "support/fakedesktop.h"
#include "support/fakedialogs.h"
#include "window/form1.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace
{
struct Window {
    Window()
    {
        places.root = folder.path() + u'/';
        places.programFolder = folder.filePath(QStringLiteral("quillo"));
        places.appDataFolder = folder.filePath(QStringLiteral("config"));
        places.dataHomeFolder = folder.filePath(QStringLiteral("data"));
        form = std::make_unique<Form1>(dialogs, desktop, callerWindows, places, QString());
        form->Load();
    }
    QTemporaryDir folder;
    FolderPlaces places;
    FakeDialogs dialogs;
    FakeDesktop desktop;
    FakeCallerWindows callerWindows;
    std::unique_ptr<Form1> form;
};
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    StartGuiForFuzzing<QApplication>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Window window;
    const QString path = window.folder.filePath(QStringLiteral("style"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(Bytes(data, size)) != qint64(size))
            std::abort();
    }
    window.form->ReadStyleFile(path);
    const TextStyle style = window.form->CurrentStyle();
    for (const int toggle : style.Toggles)
        if (toggle < 0 || toggle > 2)
            std::abort();
    for (const ColorRef color : style.Colors)
        if (color > 0xFFFFFF)
            std::abort();
    return 0;
}

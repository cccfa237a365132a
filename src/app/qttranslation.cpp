/*
 * Loads Qt's own Japanese translation from its translations folder and installs it, answering
 * false if either step fails.
 */
#include "app/qttranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool InstallToolkitJapanese(QCoreApplication& application)
{
    // Parented to the application, so it lives as long as the application.
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_ja"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

/*
 * Lists, through fontconfig, every family name of every installed font whose family matches name,
 * as UTF-8 strings decoded into QStrings. Each font's FC_FAMILY values are read at indices 0, 1,
 * and so on, until fontconfig reports no match. Duplicates are dropped, and the first-seen order
 * is kept.
 */
#include "render/fontaliases.h"
#include "render/fontsetup.h"

#include <fontconfig/fontconfig.h>
#include <memory>

QStringList FamilyNamesOf(const QString& name)
{
    const QByteArray utf8 = name.toUtf8();
    std::unique_ptr<FcPattern, decltype(&FcPatternDestroy)> pattern(FcPatternCreate(),
                                                                    &FcPatternDestroy);
    FcPatternAddString(pattern.get(), FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(utf8.constData()));
    std::unique_ptr<FcObjectSet, decltype(&FcObjectSetDestroy)> objects(
        FcObjectSetBuild(FC_FAMILY, nullptr), &FcObjectSetDestroy);
    std::unique_ptr<FcFontSet, decltype(&FcFontSetDestroy)> fonts(
        FcFontList(nullptr, pattern.get(), objects.get()), &FcFontSetDestroy);
    QStringList names;
    // A null font set from FcFontList gives an empty list.
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, n, &family) == FcResultMatch;
             ++n) {
            const QString familyName = QString::fromUtf8(reinterpret_cast<const char*>(family));
            if (!names.contains(familyName))
                names << familyName;
        }
    }
    return names;
}

void ReadFontConfiguration()
{
    // Loads fontconfig's configuration and font lists.
    FcInit();
}

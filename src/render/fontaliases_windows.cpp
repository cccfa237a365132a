// Font names on Windows, whose own font system knows a family by its English
// name and by its name in the user's language ("IPAGothic", "IPAゴシック"),
// and lists it under one of them.
#include "render/fontaliases.h"
#include "render/fontsetup.h"

#include <QFont>
#include <QFontInfo>

QStringList FamilyNamesOf(const QString& name)
{
    const QFontInfo resolved{QFont(name)};
    if (!resolved.exactMatch())
        return {};
    QStringList names{name};
    if (resolved.family() != name)
        names << resolved.family();
    return names;
}

void ReadFontConfiguration()
{
    // Windows reads its fonts itself, when the toolkit first asks.
}

// Font names on Windows, whose own font system knows a family by its English
// name and by its name in the user's language ("IPAGothic", "IPAゴシック"),
// and lists it under one of them.
#include "render/fontaliases.h"
#include "render/fontsetup.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>

QStringList FamilyNamesOf(const QString& name)
{
    // The toolkit knows the other name as an alias of the listed one.
    if (!QFontDatabase::hasFamily(name))
        return {};
    QStringList names{name};
    if (const QString listed = QFontInfo(QFont(name)).family(); listed != name)
        names << listed;
    return names;
}

void ReadFontConfiguration()
{
    // Windows reads its fonts itself, when the toolkit first asks.
}

#include "fontsetup.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <algorithm>
#include <optional>

void SetUpFonts()
{
    // FreeType's synthesised bold thickens each outline by a 24th of the em,
    // but the toolkit asks for it only below 64 pixels, and a larger bold
    // would draw as the regular face (Windows' engine has no such limit).
    qputenv("QT_NO_SYNTHESIZED_BOLD_LIMIT", "1");
    // IPA's fonts share the metrics of these Windows fonts. Both of each
    // family's names are given, since the platform lists fonts under the
    // name of the user's locale.
    const QStringList substitutions[][2] = {
        {{QStringLiteral("ＭＳ Ｐゴシック")},
         {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")}},
        {{QStringLiteral("ＭＳ Ｐ明朝")},
         {QStringLiteral("IPAPMincho"), QStringLiteral("IPA P明朝")}},
        {{QStringLiteral("ＭＳ ゴシック")},
         {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")}},
        {{QStringLiteral("ＭＳ 明朝")}, {QStringLiteral("IPAMincho"), QStringLiteral("IPA明朝")}},
    };
    for (const auto& [windowsName, installed] : substitutions)
        QFont::insertSubstitutions(windowsName.front(), installed);
}

namespace
{
// The font list's own spelling of a family it holds, whatever the case it is
// asked in: the toolkit keeps substitutes in lower case.
std::optional<QString> ListedFamily(const QStringList& installed, const QString& name)
{
    const auto family =
        std::find_if(installed.begin(), installed.end(), [&](const QString& listed) {
            return listed.compare(name, Qt::CaseInsensitive) == 0;
        });
    return family == installed.end() ? std::nullopt : std::optional<QString>(*family);
}
} // namespace

QString ResolvedFamily(const QString& fontName)
{
    // A listed family resolves to itself; only another name needs the font
    // system's match, which loads a font to answer.
    if (std::optional<QString> listed = ListedFamily(QFontDatabase::families(), fontName))
        return *std::move(listed);
    return QFontInfo(QFont(fontName)).family();
}

QString InstalledFamily(const QString& fontName)
{
    const QStringList installed = QFontDatabase::families();
    if (ListedFamily(installed, fontName))
        return fontName;
    for (const QString& substitute : QFont::substitutes(fontName))
        if (std::optional<QString> family = ListedFamily(installed, substitute))
            return *std::move(family);
    return fontName;
}

QString FamilyWithoutFoundry(const QString& name)
{
    if (!name.endsWith(u']'))
        return name;
    const qsizetype open = name.lastIndexOf(QStringLiteral(" ["));
    return open > 0 ? name.left(open) : name;
}

QStringList ScreenFontFamilies()
{
    // A family installed by several foundries is listed once a foundry, the
    // foundry in brackets: a user cannot tell them apart, and the family's
    // name alone finds it.
    QStringList families;
    for (const QString& family : QFontDatabase::families()) {
        if (!QFontDatabase::isPrivateFamily(family))
            families.append(FamilyWithoutFoundry(family));
    }
    families.removeDuplicates();
    std::sort(families.begin(), families.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return families;
}

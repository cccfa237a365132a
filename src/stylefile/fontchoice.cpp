/*
 * Maps a style file's font line to a font list entry by one of three rules: an exact match for
 * lines naming メイリオ, a name, family or alias lookup for longer lines, and a numeric index
 * otherwise.
 */
#include "stylefile/fontchoice.h"

#include "render/fontaliases.h"
#include "render/fontsetup.h"
#include "render/numeric.h"

#include <cmath>

std::optional<int> ChooseFontEntry(const QString& fontLine, const QStringList& entries)
{
    if (fontLine.contains(QStringLiteral("メイリオ"))) {
        const qsizetype index = entries.lastIndexOf(fontLine);
        return index >= 0 ? std::optional<int>(static_cast<int>(index)) : std::nullopt;
    }
    if (fontLine.size() > 4) {
        // A name written with its foundry ("Nimbus Sans [urw]") finds the family.
        const QString family = FamilyWithoutFoundry(fontLine);
        // The line as written is tried before its family name.
        for (const QString& name : {fontLine, family})
            if (const qsizetype index = entries.indexOf(name); index >= 0)
                return static_cast<int>(index);
        for (const QString& alias : FamilyNamesOf(family)) {
            if (const qsizetype index = entries.indexOf(alias); index >= 0)
                return static_cast<int>(index);
        }
        return std::nullopt;
    }
    const double value = NumericValue(fontLine);
    // A NaN value fails every comparison, so it selects nothing here too.
    if (!(value < static_cast<double>(entries.size())))
        return std::nullopt;
    const double index = WholeNumber(value);
    if (index < 0 || index >= static_cast<double>(entries.size()))
        return std::nullopt;
    return static_cast<int>(index);
}

/*
 * Writes the advanced settings as a small ini text and reads them back. The writer puts a [Quillo]
 * header, one line per entry of AdvancedNumbers, and then the outer rim colour in hex. The reader
 * matches each line's name against the same table and OuterRimColorName, so both directions stay
 * in step.
 */
#include "stylefile/settingsfile.h"

#include <QList>

QByteArray SettingsFile(const AdvancedSettings& settings)
{
    QByteArray file("[Quillo]\n");
    for (const AdvancedNumber& number : AdvancedNumbers)
        file += QByteArray(number.name) + '=' + QByteArray::number(settings.*number.value) + '\n';
    file += QByteArray(OuterRimColorName) + '=' + HexOf(settings.outerRimColor).toLatin1() + '\n';
    return file;
}

AdvancedSettings ReadSettingsFile(const QByteArray& bytes)
{
    AdvancedSettings settings;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        const qsizetype equals = line.indexOf('=');
        // Lines with no equals sign are skipped, such as the [Quillo] header and blank lines.
        if (equals < 0)
            continue;
        const QByteArray name = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        if (name == OuterRimColorName) {
            if (const std::optional<ColorRef> color = ColorFromHex(QString::fromLatin1(value)))
                settings.outerRimColor = *color;
            continue;
        }
        for (const AdvancedNumber& number : AdvancedNumbers) {
            if (name != number.name)
                continue;
            bool ok = false;
            const int n = value.toInt(&ok);
            // An out-of-range number is dropped rather than clamped. A later valid line with the
            // same name overwrites an earlier one.
            if (ok && n >= number.least && n <= number.most)
                settings.*number.value = n;
        }
    }
    return settings;
}

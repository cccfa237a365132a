#include "stylefile/settingsfile.h"

#include <QList>

QByteArray SettingsFile(const AdvancedSettings& settings)
{
    QByteArray file("[Quillo]\n");
    for (const AdvancedNumber& number : AdvancedNumbers)
        file += QByteArray(number.name) + '=' + QByteArray::number(settings.*number.value) + '\n';
    const ColorRef c = settings.outerRimColor;
    file += QByteArray(OuterRimColorName) + "=#" +
            QByteArray::number((RedOf(c) << 16) | (GreenOf(c) << 8) | BlueOf(c), 16)
                .rightJustified(6, '0') +
            '\n';
    return file;
}

AdvancedSettings ReadSettingsFile(const QByteArray& bytes)
{
    AdvancedSettings settings;
    for (const QByteArray& rawLine : bytes.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        const qsizetype equals = line.indexOf('=');
        if (equals < 0)
            continue;
        const QByteArray name = line.left(equals).trimmed();
        const QByteArray value = line.mid(equals + 1).trimmed();
        bool ok = false;
        if (name == OuterRimColorName && value.size() == 7 && value.startsWith('#')) {
            const uint rgb = value.mid(1).toUInt(&ok, 16);
            if (ok)
                settings.outerRimColor = RgbColor(
                    static_cast<int>(rgb >> 16), static_cast<int>(rgb >> 8), static_cast<int>(rgb));
            continue;
        }
        for (const AdvancedNumber& number : AdvancedNumbers) {
            if (name != number.name)
                continue;
            const int n = value.toInt(&ok);
            if (ok && n >= number.least && n <= number.most)
                settings.*number.value = n;
        }
    }
    return settings;
}

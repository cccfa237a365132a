#pragma once

#include "render/advancedsettings.h"

#include <QByteArray>
#include <QString>

// The settings beyond the style, kept per user beside the autosave in a file
// of their own: the sibling programs read the autosave and the named styles,
// which therefore never carry them.
inline const QString SettingsFileName = QStringLiteral("quillo-settings.ini");

// One "name=value" line a setting, under the names quillo-render's options
// give them (tcy=2, outline-width=8, outline2-color=#000080 ...).
QByteArray SettingsFile(const AdvancedSettings& settings);
// A value that is missing, unreadable or out of its range leaves that
// setting at its default; the rest of the file still counts.
AdvancedSettings ReadSettingsFile(const QByteArray& bytes);

#pragma once

#include <QStringList>

// Every name of the font family that a name belongs to: the platform lists a
// family under the name of the user's locale ("IPAPGothic" under C,
// "IPA Pゴシック" under ja_JP), and a style file saved under one locale must
// find its font under another. Empty when no installed font bears the name.
QStringList FamilyNamesOf(const QString& name);

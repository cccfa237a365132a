#pragma once

#include <QString>

// The number written at the start of a text, read from the left: blanks are
// skipped, then an optional sign, then digits with at most one point as the
// decimal separator, whatever the locale. Full-width digits, point and signs
// count as the plain ones. A text that starts with no number
// is 0. Digits beyond the range of a double give an infinite value.
double NumericValue(const QString& text);

// A number as the program writes it back as text, to be read by
// NumericValue: its shortest exact decimal form, with a point and without
// group separators in every locale.
QString NumberText(double value);

// Rounds to the nearest whole number; an exact half goes to the even neighbour.
double WholeNumber(double value);

// The status line's "###.0" pattern: the integer part without leading zeros
// (nothing before the point below 1) and one rounded decimal.
QString FormatTenths(double value);

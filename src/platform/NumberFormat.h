// Number display formats of the grids: the pattern language of column and summary formats.
//
// A format holds up to three sections separated by ";": positive, negative and zero values. In a
// section "0" is a digit that is always shown, "#" a digit shown only when it matters, the first
// "." the decimal point, a "," before it asks for thousands separators, "E+" / "E-" (or "e+" /
// "e-") followed by "0"s a scientific exponent; text in "..." or '...' and any other character is
// shown as it stands. A section without "0" or "#" shows its text alone ("合计"). An empty format
// gives the general number form. Rounding is half away from zero on the value's 15-digit text.
#pragma once

#include <QString>

// The general number form: up to 15 significant digits without trailing zeros, an exponent
// ("1.5E-7") outside 1e-5..1e15, "NAN", "INF" and "-INF" for the non-finite values.
QString GeneralNumberForm(double x);

// The value in the format.
QString FormatNumberText(double value, const QString &format);

// The value with exactly `decimals` digits after the point (no separators).
QString FixedDecimalsText(double value, int decimals);

// Whether the format has a digit placeholder ("0" or "#") outside quotes in any section.
bool FormatHasDigitPlaceholders(const QString &format);

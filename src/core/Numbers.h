#pragma once
#include <QString>
#include <QVariant>

// Number texts, parsing and register field checks shared by the windows,
// the import and the link.

// The one rounding rule of amounts, for the screen, exports, reports and the
// wire: |value| * 10^decimals rounded on the decimal digits the value stands
// for, halves away from zero when there are decimals (the double 1.005 gives
// 101 at 2 decimals), halves to even at 0 decimals (1.5 and 2.5 both give 2),
// as the register writes its number fields.
double ScaledDigits(double magnitude, int decimals);
// `value` rounded to `decimals` by that rule, with its sign.
double RoundDecimal(double value, int decimals);
// `value` rounded by that rule and written with exactly `decimals` decimals.
QString FormatAmount(double value, int decimals);

// A stored number as plain text, exact and without exponent: 12.5 -> "12.5".
QString PlainNumber(double value);
// Fixed decimals, as the lists show them ("0.00", "0.000").
QString FixedNumber(const QVariant& value, int decimals);

// The number at the start of a text (blanks skipped, an optional sign,
// digits, at most one point); 0 when the text does not start with one.
double LeadingNumber(const QString& text);
// The whole text as a number of digits with at most one point ("12.",
// ".5"); false for anything else, a lone point included.
bool ParseDecimal(const QString& text, double* value);
// The whole text as a whole number of digits; false otherwise.
bool ParseWhole(const QString& text, qint64* value);

// True when `value` times 10^decimals, rounded, fits a signed field of
// `bytes` bytes (two's complement).
bool FitsField(double value, int decimals, int bytes);
// The largest value such a field carries with those decimals.
double FieldMax(int decimals, int bytes);

// Key filter of the decimal boxes: digits and Backspace pass; a point only
// while the whole text holds none (whatever part of it is selected).
bool CheckDecimalKey(const QString& text, QChar key);

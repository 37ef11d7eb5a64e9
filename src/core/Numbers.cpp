/*
 * Rounds amounts, writes them as text, reads typed text back as numbers and checks values against
 * signed byte fields. Rounding goes through ScaledDigits, which takes a magnitude without sign and
 * returns the scaled whole number. RoundDecimal strips the sign, calls it and scales back;
 * FormatAmount and FixedNumber build on that, and FitsField tests the same scaled figure.
 */
#include "core/Numbers.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

double pow10(int d)
{
    static const double table[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (d >= 0 && d < 10)
        return table[d];
    return std::pow(10.0, d);
}

} // namespace

// magnitude * 10^d rounded on the decimal digits the user typed: the double
// 1.005 is a hair below 1.005, yet it stands for 1.005 and must give 101.
// The register writes its whole-number fields halves to even, its fields with
// decimals halves away from zero; the screen follows the wire.
double ScaledDigits(double mag, int d)
{
    // Negative places round to tens, hundreds and so on, halves away from zero: 1250 at -2 gives
    // 13, which RoundDecimal turns into 1300.
    if (d < 0)
        return std::round(mag / pow10(-d));
    const double x = mag * pow10(d);
    const double whole = std::floor(x);
    const double frac = x - whole;
    // Grows with x because a double's error does; from x = 5e8 it reaches 0.5, so every value
    // takes the digit path below.
    const double tolerance = 1e-9 * std::max(1.0, x);
    if (std::fabs(frac - 0.5) > tolerance)
        return frac < 0.5 ? whole : whole + 1;
    const bool halfToEven = d == 0;
    // Near a half: decide on the value's 15 significant decimal digits.
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", mag);
    char digits[16];
    int nd = 0;
    const char* p = buf;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            digits[nd++] = *p;
    }
    const int exponent = (*p == 'e') ? std::atoi(p + 1) : 0;
    // 1.005 at 2 decimals prints as 1.00500000000000e+00: exponent 0, keep 3, r 100, next digit 5,
    // so r ends as 101.
    const int keep = exponent + 1 + d;  // digits before the rounding point
    if (keep < 0)
        return 0;
    double r = 0;
    for (int i = 0; i < keep; ++i)
        r = r * 10 + (i < nd ? digits[i] - '0' : 0);
    if (keep >= nd || digits[keep] < '5')
        return r;
    bool exactHalf = digits[keep] == '5';
    for (int i = keep + 1; exactHalf && i < nd; ++i)
        exactHalf = digits[i] == '0';
    // Only an exact half above an even r stays down: at 0 decimals 2.5 keeps 2, while 1.5 goes
    // from 1 to 2.
    if (!(halfToEven && exactHalf && std::fmod(r, 2.0) == 0))
        r += 1;
    return r;
}

double RoundDecimal(double value, int decimals)
{
    if (!std::isfinite(value))
        return value;
    const double r = ScaledDigits(std::fabs(value), decimals);
    const double scaled = decimals >= 0 ? r / pow10(decimals) : r * pow10(-decimals);
    return value < 0 ? -scaled : scaled;
}

QString FormatAmount(double value, int decimals)
{
    const double r = RoundDecimal(value, decimals);
    // -0.001 at 2 decimals rounds to -0; the plain 0.0 keeps a minus sign off the text.
    return QString::number(r == 0 ? 0.0 : r, 'f', std::max(decimals, 0));
}

QString PlainNumber(double value)
{
    if (value == 0)
        return QStringLiteral("0");  // also for -0
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString FixedNumber(const QVariant& value, int decimals)
{
    return FormatAmount(value.isNull() ? 0.0 : value.toDouble(), decimals);
}

double LeadingNumber(const QString& text)
{
    int i = 0;
    const int n = text.size();
    while (i < n && text[i] == ' ')
        ++i;
    const int start = i;
    if (i < n && (text[i] == '-' || text[i] == '+'))
        ++i;
    bool digits = false, point = false;
    for (; i < n; ++i) {
        if (text[i].isDigit() && text[i].unicode() < 128)
            digits = true;
        else if (text[i] == '.' && !point)
            point = true;
        else
            break;
    }
    // A lone sign or point ends here without a digit; "12.5kg" stopped at the k and goes on as
    // 12.5.
    if (!digits)
        return 0;
    QString number = text.mid(start, i - start);
    if (number.endsWith('.'))
        number.chop(1);
    return QLocale::c().toDouble(number);
}

bool ParseDecimal(const QString& text, double* value)
{
    bool digits = false, point = false;
    for (QChar c : text) {
        if (c >= '0' && c <= '9')
            digits = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    if (!digits)
        return false;
    QString number = text;
    if (number.endsWith('.'))
        number.chop(1);
    if (number.startsWith('.'))
        number.prepend('0');
    bool ok = false;
    const double v = QLocale::c().toDouble(number, &ok);
    if (ok && value)
        *value = v;
    return ok;
}

bool ParseWhole(const QString& text, qint64* value)
{
    // Eighteen digits, leading zeros included, stay below the qint64 limit of about 9.22e18, so
    // toLongLong cannot overflow.
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (QChar c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    if (value)
        *value = text.toLongLong();
    return true;
}

bool FitsField(double value, int decimals, int bytes)
{
    if (!std::isfinite(value))
        return false;
    // Scaled by the one rounding rule, as the wire scales it.
    const double scaled = ScaledDigits(std::fabs(value), decimals);
    const double limit = std::ldexp(1.0, bytes * 8 - 1);
    // Two's complement reaches one further below zero: with 2 bytes and 2 decimals -327.68 fits,
    // 327.68 does not.
    return std::isfinite(scaled) && (value < 0 ? scaled <= limit : scaled <= limit - 1);
}

double FieldMax(int decimals, int bytes)
{
    return (std::ldexp(1.0, bytes * 8 - 1) - 1) / std::pow(10.0, decimals);
}

bool CheckDecimalKey(const QString& text, QChar key)
{
    if (key == QChar(8) || (key >= '0' && key <= '9'))
        return true;
    // A lone point passes here, as empty text holds none; ParseDecimal refuses it once the whole
    // text is read.
    return key == '.' && !text.contains('.');
}

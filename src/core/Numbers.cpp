#include "core/Numbers.h"

#include <QLocale>
#include <cmath>

QString PlainNumber(double value)
{
    if (value == 0)
        return QStringLiteral("0");  // also for -0
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

QString FixedNumber(const QVariant& value, int decimals)
{
    return QString::number(value.isNull() ? 0.0 : value.toDouble(), 'f', decimals);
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
    const long double scaled = std::round(static_cast<long double>(value) * std::pow(10.0L, decimals));
    const long double limit = std::ldexp(1.0L, bytes * 8 - 1);
    return std::isfinite(static_cast<double>(scaled)) && scaled >= -limit && scaled <= limit - 1;
}

double FieldMax(int decimals, int bytes)
{
    return (std::ldexp(1.0, bytes * 8 - 1) - 1) / std::pow(10.0, decimals);
}

bool CheckDecimalKey(const QString& text, QChar key)
{
    if (key == QChar(8) || (key >= '0' && key <= '9'))
        return true;
    return key == '.' && !text.contains('.');
}

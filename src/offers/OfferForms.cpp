#include "offers/OfferForms.h"

#include "core/Messages.h"
#include "core/Numbers.h"
#include "link/SlotKeys.h"

#include <QVariant>
#include <cmath>

bool BoxNumber(const QString& text, double* value)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String(".")) {
        *value = 0;
        return true;
    }
    return ParseDecimal(t, value);
}

QString NumberRefusal(const QString& text, int label, int decimals, int bytes, double* value)
{
    double v = 0;
    if (BoxNumber(text, &v) && FitsField(v, decimals, bytes)) {
        *value = v;
        return {};
    }
    return AppMessage(MSG_VALUE_OUT_OF_RANGE).arg(GetMessage(label), "0", PlainNumber(FieldMax(decimals, bytes)));
}

QString CodeRefusal(const QString& code, int label, int maxDigits, bool spaces)
{
    bool ok = code.size() <= maxDigits;
    for (QChar c : code)
        ok = ok && ((c >= '0' && c <= '9') || (spaces && c == ' '));
    if (ok)
        return {};
    return AppMessage(MSG_CODE_DIGITS).arg(GetMessage(label)).arg(maxDigits);
}

bool NewRecordKey(const QString& table, const QString& column, int lastSlot, int pages, int* key,
                  OfferCheck* check)
{
    const int k = NextSlotKey(table, column, lastSlot);
    if (k / 100 >= pages) {
        check->message = AppMessage(MSG_NO_PAGE_LEFT).arg(pages).arg(k / 100 + 1);
        return false;
    }
    *key = k;
    return true;
}

double RoundHalfEven(const QString& decimalText)
{
    QString t = decimalText.trimmed();
    const int point = t.indexOf('.');
    const QString whole = point < 0 ? t : t.left(point);
    const QString fraction = point < 0 ? QString() : t.mid(point + 1);
    double n = whole.isEmpty() ? 0 : whole.toDouble();
    if (fraction.isEmpty() || fraction[0] < '5')
        return n;
    bool exactHalf = fraction[0] == '5';
    for (int i = 1; exactHalf && i < fraction.size(); ++i)
        exactHalf = fraction[i] == '0';
    if (!exactHalf || std::fmod(n, 2.0) != 0)
        n += 1;
    return n;
}

QString CellText(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return PlainNumber(value.toDouble());
    default:
        return value.toString();
    }
}

QString StoredText(const QString& text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

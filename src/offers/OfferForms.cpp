/*
 * Holds the checks and conversions that the record editors share. The refusal functions return an
 * empty text when the input passes, and NumberRefusal reads its box through BoxNumber, so an empty
 * box counts as 0 unless the caller refuses it first.
 */
#include "offers/OfferForms.h"

#include "core/Messages.h"
#include "core/Numbers.h"
#include "link/SlotKeys.h"

#include <QVariant>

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
    // The caller's value is set on success alone; a refusal leaves it as it was.
    if (BoxNumber(text, &v) && FitsField(v, decimals, bytes)) {
        *value = v;
        return {};
    }
    return AppMessage(MSG_VALUE_OUT_OF_RANGE).arg(GetMessage(label), "0", PlainNumber(FieldMax(decimals, bytes)));
}

QString CodeRefusal(const QString& code, int label, int maxDigits, bool spaces)
{
    // An empty code passes, so a required code needs its own test in the caller.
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
    // The key's hundreds are the page counted from 0: with 32 pages, key 3105 passes (31), while
    // 3200 gives 32 and is refused as page 33.
    if (k / 100 >= pages) {
        check->message = AppMessage(MSG_NO_PAGE_LEFT).arg(pages).arg(k / 100 + 1);
        return false;
    }
    *key = k;
    return true;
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

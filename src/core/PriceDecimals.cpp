/*
 * Reads the price decimals setting, checks it and counts the items a change would touch.
 * ReadPriceDecimals judges the first params row with PriceDecimalsOf and reports a bad value in
 * its result, where PriceDecimals throws.
 */
#include "core/PriceDecimals.h"

#include "core/Database.h"
#include "core/Errors.h"
#include "core/Messages.h"
#include "core/Numbers.h"

#include <cmath>

bool PriceDecimalsOf(const QVariant& stored, int* decimals)
{
    if (stored.isNull())
        return false;
    bool ok = false;
    // Through double: a REAL 2.0 is 2, a text "2" too; 2147483647 and
    // -2147483648 are no decimals at all.
    const double v = stored.toString().trimmed().toDouble(&ok);
    // 2.5 and NaN fail the floor test, infinity the upper limit. The range is tested before the
    // cast, so int(v) cannot overflow.
    if (!ok || v != std::floor(v) || v < 0 || v > kPriceDecimalsMax)
        return false;
    if (decimals)
        *decimals = int(v);
    return true;
}

PriceDecimalsSetting ReadPriceDecimals()
{
    PriceDecimalsSetting s;
    QSqlQuery q = db::Query("SELECT PointEn FROM params LIMIT 1");
    // Without a row the struct's defaults stand and count as valid, while a row holding NULL is
    // refused.
    if (!q.next())
        return s;
    s.hasRow = true;
    const QVariant v = q.value(0);
    s.stored = v.isNull() ? QString() : v.toString();
    s.valid = PriceDecimalsOf(v, &s.decimals);
    if (!s.valid)
        s.decimals = kPriceDecimalsWithoutRow;
    return s;
}

QString PriceDecimalsError(const PriceDecimalsSetting& s)
{
    return AppMessage(MSG_PRICE_DECIMALS_BAD).arg(s.stored.isEmpty() ? QStringLiteral("\"\"") : s.stored);
}

int PriceDecimals()
{
    const PriceDecimalsSetting s = ReadPriceDecimals();
    if (!s.valid)
        throw QevError(13, PriceDecimalsError(s));
    return s.decimals;
}

int PluItemsRoundedBetween(int from, int to)
{
    int items = 0;
    QSqlQuery q = db::Query("SELECT price, memberprice, AveragePrice FROM plu");
    while (q.next()) {
        for (int c = 0; c < 3; ++c) {
            bool ok = false;
            const double v = q.value(c).toDouble(&ok);
            // An item counts once, however many of its three prices change; NULL prices are passed
            // over.
            if (ok && !q.value(c).isNull() && RoundDecimal(v, to) != RoundDecimal(v, from)) {
                ++items;
                break;
            }
        }
    }
    return items;
}

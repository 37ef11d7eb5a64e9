/*
 * Reads single values from the open database: names by a bound key through one helper, and a pair
 * of exchange rates from params. No row gives an empty text or 0.
 */
#include "core/Lookups.h"

#include "core/Database.h"

#include <QSqlQuery>

namespace {
QString firstText(const QString& sql, const QVariant& key)
{
    // A NULL name also comes back as an empty text, so callers cannot tell it from a missing row.
    QSqlQuery q = db::Query(sql, {key});
    return q.next() ? q.value(0).toString() : QString();
}
} // namespace

QString GetBundleName(const QString& number)
{
    return firstText("SELECT bundlename FROM bundle WHERE bundlenumber = ?", number);
}

QString GetDepartName(const QString& number)
{
    return firstText("SELECT name FROM depart WHERE id = ?", number.trimmed());
}

QString GetCashierName(int number)
{
    return firstText("SELECT name FROM cashier WHERE id = ?", number);
}

double ConvertPayWayAmount(double amount, int way)
{
    if (way < 3 || way > 6)
        return 0;
    // Column names cannot be bound as SQL parameters; the range check above leaves only 3 to 6 to
    // be put into them.
    const QString native = QString("PayWay%1NativeCurrency").arg(way);
    const QString foreign = QString("PayWay%1ForeignCurrency").arg(way);
    QSqlQuery q = db::Query("SELECT " + native + ", " + foreign + " FROM params LIMIT 1");
    if (!q.next() || q.value(0).isNull() || q.value(1).isNull())
        return 0;
    const double rateForeign = q.value(1).toDouble();
    if (rateForeign == 0)
        return 0;
    // With an amount of 10, a native rate of 7 and a foreign rate of 2 the result is 35.
    return amount * q.value(0).toDouble() / rateForeign;
}

QString ClearCtrlChars(QString text)
{
    text.remove(QChar('\t'));
    text.remove(QChar('\r'));
    text.remove(QChar('\n'));
    return text;
}

/*
 * Turns rows of table depart into list and editor texts, and checked editor texts back into rows.
 * For an edit, LoadDepart fills a DepartForm, CheckDepartForm turns it into a DepartInput, and
 * InsertDepart or UpdateDepart writes that. The stored tax travels beside its text along this
 * path, so an untouched tax box writes back the stored value and not a reading of its text.
 */
#include "items/Departments.h"

#include "core/Database.h"
#include "core/Messages.h"
#include "core/Numbers.h"

QString KitchenValue(int code)
{
    if (code < 0 || code > 3)
        return {};
    // The four names are consecutive messages: code 0 is 111487, code 3 is 111490.
    return GetMessage(111487 + code);
}

int GetKitchenEn(int id)
{
    QSqlQuery q = db::Query("SELECT KitchenEn FROM depart WHERE id = ?", {id});
    if (!q.next())
        return 1;
    if (q.value(0).isNull())
        return 0;
    const int code = q.value(0).toInt();
    return code >= 0 && code <= 3 ? code : 1;
}

namespace {
// listTexts reads these columns by position, and LoadDepart takes the raw tax from position 4, so
// a new order here must be followed in both.
const char* const kListColumns = "SELECT id, name, price, discounten, tax, KitchenEn FROM depart ";

QStringList listTexts(const QSqlQuery& q)
{
    // An empty KitchenEn reads as 0 and shows that code's name, while a code outside 0..3 shows
    // nothing.
    return {q.value(0).toString(),
            q.value(1).toString(),
            FixedNumber(q.value(2), 2),
            q.value(3).toInt() != 0 ? GetMessage(MSG_YES) : QString(),
            q.value(4).isNull() ? QString() : PlainNumber(q.value(4).toDouble()),
            KitchenValue(q.value(5).toInt())};
}
} // namespace

QVector<QStringList> DepartListRows()
{
    QVector<QStringList> rows;
    QSqlQuery q = db::Query(QString(kListColumns) + "ORDER BY id");
    while (q.next())
        rows.push_back(listTexts(q));
    return rows;
}

QStringList DepartListRow(int id)
{
    QSqlQuery q = db::Query(QString(kListColumns) + "WHERE id = ? ORDER BY rowid LIMIT 1", {id});
    return q.next() ? listTexts(q) : QStringList();
}

int NextDepartId()
{
    const QVariant max = db::Scalar("SELECT max(id) FROM depart");
    return max.isNull() ? 1 : max.toInt() + 1;
}

QString CheckDepartNumber(const QString& text, const QString& label, double* value)
{
    double v = 0;
    // Text that does not parse becomes -1 and so gets the same range message as a negative number.
    // `value` is left alone on refusal.
    if (!text.isEmpty() && text != "." && !ParseDecimal(text, &v))
        v = -1;
    if (v < 0 || !FitsField(v, 2, 4))
        return AppMessage(MSG_VALUE_OUT_OF_RANGE).arg(label, "0", PlainNumber(FieldMax(2, 4)));
    *value = v;
    return {};
}

bool LoadDepart(int id, DepartForm* out)
{
    QSqlQuery q = db::Query(QString(kListColumns) + "WHERE id = ? ORDER BY rowid LIMIT 1", {id});
    if (!q.next())
        return false;
    const QStringList texts = listTexts(q);
    out->id = texts[0];
    out->name = texts[1];
    out->price = texts[2];
    // The flag comes from the list text, which is empty exactly when discounten is 0, provided the
    // "yes" message has a text.
    out->discount = !texts[3].isEmpty();
    out->tax = out->loadedTax = texts[4];
    out->storedTax = q.value(4);
    // Asked separately because the list text holds a name, not a code; a stored 7 arrives here as
    // 1.
    out->kitchen = GetKitchenEn(id);
    return true;
}

DepartCheck CheckDepartForm(const DepartForm& f, DepartInput* out)
{
    if (f.name.trimmed().isEmpty())
        return {GetMessage(111126), "txtDepartName"};
    double value = 0;
    QString refused = CheckDepartNumber(f.price, GetMessage(111035), &value);
    if (!refused.isEmpty())
        return {refused, "txtPrice"};
    // A form that was never loaded has an invalid storedTax. An empty column gives a null but
    // valid one, so it still counts as loaded and is written back empty.
    const bool taxAsLoaded = f.storedTax.isValid() && f.tax == f.loadedTax;
    // `value` only receives the checked number; the texts go into `out`, and values() parses them
    // again when saving.
    refused = taxAsLoaded ? QString() : CheckDepartNumber(f.tax, GetMessage(111036), &value);
    if (!refused.isEmpty())
        return {refused, "txtTaxRate"};
    *out = DepartInput{f.id.toInt(), f.name, f.price, f.tax, f.discount, f.kitchen,
                       taxAsLoaded ? f.storedTax : QVariant()};
    return {};
}

namespace {
QVariantList values(const DepartInput& d)
{
    double price = 0, tax = 0;
    ParseDecimal(d.price, &price);
    ParseDecimal(d.tax, &tax);
    const QVariant taxValue = d.storedTax.isValid() ? d.storedTax : QVariant(tax);
    return {d.name, price, d.discount ? 1 : 0, taxValue, d.kitchen};
}
} // namespace

void InsertDepart(const DepartInput& d)
{
    // The id is bound twice, for id and for addr. UpdateDepart leaves addr as it is.
    QVariantList v = values(d);
    db::Exec("INSERT INTO depart (name, price, discounten, tax, KitchenEn, id, addr) VALUES (?, ?, ?, ?, ?, ?, ?)",
             v << d.id << d.id);
}

int UpdateDepart(const DepartInput& d)
{
    QVariantList v = values(d);
    return db::Exec("UPDATE depart SET name = ?, price = ?, discounten = ?, tax = ?, KitchenEn = ? WHERE id = ?",
                    v << d.id);
}

void DeleteDepart(int id)
{
    db::Exec("DELETE FROM depart WHERE id = ?", {id});
}

QVector<QPair<QString, QString>> DepartNames()
{
    QVector<QPair<QString, QString>> names;
    QSqlQuery q = db::Query("SELECT id, name FROM depart ORDER BY id");
    while (q.next())
        names.append({q.value(0).toString(), q.value(1).toString()});
    return names;
}

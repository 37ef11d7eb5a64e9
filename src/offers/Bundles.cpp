/*
 * Reads, checks, changes and exports bundles, each one table row with a price and BUNDLE_ITEMS
 * pairs of PLU code and quantity. A typed form goes through CheckBundleForm, which turns it into
 * the record that AddBundle and UpdateBundle store; these two do not check the fields again.
 * columns() fixes the field order on which the readers, the insert and the export count by
 * position.
 */
#include "offers/Bundles.h"

#include "core/Database.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "link/SlotKeys.h"
#include "platform/DocumentOpener.h"
#include "platform/Spreadsheet.h"

namespace {

// Result positions follow from this order: 0 to 2 are number, name and price, then item k has its
// code at 3 + 2k and its quantity at 4 + 2k, so item 2 sits at 7 and 8.
QString columns()
{
    QString s = "bundlenumber, bundlename, price";
    for (int k = 0; k < BUNDLE_ITEMS; ++k)
        s += QString(", plu%1number, plu%1quantity").arg(k);
    return s;
}

QString numberText(const QVariant& v)
{
    return v.isNull() ? QStringLiteral("0") : PlainNumber(v.toDouble());
}

} // namespace

QString GetPLUName(const QString& pluId)
{
    // COLLATE BINARY makes the match exact whatever collation the column has, so codes differing
    // in case stay apart.
    QSqlQuery q = db::Query("SELECT name FROM plu WHERE id = ? COLLATE BINARY", {pluId});
    return q.next() ? CellText(q.value(0)) : QString();
}

namespace {
// where is pasted into the statement, so it must be fixed text with its data bound through values.
// Each item adds three cells, the PLU name between code and quantity, at the cost of one more
// query per item.
QList<QStringList> bundleRows(const QString& where, const QVariantList& values)
{
    QList<QStringList> rows;
    QSqlQuery q = db::Query("SELECT " + columns() + " FROM bundle " + where + " ORDER BY bundlenumber", values);
    while (q.next()) {
        QStringList cells{CellText(q.value(0)), CellText(q.value(1)), CellText(q.value(2))};
        for (int k = 0; k < BUNDLE_ITEMS; ++k) {
            const QString code = CellText(q.value(3 + 2 * k));
            cells << code << GetPLUName(code) << CellText(q.value(4 + 2 * k));
        }
        rows.append(cells);
    }
    return rows;
}
} // namespace

QList<QStringList> BundleRows()
{
    return bundleRows({}, {});
}

QList<QStringList> BundleRowsOf(const QString& number)
{
    return bundleRows("WHERE bundlenumber = ?", {number});
}

bool LoadBundle(const QString& number, BundleForm* f)
{
    QSqlQuery q = db::Query("SELECT " + columns() + " FROM bundle WHERE bundlenumber = ?", {number});
    if (!q.next())
        return false;
    f->number = CellText(q.value(0));
    f->name = CellText(q.value(1));
    f->price = numberText(q.value(2));
    for (int k = 0; k < BUNDLE_ITEMS; ++k) {
        f->codes[k] = CellText(q.value(3 + 2 * k));
        f->quantities[k] = numberText(q.value(4 + 2 * k));
    }
    return true;
}

// Stops at the first fault and names the box it is in. Empty number, name and price are looked for
// before malformed ones, and *out is set only when all checks pass.
OfferCheck CheckBundleForm(const BundleForm& f, BundleRecord* out)
{
    BundleRecord r;
    r.number = f.number.trimmed();
    r.name = f.name.trimmed();
    if (r.number.isEmpty())
        return {GetMessage(111354), "txtBundleID"};
    if (r.name.isEmpty())
        return {GetMessage(111355), "txtBundleName"};
    if (f.price.trimmed().isEmpty())
        return {GetMessage(111356), "txtPrice"};
    QString refusal = CodeRefusal(r.number, 111318, 16, false);
    if (!refusal.isEmpty())
        return {refusal, "txtBundleID"};
    refusal = NumberRefusal(f.price, 111320, 2, 4, &r.price);
    if (!refusal.isEmpty())
        return {refusal, "txtPrice"};
    for (int k = 0; k < BUNDLE_ITEMS; ++k) {
        const QString box = QString::number(k + 1);
        r.codes[k] = f.codes[k].trimmed();
        refusal = CodeRefusal(r.codes[k], 111321 + 3 * k, 16, true);
        if (!refusal.isEmpty())
            return {refusal, "txtPluID" + box};
        double typed = 0;
        refusal = NumberRefusal(f.quantities[k], 111323 + 3 * k, 3, 4, &typed);
        if (refusal.isEmpty())
            r.quantities[k] = RoundDecimal(typed, 0);  // whole numbers, halves to even
        // Checked again after rounding, which can lift a value just under the limit past it. An
        // empty refusal here means this second check failed, so the range message is made on the
        // spot.
        if (!refusal.isEmpty() || !FitsField(r.quantities[k], 3, 4))
            return {refusal.isEmpty() ? AppMessage(MSG_VALUE_OUT_OF_RANGE)
                                            .arg(GetMessage(111323 + 3 * k), "0", PlainNumber(FieldMax(3, 4)))
                                      : refusal,
                    "txtQuantity" + box};
    }
    *out = r;
    return {};
}

QStringList BundleCells(const BundleRecord& r)
{
    QStringList cells{r.name, PlainNumber(r.price)};
    for (int k = 0; k < BUNDLE_ITEMS; ++k)
        cells << r.codes[k] << GetPLUName(r.codes[k]) << PlainNumber(r.quantities[k]);
    return cells;
}

namespace {
// Same item order as columns() and the SET list of UpdateBundle, since the values bind by
// position.
QVariantList itemValues(const BundleRecord& r)
{
    QVariantList values;
    for (int k = 0; k < BUNDLE_ITEMS; ++k)
        values << StoredText(r.codes[k]) << r.quantities[k];
    return values;
}
} // namespace

OfferCheck AddBundle(const BundleRecord& r, int* key)
{
    db::Transaction tx;
    // Looked up inside the transaction that inserts; a number already in use returns before a key
    // is asked for.
    if (db::Scalar("SELECT count(*) FROM bundle WHERE bundlenumber = ?", {r.number}).toLongLong() > 0)
        return {GetMessage(MSG_RECORD_EXISTS), "txtBundleID"};
    OfferCheck check;
    int sid = 0;
    if (!NewRecordKey("bundle", "sid", BUNDLE_LAST_SLOT_KEY, BUNDLE_PAGES, &sid, &check))
        return check;
    QVariantList values{r.number, StoredText(r.name), r.price};
    values << itemValues(r) << 0 << sid;
    // 25 placeholders in all: three leading fields, ten code and quantity pairs, address and sid.
    // The 24 is fixed, so a change of BUNDLE_ITEMS needs it changed too.
    db::Exec("INSERT INTO bundle (" + columns() + ", address, sid) VALUES (?" + QString(",?").repeated(24) + ")",
             values);
    tx.commit();
    *key = sid;
    return {};
}

int UpdateBundle(const BundleRecord& r)
{
    QString set = "bundlename = ?, price = ?";
    for (int k = 0; k < BUNDLE_ITEMS; ++k)
        set += QString(", plu%1number = ?, plu%1quantity = ?").arg(k);
    QVariantList values{StoredText(r.name), r.price};
    // The number goes last because it fills the WHERE placeholder; the update leaves it as it is.
    values << itemValues(r) << r.number;
    return db::Exec("UPDATE bundle SET " + set + " WHERE bundlenumber = ?", values);
}

int DeleteBundle(const QString& number)
{
    return db::Exec("DELETE FROM bundle WHERE bundlenumber = ?", {number});
}

void DeleteAllBundles()
{
    db::Exec("DELETE FROM bundle");
}

namespace {

void writeBundleSheet(const QString& path, const std::function<void(int, int)>& progress)
{
    XlsxWriter book(path);
    book.addSheet(QStringLiteral("套餐"));
    QStringList headers{QStringLiteral("套餐编号"), QStringLiteral("套餐名称"), QStringLiteral("套餐价格")};
    for (int k = 1; k <= BUNDLE_ITEMS; ++k)
        headers << QStringLiteral("PLU编号%1").arg(k) << QStringLiteral("数量%1").arg(k);
    for (int c = 0; c < headers.size(); ++c)
        book.writeText(0, c, headers[c]);
    book.setColumnWidth(0, 0, 15);
    book.setColumnWidth(1, 1, 18);
    book.setColumnWidth(2, headers.size() - 1, 15);

    const int total = db::Scalar("SELECT count(*) FROM bundle").toInt();
    if (total > 0 && progress)
        progress(0, total);
    // Key order, that is page and slot, unlike BundleRows, which sorts by number.
    QSqlQuery q = db::Query("SELECT " + columns() + " FROM bundle ORDER BY sid");
    int row = 1;
    while (q.next()) {
        // The count came from an earlier query; rows beyond it are still written but not reported,
        // so progress does not exceed total.
        if (progress && row <= total)
            progress(row, total);
        for (int c = 0; c < headers.size(); ++c) {
            const QVariant v = q.value(c);
            if (v.isNull())
                continue;
            // Number, name and codes are texts; price and quantities numbers.
            const bool text = c < 2 || (c >= 3 && (c - 3) % 2 == 0);
            // Columns 3 and 5 are codes, 4 and 6 quantities. Writing codes as text keeps their
            // leading zeros.
            if (text)
                book.writeText(row, c, v.toString());
            else
                book.writeNumber(row, c, v.toDouble());
        }
        ++row;
    }
    book.close();
}

} // namespace

QString ExportBundleWorkbook(const std::function<void(int done, int total)>& progress)
{
    return WriteExportFile(GetMessage(MSG_BUNDLE_MANAGEMENT), "xlsx",
                           [&progress](const QString& path) { writeBundleSheet(path, progress); });
}

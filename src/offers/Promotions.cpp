/*
 * Moves promotions between the promotion table, the list's text cells and the editor's form. A
 * promotion is identified by its address, the slot key that AddPromotion obtains for it. A save
 * goes through CheckPromotionForm, which turns the typed form into a PromotionRecord, and then
 * through AddPromotion or UpdatePromotion, which write that record without checking it again. The
 * cell order set in promotionRows is also relied on by LoadPromotion and PromotionCells, so a
 * change to it must be made in all three.
 */
#include "offers/Promotions.h"

#include "core/Database.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/PriceDecimals.h"
#include "link/SlotKeys.h"

namespace {

// A value that does not parse as a date is shown as it is stored, so it stays visible in the list.
QString dateCell(const QVariant& v)
{
    const QDateTime dt = db::ParseDate(v);
    return dt.isValid() ? dt.date().toString("yyyy-MM-dd") : CellText(v);
}

QString wholeCell(qint64 v)
{
    return QString::number(v);
}

} // namespace

namespace {
// `where` becomes part of the SQL text, so it must be a fixed clause; anything variable goes
// through `values` and its placeholders.
QList<PromotionRow> promotionRows(const QString& where, const QVariantList& values)
{
    QList<PromotionRow> rows;
    QSqlQuery q = db::Query("SELECT address, promotionname, pluid, sdate, edate, quantity, discountprice, "
                            "PresentPluId, PresentQuantity FROM promotion " + where + " ORDER BY address",
                            values);
    while (q.next()) {
        PromotionRow r;
        r.address = q.value(0).toInt();
        r.cells = {CellText(q.value(1)), CellText(q.value(2)), dateCell(q.value(3)), dateCell(q.value(4)),
                   CellText(q.value(5)), CellText(q.value(6)), CellText(q.value(7)), CellText(q.value(8))};
        rows.append(r);
    }
    return rows;
}
} // namespace

QList<PromotionRow> PromotionRows()
{
    return promotionRows({}, {});
}

QList<PromotionRow> PromotionRowsAt(int address)
{
    return promotionRows("WHERE address = ?", {address});
}

bool LoadPromotion(int address, PromotionForm* form)
{
    const QList<PromotionRow> rows = PromotionRowsAt(address);
    if (rows.isEmpty())
        return false;
    const QStringList& c = rows.first().cells;
    form->name = c[0];
    form->pluId = c[1];
    // The format must match the one dateCell writes. An empty cell, or one that dateCell passed on
    // unparsed in another format, gives an invalid QDate here.
    form->start = QDate::fromString(c[2], "yyyy-MM-dd");
    form->end = QDate::fromString(c[3], "yyyy-MM-dd");
    form->quantity = c[4];
    form->discount = c[5];
    form->presentPluId = c[6];
    form->presentQuantity = PlainNumber(LeadingNumber(c[7]));
    return true;
}

// Stops at the first refusal and names the box to focus. `out` is filled after the last check, so
// a refused form leaves it untouched.
OfferCheck CheckPromotionForm(PromotionForm& f, PromotionRecord* out)
{
    if (f.name.isEmpty())
        return {GetMessage(111512), "txtPromotionName"};
    if (f.pluId.isEmpty())
        return {GetMessage(111513), "txtPLUId"};
    if (f.quantity.isEmpty())
        return {GetMessage(111514), "txtQuantity"};
    QString refusal = CodeRefusal(f.pluId, 111493, 16, false);
    if (!refusal.isEmpty())
        return {refusal, "txtPLUId"};
    double quantity = 0, discount = 0, presentQuantity = 0;
    refusal = NumberRefusal(f.quantity, 111496, 0, 4, &quantity);
    // A fraction that passed the field check is caught here: 2.5 differs from qint64(2.5), which
    // is 2. `refusal` is still empty in that case, so the range message is built on the spot.
    if (!refusal.isEmpty() || quantity != qint64(quantity))
        return {refusal.isEmpty() ? AppMessage(MSG_VALUE_OUT_OF_RANGE).arg(GetMessage(111496), "0",
                                                                          PlainNumber(FieldMax(0, 4)))
                                  : refusal,
                "txtQuantity"};
    // The discount is the one number here that may have decimals, as many as PriceDecimals()
    // gives; an empty box counts as 0.
    refusal = NumberRefusal(f.discount, 111497, PriceDecimals(), 4, &discount);
    if (!refusal.isEmpty())
        return {refusal, "txtDiscountPrice"};
    // A promotion needs no gift: an empty code passes this check, and an empty gift quantity
    // becomes 0 in the next one.
    refusal = CodeRefusal(f.presentPluId, 111518, 16, false);
    if (!refusal.isEmpty())
        return {refusal, "txtPresentPluId"};
    refusal = NumberRefusal(f.presentQuantity, 111519, 0, 4, &presentQuantity);
    if (!refusal.isEmpty() || presentQuantity != qint64(presentQuantity))
        return {refusal.isEmpty() ? AppMessage(MSG_VALUE_OUT_OF_RANGE).arg(GetMessage(111519), "0",
                                                                          PlainNumber(FieldMax(0, 4)))
                                  : refusal,
                "txtPresentQuantity"};
    // With a start on the 10th and an end on the 1st, both become the 10th. The form is changed as
    // well, so it agrees with the record.
    if (f.start > f.end)
        f.end = f.start;
    out->name = f.name;
    out->pluId = f.pluId;
    out->start = f.start;
    out->end = f.end;
    out->quantity = qint64(quantity);
    out->discount = discount;
    out->presentPluId = f.presentPluId;
    out->presentQuantity = qint64(presentQuantity);
    return {};
}

// Builds the cells from the record without a query, formatting dates and numbers as the list does.
QStringList PromotionCells(const PromotionRecord& r)
{
    return {r.name,
            r.pluId,
            r.start.toString("yyyy-MM-dd"),
            r.end.toString("yyyy-MM-dd"),
            wholeCell(r.quantity),
            PlainNumber(r.discount),
            r.presentPluId,
            wholeCell(r.presentQuantity)};
}

OfferCheck AddPromotion(const PromotionRecord& r, int* address)
{
    db::Transaction tx;
    OfferCheck check;
    int key = 0;
    // The key is chosen inside the transaction that inserts the row, and a refusal returns before
    // anything is written.
    if (!NewRecordKey("promotion", "address", PROMOTION_LAST_SLOT_KEY, PROMOTION_PAGES, &key, &check))
        return check;
    db::Exec("INSERT INTO promotion (address, promotionname, pluid, sdate, edate, quantity, discountprice, "
             "PresentPluId, PresentQuantity) VALUES (?,?,?,?,?,?,?,?,?)",
             {key, r.name, r.pluId, db::DateText(r.start), db::DateText(r.end), r.quantity, r.discount,
              StoredText(r.presentPluId), r.presentQuantity});
    // The caller's address is set after the commit, so it does not receive the key of a row whose
    // insert failed.
    tx.commit();
    *address = key;
    return {};
}

int UpdatePromotion(int address, const PromotionRecord& r)
{
    // The gift code alone needs StoredText, because CheckPromotionForm has refused an empty name
    // or PLU code. The result is 0 when no promotion has that address any more.
    return db::Exec("UPDATE promotion SET promotionname = ?, pluid = ?, sdate = ?, edate = ?, quantity = ?, "
                    "discountprice = ?, PresentPluId = ?, PresentQuantity = ? WHERE address = ?",
                    {r.name, r.pluId, db::DateText(r.start), db::DateText(r.end), r.quantity, r.discount,
                     StoredText(r.presentPluId), r.presentQuantity, address});
}

int DeletePromotion(int address)
{
    return db::Exec("DELETE FROM promotion WHERE address = ?", {address});
}

void DeleteAllPromotions()
{
    db::Exec("DELETE FROM promotion");
}

/*
 * Turns the stored cash totals into list rows, pairing each total with a readable type name. The
 * names come from the messages or, for types 3 to 6, from the parameter row. FlashCashRows fetches
 * those payment names before its loop and passes them down, so naming a row needs no further
 * query.
 */
#include "offers/FlashCash.h"

#include "core/Database.h"
#include "core/Messages.h"
#include "offers/OfferForms.h"

namespace {

// Payment way names 3 to 6, read once for a whole list.
QStringList paymentNames()
{
    QStringList names(4);
    QSqlQuery q = db::Query("SELECT price3, price4, price5, price6 FROM params LIMIT 1");
    if (q.next()) {
        for (int i = 0; i < 4; ++i)
            names[i] = CellText(q.value(i)).trimmed();
    }
    return names;
}

QString typeName(int type, const QStringList& payments)
{
    switch (type) {
    case 0: return GetMessage(111548);
    case 1: return GetMessage(111549);
    case 2: return GetMessage(111550);
    case 3:
    case 4:
    case 5:
    // Type 3 takes index 0 and type 6 takes index 3; value() gives an empty text when the index
    // lies outside the list.
    case 6: return payments.value(type - 3);
    case 7: return GetMessage(MSG_MONEY_LINE_18);
    case 8: return GetMessage(MSG_MONEY_LINE_19);
    case 9: return GetMessage(111557);
    case 10: return GetMessage(111558);
    case 11: return GetMessage(111559);
    default: return {};
    }
}

} // namespace

QString GetTypeName(int type)
{
    // The parameter row is queried just for the four types that take their name from it.
    return typeName(type, type >= 3 && type <= 6 ? paymentNames() : QStringList());
}

QList<QStringList> FlashCashRows()
{
    const QStringList payments = paymentNames();
    QList<QStringList> rows;
    QSqlQuery q = db::Query("SELECT type, total FROM flashcash ORDER BY rowid");
    while (q.next()) {
        // An empty or unreadable type counts as 0.
        const int type = q.value(0).isNull() ? 0 : q.value(0).toInt();
        rows.append({typeName(type, payments), CellText(q.value(1))});
    }
    return rows;
}

void DeleteAllFlashCash()
{
    db::Exec("DELETE FROM flashcash");
}

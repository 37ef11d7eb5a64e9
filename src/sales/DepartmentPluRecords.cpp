/*
 * Lists the sales lines of one department or one PLU code from plurecord and adds up their totals.
 * Both report functions call recordsReport, which differs by the byDepartment flag in its filter,
 * its order and whether bills are counted. One pass over the query fills the rows and a
 * RecordTotals, from which the totals are written at the end. ParseDepartmentBox turns typed text
 * into the number that the department report takes.
 */
#include "sales/DepartmentPluRecords.h"

#include "core/Database.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Regional.h"
#include "platform/ReportDocument.h"

#include <QSqlQuery>

namespace {

constexpr Qt::Alignment kNumber = Qt::AlignRight;

// Sums over the unrounded values of the query; they are rounded when the totals are written. Three
// taxes of 0.004 each show as 0.00, yet their total of 0.012 shows as 0.01.
struct RecordTotals {
    int bills = 0;
    qint64 lastBill = 0;
    double sales = 0;
    double refundQuantity = 0;
    double refundAmount = 0;
    double tax = 0;
};

ListingCell amount(double value)
{
    // Rounded once, by the one rule, for the document and the workbook alike.
    return ListingCell::number(RoundDecimal(value, 2), FormatAmount(value, 2));
}

ListingReport recordsReport(const QString& title, const QString& start, const QString& end, bool byDepartment,
                            const QVariant& key)
{
    ListingReport r;
    r.title = title;
    // Written as the footer's date; the stored form stays for the query.
    const QLocale format = ReportDateFormat();
    const QString startText = GetMessage(MSG_START_TIME) + QStringLiteral(": ") + RegionalStoredTime(start, format);
    const QString endText = GetMessage(MSG_END_TIME) + QStringLiteral(": ") + RegionalStoredTime(end, format);
    r.rangeLine = startText + QLatin1Char(' ') + endText;
    r.sheetRangeLine = startText + QStringLiteral("  ") + endText;
    // The order must match the row.append calls below, as cells and columns meet by position. The
    // width here is for the workbook; the document gives every column 1200 twips.
    const struct {
        int msg;
        double width;
        Qt::Alignment align;
    } cols[] = {{111280, 5, kNumber},  {111281, 18, Qt::AlignLeft}, {111282, 18, Qt::AlignLeft},
                {111283, 18, Qt::AlignLeft}, {111284, 10, kNumber}, {111285, 18, Qt::AlignLeft},
                {111286, 10, kNumber}, {111287, 10, kNumber}, {111288, 12, kNumber}};
    for (const auto& c : cols)
        r.columns.append({GetMessage(c.msg), 1200, c.width, c.align});
    r.sheetTotalLabelColumn = 6;  // G
    r.sheetTotalValueColumn = 7;  // H

    // Read by the journal's time index: the cost follows the range.
    QString sql = QStringLiteral(
        "SELECT billnumber, time, pluid, pluname, depart, departname, operation, quantity, price, "
        "price * taxvalue / (taxvalue + 100) AS taxtotal FROM plurecord INDEXED BY plurecord_time "
        "WHERE billnumber > 0 AND opentable = 0 AND time >= ? AND time <= ? ");
    // Both branches put their key in the third placeholder, so one bind list serves both.
    // Operation 6 is taken for a department but not for a PLU code.
    if (byDepartment)
        sql += QStringLiteral("AND operation IN (0, 1, 2, 6, 8, 9, 10) AND depart = ? "
                              "ORDER BY billnumber, pluid COLLATE BINARY, depart, operation");
    else
        sql += QStringLiteral("AND operation IN (0, 1, 2, 8, 9, 10) AND pluid = ? COLLATE BINARY "
                              "ORDER BY billnumber, pluid COLLATE BINARY, operation");
    // INDEXED BY is binding in SQLite: if plurecord_time does not exist, the statement fails
    // instead of scanning the table.
    QSqlQuery q = db::Query(sql, {start, end, key});
    RecordTotals t;
    while (q.next()) {
        const qint64 bill = q.value(0).toLongLong();
        // Counts a bill when its number changes, which works because the query sorts by billnumber
        // first. Lines of bills 7, 7 and 9 give 2; in another order a bill could count twice.
        if (t.bills == 0 || bill != t.lastBill) {
            t.lastBill = bill;
            ++t.bills;
        }
        const int operation = q.value(6).toInt();
        const double quantity = q.value(7).toDouble();
        const double price = q.value(8).toDouble();
        // The query treats the tax as contained in the price: 11.00 at a taxvalue of 10 gives 11 *
        // 10 / 110 = 1.00. A negative price gives a negative tax and so lowers the total.
        const double tax = q.value(9).toDouble();
        QVector<ListingCell> row;
        row.reserve(9);
        row.append(ListingCell::value(q.value(0)));
        // The workbook keeps the stored time, which sorts.
        ListingCell time = ListingCell::text(q.value(1).toString());
        time.shown = RegionalStoredTime(time.sheetText, format);
        row.append(time);
        row.append(ListingCell::text(q.value(2).toString()));
        row.append(ListingCell::text(q.value(3).toString()));
        row.append(ListingCell::value(q.value(4)));
        row.append(ListingCell::text(q.value(5).toString()));
        row.append(ListingCell::value(q.value(7)));
        // The price goes to the workbook as stored and only its shown text has two decimals,
        // whereas the tax in the next cell is rounded for both.
        row.append(ListingCell::number(price, FormatAmount(price, 2)));
        row.append(amount(tax));
        r.rows.append(row);
        // Negative prices stay out of the sales and reach the totals through the refund sum. Lines
        // of 10.00 and 5.00 with a refund of -3.00 give sales 15.00 and refund -3.00.
        if (price > 0)
            t.sales += price;
        t.tax += tax;
        if (operation == 8 || operation == 9 || operation == 10) {
            t.refundQuantity += quantity;
            t.refundAmount += price;
        }
    }
    if (byDepartment)
        r.totals.append({GetMessage(MSG_BILL_COUNT), ListingCell::number(t.bills)});
    r.totals.append({GetMessage(111289), amount(t.sales)});
    r.totals.append({GetMessage(MSG_REFUND_COUNT), ListingCell::number(t.refundQuantity)});
    r.totals.append({GetMessage(MSG_REFUND_AMOUNT), amount(t.refundAmount)});
    // Adding is right because refunds carry a negative price: 15.00 and -3.00 make 12.00.
    r.totals.append({GetMessage(111184), amount(t.sales + t.refundAmount)});
    r.totals.append({GetMessage(111290), amount(t.tax)});
    return r;
}

} // namespace

QString DepartmentRecordsCaption()
{
    return GetMessage(MSG_REPORT_DEPARTMENT_RECORDS).remove(QStringLiteral("%1"));
}

QString DepartmentRecordsTitle(const QString& departText)
{
    return GetMessage(MSG_REPORT_DEPARTMENT_RECORDS)
        .replace(QStringLiteral("%1"), QLatin1Char(' ') + departText + QLatin1Char(' '));
}

bool ParseDepartmentBox(const QString& text, int* depart)
{
    qint64 n = 0;
    // The upper limit keeps the cast to int from overflowing: 2147483647 passes and 2147483648 is
    // refused. On false, *depart is left untouched.
    if (!ParseWhole(text.trimmed(), &n) || n > 2147483647)
        return false;
    *depart = int(n);
    return true;
}

// The number selects the lines while the text goes only into the title, so the caller must pass
// two that belong together.
ListingReport DepartmentRecordsReport(const QString& start, const QString& end, int depart, const QString& departText)
{
    return recordsReport(DepartmentRecordsTitle(departText), start, end, true, depart);
}

// The code is bound unchanged and compared with BINARY collation, so upper and lower case differ.
ListingReport PluRecordsReport(const QString& start, const QString& end, const QString& pluCode)
{
    return recordsReport(GetMessage(MSG_REPORT_PLU_RECORDS), start, end, false, pluCode);
}

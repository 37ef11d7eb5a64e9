/*
 * Reads journal lines of a time range, sums them into report figures and lays both out for the
 * document and the workbook. RefundRecords and AllRecords run the query, settle the name of each
 * line and add up totals in one pass. Their results then go to RefundRecordsOutput and
 * AllRecordsOutput, which do not read the journal again. The output functions take the range only
 * for the heading, so it must be the same range the report was made with.
 */
#include "reports/JournalListings.h"

#include "core/Database.h"
#include "core/Lookups.h"
#include "core/Messages.h"
#include "core/Numbers.h"

#include <QHash>
#include <QSqlQuery>

#include <cmath>

namespace {

// Journal columns of the listing reports, in this order. The journal is read
// by its time index, so a listing costs what its range holds.
const char* const kLineColumns =
    "SELECT billnumber, \"time\", pluid, pluname, depart, departname, operation, \"quantity\", price, "
    "price * taxvalue / (taxvalue + 100) AS taxtotal FROM plurecord INDEXED BY plurecord_time ";

// The values are positions in the SELECT list of kLineColumns, and lineOf() reads by them. A
// column added or moved in one must be added or moved in the other.
enum { ColBill, ColTime, ColPlu, ColName, ColDepart, ColDepartName, ColOperation, ColQuantity, ColPrice, ColTax };

// Time and department stay variants so that a stored null can still be told from 0 or an empty
// text. In the other fields a null becomes 0 or an empty text.
RecordLine lineOf(const QSqlQuery& q)
{
    RecordLine l;
    l.bill = q.value(ColBill).toLongLong();
    l.time = q.value(ColTime);
    l.pluid = q.value(ColPlu).toString();
    l.name = q.value(ColName).toString();
    l.depart = q.value(ColDepart);
    l.departName = q.value(ColDepartName).toString();
    l.operation = q.value(ColOperation).toInt();
    l.quantity = q.value(ColQuantity).toDouble();
    l.price = q.value(ColPrice).toDouble();
    // The tax is the part contained in the price: a price of 110 with a taxvalue of 10 gives 110 *
    // 10 / 110 = 10.
    l.tax = q.value(ColTax).toDouble();
    return l;
}

// Names looked up once a report, not once a line.
class NameCache {
public:
    explicit NameCache(QString (*lookup)(const QString&))
        : mLookup(lookup)
    {
    }
    // An empty answer is cached too, so an unknown key also costs one lookup. The caches are
    // locals of the report functions, so the next report looks names up afresh.
    QString operator()(const QString& key)
    {
        auto it = mNames.constFind(key);
        if (it == mNames.constEnd())
            it = mNames.insert(key, mLookup(key));
        return *it;
    }

private:
    QString (*mLookup)(const QString&);
    QHash<QString, QString> mNames;
};

// Operation 14 is left out on purpose by the callers' sums: its price counts as a refund, its
// quantity does not.
bool isItemRefund(int op)
{
    return op == 8 || op == 9 || op == 10;
}

// The nine columns the two journal listings share.
QVector<ListingColumn> lineColumns()
{
    const double widths[] = {5, 18, 18, 18, 10, 18, 10, 10, 12};
    QVector<ListingColumn> columns;
    // The headings are nine consecutive messages, 111280 for the first column to 111288 for the
    // last. The order here must match the cells built in lineCells().
    for (int i = 0; i < 9; ++i)
        columns.append({GetMessage(111280 + i), 1200, widths[i],
                        i == 0 || i == 4 || i >= 6 ? Qt::AlignRight : Qt::AlignLeft});
    return columns;
}

QVector<ListingCell> lineCells(const RecordLine& l)
{
    const QString time = JournalTimeText(l.time);
    const QString depart = GeneralValue(l.depart);
    return {ListingCell::number(double(l.bill), QString::number(l.bill)),
            ListingCell::text(time),
            ListingCell::text(l.pluid),
            ListingCell::text(l.name),
            l.depart.isNull() ? ListingCell::text(QString()) : ListingCell::number(l.depart.toDouble(), depart),
            ListingCell::text(l.departName),
            ListingCell::number(l.quantity),
            ListingCell::number(l.price, Fixed2(l.price)),
            ListingCell::text(Fixed2(l.tax))};
}

// Fills what both listings share; the callers add rows and totals. The two range lines differ only
// in the gap between start and end.
ListingReport listingFrame(int title, const ReportRange& range)
{
    ListingReport out;
    out.title = GetMessage(title);
    out.rangeLine = RangeLine(range, " ");
    out.sheetRangeLine = RangeLine(range, "  ");
    out.sheetMergeColumns = 9;
    out.sheetTotalLabelColumn = 6;
    out.sheetTotalValueColumn = 7;
    out.columns = lineColumns();
    return out;
}

// A total line: the document shows `text`, the workbook gets `sheet`.
ListingTotal total(int label, const QString& text, ListingCell sheet)
{
    // `sheet` is the function's own copy, so replacing its shown text leaves the caller's cell
    // alone.
    sheet.shown = text;
    return {GetMessage(label), sheet, QString()};
}

} // namespace

RefundReport RefundRecords(const ReportRange& range)
{
    RefundReport r;
    NameCache bundleName(GetBundleName);
    // Both ends of the range are included. The bounds are texts in year-to-second order, so
    // comparing them as texts compares them as times. INDEXED BY makes SQLite reject the statement
    // if the index does not exist.
    QSqlQuery q = db::Query(QString(kLineColumns)
                                + "WHERE billnumber > 0 AND operation IN (8, 9, 10, 14) AND opentable = 0 "
                                  "AND \"time\" >= ? AND \"time\" <= ? ORDER BY billnumber, pluid, operation",
                            {range.start, range.end});
    while (q.next()) {
        RecordLine l = lineOf(q);
        // For a bundle refund `pluid` is the key of the bundle. Its quantity is cleared and not
        // summed, but its price and tax still count below: an item line of quantity 2 and price
        // -10 plus a bundle line of -5 give quantity 2 and amount -15.
        if (l.operation == 14) {
            l.name = bundleName(l.pluid);
            l.quantity = 0;
        } else {
            r.quantity += l.quantity;
        }
        r.amount += l.price;
        r.tax += l.tax;
        r.lines.append(l);
    }
    return r;
}

ListingReport RefundRecordsOutput(const RefundReport& report, const ReportRange& range)
{
    ListingReport out = listingFrame(MSG_REPORT_REFUND_RECORDS, range);
    for (const RecordLine& l : report.lines)
        out.rows.append(lineCells(l));
    out.totals = {total(111289, Fixed2(report.amount), ListingCell::number(report.amount)),
                  total(MSG_REFUND_COUNT, GeneralNumber(report.quantity), ListingCell::number(report.quantity)),
                  total(111290, Fixed2(report.tax), ListingCell::text(Fixed2(report.tax)))};
    return out;
}

AllRecordsReport AllRecords(const ReportRange& range)
{
    AllRecordsReport r;
    QSqlQuery q = db::Query(QString(kLineColumns)
                                + "WHERE billnumber > 0 AND operation IN (0, 1, 2, 6, 8, 9, 10, 14, 16, 17, 18, 19) "
                                  "AND opentable = 0 AND \"time\" >= ? AND \"time\" <= ? "
                                  "ORDER BY billnumber, pluid, operation",
                            {range.start, range.end});
    qint64 lastBill = 0;
    NameCache bundleName(GetBundleName);
    NameCache departName(GetDepartName);
    const QString departWord = GetMessage(MSG_MENU_DEPARTMENTS);
    while (q.next()) {
        RecordLine l = lineOf(q);
        // Counts changes of the bill number, which works only because the query sorts by it: 7, 7,
        // 9 gives 2 bills. The query admits numbers above 0 only, so the starting 0 never matches
        // the first bill.
        if (l.bill != lastBill) {
            lastBill = l.bill;
            ++r.bills;
        }
        switch (l.operation) {
        case 6:
            l.name = bundleName(l.pluid);
            break;
        case 16:
            l.name = GetMessage(MSG_DISCOUNT);
            break;
        case 17:
            l.name = GetMessage(MSG_SERVICE_CHARGE);
            break;
        case 18:
            l.name = GetMessage(MSG_MONEY_LINE_18);
            break;
        case 19:
            l.name = GetMessage(MSG_MONEY_LINE_19);
            break;
        // The raw query value is tested because `l.pluid` is an empty text for a null as well. A
        // line with a null code keeps its stored name.
        default:
            // A line without a code is a department line, named by its department.
            if (!q.value(ColPlu).isNull() && l.pluid.trimmed().isEmpty()) {
                const QString number = GeneralValue(l.depart);
                l.name = departName(number);
                // A department without a name gets the word and its number joined, with nothing
                // between them.
                if (l.name.isEmpty())
                    l.name = departWord + number;
            }
        }
        const int op = l.operation;
        // The query lets through only 0, 1, 2 and 6 of the operations up to 6. Money lines count
        // here and again in their own figures below: an item of 100 and a discount line of -10
        // give sales 90 and discount -10, so the discount must not be applied to the sales again.
        if (op <= 6 || (op >= 16 && op <= 19))
            r.sales += l.price;
        r.tax += l.tax;
        if (isItemRefund(op))
            r.refundQuantity += l.quantity;
        if (isItemRefund(op) || op == 14)
            r.refund += l.price;
        if (op == 16)
            r.discount += l.price;
        else if (op == 17)
            r.serviceCharge += l.price;
        else if (op == 18)
            r.line18 += l.price;
        else if (op == 19)
            r.line19 += l.price;
        r.lines.append(l);
    }
    return r;
}

ListingReport AllRecordsOutput(const AllRecordsReport& report, const ReportRange& range)
{
    ListingReport out = listingFrame(MSG_REPORT_ALL_RECORDS, range);
    for (const RecordLine& l : report.lines)
        out.rows.append(lineCells(l));
    auto fixed = [](int label, double v) {
        return total(label, Fixed2(v), ListingCell::text(Fixed2(v)));
    };
    // The refund is added, so it lowers the net when refund lines carry negative prices: sales of
    // 100 and a refund of -20 give 80.
    const double net = report.refund + report.sales;
    // The order is relied on below: entries 7 and 8, counted from 0, are the two money lines that
    // get their own workbook labels. A total inserted before them shifts those indexes.
    out.totals = {
        total(MSG_BILL_COUNT, QString::number(report.bills), ListingCell::number(report.bills)),
        total(111289, Fixed2(report.sales), ListingCell::number(report.sales)),
        total(MSG_REFUND_COUNT, GeneralNumber(report.refundQuantity), ListingCell::number(report.refundQuantity)),
        fixed(MSG_REFUND_AMOUNT, report.refund),
        fixed(111184, net),
        fixed(MSG_DISCOUNT, report.discount),
        fixed(MSG_SERVICE_CHARGE, report.serviceCharge),
        fixed(MSG_FUNCTION_156, report.line18),
        fixed(MSG_FUNCTION_155, report.line19),
        fixed(111290, report.tax),
    };
    // The workbook names the two money lines as the rows do.
    out.totals[7].sheetLabel = GetMessage(MSG_MONEY_LINE_18);
    out.totals[8].sheetLabel = GetMessage(MSG_MONEY_LINE_19);
    return out;
}

/*
 * Computes the sales, cashier, department and item reports of a time range and lays each out as
 * rows for both document and workbook. Each report has two steps: one function reads the journal
 * lines of the range through ReportRows and adds them up in memory, and an Output function turns
 * the result into a ListingReport, given the same range again for the heading. The journal queries
 * share one selection and one index, so the reports agree on which lines count. Some reports also
 * write tables on the way: the range goes to rpt_time, and the top 25 passes through rpt_top25plu
 * before it is returned.
 */
#include "reports/SummaryReports.h"

#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Lookups.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "reports/ReportRows.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <iterator>
#include <map>

#include <cmath>

namespace {

// The journal selection of every report: lines of a closed bill in the range.
const char* const kSelection = "billnumber > 0 AND opentable = 0 AND \"time\" >= ? AND \"time\" <= ?";

QString selection()
{
    return QString::fromLatin1(kSelection);
}

// Every report reads the journal through its time index, so a report costs
// what its range holds, not what the journal holds.
QString journal()
{
    return QStringLiteral("plurecord INDEXED BY plurecord_time");
}

// The order matches the two placeholders of kSelection. A query with a further condition puts it
// after selection() and appends its value after these two.
QVariantList rangeParams(const ReportRange& range)
{
    return {range.start, range.end};
}

// lastMergeColumn counts from 0, so 16 merges 17 columns. The document's range line has one space
// between the two ends, the workbook's has two.
ListingReport summaryFrame(int title, const ReportRange& range, int lastMergeColumn)
{
    ListingReport out;
    out.title = GetMessage(title);
    out.rangeLine = RangeLine(range, " ");
    out.sheetRangeLine = RangeLine(range, "  ");
    out.sheetMergeColumns = lastMergeColumn + 1;
    return out;
}

// A total line: the document shows `text`, the workbook gets `sheet`.
ListingTotal total(int label, const QString& text, ListingCell sheet)
{
    sheet.shown = text;
    return {GetMessage(label), sheet, QString()};
}

bool isSale(int op)
{
    return op == 0 || op == 1 || op == 2 || op == 6;
}

// Each refund code is a sale code plus 8: 0, 1, 2 and 6 become 8, 9, 10 and 14.
bool isRefund(int op)
{
    return op == 8 || op == 9 || op == 10 || op == 14;
}

// The sums of the money lines 16 to 19 and the payment ways 32 to 37.
const char* const kLineSums =
    "TOTAL(CASE WHEN operation = 16 THEN price END), TOTAL(CASE WHEN operation = 17 THEN price END), "
    "TOTAL(CASE WHEN operation = 18 THEN price END), TOTAL(CASE WHEN operation = 19 THEN price END), "
    "TOTAL(CASE WHEN operation = 32 THEN price END), TOTAL(CASE WHEN operation = 33 THEN price END), "
    "TOTAL(CASE WHEN operation = 34 THEN price END), TOTAL(CASE WHEN operation = 35 THEN price END), "
    "TOTAL(CASE WHEN operation = 36 THEN price END), TOTAL(CASE WHEN operation = 37 THEN price END)";

} // namespace

// ---------------------------------------------------------------- sales summary

SalesSummary SalesSummaryOf(const ReportRange& range)
{
    SalesSummary s;
    // The query below takes the range as parameters; this write serves the stored queries that
    // read rpt_time.
    WriteReportRange(range);
    // One pass over the lines of the range gives every sum and the bills;
    // adding them here costs less than a conditional sum a figure in the
    // database.
    QSet<double> bills;
    ReportRows q("SELECT operation, price, \"quantity\", taxvalue, billnumber FROM " + journal() + " WHERE "
                     + selection(),
                 rangeParams(range));
    while (q.next()) {
        // The bill is counted before the operation is looked at, so a line without an operation
        // still counts its bill. The set keeps a bill of many lines at one.
        bills.insert(q.number(4));
        if (q.isNull(0))
            continue;
        const int op = int(q.whole(0));
        const double price = q.number(1);
        if (isSale(op) || (op >= 16 && op <= 19))
            s.sales += price;
        // Operation 14 adds to the refund amount but not to the refund count.
        if (op == 8 || op == 9 || op == 10)
            s.refundCount += q.number(2);
        if (isRefund(op))
            s.refund += price;
        // The price includes the tax, so the tax part is price * rate / (rate + 100): 110 at a
        // rate of 10 gives 10. A rate of -100 would divide by zero and is left out. Refund lines
        // take part with the sign of their price.
        if ((isSale(op) || isRefund(op)) && !q.isNull(1) && !q.isNull(3) && q.number(3) != -100)
            s.tax += price * q.number(3) / (q.number(3) + 100);
        // Operations 16 to 19 land in line[0] to line[3], and 32 to 37 in payWay[0] to payWay[5].
        if (op >= 16 && op <= 19)
            s.line[op - 16] += price;
        else if (op >= 32 && op <= 37)
            s.payWay[op - 32] += price;
    }
    s.bills = bills.size();
    return s;
}

ListingReport SalesSummaryOutput(const SalesSummary& s, const ReportRange& range)
{
    ListingReport out = summaryFrame(MSG_REPORT_SALES_SUMMARY, range, 1);
    // Replaces the one-space range line set by summaryFrame, so this document has the wider gap
    // too.
    out.rangeLine = RangeLine(range, "  ");
    out.columns = {{QString(), 4000, 28, Qt::AlignLeft}, {QString(), 5000, 35, Qt::AlignRight}};
    // The document holds amounts as a currency of four decimals.
    auto currency = [](double v) { return RoundDecimal(v, 4); };
    auto row = [&out](int label, const ListingCell& value) {
        out.rows.append({ListingCell::text(GetMessage(label)), value});
    };
    row(MSG_BILL_COUNT, ListingCell::number(double(s.bills), QString::number(s.bills)));
    row(111275, ListingCell::number(s.sales, GeneralNumber(currency(s.sales))));
    row(MSG_REFUND_COUNT, ListingCell::number(s.refundCount));
    row(MSG_REFUND_AMOUNT, ListingCell::number(s.refund, GeneralNumber(currency(s.refund))));
    // The document adds the two rounded amounts, so its net agrees with the sales and refund shown
    // above it. Sales of 10.00006 and a refund of -2.00004 show 10.0001 - 2 = 8.0001, where
    // rounding the sum would give 8.
    row(111278, ListingCell::number(s.net(), GeneralNumber(currency(s.sales) + currency(s.refund))));
    const int lineLabels[] = {111591, 111621, MSG_MONEY_LINE_18, MSG_MONEY_LINE_19};
    for (int i = 0; i < 4; ++i)
        row(lineLabels[i], ListingCell::number(s.line[i]));
    const int wayLabels[] = {111592, 111593, 111551, 111552, 111553, 111554};
    for (int i = 0; i < 6; ++i)
        row(wayLabels[i], ListingCell::number(s.payWay[i]));
    // The document rounds to four decimals and then to two, the workbook straight to two. They can
    // differ in the last digit when the first step lands on a half, as 1.01496 does by becoming
    // 1.015.
    row(111279, TextCell(Fixed2(currency(s.tax)), Fixed2(s.tax)));
    return out;
}

ReportDocument SalesSummaryDocument(const ListingReport& report)
{
    ReportDocument doc = ReportDocument::WithTitle(report.title);
    // The summary carries neither the print date nor page numbers.
    doc.setFooter(ReportFooter());
    doc.addParagraph(report.rangeLine, 11, false, Qt::AlignHCenter);
    QVector<ReportColumn> columns;
    for (const ListingColumn& c : report.columns)
        columns.append({QString(), c.widthTwips, c.align});
    ReportTable& table = doc.addTable(columns);
    // The columns carry no titles, so a header row would be blank.
    table.showHeader = false;
    // Only the shown texts go into the document; the numbers in the cells are for the workbook.
    for (const QVector<ListingCell>& row : report.rows) {
        QStringList cells;
        for (const ListingCell& c : row)
            cells << c.shown;
        table.addRow(cells);
    }
    return doc;
}

// ---------------------------------------------------------------- cashier summary

namespace {

// The figures of every cashier code with a line in the range (or of one code)
// in one pass over the lines of the range: the bills, the sales and refund
// sums and the sums of the money lines and payment ways.
QHash<int, CashierSummary> cashierFigures(const ReportRange& range, const QVariant& only)
{
    // The running sums of one cashier. The refund quantity stays a double until all lines are
    // read, so fractions add up before the one rounding at the end.
    struct Sums {
        QSet<double> bills;
        double sales = 0;           // 0, 1, 2, 6, 16 to 19
        double refund = 0;          // 8, 9, 10, 14
        double refundQuantity = 0;  // 8, 9, 10
        double line[4] = {};
        double payWay[6] = {};
    };
    QHash<int, Sums> sums;
    // An invalid variant means all cashiers. Otherwise the third placeholder is added to the SQL
    // and its value to the end of the parameters, and the two must go together.
    const bool one = only.isValid();
    ReportRows q("SELECT cashier, billnumber, operation, price, \"quantity\" FROM " + journal() + " WHERE "
                     + selection() + (one ? " AND cashier = ?" : ""),
                 rangeParams(range) + (one ? QVariantList{only} : QVariantList{}));
    while (q.next()) {
        // The first line of a code creates its entry. An empty cashier reads as 0 and is summed
        // under code 0. A bill with lines of two cashiers counts once for each of them.
        Sums& c = sums[int(q.whole(0))];
        c.bills.insert(q.number(1));
        if (q.isNull(2))
            continue;
        const int op = int(q.whole(2));
        const double price = q.number(3);
        if (isSale(op) || (op >= 16 && op <= 19))
            c.sales += price;
        if (isRefund(op))
            c.refund += price;
        if (op == 8 || op == 9 || op == 10)
            c.refundQuantity += q.number(4);
        if (op >= 16 && op <= 19)
            c.line[op - 16] += price;
        else if (op >= 32 && op <= 37)
            c.payWay[op - 32] += price;
    }
    QHash<int, CashierSummary> figures;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it) {
        const Sums& c = it.value();
        CashierSummary& f = figures[it.key()];
        f.cashier = it.key();
        f.bills = int(c.bills.size());
        f.salesAmount = c.sales;
        // Halves go to the even neighbour.
        f.refundCount = int(RoundDecimal(c.refundQuantity, 0));
        f.refundAmount = c.refund;
        // The refund is added, not subtracted, so its sign comes from the journal prices: 100 and
        // -20 give 80.
        f.total = f.salesAmount + f.refundAmount;
        std::copy(std::begin(c.line), std::end(c.line), f.line);
        std::copy(std::begin(c.payWay), std::end(c.payWay), f.payWay);
    }
    return figures;
}

} // namespace

CashierSummary GetCashierSummary(const ReportRange& range, int cashier)
{
    WriteReportRange(range);
    // A cashier without lines in the range has no entry, and value() then returns a default
    // summary. That is why the code is set again on the next line.
    CashierSummary c = cashierFigures(range, cashier).value(cashier);
    c.cashier = cashier;
    return c;
}

QStringList PayWayNames()
{
    QStringList names;
    QSqlQuery q = db::Query("SELECT price3, price4, price5, price6 FROM params LIMIT 1");
    const bool row = q.next();
    for (int i = 0; i < 4; ++i) {
        // The names belong to payment ways 3 to 6. A missing row, an empty field or one of blanks
        // only falls back to the number, so the first becomes "PayWay3". The list has four names
        // in every case.
        const QString name = row ? q.value(i).toString().trimmed() : QString();
        names << (name.isEmpty() ? QString("PayWay%1").arg(i + 3) : name);
    }
    return names;
}

CashierReport CashierReportOf(const ReportRange& range)
{
    CashierReport r;
    r.payWayNames = PayWayNames();
    // A way whose rate cannot divide shows 0, and the log says why.
    QSqlQuery p = db::Query("SELECT PayWay3NativeCurrency, PayWay3ForeignCurrency, PayWay4NativeCurrency, "
                            "PayWay4ForeignCurrency, PayWay5NativeCurrency, PayWay5ForeignCurrency, "
                            "PayWay6NativeCurrency, PayWay6ForeignCurrency FROM params LIMIT 1");
    const bool hasParams = p.next();
    for (int i = 0; i < 4; ++i) {
        const QVariant native = hasParams ? p.value(2 * i) : QVariant();
        const QVariant foreign = hasParams ? p.value(2 * i + 1) : QVariant();
        // The rate is native divided by foreign, so 8 and 2 give 4. An empty value on either side
        // or a foreign value of 0 makes it 0. Without a params row all four rates are 0 and
        // nothing is logged.
        const bool usable = hasParams && !native.isNull() && !foreign.isNull() && foreign.toDouble() != 0;
        r.rate[i] = usable ? native.toDouble() / foreign.toDouble() : 0;
        if (hasParams && !usable)
            LogError("frmRpt9_GetCashierSummary",
                     QevError(0, QString("Payment way %1 has no usable exchange rate (native %2, foreign %3); its "
                                         "amounts are shown as 0.")
                                     .arg(i + 3)
                                     .arg(native.isNull() ? QString("empty") : native.toString(),
                                          foreign.isNull() ? QString("empty") : foreign.toString())));
    }
    WriteReportRange(range);
    QVector<int> codes;
    QSqlQuery q = db::Query("SELECT id FROM cashier ORDER BY id");
    while (q.next())
        codes << q.value(0).toInt();
    // Code 100 is added after the stored cashiers, so the manager's row comes last. Codes that
    // occur only in the journal get no row.
    codes << 100;
    // All codes are summed in one pass and looked up below, rather than reading the range again
    // for each cashier.
    const QHash<int, CashierSummary> figures = cashierFigures(range, QVariant());
    for (int i = 0; i < codes.size(); ++i) {
        // A cashier who sold nothing still gets a row, built from the default summary. Rows and
        // names are appended together because the output pairs them by index.
        CashierSummary c = figures.value(codes[i]);
        c.cashier = codes[i];
        r.rows << c;
        // Code 100 is the manager's, also where a cashier is stored with it.
        r.names << (codes[i] == 100 ? GetMessage(111631) : GetCashierName(codes[i]));
    }
    return r;
}

ListingReport CashierReportOutput(const CashierReport& r, const ReportRange& range)
{
    // 13 fixed columns and 4 named payment ways make 17, so the last one has index 16.
    ListingReport out = summaryFrame(MSG_REPORT_CASHIER_SUMMARY, range, 16);
    const int headers[] = {111623, MSG_CASHIER_NAME, MSG_BILL_COUNT, 111275, MSG_REFUND_COUNT, MSG_REFUND_AMOUNT,
                           111278, 111591, 111621, MSG_MONEY_LINE_18, MSG_MONEY_LINE_19, 111592, 111593};
    for (int i = 0; i < 13; ++i)
        out.columns.append({GetMessage(headers[i]), i == 0 ? 800 : i < 3 ? 1000 : 900, 15,
                            i == 1 ? Qt::AlignLeft : Qt::AlignRight});
    for (const QString& name : r.payWayNames)
        out.columns.append({name, 900, 15, Qt::AlignRight});
    for (int i = 0; i < r.rows.size(); ++i) {
        const CashierSummary& c = r.rows[i];
        // The cells follow the headers above by position: seven here, then four money lines, two
        // payment ways as they are and four converted ones. A new column has to go into both lists
        // at the same place.
        QVector<ListingCell> cells{ListingCell::number(c.cashier, QString::number(c.cashier)),
                                  ListingCell::text(r.names.value(i)),
                                  ListingCell::number(c.bills, QString::number(c.bills)),
                                  ListingCell::number(c.salesAmount),
                                  ListingCell::number(c.refundCount, QString::number(c.refundCount)),
                                  ListingCell::number(c.refundAmount),
                                  ListingCell::number(c.total)};
        for (double v : c.line)
            cells << ListingCell::number(v);
        cells << ListingCell::number(c.payWay[0]) << ListingCell::number(c.payWay[1]);
        // Index w stands for payment way 3 + w, whose sum is in payWay[2 + w]: w = 0 is way 3,
        // from operation 34. The stored rate only decides whether there is an amount to convert;
        // ConvertPayWayAmount does the conversion.
        for (int w = 0; w < 4; ++w)
            cells << ListingCell::number(r.rate[w] == 0 ? 0.0 : ConvertPayWayAmount(c.payWay[2 + w], 3 + w));
        out.rows.append(cells);
    }
    return out;
}

// ---------------------------------------------------------------- department report

namespace {

// Text as SQLite's NOCASE orders and groups it: ASCII letters folded.
QByteArray nocase(QByteArray b)
{
    // Bytes of multi-byte UTF-8 characters lie outside A to Z and stay as they are. The argument
    // is a copy, so the caller's bytes do not change.
    for (char& c : b) {
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    }
    return b;
}

// A department number as the query orders it: empty first, then by value.
struct DepartKey {
    bool present = false;
    double number = 0;
    QByteArray name;
    // The map both sorts and groups by this: two keys of which neither is less than the other
    // share one group. The number is compared only between keys that are both present or both
    // empty.
    bool operator<(const DepartKey& o) const
    {
        if (present != o.present)
            return !present;
        if (number != o.number)
            return number < o.number;
        return name < o.name;
    }
};

// An empty number reads as 0, so all empty ones tie there and are told apart by name alone, while
// `present` keeps them away from a real department 0.
DepartKey departKey(const ReportRows& q, int column, const QByteArray& name)
{
    return {!q.isNull(column), q.number(column), nocase(name)};
}

} // namespace

DepartReport DepartmentReport(const ReportRange& range)
{
    // Grouped here, not by the database: a sort of every line costs more
    // than the lines themselves.
    struct Group {
        DepartRow row;
        QVariant min, max;
    };
    std::map<DepartKey, Group> groups;
    ReportRows q("SELECT depart, departname, unitprice, \"quantity\", price FROM " + journal()
                     + " WHERE operation IN (0, 1, 2, 6) AND " + selection(),
                 rangeParams(range));
    while (q.next()) {
        // The key holds number and folded name, so one number with two names gives two rows, while
        // "Food" and "FOOD" share one. Number and name are shown as the first line read has them.
        auto [it, added] = groups.try_emplace(departKey(q, 0, q.utf8(1)));
        Group& g = it->second;
        if (added) {
            g.row.depart = q.value(0);
            g.row.name = q.text(1);
        }
        // Lines without a unit price leave the bounds alone. The bounds are kept as variants so
        // that "no price yet" differs from a price of 0 and the stored value can be shown
        // unchanged.
        if (!q.isNull(2)) {
            const double price = q.number(2);
            if (g.min.isNull() || price < g.min.toDouble())
                g.min = q.value(2);
            if (g.max.isNull() || price > g.max.toDouble())
                g.max = q.value(2);
        }
        g.row.quantity += q.number(3);
        g.row.amount += q.number(4);
    }
    DepartReport r;
    for (auto& [key, g] : groups) {
        // One unit price shows only when every priced line of the group has it.
        if (!g.max.isNull() && g.min.toDouble() == g.max.toDouble())
            g.row.unitPrice = g.max;
        // The map is walked in key order, so the rows come out sorted without a further step. The
        // totals are sums of unrounded figures.
        r.quantity += g.row.quantity;
        r.amount += g.row.amount;
        r.rows << g.row;
    }
    return r;
}

ListingReport DepartmentReportOutput(const DepartReport& r, const ReportRange& range)
{
    ListingReport out = summaryFrame(MSG_REPORT_DEPARTMENT, range, 4);
    for (int i = 0; i < 5; ++i)
        out.columns.append({GetMessage(111390 + i), 2000, 15, i == 1 ? Qt::AlignLeft : Qt::AlignRight});
    for (const DepartRow& d : r.rows) {
        const QString price = GeneralValue(d.unitPrice);
        out.rows.append({d.depart.isNull() ? ListingCell::text(QString())
                                           : ListingCell::number(d.depart.toDouble()),
                         ListingCell::text(d.name), ListingCell::text(price), ListingCell::number(d.quantity),
                         ListingCell::number(d.amount)});
    }
    // Columns count from 0, so the workbook puts the total labels under the quantity and the
    // values under the amount, the last column.
    out.sheetTotalLabelColumn = 3;
    out.sheetTotalValueColumn = 4;
    out.totals = {total(111395, Fixed2(r.quantity), ListingCell::number(r.quantity)),
                  total(111396, Fixed2(r.amount), ListingCell::number(r.amount))};
    return out;
}

// ---------------------------------------------------------------- department summary

DepartSummary DepartmentSummary(const ReportRange& range)
{
    // One row a department number, named by its first name in name order.
    struct Group {
        SummaryRow row;
        QByteArray firstName;
    };
    std::map<DepartKey, Group> groups;
    ReportRows q("SELECT depart, departname, operation, price, \"quantity\", "
                 "price * taxvalue / (taxvalue + 100) FROM " + journal()
                     + " WHERE operation IN (0, 1, 2, 6, 8, 9, 10, 14) AND " + selection(),
                 rangeParams(range));
    while (q.next()) {
        // The name in the key is left empty, so all names of a number fall into one group, unlike
        // in DepartmentReport.
        auto [it, added] = groups.try_emplace(departKey(q, 0, QByteArray()));
        Group& g = it->second;
        const QByteArray key = nocase(q.utf8(1));
        // Folded names are compared, so "alpha" wins over "Zeta", which plain byte order would put
        // first. `added` is needed because firstName starts out empty and no name sorts below
        // that. Names that differ only in case keep the spelling read first.
        if (added || key < g.firstName) {
            g.firstName = key;
            g.row.name = q.text(1);
        }
        if (added)
            g.row.code = GeneralValue(q.value(0));
        const int op = int(q.whole(2));
        // Tax is gathered from sale lines only. Where the rate is empty or -100 the SQL expression
        // is NULL, which reads as 0 and leaves the sum unchanged.
        if (isSale(op)) {
            g.row.salesAmount += q.number(3);
            g.row.salesQuantity += q.number(4);
            g.row.tax += q.number(5);
        } else if (isRefund(op)) {
            g.row.refundAmount += q.number(3);
            g.row.refundQuantity += q.number(4);
        }
    }
    DepartSummary r;
    for (auto& [key, g] : groups) {
        // Department 0 gets a fixed name instead of the one found in the journal. An empty number
        // has an empty code and keeps its own name.
        if (g.row.code == QLatin1String("0"))
            g.row.name = GetMessage(111629);
        r.sales += g.row.salesAmount;
        r.refund += g.row.refundAmount;
        r.rows << g.row;
    }
    return r;
}

ListingReport DepartmentSummaryOutput(const DepartSummary& r, const ReportRange& range)
{
    ListingReport out = summaryFrame(MSG_REPORT_DEPARTMENT_SUMMARY, range, 6);
    for (int i = 0; i < 7; ++i)
        out.columns.append({GetMessage(111441 + i), i == 1 ? 2000 : 1500, 18, i < 2 ? Qt::AlignLeft : Qt::AlignRight});
    for (const SummaryRow& d : r.rows)
        out.rows.append({ListingCell::text(d.code), ListingCell::text(d.name),
                         ListingCell::number(d.salesAmount), ListingCell::number(d.salesQuantity),
                         ListingCell::number(d.refundAmount), ListingCell::number(d.refundQuantity),
                         ListingCell::number(d.tax, Fixed2(d.tax))});
    out.sheetTotalLabelColumn = 5;
    out.sheetTotalValueColumn = 6;
    // These totals go to the workbook as two-decimal texts, not as numbers, so both outputs show
    // the same digits.
    out.totals = {total(111181, Fixed2(r.sales), ListingCell::text(Fixed2(r.sales))),
                  total(111183, Fixed2(r.refund), ListingCell::text(Fixed2(r.refund)))};
    return out;
}

// ---------------------------------------------------------------- PLU summary and top 25

namespace {

// One row a code the item table holds, and how much of it sold (0 to 2).
struct FoldedItem {
    SummaryRow row;
    QByteArray key;         // the code as NOCASE compares it
    bool sold = false;      // has a line of operation 0 to 2
    // Tells a quantity that adds up to 0 from one that was never given; the sum is 0 in both
    // cases, but BuildTop25 ranks them differently.
    bool soldCounted = false;  // one of them has a quantity
    double soldQuantity = 0;
};

// The item lines of the range folded into one row a code the item table
// holds: named by the name that sorts first, priced by the item's average
// price, in code order. One pass over the lines of the range; a code and a
// name are folded to their keys once, not once a line.
QVector<FoldedItem> foldItemLines(const ReportRange& range, const char* operations, bool withTax)
{
    QHash<QByteArray, double> averagePrice;
    QSqlQuery p = db::Query("SELECT id, AveragePrice FROM plu");
    while (p.next()) {
        const QByteArray id = nocase(p.value(0).toString().toUtf8());
        // Item codes that differ only in case share a key, and the first one read sets the price.
        if (!averagePrice.contains(id))
            averagePrice.insert(id, p.value(1).toDouble());
    }
    struct Group {
        FoldedItem item;
        QByteArray firstName;  // the key of the name shown
        QByteArray lastName;   // the last name seen as stored, already weighed
    };
    // A std::map keeps its elements in place while it grows, so the pointers in byCode stay valid.
    // A container that moves its elements would break them.
    std::map<QByteArray, Group> groups;
    QHash<QByteArray, Group*> byCode;  // the code as stored; nullptr: not an item
    ReportRows q("SELECT pluid, pluname, operation, price, \"quantity\", "
                 "price * taxvalue / (taxvalue + 100) FROM " + journal() + " WHERE operation IN ("
                     + QString::fromLatin1(operations) + ") AND " + selection(),
                 rangeParams(range));
    while (q.next()) {
        Group* g = nullptr;
        // The lookup uses the row's own buffer and copies nothing. Most of the work below is
        // needed only the first time a stored spelling turns up; "ab1" and "AB1" get an entry
        // each, and both point to the same group.
        const auto known = byCode.constFind(q.peek(0));
        if (known != byCode.constEnd()) {
            g = *known;
        } else {
            const QByteArray key = nocase(q.utf8(0));
            const auto price = averagePrice.constFind(key);
            // A code the item table does not hold leaves g null, and its lines are skipped.
            if (price != averagePrice.constEnd()) {
                auto [it, added] = groups.try_emplace(key);
                g = &it->second;
                if (added) {
                    g->item.key = key;
                    g->item.row.code = q.text(0);
                    g->item.row.averagePrice = *price;
                    g->firstName = nocase(q.utf8(1));
                    g->lastName = q.utf8(1);
                    g->item.row.name = q.text(1);
                }
            }
            // The stored key must outlive the row, so it is a copy from utf8() and not from
            // peek(). Codes that are no item are stored as well, which saves folding them again on
            // later lines.
            byCode.insert(q.utf8(0), g);
        }
        if (!g)
            continue;
        // Consecutive lines of an item with the same name skip the folding. A name that comes back
        // later is weighed again with the same result, so this saves work without changing the
        // outcome.
        if (q.peek(1) != g->lastName) {
            g->lastName = q.utf8(1);
            const QByteArray nameKey = nocase(g->lastName);
            if (nameKey < g->firstName) {
                g->firstName = nameKey;
                g->item.row.name = q.text(1);
            }
        }
        SummaryRow& row = g->item.row;
        const int op = int(q.whole(2));
        // Operations 6 and 14 match neither branch. When the caller selects them they add nothing
        // to the sums, but they can still create the group and supply its name.
        if (op == 0 || op == 1 || op == 2) {
            row.salesAmount += q.number(3);
            row.salesQuantity += q.number(4);
            g->item.sold = true;
            g->item.soldCounted = g->item.soldCounted || !q.isNull(4);
            if (withTax)
                row.tax += q.number(5);
        } else if (op == 8 || op == 9 || op == 10) {
            row.refundAmount += q.number(3);
            row.refundQuantity += q.number(4);
        }
    }
    QVector<FoldedItem> items;
    items.reserve(int(groups.size()));
    for (auto& [key, g] : groups) {
        SummaryRow& row = g.item.row;
        // Amounts are added because refunds carry their own sign, while refunded quantities are
        // subtracted. Sales of 100 and a refund of -20, with quantities 10 and 2 and an average
        // price of 6, give 80 - 8 * 6 = 32.
        row.grossProfit = (row.salesAmount + row.refundAmount)
            - (row.salesQuantity - row.refundQuantity) * row.averagePrice;
        g.item.soldQuantity = row.salesQuantity;
        items << g.item;
    }
    return items;
}

} // namespace

PluSummary PluSummaryOf(const ReportRange& range)
{
    PluSummary r;
    // The operations listed are exactly those foldItemLines sums, so a code appears only if it has
    // such a line in the range.
    for (const FoldedItem& item : foldItemLines(range, "0, 1, 2, 8, 9, 10", true)) {
        r.rows << item.row;
        r.grossProfit += item.row.grossProfit;
    }
    return r;
}

ListingReport PluSummaryOutput(const PluSummary& r, const ReportRange& range)
{
    ListingReport out = summaryFrame(MSG_REPORT_PLU_SUMMARY, range, 7);
    const int headers[] = {111439, 111440, 111443, 111444, 111445, 111446, 111447, 111570};
    for (int i = 0; i < 8; ++i)
        out.columns.append({GetMessage(headers[i]), i == 1 ? 1800 : 1200, 18, i < 2 ? Qt::AlignLeft : Qt::AlignRight});
    for (const SummaryRow& p : r.rows)
        out.rows.append({ListingCell::text(p.code), ListingCell::text(p.name),
                         ListingCell::number(p.salesAmount), ListingCell::number(p.salesQuantity),
                         ListingCell::number(p.refundAmount), ListingCell::number(p.refundQuantity),
                         ListingCell::number(p.tax, Fixed2(p.tax)), ListingCell::number(p.grossProfit)});
    // The single total stands at the left edge of the workbook, with its label under the code and
    // its value under the name.
    out.sheetTotalLabelColumn = 0;
    out.sheetTotalValueColumn = 1;
    out.totals = {total(111571, Fixed2(r.grossProfit), ListingCell::number(r.grossProfit))};
    return out;
}

QVector<SummaryRow> BuildTop25(const ReportRange& range)
{
    {
        // The 25 items sold in the largest quantity (operations 0 to 2), a
        // quantity of none last, ties to the lower code. Read before the
        // write transaction opens: a long read inside it keeps every other
        // connection from writing.
        QVector<FoldedItem> items = foldItemLines(range, "0, 1, 2, 6, 8, 9, 10, 14", false);
        // An item with refunds only, or only lines of operation 6 or 14, has a group but was not
        // sold, so it must not take one of the 25 places.
        items.erase(std::remove_if(items.begin(), items.end(), [](const FoldedItem& i) { return !i.sold; }),
                    items.end());
        // foldItemLines returns the items in code order and a stable sort keeps that order among
        // equals, so ties go to the lower code. An unstable sort could change which item comes
        // 25th.
        std::stable_sort(items.begin(), items.end(), [](const FoldedItem& a, const FoldedItem& b) {
            if (a.soldCounted != b.soldCounted)
                return a.soldCounted;
            return a.soldQuantity > b.soldQuantity;
        });
        if (items.size() > 25)
            items.resize(25);
        // The range and the refilled table change in one transaction, so another connection does
        // not see the list emptied or half written.
        db::Transaction tx;
        WriteReportRange(range);
        db::Exec("DELETE FROM rpt_top25plu");
        for (const FoldedItem& item : items) {
            const SummaryRow& row = item.row;
            db::Exec("INSERT INTO rpt_top25plu (pluid, pluname, saleprice, salequantity, returnprice, "
                     "returnquantity, grossprofits) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {row.code, row.name, row.salesAmount, row.salesQuantity, row.refundAmount,
                      row.refundQuantity, row.grossProfit});
        }
        tx.commit();
    }
    QVector<SummaryRow> rows;
    // The list is returned as stored, in the table's own sort. Items without a quantity were
    // stored with 0, so here they tie with a real 0 and follow by code; the difference counts only
    // for getting into the 25. The tax is not part of the table and is not filled in.
    QSqlQuery q = db::Query("SELECT pluid, pluname, saleprice, salequantity, returnprice, returnquantity, "
                            "grossprofits FROM rpt_top25plu ORDER BY salequantity DESC, pluid");
    while (q.next()) {
        SummaryRow row;
        row.code = q.value(0).toString();
        row.name = q.value(1).toString();
        row.salesAmount = q.value(2).toDouble();
        row.salesQuantity = q.value(3).toDouble();
        row.refundAmount = q.value(4).toDouble();
        row.refundQuantity = q.value(5).toDouble();
        row.grossProfit = q.value(6).toDouble();
        rows << row;
    }
    return rows;
}

ListingReport Top25Output(const QVector<SummaryRow>& rows, const ReportRange& range)
{
    ListingReport out = summaryFrame(MSG_REPORT_TOP25_PLU, range, 8);
    const int headers[] = {MSG_PLU_CODE, MSG_PLU_NAME, 111443, 111444, 111445, 111446, 111570};
    for (int i = 0; i < 7; ++i)
        out.columns.append({GetMessage(headers[i]), i == 1 ? 2000 : 1200, i == 0 ? 15.0 : 18.0,
                            i < 2 ? Qt::AlignLeft : Qt::AlignRight});
    // The rows keep the order BuildTop25 gave them, largest quantity first. This report sets no
    // totals.
    for (const SummaryRow& p : rows)
        out.rows.append({ListingCell::text(p.code), ListingCell::text(p.name),
                         ListingCell::number(p.salesAmount), ListingCell::number(p.salesQuantity),
                         ListingCell::number(p.refundAmount), ListingCell::number(p.refundQuantity),
                         ListingCell::number(p.grossProfit)});
    return out;
}

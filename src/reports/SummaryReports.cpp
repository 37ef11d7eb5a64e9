#include "reports/SummaryReports.h"

#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Lookups.h"
#include "core/Messages.h"
#include "core/Numbers.h"

#include <QSqlQuery>

#include <cmath>

namespace {

// The journal selection of every report: lines of a closed bill in the range.
const char* const kSelection = "billnumber > 0 AND opentable = 0 AND \"time\" >= ? AND \"time\" <= ?";

QString selection()
{
    return QString::fromLatin1(kSelection);
}

QVariantList rangeParams(const ReportRange& range)
{
    return {range.start, range.end};
}

ReportOutput summaryFrame(int title, const ReportRange& range, int lastMergeColumn)
{
    ReportOutput out;
    out.title = GetMessage(title);
    out.rangeLine = RangeLine(range, " ");
    out.sheetRangeLine = RangeLine(range, "  ");
    out.lastMergeColumn = lastMergeColumn;
    return out;
}

ReportTotal total(int label, const QString& text, const ReportCell& sheet, int labelColumn, int valueColumn)
{
    return {GetMessage(label), text, labelColumn, valueColumn, sheet, QString()};
}

bool isSale(int op)
{
    return op == 0 || op == 1 || op == 2 || op == 6;
}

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
    WriteReportRange(range);
    s.bills = db::Scalar("SELECT COUNT(*) FROM q_plurecord").toLongLong();
    // One pass over the range gives every sum.
    QSqlQuery q = db::Query(
        "SELECT TOTAL(CASE WHEN operation IN (0, 1, 2, 6, 16, 17, 18, 19) THEN price END), "
        "TOTAL(CASE WHEN operation IN (8, 9, 10) THEN \"quantity\" END), "
        "TOTAL(CASE WHEN operation IN (8, 9, 10, 14) THEN price END), "
        "TOTAL(CASE WHEN operation IN (0, 1, 2, 6, 8, 9, 10, 14) THEN price * taxvalue / (taxvalue + 100) END), "
            + QString::fromLatin1(kLineSums) + " FROM plurecord WHERE " + selection(),
        rangeParams(range));
    if (q.next()) {
        s.sales = q.value(0).toDouble();
        s.refundCount = q.value(1).toDouble();
        s.refund = q.value(2).toDouble();
        s.tax = q.value(3).toDouble();
        for (int i = 0; i < 4; ++i)
            s.line[i] = q.value(4 + i).toDouble();
        for (int i = 0; i < 6; ++i)
            s.payWay[i] = q.value(8 + i).toDouble();
    }
    return s;
}

ReportOutput SalesSummaryOutput(const SalesSummary& s, const ReportRange& range)
{
    ReportOutput out = summaryFrame(MSG_REPORT_SALES_SUMMARY, range, 1);
    out.rangeLine = RangeLine(range, "  ");
    out.pageFooter = false;
    out.noDataMessage = false;
    out.sheetHeaderRow = false;
    out.labelColumn = true;
    out.emptyTableFirst = true;
    out.columns = {{QString(), 4000, 28}, {QString(), 5000, 35}};
    // The document holds amounts as a currency of four decimals.
    auto currency = [](double v) { return RoundDecimal(v, 4); };
    auto row = [&out](int label, const ReportCell& value) {
        out.rows.append({ReportCell::textCell(GetMessage(label)), value});
    };
    row(MSG_BILL_COUNT, ReportCell::numberCell(double(s.bills), QString::number(s.bills)));
    row(111275, ReportCell::numberCell(s.sales, GeneralNumber(currency(s.sales))));
    row(MSG_REFUND_COUNT, ReportCell::numberCell(s.refundCount));
    row(MSG_REFUND_AMOUNT, ReportCell::numberCell(s.refund, GeneralNumber(currency(s.refund))));
    row(111278, ReportCell::numberCell(s.net(), GeneralNumber(currency(s.sales) + currency(s.refund))));
    const int lineLabels[] = {111591, 111621, MSG_MONEY_LINE_18, MSG_MONEY_LINE_19};
    for (int i = 0; i < 4; ++i)
        row(lineLabels[i], ReportCell::numberCell(s.line[i]));
    const int wayLabels[] = {111592, 111593, 111551, 111552, 111553, 111554};
    for (int i = 0; i < 6; ++i)
        row(wayLabels[i], ReportCell::numberCell(s.payWay[i]));
    row(111279, ReportCell::textCell(Fixed2(currency(s.tax)), Fixed2(s.tax)));
    return out;
}

// ---------------------------------------------------------------- cashier summary

namespace {

// One cashier's figures over the range already in rpt_time.
CashierSummary cashierFigures(const ReportRange& range, int cashier)
{
    CashierSummary c;
    c.cashier = cashier;
    c.bills = db::Scalar("SELECT COUNT(*) FROM q_plurecord_cashier WHERE cashier = ?", {cashier}).toInt();
    QSqlQuery s = db::Query(
        "SELECT a.cashier, a.pricetotal AS pricetotal1, a.quantitytotal AS quantitytotal1, "
        "b.pricetotal AS pricetotal2, b.quantitytotal AS quantitytotal2 "
        "FROM (SELECT * FROM rpt_cashier_summary1 WHERE cashier = ?) a "
        "LEFT JOIN (SELECT * FROM rpt_cashier_summary2 WHERE cashier = ?) b ON a.cashier = b.cashier",
        {cashier, cashier});
    if (s.next()) {
        c.salesAmount = s.value(1).toDouble();
        // Halves go to the even neighbour.
        c.refundCount = int(std::nearbyint(s.value(4).toDouble()));
        c.refundAmount = s.value(3).toDouble();
        c.total = c.salesAmount + c.refundAmount;
    }
    QVariantList params{cashier};
    params << rangeParams(range);
    QSqlQuery q = db::Query("SELECT " + QString::fromLatin1(kLineSums)
                                + " FROM plurecord WHERE cashier = ? AND operation IN (16, 17, 18, 19, 32, 33, 34, 35, "
                                  "36, 37) AND "
                                + selection(),
                            params);
    if (q.next()) {
        for (int i = 0; i < 4; ++i)
            c.line[i] = q.value(i).toDouble();
        for (int i = 0; i < 6; ++i)
            c.payWay[i] = q.value(4 + i).toDouble();
    }
    return c;
}

} // namespace

CashierSummary GetCashierSummary(const ReportRange& range, int cashier)
{
    WriteReportRange(range);
    return cashierFigures(range, cashier);
}

QStringList PayWayNames()
{
    QStringList names;
    QSqlQuery q = db::Query("SELECT price3, price4, price5, price6 FROM params LIMIT 1");
    const bool row = q.next();
    for (int i = 0; i < 4; ++i) {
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
    codes << 100;
    for (int i = 0; i < codes.size(); ++i) {
        r.rows << cashierFigures(range, codes[i]);
        r.names << (i == codes.size() - 1 ? GetMessage(111631) : GetCashierName(codes[i]));
    }
    return r;
}

ReportOutput CashierReportOutput(const CashierReport& r, const ReportRange& range)
{
    ReportOutput out = summaryFrame(MSG_REPORT_CASHIER_SUMMARY, range, 16);
    out.noDataMessage = false;
    const int headers[] = {111623, MSG_CASHIER_NAME, MSG_BILL_COUNT, 111275, MSG_REFUND_COUNT, MSG_REFUND_AMOUNT,
                           111278, 111591, 111621, MSG_MONEY_LINE_18, MSG_MONEY_LINE_19, 111592, 111593};
    for (int i = 0; i < 13; ++i)
        out.columns.append({GetMessage(headers[i]), i == 0 ? 800 : i < 3 ? 1000 : 900, 15});
    for (const QString& name : r.payWayNames)
        out.columns.append({name, 900, 15});
    for (int i = 0; i < r.rows.size(); ++i) {
        const CashierSummary& c = r.rows[i];
        QVector<ReportCell> cells{ReportCell::numberCell(c.cashier, QString::number(c.cashier)),
                                  ReportCell::textCell(r.names.value(i)),
                                  ReportCell::numberCell(c.bills, QString::number(c.bills)),
                                  ReportCell::numberCell(c.salesAmount),
                                  ReportCell::numberCell(c.refundCount, QString::number(c.refundCount)),
                                  ReportCell::numberCell(c.refundAmount),
                                  ReportCell::numberCell(c.total)};
        for (double v : c.line)
            cells << ReportCell::numberCell(v);
        cells << ReportCell::numberCell(c.payWay[0]) << ReportCell::numberCell(c.payWay[1]);
        for (int w = 0; w < 4; ++w)
            cells << ReportCell::numberCell(r.rate[w] == 0 ? 0.0 : ConvertPayWayAmount(c.payWay[2 + w], 3 + w));
        out.rows.append(cells);
    }
    return out;
}

// ---------------------------------------------------------------- department report

DepartReport DepartmentReport(const ReportRange& range)
{
    DepartReport r;
    // One unit price shows only when every priced line of the group has it.
    QSqlQuery q = db::Query("SELECT depart, departname, MIN(unitprice), MAX(unitprice), TOTAL(\"quantity\"), "
                            "TOTAL(price) FROM plurecord WHERE operation IN (0, 1, 2, 6) AND "
                                + selection() + " GROUP BY depart, departname ORDER BY depart, departname",
                            rangeParams(range));
    while (q.next()) {
        DepartRow row;
        row.depart = q.value(0);
        row.name = q.value(1).toString();
        if (!q.value(3).isNull() && q.value(2).toDouble() == q.value(3).toDouble())
            row.unitPrice = q.value(3);
        row.quantity = q.value(4).toDouble();
        row.amount = q.value(5).toDouble();
        r.quantity += row.quantity;
        r.amount += row.amount;
        r.rows << row;
    }
    return r;
}

ReportOutput DepartmentReportOutput(const DepartReport& r, const ReportRange& range)
{
    ReportOutput out = summaryFrame(MSG_REPORT_DEPARTMENT, range, 4);
    for (int i = 0; i < 5; ++i)
        out.columns.append({GetMessage(111390 + i), 2000, 15});
    for (const DepartRow& d : r.rows) {
        const QString price = GeneralValue(d.unitPrice);
        out.rows.append({d.depart.isNull() ? ReportCell::textCell(QString())
                                           : ReportCell::numberCell(d.depart.toDouble()),
                         ReportCell::textCell(d.name), ReportCell::textCell(price), ReportCell::numberCell(d.quantity),
                         ReportCell::numberCell(d.amount)});
    }
    out.totals = {total(111395, Fixed2(r.quantity), ReportCell::numberCell(r.quantity), 3, 4),
                  total(111396, Fixed2(r.amount), ReportCell::numberCell(r.amount), 3, 4)};
    return out;
}

// ---------------------------------------------------------------- department summary

DepartSummary DepartmentSummary(const ReportRange& range)
{
    DepartSummary r;
    QSqlQuery q = db::Query("SELECT depart, departname, operation, TOTAL(price), TOTAL(\"quantity\"), "
                            "TOTAL(price * taxvalue / (taxvalue + 100)) FROM plurecord "
                            "WHERE operation IN (0, 1, 2, 6, 8, 9, 10, 14) AND "
                                + selection()
                                + " GROUP BY depart, departname, operation ORDER BY depart, departname, operation",
                            rangeParams(range));
    bool current = false;
    SummaryRow row;
    auto finish = [&] {
        if (row.code == QLatin1String("0"))
            row.name = GetMessage(111629);
        r.sales += row.salesAmount;
        r.refund += row.refundAmount;
        r.rows << row;
    };
    while (q.next()) {
        const QString code = GeneralValue(q.value(0));
        if (!current || code != row.code) {
            if (current)
                finish();
            current = true;
            row = SummaryRow();
            row.code = code;
            row.name = q.value(1).toString();
        }
        const int op = q.value(2).toInt();
        if (isSale(op)) {
            row.salesAmount += q.value(3).toDouble();
            row.salesQuantity += q.value(4).toDouble();
            row.tax += q.value(5).toDouble();
        } else if (isRefund(op)) {
            row.refundAmount += q.value(3).toDouble();
            row.refundQuantity += q.value(4).toDouble();
        }
    }
    if (current)
        finish();
    return r;
}

ReportOutput DepartmentSummaryOutput(const DepartSummary& r, const ReportRange& range)
{
    ReportOutput out = summaryFrame(MSG_REPORT_DEPARTMENT_SUMMARY, range, 6);
    for (int i = 0; i < 7; ++i)
        out.columns.append({GetMessage(111441 + i), i == 1 ? 2000 : 1500, 18});
    for (const SummaryRow& d : r.rows)
        out.rows.append({ReportCell::textCell(d.code), ReportCell::textCell(d.name),
                         ReportCell::numberCell(d.salesAmount), ReportCell::numberCell(d.salesQuantity),
                         ReportCell::numberCell(d.refundAmount), ReportCell::numberCell(d.refundQuantity),
                         ReportCell::numberCell(d.tax, Fixed2(d.tax))});
    out.totals = {total(111181, Fixed2(r.sales), ReportCell::textCell(Fixed2(r.sales)), 5, 6),
                  total(111183, Fixed2(r.refund), ReportCell::textCell(Fixed2(r.refund)), 5, 6)};
    return out;
}

// ---------------------------------------------------------------- PLU summary and top 25

namespace {

// Folds groups of (code, name, average price, operation, amount, quantity
// [, tax]) into one row a code; the name and price of its first group.
template <class Each>
void foldPluGroups(QSqlQuery& q, bool withTax, Each&& each)
{
    bool current = false;
    SummaryRow row;
    auto finish = [&] {
        row.grossProfit = (row.salesAmount + row.refundAmount)
            - (row.salesQuantity - row.refundQuantity) * row.averagePrice;
        each(row);
    };
    while (q.next()) {
        const QString code = q.value(0).toString();
        if (!current || code != row.code) {
            if (current)
                finish();
            current = true;
            row = SummaryRow();
            row.code = code;
            row.name = q.value(1).toString();
            row.averagePrice = q.value(2).toDouble();
        }
        const int op = q.value(3).toInt();
        if (op == 0 || op == 1 || op == 2) {
            row.salesAmount += q.value(4).toDouble();
            row.salesQuantity += q.value(5).toDouble();
            if (withTax)
                row.tax += q.value(6).toDouble();
        } else if (op == 8 || op == 9 || op == 10) {
            row.refundAmount += q.value(4).toDouble();
            row.refundQuantity += q.value(5).toDouble();
        }
    }
    if (current)
        finish();
}

} // namespace

PluSummary PluSummaryOf(const ReportRange& range)
{
    PluSummary r;
    QSqlQuery q = db::Query(
        "SELECT r.pluid, r.pluname, p.AveragePrice, r.operation, TOTAL(r.price), TOTAL(r.\"quantity\"), "
        "TOTAL(r.price * r.taxvalue / (r.taxvalue + 100)) FROM plurecord r JOIN plu p ON r.pluid = p.id "
        "WHERE r.operation IN (0, 1, 2, 8, 9, 10) AND r.billnumber > 0 AND r.opentable = 0 "
        "AND r.\"time\" >= ? AND r.\"time\" <= ? "
        "GROUP BY r.pluid, r.pluname, p.AveragePrice, r.operation "
        "ORDER BY r.pluid, r.pluname, p.AveragePrice, r.operation",
        rangeParams(range));
    foldPluGroups(q, true, [&r](const SummaryRow& row) {
        r.grossProfit += row.grossProfit;
        r.rows << row;
    });
    return r;
}

ReportOutput PluSummaryOutput(const PluSummary& r, const ReportRange& range)
{
    ReportOutput out = summaryFrame(MSG_REPORT_PLU_SUMMARY, range, 7);
    const int headers[] = {111439, 111440, 111443, 111444, 111445, 111446, 111447, 111570};
    for (int i = 0; i < 8; ++i)
        out.columns.append({GetMessage(headers[i]), i == 1 ? 1800 : 1200, 18});
    for (const SummaryRow& p : r.rows)
        out.rows.append({ReportCell::textCell(p.code), ReportCell::textCell(p.name),
                         ReportCell::numberCell(p.salesAmount), ReportCell::numberCell(p.salesQuantity),
                         ReportCell::numberCell(p.refundAmount), ReportCell::numberCell(p.refundQuantity),
                         ReportCell::numberCell(p.tax, Fixed2(p.tax)), ReportCell::numberCell(p.grossProfit)});
    out.totals = {total(111571, Fixed2(r.grossProfit), ReportCell::numberCell(r.grossProfit), 0, 1)};
    return out;
}

QVector<SummaryRow> BuildTop25(const ReportRange& range)
{
    {
        db::Transaction tx;
        WriteReportRange(range);
        db::Exec("DELETE FROM rpt_top25plu");
        QSqlQuery q = db::Query(
            "SELECT r.pluid, r.pluname, p.AveragePrice, r.operation, TOTAL(r.price), TOTAL(r.\"quantity\") "
            "FROM plurecord r JOIN q_plu25_plurecord_top25 t ON r.pluid = t.pluid JOIN plu p ON r.pluid = p.id "
            "WHERE r.operation IN (0, 1, 2, 6, 8, 9, 10, 14) AND r.billnumber > 0 AND r.opentable = 0 "
            "AND r.\"time\" >= ? AND r.\"time\" <= ? "
            "GROUP BY r.pluid, r.pluname, p.AveragePrice, r.operation "
            "ORDER BY r.pluid, r.pluname, p.AveragePrice, r.operation",
            rangeParams(range));
        foldPluGroups(q, false, [](const SummaryRow& row) {
            db::Exec("INSERT INTO rpt_top25plu (pluid, pluname, saleprice, salequantity, returnprice, "
                     "returnquantity, grossprofits) VALUES (?, ?, ?, ?, ?, ?, ?)",
                     {row.code, row.name, row.salesAmount, row.salesQuantity, row.refundAmount, row.refundQuantity,
                      row.grossProfit});
        });
        tx.commit();
    }
    QVector<SummaryRow> rows;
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

ReportOutput Top25Output(const QVector<SummaryRow>& rows, const ReportRange& range)
{
    ReportOutput out = summaryFrame(MSG_REPORT_TOP25_PLU, range, 8);
    const int headers[] = {MSG_PLU_CODE, MSG_PLU_NAME, 111443, 111444, 111445, 111446, 111570};
    for (int i = 0; i < 7; ++i)
        out.columns.append({GetMessage(headers[i]), i == 1 ? 2000 : 1200, i == 0 ? 15.0 : 18.0});
    for (const SummaryRow& p : rows)
        out.rows.append({ReportCell::textCell(p.code), ReportCell::textCell(p.name),
                         ReportCell::numberCell(p.salesAmount), ReportCell::numberCell(p.salesQuantity),
                         ReportCell::numberCell(p.refundAmount), ReportCell::numberCell(p.refundQuantity),
                         ReportCell::numberCell(p.grossProfit)});
    return out;
}

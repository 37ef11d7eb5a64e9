#pragma once
#include "reports/ReportCommon.h"

#include <QStringList>
#include <QVariant>
#include <QVector>

// The summary reports: their figures for a range, and their output.

struct SalesSummary {
    qint64 bills = 0;
    double sales = 0;        // 0, 1, 2, 6, 16 to 19
    double refundCount = 0;  // quantity of 8, 9, 10
    double refund = 0;       // 8, 9, 10, 14
    double line[4] = {};     // 16 to 19
    double payWay[6] = {};   // 32 to 37, as summed
    double tax = 0;          // contained in 0, 1, 2, 6, 8, 9, 10, 14
    double net() const { return sales + refund; }
};
// Writes the range into rpt_time first, where the stored queries read it.
SalesSummary SalesSummaryOf(const ReportRange& range);
ListingReport SalesSummaryOutput(const SalesSummary& s, const ReportRange& range);
// Its document: the title, the range line and one table of the label and
// figure rows, without a header row or footer.
ReportDocument SalesSummaryDocument(const ListingReport& report);

struct CashierSummary {
    int cashier = 0;
    int bills = 0;
    double salesAmount = 0;
    int refundCount = 0;     // the refunded quantity, halves to even
    double refundAmount = 0;
    double total = 0;
    double line[4] = {};     // 16 to 19
    double payWay[6] = {};   // 32 to 37, as summed (not converted)
};
// The figures of one cashier code; writes the range into rpt_time first.
CashierSummary GetCashierSummary(const ReportRange& range, int cashier);

struct CashierReport {
    QStringList payWayNames;  // ways 3 to 6
    QVector<CashierSummary> rows;  // every cashier by code, then code 100
    QStringList names;
    double rate[4] = {1, 1, 1, 1};  // ways 3 to 6: native / foreign, 0 when unusable
};
CashierReport CashierReportOf(const ReportRange& range);
ListingReport CashierReportOutput(const CashierReport& r, const ReportRange& range);
// The names of payment ways 3 to 6 from params ("PayWay3" where blank).
QStringList PayWayNames();

struct DepartRow {
    QVariant depart;
    QString name;
    QVariant unitPrice;  // the one unit price of the group; empty when several
    double quantity = 0;
    double amount = 0;
};
struct DepartReport {
    QVector<DepartRow> rows;
    double quantity = 0;
    double amount = 0;
};
DepartReport DepartmentReport(const ReportRange& range);
ListingReport DepartmentReportOutput(const DepartReport& r, const ReportRange& range);

struct SummaryRow {
    QString code;   // department number or PLU code
    QString name;
    double averagePrice = 0;  // PLU rows
    double salesAmount = 0;
    double salesQuantity = 0;
    double refundAmount = 0;
    double refundQuantity = 0;
    double tax = 0;
    double grossProfit = 0;   // PLU rows
};
struct DepartSummary {
    QVector<SummaryRow> rows;
    double sales = 0;
    double refund = 0;
};
DepartSummary DepartmentSummary(const ReportRange& range);
ListingReport DepartmentSummaryOutput(const DepartSummary& r, const ReportRange& range);

struct PluSummary {
    QVector<SummaryRow> rows;
    double grossProfit = 0;
};
PluSummary PluSummaryOf(const ReportRange& range);
ListingReport PluSummaryOutput(const PluSummary& r, const ReportRange& range);

// Refills rpt_top25plu for the range and returns its rows, the largest sales
// quantity first.
QVector<SummaryRow> BuildTop25(const ReportRange& range);
ListingReport Top25Output(const QVector<SummaryRow>& rows, const ReportRange& range);

#pragma once
#include "reports/ReportCommon.h"

#include <QVariant>
#include <QVector>

// The listing reports over the journal: refund records and all sales
// records, their rows and figures, and their output.

// One journal line as the listing reports show it.
struct RecordLine {
    qint64 bill = 0;
    QVariant time;        // as stored
    QString pluid;        // as stored, blanks included
    QString name;         // by the kind of line
    QVariant depart;
    QString departName;
    int operation = 0;
    double quantity = 0;  // as shown (0 for a bundle refund in the refund list)
    double price = 0;
    double tax = 0;       // price * taxvalue / (taxvalue + 100)
};

struct RefundReport {
    QVector<RecordLine> lines;
    double amount = 0;    // every listed line
    double quantity = 0;  // item refunds only
    double tax = 0;
};
RefundReport RefundRecords(const ReportRange& range);
ListingReport RefundRecordsOutput(const RefundReport& report, const ReportRange& range);

struct AllRecordsReport {
    QVector<RecordLine> lines;
    int bills = 0;
    double sales = 0;           // 0, 1, 2, 6 and the money lines 16 to 19
    double refundQuantity = 0;  // 8, 9, 10
    double refund = 0;          // 8, 9, 10, 14
    double discount = 0;        // 16
    double serviceCharge = 0;   // 17
    double line18 = 0;
    double line19 = 0;
    double tax = 0;
};
AllRecordsReport AllRecords(const ReportRange& range);
ListingReport AllRecordsOutput(const AllRecordsReport& report, const ReportRange& range);

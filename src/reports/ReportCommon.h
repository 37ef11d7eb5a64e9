#pragma once
#include "platform/ListingReport.h"
#include "platform/ReportDocument.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

// What every report shares: the time range and the number forms. A report's
// document and workbook are both written from one ListingReport.

// The range of a report, both ends included, as the texts the journal is
// compared with ("yyyy-MM-dd HH:mm:ss").
struct ReportRange {
    QString start;
    QString end;
};

// The range from the date of one picker and the time of day of the other.
ReportRange MakeReportRange(const QDate& startDate, const QTime& startTime, const QDate& endDate,
                            const QTime& endTime);
// Both ends are date-times of that form. A start after the end is valid: it
// selects nothing.
bool IsValidRange(const ReportRange& range);
// Replaces the one row of rpt_time that the stored queries read.
void WriteReportRange(const ReportRange& range);
// "<start label>: <start><gap><end label>: <end>", the ends written in
// `format` as the footer's date is.
QString RangeLine(const ReportRange& range, const QString& gap, const QLocale& format = ReportDateFormat());

// A stored value in the general number form (GeneralNumber); an empty value
// gives the empty text.
QString GeneralValue(const QVariant& value);
// Two decimals by the one rounding rule.
QString Fixed2(double value);
// A journal time in the regional format; midnight shows the date alone.
QString JournalTimeText(const QVariant& stored, const QLocale& format = ReportDateFormat());
// A stored date in the regional format.
QString ShortDateText(const QVariant& stored, const QLocale& format = ReportDateFormat());

// A cell whose workbook text differs from the document's ("0.00" texts);
// an empty workbook text leaves the cell empty.
ListingCell TextCell(const QString& shown, const QString& sheetText);

#pragma once
#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>
#include <QVector>

// What every report shares: the time range, the number forms of the
// documents, and the one output model that the document and the workbook
// of a report are both written from.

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
// "<start label>: <start><gap><end label>: <end>".
QString RangeLine(const ReportRange& range, const QString& gap);

// A number as the reports write it without a format: up to 15 significant
// digits, no exponent, no grouping, the system's decimal sign (12.5, 3, -4.75).
QString ReportNumber(double value);
// The same for a stored value; an empty value gives the empty text.
QString GeneralValue(const QVariant& value);
// Two decimals by the one rounding rule, the system's decimal sign.
QString Fixed2(double value);
// A journal time as the system writes a date and time; midnight shows the
// date alone.
QString JournalTimeText(const QVariant& stored);
// A stored date as the system's short date.
QString ShortDateText(const QVariant& stored);

// One cell of a report: the text the document shows and what the workbook
// holds (a number, a text, or nothing).
struct ReportCell {
    enum Kind { Empty, Text, Number };
    QString text;
    Kind sheetKind = Empty;
    QString sheetText;
    double sheetNumber = 0;

    static ReportCell textCell(const QString& text);
    static ReportCell numberCell(double value, const QString& text);
    static ReportCell numberCell(double value) { return numberCell(value, ReportNumber(value)); }
    // The document's text, and the workbook's own text.
    static ReportCell textCell(const QString& text, const QString& sheetText);
};

struct ReportColumn {
    QString header;
    int twips = 1200;       // width in the document
    double sheetWidth = 0;  // width in the workbook, characters
};

// A line under the table: "<label>: <text>" in the document; in the
// workbook the label and the value on a row of their own.
struct ReportTotal {
    QString label;
    QString text;
    int labelColumn = 0;  // workbook columns, from 0
    int valueColumn = 1;
    ReportCell sheet;
    QString sheetLabel;  // the workbook's label when it differs
};

struct ReportOutput {
    QString title;
    QString rangeLine;       // the document's line under the title
    QString sheetRangeLine;  // the workbook's row 2
    bool filterLine = false; // the line is a filter, aligned left, not a range
    bool pageFooter = true;  // print date and page number on every page
    bool noDataMessage = true;  // an empty table is reported
    bool sheetHeaderRow = true; // row 3 holds the headers
    bool labelColumn = false;   // the first column is a column of labels
    int lastMergeColumn = 0;    // rows 1 and 2 are merged to this column
    QVector<ReportColumn> columns;
    QVector<QVector<ReportCell>> rows;
    QVector<ReportTotal> totals;
    // An empty table before the one with the rows (the sales summary).
    bool emptyTableFirst = false;
};

// Writes the report into a new workbook and returns its path; a failure
// leaves no file behind and throws.
QString WriteReportWorkbook(const ReportOutput& report);

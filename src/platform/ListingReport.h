#pragma once
#include "platform/ReportDocument.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

// A listing report: a title, an optional range line, one table and total
// lines. The same rows make the printed document and the workbook, so both
// show the same rows in the same order.

struct ListingColumn {
    QString header;
    int widthTwips = 1200;    // in the document
    double sheetWidth = 18;   // in the workbook, characters
    Qt::Alignment align = Qt::AlignLeft;
};

// One cell: the text the document shows and what the workbook gets.
struct ListingCell {
    enum Kind { Empty, Text, Number };
    QString shown;
    Kind sheetKind = Empty;
    QString sheetText;
    double sheetNumber = 0;

    // A text in both.
    static ListingCell text(const QString& t);
    // A number: the document shows `shown`, the workbook gets the number.
    static ListingCell number(double value, const QString& shown);
    // A number in its general form in both.
    static ListingCell number(double value);
    // A database value as stored: a number as a number, a text as a text,
    // Null as an empty cell.
    static ListingCell value(const QVariant& v);
};

struct ListingTotal {
    QString label;
    ListingCell value;
    QString sheetLabel = {};  // the workbook's label where it differs; empty: `label`
};

struct ListingReport {
    QString title;
    QString sheetName;        // empty: the title
    QString rangeLine;        // the document's line under the title; empty: none
    QString sheetRangeLine;   // cell A2
    bool sheetRangeLeft = false;  // A2 to the left instead of centred
    QVector<ListingColumn> columns;
    QVector<QVector<ListingCell>> rows;
    QVector<ListingTotal> totals;
    int sheetMergeColumns = 0;  // columns merged in rows 1 and 2; 0: all columns
    // Workbook columns of the total lines (from 0); -1: the last two columns
    // but one (the label left of the value column).
    int sheetTotalLabelColumn = -1;
    int sheetTotalValueColumn = -1;
};

// A number in the general form: no fixed decimals, no grouping, at most 15
// significant digits (12.5, 3, -4.75).
QString GeneralNumber(double value);

// The printed document: title, empty line, range line, empty line, the table
// with its header row, and after it an empty line and the total lines, each
// "label: value". The footer holds `printed` and the page number.
ReportDocument ListingDocument(const ListingReport& report, const QDate& printed = QDate::currentDate());

// Writes the workbook: A1 the title, A2 the range line (both merged across),
// row 3 the headers with the column widths, the rows from row 4, then the
// total lines. Throws SheetError.
void WriteListingWorkbook(const ListingReport& report, const QString& path);
// Writes it as a new file of its own (see WriteExportFile); returns its path.
QString ExportListingWorkbook(const ListingReport& report, const QString& baseName);

/*
 * Turns one listing into two outputs, a report document and a workbook. A cell carries its shown
 * text and its workbook value side by side, so the document copies the text while the workbook
 * gets real numbers to calculate with. Both walk the same rows and totals in the same order, but
 * each has its own placing of the totals: beside the table on paper, in chosen columns on the
 * sheet.
 */
#include "platform/ListingReport.h"

#include "core/Numbers.h"
#include "platform/DocumentOpener.h"
#include "platform/Spreadsheet.h"

#include <cmath>

ListingCell ListingCell::text(const QString& t)
{
    ListingCell c;
    c.shown = t;
    c.sheetKind = Text;
    c.sheetText = t;
    return c;
}

ListingCell ListingCell::number(double value, const QString& shown)
{
    ListingCell c;
    c.shown = shown;
    c.sheetKind = Number;
    c.sheetNumber = value;
    return c;
}

ListingCell ListingCell::number(double value)
{
    return number(value, GeneralNumber(value));
}

ListingCell ListingCell::value(const QVariant& v)
{
    // Both a database Null and an invalid variant give the default cell: nothing shown, and the
    // kind Empty, for which writeCell writes nothing.
    if (v.isNull() || !v.isValid())
        return ListingCell();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return number(v.toDouble());
    default:
        return text(v.toString());
    }
}

QString GeneralNumber(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Negative zero compares equal to 0 as well, so it shows without a sign.
    if (value == 0)
        return QStringLiteral("0");
    // The 'g' format turns to an exponent from 1e15 upwards and below 0.0001. So 12.5 returns as
    // it is, while 0.00001 comes out as "1e-05" and goes on to PlainNumber.
    const QString g = QString::number(value, 'g', 15);
    if (!g.contains(QLatin1Char('e')))
        return g;
    return PlainNumber(value);
}

ReportDocument ListingDocument(const ListingReport& report, const QDate& printed)
{
    ReportDocument doc = ReportDocument::WithTitle(report.title, printed);
    if (!report.rangeLine.isEmpty())
        doc.addParagraph(report.rangeLine, 11, false, Qt::AlignHCenter);
    doc.addParagraph(QString());
    QVector<ReportColumn> columns;
    columns.reserve(report.columns.size());
    for (const ListingColumn& c : report.columns)
        columns.append({c.header, c.widthTwips, c.align});
    ReportTable& table = doc.addTable(columns);
    table.rows.reserve(report.rows.size());
    for (const QVector<ListingCell>& row : report.rows) {
        QStringList cells;
        cells.reserve(row.size());
        for (const ListingCell& c : row)
            cells.append(c.shown);
        table.rows.append(cells);
    }
    // Must follow addTable, as it looks at the tables the document holds at this moment.
    doc.fitWidestTable();
    if (!report.totals.isEmpty()) {
        doc.addParagraph(QString());
        for (const ListingTotal& t : report.totals) {
            ReportParagraph line{t.label + QStringLiteral(": ") + t.value.shown, 11, false, Qt::AlignRight};
            line.besideTable = true;
            doc.addParagraph(line);
        }
    }
    return doc;
}

namespace {

void writeCell(XlsxWriter& w, int row, int column, const ListingCell& c)
{
    switch (c.sheetKind) {
    case ListingCell::Empty:
        break;
    case ListingCell::Text:
        w.writeText(row, column, c.sheetText);
        break;
    case ListingCell::Number:
        w.writeNumber(row, column, c.sheetNumber);
        break;
    }
}

} // namespace

void WriteListingWorkbook(const ListingReport& report, const QString& path)
{
    XlsxWriter w(path);
    w.addSheet(report.sheetName.isEmpty() ? report.title : report.sheetName);
    const int columns = report.columns.size();
    // Column numbers count from 0, hence the - 1: five columns merge 0 to 4. The qMax gives a
    // listing without columns a last column of 0 rather than -1.
    const int lastMerged = (report.sheetMergeColumns > 0 ? report.sheetMergeColumns : qMax(1, columns)) - 1;
    w.mergeText(0, 0, lastMerged, report.title, XlsxWriter::Align::Centre);
    w.mergeText(1, 0, lastMerged, report.sheetRangeLine,
                report.sheetRangeLeft ? XlsxWriter::Align::Left : XlsxWriter::Align::Centre);
    for (int c = 0; c < columns; ++c) {
        w.writeText(2, c, report.columns.at(c).header);
        w.setColumnWidth(c, c, report.columns.at(c).sheetWidth);
    }
    // Rows 0 to 2 hold the title, the range line and the headers. The counter runs on past the
    // data, so the totals follow the last row directly.
    int row = 3;
    for (const QVector<ListingCell>& cells : report.rows) {
        for (int c = 0; c < cells.size(); ++c)
            writeCell(w, row, c, cells.at(c));
        ++row;
    }
    // Five columns put the value in column 3 and its label in 2. With one or two columns the qMax
    // holds the value at 1, which leaves column 0 for the label.
    const int valueColumn = report.sheetTotalValueColumn >= 0 ? report.sheetTotalValueColumn : qMax(1, columns - 2);
    const int labelColumn = report.sheetTotalLabelColumn >= 0 ? report.sheetTotalLabelColumn : valueColumn - 1;
    for (const ListingTotal& t : report.totals) {
        w.writeText(row, labelColumn, t.sheetLabel.isEmpty() ? t.label : t.sheetLabel);
        writeCell(w, row, valueColumn, t.value);
        ++row;
    }
    w.close();
}

QString ExportListingWorkbook(const ListingReport& report, const QString& baseName)
{
    return WriteExportFile(baseName, QStringLiteral(".xlsx"),
                           [&report](const QString& path) { WriteListingWorkbook(report, path); });
}

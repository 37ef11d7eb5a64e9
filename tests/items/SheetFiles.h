#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// Spreadsheet files made by the tests themselves.

// A zip archive with these entries, in this order (deflated).
void WriteZip(const QString& path, const QList<QPair<QString, QByteArray>>& entries);
// One entry of a zip archive; empty when it is missing.
QByteArray ReadZipEntry(const QString& path, const QString& name);

// The parts of a small .xlsx package as spreadsheet programs save it, with
// one worksheet (xl/worksheets/sheet1.xml) and, when given, shared strings.
QList<QPair<QString, QByteArray>> XlsxPackage(const QByteArray& sheetXml, const QByteArray& sharedStringsXml = {});
// A worksheet part around the given <sheetData> content.
QByteArray SheetXml(const QByteArray& sheetDataContent);

// A cell of an .xls fixture. Plain: a QString becomes a text of the shared
// string table, an int a compact whole number, a double a floating-point
// number. Boolean: a bool; Error: an error code (0x07 #DIV/0!); Date: a
// day number in the built-in date format. Formula: a formula stored with
// its result, a double, a QString (in the STRING record after it) or a
// bool; FormulaError: with the error code as its result; FormulaLost: a
// text result whose STRING record is missing.
struct XlsCell {
    enum Kind { Plain, Boolean, Error, Date, Formula, FormulaError, FormulaLost };
    int row;
    int column;
    QVariant value;
    Kind kind = Plain;
};
struct XlsSheet {
    QString name;
    QList<XlsCell> cells;
};
// A BIFF8 workbook in a compound document, as older spreadsheet programs
// save it.
QByteArray BuildXls(const QList<XlsSheet>& sheets);

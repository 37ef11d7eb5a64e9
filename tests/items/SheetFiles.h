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
// text result whose STRING record is missing. Rk: a double in the compact
// form spreadsheet programs choose for it (see XlsRk), cells of one row
// next to each other in one record. Formula and SharedFormula cells carry
// their parsed tokens in `tokens` (none: "=6"); the SharedFormula cells of
// a column with the same tokens share them, as a formula filled down is
// saved. Label: a QString in a LABEL record of the cell's own, one byte a
// character when every character is below U+0100.
struct XlsCell {
    enum Kind { Plain, Boolean, Error, Date, Formula, FormulaError, FormulaLost, Rk, SharedFormula, Label };
    int row;
    int column;
    QVariant value;
    Kind kind = Plain;
    QByteArray tokens = {};
};
// The compact 32-bit form of a number: a whole number of 30 bits, the same
// of hundredths, the high 30 bits of the double, the same of a hundred
// times it, tried in this order (the last two bits tell which); false when
// none of them holds the number exactly.
bool XlsRk(double value, quint32* rk);
struct XlsSheet {
    QString name;
    QList<XlsCell> cells;
};
// A BIFF8 workbook in a compound document, as older spreadsheet programs
// save it.
QByteArray BuildXls(const QList<XlsSheet>& sheets);

class SheetData;
// The first table of a flat OpenDocument spreadsheet (.fods) as the
// program's readers give a sheet: numbers (formula results included) as
// numbers, texts as texts, truth values as booleans, dates as
// "yyyy-MM-dd" texts, all as the file says them.
SheetData ReadFlatOds(const QString& path);

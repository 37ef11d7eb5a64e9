#pragma once
#include "platform/SheetModel.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The writer of new .xlsx workbooks (over libxlsxwriter).

// A name that spreadsheet programs accept for a worksheet: at most 31
// characters, none of []:*?/\ or control characters, no apostrophe at either
// end, not empty, and not one of `taken` (letter case ignored).
QString ValidSheetName(const QString& wanted, const QStringList& taken = {});

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A new workbook written to `path`. Rows and columns count from 0. Texts are
// always written as texts (a text starting with "=" stays a text), numbers as
// numbers. Nothing is on disk until close() succeeds; every failure throws
// SheetError. The library's own temporary files go into the folder of
// `path`, never into a folder shared with others such as /tmp.
class XlsxWriter {
public:
    // RowByRow keeps only the current row in memory (libxlsxwriter's
    // constant-memory mode): rows must then be written in ascending order,
    // cells of a row in any order, and column widths set before the rows.
    enum class Mode { Normal, RowByRow };
    explicit XlsxWriter(const QString& path, Mode mode = Mode::Normal);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Adds a worksheet and makes it the one written to; returns the name it
    // got (made valid and unique).
    QString addSheet(const QString& name);
    void writeText(int row, int column, const QString& text);
    // A value that is not a finite number is written as its text.
    void writeNumber(int row, int column, double value);
    // The value as it is, shown with exactly `decimals` decimals ("0.00"), as
    // the lists show it; the file keeps every digit.
    void writeNumber(int row, int column, double value, int decimals);
    // Width in characters of the standard font, as spreadsheet programs show it.
    void setColumnWidth(int firstColumn, int lastColumn, double width);
    // A text over the merged cells of one row, aligned as asked.
    enum class Align { Left, Centre };
    void mergeText(int row, int firstColumn, int lastColumn, const QString& text, Align align);
    void close();

private:
    void check(int error, const char* what) const;
    lxw_worksheet* sheet(const char* what) const;

    QString mPath;
    QByteArray mTempFolder;  // the library keeps a pointer to it
    lxw_workbook* mBook = nullptr;
    lxw_worksheet* mSheet = nullptr;
    lxw_format* mCentred = nullptr;
    lxw_format* mLeft = nullptr;
    QStringList mSheetNames;
    QVector<lxw_format*> mDecimalFormats;  // by decimals, made when first used
};

#pragma once
#include "core/Errors.h"

#include <QString>
#include <QStringList>
#include <QVector>

// Spreadsheet files: a writer of new .xlsx workbooks and a reader of the
// first worksheet of an .xlsx or .xls file.

// A file that cannot be written or read as a workbook.
class SheetError : public QevError {
public:
    explicit SheetError(const QString& description, int number = 31036)
        : QevError(number, description)
    {
    }
};

// A worksheet whose first column runs on past SheetLimits::maxLeadingRows.
class SheetTooManyRows : public SheetError {
public:
    using SheetError::SheetError;
};

// A name that spreadsheet programs accept for a worksheet: at most 31
// characters, none of []:*?/\ or control characters, no apostrophe at either
// end, not empty, and not one of `taken` (letter case ignored).
QString ValidSheetName(const QString& wanted, const QStringList& taken = {});

struct lxw_workbook;
struct lxw_worksheet;

// A new workbook written to `path`. Rows and columns count from 0. Texts are
// always written as texts (a text starting with "=" stays a text), numbers as
// numbers. Nothing is on disk until close() succeeds; every failure throws
// SheetError.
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
    // Width in characters of the standard font, as spreadsheet programs show it.
    void setColumnWidth(int firstColumn, int lastColumn, double width);
    void close();

private:
    void check(int error, const char* what) const;
    lxw_worksheet* sheet(const char* what) const;

    QString mPath;
    lxw_workbook* mBook = nullptr;
    lxw_worksheet* mSheet = nullptr;
    QStringList mSheetNames;
};

// One cell as read from a file.
struct SheetCell {
    enum Kind { Empty, Text, Number, Boolean, Error };
    Kind kind = Empty;
    QString text;       // Text: the text; Error: its code such as "#N/A"
    double number = 0;  // Number; Boolean: 1 or 0

    bool isEmpty() const { return kind == Empty; }
    // The cell as a text, numbers as a spreadsheet's General format shows
    // them (7, 12.5, 6901234567890), booleans as TRUE or FALSE.
    QString toText() const;
};

// The cells of a worksheet; rows and columns count from 0.
class SheetData {
public:
    int rowCount() const { return mRows.size(); }
    int columnCount(int row) const { return row >= 0 && row < mRows.size() ? mRows[row].size() : 0; }
    const SheetCell& cell(int row, int column) const;
    QString text(int row, int column) const { return cell(row, column).toText(); }
    // Rows beyond the reader's row limit were left unread.
    bool truncated() const { return mTruncated; }

    // For the readers.
    void setCell(int row, int column, const SheetCell& cell);
    void setTruncated() { mTruncated = true; }
    qint64 storedCells() const { return mStoredCells; }

private:
    QVector<QVector<SheetCell>> mRows;
    qint64 mStoredCells = 0;
    bool mTruncated = false;
};

// Bounds that keep a hostile file from taking the program's memory.
struct SheetLimits {
    int maxRows = 200000;                    // rows read; the rest is left unread
    int maxColumns = 256;                    // columns read; the rest is ignored
    qint64 maxPartBytes = 64LL * 1024 * 1024;  // unpacked size of each part read
    int maxSharedStrings = 1000000;
    qint64 maxCells = 4000000;
    // When above 0: an .xlsx sheet whose first column is filled without a
    // gap from row 1 down past this row is refused (SheetTooManyRows) while
    // the sheet streams by, before shared strings or cells are kept. A cell
    // that refers to a shared string counts as filled.
    int maxLeadingRows = 0;
};

// The text of a number in a date or time format (built-in format `formatId`
// or the format text `formatCode`): "yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss" or
// "HH:mm:ss"; empty when the format is not one of dates or times or the
// number is no date. `date1904`: the workbook counts days from 1904.
QString DateCellText(double serial, int formatId, const QString& formatCode, bool date1904);

// The longest text a cell may hold in a spreadsheet program; a file with a
// longer one is refused.
constexpr int kMaxCellTextChars = 32767;

// The first worksheet of an .xlsx (Office Open XML) or .xls (BIFF) file,
// told apart by content, not by the file name; only a regular file is
// opened. The .xls reader runs in a process of its own (qev-xlsread beside
// the program) with bounds on its memory and time. Throws SheetError.
SheetData ReadFirstSheet(const QString& path, const SheetLimits& limits = {});
// Tests: another reader program and wait; an empty program restores the
// reader beside the program and its wait.
void SetXlsReader(const QString& program, int waitMs);

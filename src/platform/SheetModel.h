#pragma once
#include "core/Errors.h"

#include <QString>
#include <QVector>

// The sheet model: cells and worksheets as the readers hand them over,
// the bounds a reader keeps to, and the errors of spreadsheet files.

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

// One cell as read from a file.
struct SheetCell {
    enum Kind { Empty, Text, Number, Boolean, Error };
    Kind kind = Empty;
    // Text: the text; Error: its code such as "#N/A"; Number: the value as
    // the file writes it (.xlsx), empty where the file keeps only a double
    // (.xls).
    QString text;
    // Number (NaN for a written value that is no number); Boolean: 1 or 0.
    double number = 0;
    // The text goes on past what the reader kept (SheetLimits::keptChars).
    bool cut = false;

    bool isEmpty() const { return kind == Empty; }
    // The cell as a text, numbers as a spreadsheet's General format shows
    // them (7, 12.5, 6901234567890) and a value that is no number as it is
    // written, booleans as TRUE or FALSE.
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
    // Characters kept of each text cell (whole characters, never half a
    // pair); a reader that needs only the start of each text keeps memory
    // small whatever the cells hold.
    int keptChars = 32767;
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

// Cuts a text or error cell to the first `chars` characters and marks it
// as cut.
void KeepLeading(SheetCell& cell, int chars);

// The name a spreadsheet gives a cell ("B3" for row 2, column 1; both from 0).
QString CellName(int row, int column);

#pragma once
#include "core/Errors.h"

#include <QString>
#include <functional>

class SheetData;

// The PLU sheet: what the PLU export writes and the PLU import reads.
// Columns A to I: code, name, department, price, member price, average
// price, safe stock, stock, loose sale; row 1 holds the titles.

// Writes every item of table plu, in slot key order, into a new workbook in
// the user's temporary folder and returns its path. `progress` (may be
// empty) hears (0, total) first and then (items written, total).
// Throws QevError; no file is left behind then.
// The loose-sale marks are those of interface language `lang`.
QString ExportPluWorkbook(int lang, const std::function<void(int done, int total)>& progress);

// The loose-sale text of the sheet: "是"/"否" in Simplified Chinese,
// "YES"/"NO" in every other language.
QString LooseSaleText(int a0, int lang);
// True for a loose-sale mark of either language ("是", "YES" in any case).
bool IsLooseSaleMark(const QString& cellText);
// The number at the start of a text: blanks skipped, an optional sign,
// digits with at most one point (blanks among them skipped); 0 without one.
double LeadingValue(const QString& text);

constexpr int PLU_IMPORT_MAX_ROWS = 10240;

// A sheet the import will not store, with the reason for the user.
class PluImportRefused : public QevError {
public:
    explicit PluImportRefused(const QString& reason)
        : QevError(380, reason)
    {
    }
};

// The number of data rows: the rows from 2 down to the last one before the
// first row whose column A is blank.
int PluSheetDataRows(const SheetData& sheet);

enum class PluImportResult { Imported, TooManyRows };

struct PluImportProgress {
    std::function<void(int dataRows)> started;         // rows counted, before any is stored
    std::function<void(int row, int lastRow)> row;     // sheet row (from 2) about to be stored
};

// Stores the rows of the first worksheet of `path` in table plu in one
// transaction: an item of the same code is updated, any other added with a
// new slot key. More than PLU_IMPORT_MAX_ROWS rows store nothing and give
// TooManyRows. Throws SheetError for a file that cannot be read,
// PluImportRefused for a value the register cannot hold (nothing is stored
// then) and QevError for a failing statement (rolled back).
// Refusals are written in interface language `lang`.
PluImportResult ImportPluSheet(const QString& path, int lang, const PluImportProgress& progress = {});

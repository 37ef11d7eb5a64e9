// The .xlsx writer and the names it gives worksheets.
#include "platform/XlsxWriter.h"

#include "core/Messages.h"
#include "core/Regional.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cmath>
#include <xlsxwriter.h>

// The order of steps matters, because each works on the result of the one before. Apostrophes are
// stripped after the cut, since cutting at 31 can bring an inner apostrophe to the end. The test
// for an empty name comes after both, so a name made only of apostrophes or blanks becomes
// "Sheet". Uniqueness comes last, on the name as it would really be used.
QString ValidSheetName(const QString& wanted, const QStringList& taken)
{
    constexpr int kMax = 31;
    QString name;
    for (const QChar c : wanted) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.category() == QChar::Other_Control)
            name += '_';
        else
            name += c;
    }
    // Lengths count UTF-16 units, so the cut can fall between the two halves of a surrogate pair.
    // A lone first half has no valid UTF-8 form, so it is dropped too and the result is one unit
    // shorter than `max`.
    auto cut = [](QString s, int max) {
        if (s.size() > max) {
            s.truncate(max);
            if (s.back().isHighSurrogate())
                s.chop(1);
        }
        return s;
    };
    name = cut(name, kMax);
    while (name.startsWith('\''))
        name.remove(0, 1);
    while (name.endsWith('\''))
        name.chop(1);
    if (name.trimmed().isEmpty())
        name = "Sheet";
    // "History" is reserved by spreadsheet programs.
    if (name.compare("History", Qt::CaseInsensitive) == 0)
        name += "_";

    auto isTaken = [&](const QString& n) {
        for (const QString& t : taken) {
            if (t.compare(n, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    if (!isTaken(name))
        return name;
    // The suffix counts towards the 31 characters: " (2)" leaves 27 for the name, " (10)" leaves
    // 26. With "sales" taken, "Sales" becomes "Sales (2)". `taken` is finite, so a free number is
    // found.
    for (int i = 2;; ++i) {
        const QString suffix = QString(" (%1)").arg(i);
        QString candidate = cut(name, kMax - suffix.size());
        while (candidate.endsWith('\''))
            candidate.chop(1);
        candidate += suffix;
        if (!isTaken(candidate))
            return candidate;
    }
}

// ---------------------------------------------------------------- writer

namespace {

// A text that already looks like the file format's escape for a character
// (_x0041_) would be read back as that character: escape its underscore.
QString protectEscapes(const QString& text)
{
    if (!text.contains(QLatin1String("_x")))
        return text;
    // Only the leading underscore is replaced and the rest is kept by the capture: "_x0041_"
    // becomes "_x005F_x0041_", which a reader turns back into "_x0041_". The expression is static,
    // so it is compiled once.
    static const QRegularExpression escape("_(x[0-9A-Fa-f]{4}_)");
    QString out = text;
    out.replace(escape, "_x005F_\\1");
    return out;
}

} // namespace

XlsxWriter::XlsxWriter(const QString& path, Mode mode)
    : mPath(path)
{
    lxw_workbook_options options{};
    options.constant_memory = mode == Mode::RowByRow ? LXW_TRUE : LXW_FALSE;
    // Set before the workbook is created and left alone afterwards: a local array would leave the
    // library with a dangling pointer once the constructor returns. For a bare file name the
    // folder is ".".
    mTempFolder = QFile::encodeName(QFileInfo(path).path());
    options.tmpdir = mTempFolder.data();
    mBook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!mBook)
        throw SheetError("Cannot create the workbook " + ShownPath(path, CatalogueLanguage()));
}

XlsxWriter::~XlsxWriter()
{
    // Not closed: nothing was written, only the memory is freed.
    if (mBook)
        lxw_workbook_free(mBook);
}

// Each library call that returns an error code goes through here, except the final close, which
// has to clean up before it throws. `what` becomes the start of the message.
void XlsxWriter::check(int error, const char* what) const
{
    if (error != LXW_NO_ERROR)
        throw SheetError(QString("%1: %2").arg(what, lxw_strerror(static_cast<lxw_error>(error))));
}

// Both pointers are set only between addSheet() and close(). A write outside that span throws here
// and never hands a null worksheet to the library.
lxw_worksheet* XlsxWriter::sheet(const char* what) const
{
    if (!mBook || !mSheet)
        throw SheetError(QString("%1: no worksheet to write to").arg(what));
    return mSheet;
}

// The name is recorded only after the library has accepted the sheet, so a failed call leaves the
// current sheet and the list of taken names as they were. Callers that refer to the sheet later
// need the returned name, as it can differ from `name`.
QString XlsxWriter::addSheet(const QString& name)
{
    if (!mBook)
        throw SheetError("The workbook is already closed");
    const QString valid = ValidSheetName(name, mSheetNames);
    lxw_worksheet* ws = workbook_add_worksheet(mBook, valid.toUtf8().constData());
    if (!ws)
        throw SheetError("Cannot add the worksheet " + valid);
    mSheet = ws;
    mSheetNames << valid;
    return valid;
}

void XlsxWriter::writeText(int row, int column, const QString& text)
{
    lxw_worksheet* ws = sheet("Cannot write a text");
    const QByteArray utf8 = protectEscapes(text).toUtf8();
    check(worksheet_write_string(ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                 utf8.constData(), nullptr),
          "Cannot write a text");
}

void XlsxWriter::writeNumber(int row, int column, double value)
{
    // The file format has no numeric form for infinity or NaN, so these go in as the words
    // QString::number gives, such as "inf" or "nan".
    if (!std::isfinite(value)) {
        writeText(row, column, QString::number(value));
        return;
    }
    lxw_worksheet* ws = sheet("Cannot write a number");
    check(worksheet_write_number(ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value,
                                 nullptr),
          "Cannot write a number");
}

void XlsxWriter::writeNumber(int row, int column, double value, int decimals)
{
    // Outside 0 to 15 decimals the value is written without a number format. Inside it, 0 gives
    // the pattern "0" and 2 gives "0.00".
    if (!std::isfinite(value) || decimals < 0 || decimals > 15) {
        writeNumber(row, column, value);
        return;
    }
    lxw_worksheet* ws = sheet("Cannot write a number");
    // The index is the number of decimals: asking for 3 first makes four entries, three of them
    // still null. The reference below must be taken after the resize, which can move the entries.
    if (mDecimalFormats.size() <= decimals)
        mDecimalFormats.resize(decimals + 1, nullptr);
    lxw_format*& format = mDecimalFormats[decimals];
    if (!format) {
        format = workbook_add_format(mBook);
        const QByteArray pattern = decimals == 0 ? QByteArray("0") : "0." + QByteArray(decimals, '0');
        format_set_num_format(format, pattern.constData());
    }
    check(worksheet_write_number(ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value, format),
          "Cannot write a number");
}

void XlsxWriter::setColumnWidth(int firstColumn, int lastColumn, double width)
{
    lxw_worksheet* ws = sheet("Cannot set a column width");
    check(worksheet_set_column(ws, static_cast<lxw_col_t>(firstColumn), static_cast<lxw_col_t>(lastColumn),
                               width, nullptr),
          "Cannot set a column width");
}

void XlsxWriter::mergeText(int row, int firstColumn, int lastColumn, const QString& text, Align align)
{
    lxw_worksheet* ws = sheet("Cannot merge cells");
    // One format per alignment for the whole workbook.
    lxw_format*& format = align == Align::Centre ? mCentred : mLeft;
    // `format` refers to the member itself, so the format made here is kept for the next merge
    // with the same alignment.
    if (!format) {
        format = workbook_add_format(mBook);
        if (!format)
            throw SheetError("Cannot merge cells: no format");
        format_set_align(format, align == Align::Centre ? LXW_ALIGN_CENTER : LXW_ALIGN_LEFT);
    }
    const QByteArray utf8 = protectEscapes(text).toUtf8();
    const auto r = static_cast<lxw_row_t>(row);
    // The library refuses to merge a single cell, so a range of one column, or a reversed one,
    // becomes a plain text in `firstColumn` with the same alignment.
    if (lastColumn <= firstColumn) {
        check(worksheet_write_string(ws, r, static_cast<lxw_col_t>(firstColumn), utf8.constData(), format),
              "Cannot write a text");
        return;
    }
    check(worksheet_merge_range(ws, r, static_cast<lxw_col_t>(firstColumn), r, static_cast<lxw_col_t>(lastColumn),
                                utf8.constData(), format),
          "Cannot merge cells");
}

void XlsxWriter::close()
{
    if (!mBook)
        return;
    // workbook_close() frees the workbook with its sheets and formats even when it fails. The
    // members are therefore cleared first: the destructor then frees nothing twice, later writes
    // throw in sheet(), and a second close() returns quietly.
    lxw_workbook* book = mBook;
    mBook = nullptr;
    mSheet = nullptr;
    mCentred = nullptr;
    mLeft = nullptr;
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR) {
        // Leave no half-written file behind.
        QFile::remove(mPath);
        throw SheetError(QString("Cannot write %1: %2").arg(mPath, lxw_strerror(e)));
    }
}

/*
 * Writes .xlsx workbooks through libxlsxwriter and reads the first worksheet of an .xlsx or .xls
 * file into a SheetData. Reading starts in ReadFirstSheet, which picks a path by the leading
 * bytes. An .xlsx is unzipped here: relationships lead to the workbook part, then to the sheet,
 * whose cells are resolved against shared strings and styles loaded beforehand. An .xls goes to a
 * child process whose program and wait are process-wide settings. Writing needs addSheet() before
 * the first cell and close() at the end, because close() produces the file. Failures surface as
 * SheetError.
 */
#include "platform/Spreadsheet.h"

#include "core/RegularFile.h"
#include "platform/XlsFile.h"

#include <QCoreApplication>
#include <QDate>
#include <QDeadlineTimer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QXmlStreamReader>

#include <functional>
#include <cmath>
#include <memory>
#include <sys/resource.h>
#include <xlsxwriter.h>
#include <zip.h>

// ---------------------------------------------------------------- names

QString ValidSheetName(const QString& wanted, const QStringList& taken)
{
    // Spreadsheet programs allow 31 characters in a sheet name; the count here is in UTF-16 units,
    // as QString counts.
    constexpr int kMax = 31;
    QString name;
    for (const QChar c : wanted) {
        if (QStringLiteral("[]:*?/\\").contains(c) || c.category() == QChar::Other_Control)
            name += '_';
        else
            name += c;
    }
    // Cutting can split a character outside the basic plane. Thirty letters and an emoji make 32
    // units; cut to 31 they end in half a pair, which is dropped, leaving 30.
    auto cut = [](QString s, int max) {
        if (s.size() > max) {
            s.truncate(max);
            if (s.back().isHighSurrogate())
                s.chop(1);
        }
        return s;
    };
    // The cut comes before the apostrophes are stripped, because it may bring one to the end.
    // Stripping only shortens the name, so the limit still holds.
    name = cut(name, kMax);
    while (name.startsWith('\''))
        name.remove(0, 1);
    while (name.endsWith('\''))
        name.chop(1);
    // A name that was empty, blank or made of apostrophes has nothing usable left at this point.
    if (name.trimmed().isEmpty())
        name = "Sheet";
    // "History" is reserved by spreadsheet programs.
    if (name.compare("History", Qt::CaseInsensitive) == 0)
        name += "_";

    // Spreadsheet programs take "Data" and "data" for the same sheet, so the comparison ignores
    // case.
    auto isTaken = [&](const QString& n) {
        for (const QString& t : taken) {
            if (t.compare(n, Qt::CaseInsensitive) == 0)
                return true;
        }
        return false;
    };
    if (!isTaken(name))
        return name;
    // With "Sales" and "sales (2)" taken, "Sales" becomes "Sales (3)". The loop ends because each
    // number gives a new candidate and the list of taken names is finite.
    for (int i = 2;; ++i) {
        const QString suffix = QString(" (%1)").arg(i);
        // The base is shortened to make room for the suffix: " (2)" takes 4 units and leaves 27.
        // Each round starts from the full name again, so suffixes do not pile up.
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
    // "_x0041_" is stored as "_x005F_x0041_". A reader turns the leading _x005F_ back into an
    // underscore and finds the original text, where the bare form would have come back as "A".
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
    // In constant memory mode the library holds just the current row and flushes it when a later
    // one begins, so RowByRow callers must write their cells in row order.
    options.constant_memory = mode == Mode::RowByRow ? LXW_TRUE : LXW_FALSE;
    mBook = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!mBook)
        throw SheetError("Cannot create the workbook " + path);
}

// close() clears mBook before it hands the workbook to the library, so the memory is not freed
// twice.
XlsxWriter::~XlsxWriter()
{
    // Not closed: nothing was written, only the memory is freed.
    if (mBook)
        lxw_workbook_free(mBook);
}

// Turns a libxlsxwriter return code into an exception; `what` opens the message and says which
// step failed.
void XlsxWriter::check(int error, const char* what) const
{
    if (error != LXW_NO_ERROR)
        throw SheetError(QString("%1: %2").arg(what, lxw_strerror(static_cast<lxw_error>(error))));
}

// Both pointers are null after close(), so a late write ends in an exception instead of touching
// freed memory.
lxw_worksheet* XlsxWriter::sheet(const char* what) const
{
    if (!mBook || !mSheet)
        throw SheetError(QString("%1: no worksheet to write to").arg(what));
    return mSheet;
}

// Makes the new sheet the target of the writes that follow. The returned name is the one really
// used and may differ from the wanted one, so callers that refer to the sheet must keep it.
QString XlsxWriter::addSheet(const QString& name)
{
    if (!mBook)
        throw SheetError("The workbook is already closed");
    const QString valid = ValidSheetName(name, mSheetNames);
    lxw_worksheet* ws = workbook_add_worksheet(mBook, valid.toUtf8().constData());
    if (!ws)
        throw SheetError("Cannot add the worksheet " + valid);
    mSheet = ws;
    // Recorded after the library has accepted the sheet, so that the next call to ValidSheetName
    // avoids this name and a failed attempt does not block it.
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
    // A number cell has no form for infinity or NaN, so such a value is stored as the text "inf"
    // or "nan".
    if (!std::isfinite(value)) {
        writeText(row, column, QString::number(value));
        return;
    }
    lxw_worksheet* ws = sheet("Cannot write a number");
    check(worksheet_write_number(ws, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column), value,
                                 nullptr),
          "Cannot write a number");
}

// Columns count from 0 and both ends are included; the width is in characters, as libxlsxwriter
// measures it.
void XlsxWriter::setColumnWidth(int firstColumn, int lastColumn, double width)
{
    lxw_worksheet* ws = sheet("Cannot set a column width");
    check(worksheet_set_column(ws, static_cast<lxw_col_t>(firstColumn), static_cast<lxw_col_t>(lastColumn),
                               width, nullptr),
          "Cannot set a column width");
}

void XlsxWriter::close()
{
    // A second close() does nothing, so closing twice does no harm.
    if (!mBook)
        return;
    // workbook_close() frees the workbook whether it succeeds or fails. The members are cleared
    // first, so that the destructor does not free it again when the exception below is thrown.
    lxw_workbook* book = mBook;
    mBook = nullptr;
    mSheet = nullptr;
    const lxw_error e = workbook_close(book);
    if (e != LXW_NO_ERROR) {
        // Leave no half-written file behind.
        QFile::remove(mPath);
        throw SheetError(QString("Cannot write %1: %2").arg(mPath, lxw_strerror(e)));
    }
}

// ---------------------------------------------------------------- cells

QString SheetCell::toText() const
{
    switch (kind) {
    case Empty:
        return {};
    case Text:
    case Error:
        return text;
    case Boolean:
        return number != 0 ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Number:
        break;
    }
    if (!std::isfinite(number))
        return QString::number(number);
    // 42.0 gives "42", and -0.0 gives "0" because it passes through an integer. The bound keeps
    // the cast far inside the range of qint64; 1e15 itself falls through and gives "1e+15".
    if (number == std::floor(number) && std::fabs(number) < 1e15)
        return QString::number(static_cast<qint64>(number));
    // Fifteen significant digits hide the rounding noise of binary fractions: 0.1 + 0.2 gives
    // "0.3", not "0.30000000000000004".
    return QString::number(number, 'g', 15);
}

// Rows differ in length, and a position outside them reads as an empty cell. A reference to a
// stored cell holds only until setCell() changes the data, since growing a row can move its cells.
const SheetCell& SheetData::cell(int row, int column) const
{
    // Static because a reference to it is returned and must outlive the call.
    static const SheetCell empty;
    if (row < 0 || row >= mRows.size())
        return empty;
    const QVector<SheetCell>& r = mRows[row];
    if (column < 0 || column >= r.size())
        return empty;
    return r[column];
}

// Grows the sheet just as far as the cell needs. Rows skipped on the way stay without cells, and a
// second value for the same position replaces the first. Negative positions are ignored.
void SheetData::setCell(int row, int column, const SheetCell& cell)
{
    if (row < 0 || column < 0)
        return;
    if (row >= mRows.size())
        mRows.resize(row + 1);
    QVector<SheetCell>& r = mRows[row];
    if (column >= r.size()) {
        // Counts slots, not filled cells, so the padding before a far column counts too: a row of
        // 3 cells given a value in column 9 grows to 10 and adds 7.
        mStoredCells += column + 1 - r.size();
        r.resize(column + 1);
    }
    r[column] = cell;
}

// ---------------------------------------------------------------- dates

namespace {

enum class DateKind { None, Date, Time, DateTime };

// Ids with a fixed meaning need no format text in the file, so their kind comes from this table:
// 14 is a date, 20 a time, 22 both. An id not listed leaves the value a plain number.
DateKind builtInDateKind(int id)
{
    switch (id) {
    case 14: case 15: case 16: case 17:
    case 27: case 28: case 29: case 30: case 31: case 36:
    case 50: case 51: case 52: case 53: case 54: case 57: case 58:
        return DateKind::Date;
    case 18: case 19: case 20: case 21: case 45: case 46: case 47:
    case 32: case 33: case 34: case 35: case 55: case 56:
        return DateKind::Time;
    case 22:
        return DateKind::DateTime;
    default:
        return DateKind::None;
    }
}

// What a number format shows: its first section with quoted texts,
// escaped characters and bracketed colours or conditions left out.
DateKind formatDateKind(const QString& code)
{
    // The letter m means month or minute depending on the letters around it, so it is merely noted
    // during the scan and settled after it.
    bool time = false, date = false, month = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == ';')
            break;
        if (c == '"') {
            // Jumps to the closing quote, so that the d and s in 0 "days" do not count as day and
            // second. Without a closing quote the scan stops and keeps what it has found.
            const int end = code.indexOf('"', i + 1);
            if (end < 0)
                break;
            i = end;
        } else if (c == '\\' || c == '_' || c == '*') {
            // A backslash shows the next character as it is, an underscore leaves a space of its
            // width and an asterisk repeats it. In each case that character is no date code and is
            // stepped over.
            ++i;
        } else if (c == '[') {
            const int end = code.indexOf(']', i + 1);
            if (end < 0)
                break;
            // [h]:mm is a time because of its bracket; [Red] or [$-409] says nothing about the
            // kind and is passed over.
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            if (!inside.isEmpty() && (inside[0] == 'h' || inside[0] == 'm' || inside[0] == 's'))
                time = true;  // elapsed time
            i = end;
        } else if (c == 'a' && code.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            // The marker is taken as a whole, so its m is not noted as a month. Four steps here
            // and one from the loop pass its five characters.
            time = true;
            i += 4;
        } else if (c == 'h' || c == 's') {
            time = true;
        } else if (c == 'y' || c == 'd') {
            date = true;
        } else if (c == 'm') {
            month = true;
        }
    }
    // Without an hour or second an m must be a month: "mmm" is a date, "h:mm" a time. In "d/m
    // h:mm" the d already makes it a date, so the result is both.
    if (month && !time)
        date = true;
    if (date && time)
        return DateKind::DateTime;
    if (date)
        return DateKind::Date;
    return time ? DateKind::Time : DateKind::None;
}

} // namespace

// Gives the text of a date or time, or an empty text when the format shows neither or the serial
// lies outside the calendar; the caller then keeps the number as it is.
QString DateCellText(double serial, int formatId, const QString& formatCode, bool date1904)
{
    // A format text from the file takes precedence over the built-in meaning of the id.
    const DateKind kind = formatCode.isEmpty() ? builtInDateKind(formatId) : formatDateKind(formatCode);
    // The last day spreadsheet programs show, 9999-12-31.
    if (kind == DateKind::None || !std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return {};
    // The whole part counts days and the fraction is the time of day: 45000.5 is day 45000 and
    // 43200 seconds, which is 2023-03-15 12:00:00.
    qint64 days = static_cast<qint64>(std::floor(serial));
    qint64 seconds = std::llround((serial - static_cast<double>(days)) * 86400.0);
    // Rounding can fill up the day: 1.999999 gives 86399.91 seconds, rounded to 86400. That is
    // carried over as midnight of the next day, since 24:00:00 is no time of day.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const QString time = QString::asprintf("%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60),
                                           int(seconds % 60));
    // A pure time format leaves the day count out, so 1.5 and 0.5 both give 12:00:00.
    if (kind == DateKind::Time)
        return time;
    // In the 1900 system 59 is 1900-02-28, 60 the false leap day and 61 is 1900-03-01; 0 comes out
    // as 1899-12-31. The 1904 system starts at 0 for 1904-01-01 and has no such gap.
    QString date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days).toString(Qt::ISODate);
    } else if (days == 60) {
        date = QStringLiteral("1900-02-29");  // the day the 1900 system counts that never was
    } else {
        // Day 1 is 1900-01-01; past the false leap day the count is one ahead.
        date = QDate(1899, 12, 31).addDays(days > 60 ? days - 1 : days).toString(Qt::ISODate);
    }
    return kind == DateKind::DateTime ? date + ' ' + time : date;
}

// ---------------------------------------------------------------- .xlsx

namespace {

// The bounds of the file format itself. A position beyond them means a damaged file, while
// SheetLimits are the caller's own, usually tighter, bounds and are handled separately.
constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;

// Returns the exception instead of throwing it, so that the throw stays visible where it happens.
SheetError damaged(const QString& what)
{
    return SheetError("The workbook is damaged or not a spreadsheet file: " + what);
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Characters that the format writes as _xHHHH_ (control characters, and
// the underscore of a literal "_x....._").
QString unescapeText(const QString& s)
{
    if (!s.contains(QLatin1String("_x")))
        return s;
    // One pass from left to right, and what has been decoded is not looked at again:
    // "_x005F_x0041_" gives "_x0041_", not "A".
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        // The length check comes first, since an escape takes seven units and may be cut off at
        // the end of the text. Anything that is not a complete escape is copied unchanged.
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            uint code = 0;
            bool hex = true;
            for (int k = i + 2; k < i + 6 && hex; ++k) {
                const int digit = hexDigit(s[k]);
                hex = digit >= 0;
                // A bad digit puts -1 into the sum, but it also clears `hex`, so that sum is not
                // used.
                code = code * 16 + static_cast<uint>(digit);
            }
            if (hex) {
                out += QChar(static_cast<char16_t>(code));
                // Six steps here and one from the loop pass the seven units of the escape.
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// A text between two tags longer than any cell could need, refused before
// the XML reader gathers it into one piece of memory. Fed the part's bytes
// in order, a chunk at a time.
class TextRunGuard {
public:
    explicit TextRunGuard(const QString& name)
        : mName(name)
    {
    }
    // Counts the bytes between a '>' and the next '<'. The bound allows ten bytes for an entity
    // times the seven units of an escape such as _x000D_, for every character a cell may hold.
    void feed(const char* p, qsizetype n)
    {
        // An entity such as &#x10FFFF; takes ten bytes for one character.
        constexpr qsizetype kMaxRun = 10 * 7 * qsizetype(kMaxCellTextChars);
        const char* end = p + n;
        while (p < end) {
            if (mInTag) {
                const char* gt = static_cast<const char*>(memchr(p, '>', size_t(end - p)));
                if (!gt)
                    return;
                mInTag = false;
                mRun = 0;
                p = gt + 1;
                continue;
            }
            const char* lt = static_cast<const char*>(memchr(p, '<', size_t(end - p)));
            // The count carries over from one call to the next: 40000 bytes at the end of one
            // chunk and 30000 at the start of the next make a run of 70000.
            mRun += (lt ? lt : end) - p;
            if (mRun > kMaxRun)
                throw SheetError(QString("The workbook part %1 holds a text longer than a cell may hold (%2 characters)")
                                     .arg(mName)
                                     .arg(kMaxCellTextChars));
            if (!lt)
                return;
            mInTag = true;
            p = lt + 1;
        }
    }

private:
    QString mName;
    qsizetype mRun = 0;
    bool mInTag = false;
};

class ZipArchive {
public:
    ZipArchive(const QString& path, qint64 maxPartBytes)
        : mMaxPartBytes(maxPartBytes)
    {
        int code = 0;
        mZip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!mZip) {
            // The message belongs to `err`, so it is copied into a QString before zip_error_fini()
            // releases it. Throwing here skips the destructor, so zip_discard() does not see the
            // null handle.
            zip_error_t err;
            zip_error_init_with_code(&err, code);
            const QString text = QString::fromUtf8(zip_error_strerror(&err));
            zip_error_fini(&err);
            throw damaged(text);
        }
    }
    // Discarding closes the archive without writing anything back.
    ~ZipArchive() { zip_discard(mZip); }
    // A copy would close the same handle a second time.
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool has(const QString& name) const
    {
        // Part names in these packages are compared without regard to case; read() and stream()
        // look names up in the same way.
        return zip_name_locate(mZip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }

    // A part's bytes, read no further than the size limit whatever the
    // archive's directory claims.
    QByteArray read(const QString& name) const
    {
        const zip_int64_t index = zip_name_locate(mZip, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0)
            throw damaged("part " + name + " is missing");
        zip_file_t* f = zip_fopen_index(mZip, static_cast<zip_uint64_t>(index), 0);
        if (!f)
            throw damaged("part " + name + ": " + QString::fromUtf8(zip_strerror(mZip)));
        // Closes the part on every way out, the exceptions below included.
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(f, zip_fclose);
        QByteArray data;
        char buffer[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
            if (n < 0)
                throw damaged("part " + name + ": " + QString::fromUtf8(zip_file_strerror(f)));
            if (n == 0)
                break;
            // Checked before the bytes are added, so the buffer stays within the limit even for a
            // small archive that unpacks to a huge part.
            if (data.size() + n > mMaxPartBytes)
                throw SheetError(QString("The workbook part %1 is larger than %2 MiB unpacked")
                                     .arg(name)
                                     .arg(mMaxPartBytes / (1024 * 1024)));
            data.append(buffer, static_cast<int>(n));
        }
        // The whole part is in memory here, but no XML reader has seen it yet, and that is the
        // step the guard has to precede.
        TextRunGuard(name).feed(data.constData(), data.size());
        return data;
    }

    // Hands a part's bytes to `take` a chunk at a time until it returns
    // false or the part ends; the size limit holds as for read().
    void stream(const QString& name, const std::function<bool(const QByteArray&)>& take) const
    {
        const zip_int64_t index = zip_name_locate(mZip, name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0)
            throw damaged("part " + name + " is missing");
        zip_file_t* f = zip_fopen_index(mZip, static_cast<zip_uint64_t>(index), 0);
        if (!f)
            throw damaged("part " + name + ": " + QString::fromUtf8(zip_strerror(mZip)));
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(f, zip_fclose);
        char buffer[65536];
        qint64 total = 0;
        // One guard for the whole part, because a text may run across several chunks.
        TextRunGuard guard(name);
        for (;;) {
            const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
            if (n < 0)
                throw damaged("part " + name + ": " + QString::fromUtf8(zip_file_strerror(f)));
            if (n == 0)
                return;
            total += n;
            if (total > mMaxPartBytes)
                throw SheetError(QString("The workbook part %1 is larger than %2 MiB unpacked")
                                     .arg(name)
                                     .arg(mMaxPartBytes / (1024 * 1024)));
            // The guard sees the chunk before `take` does, so an oversized text is refused before
            // the XML reader collects it.
            guard.feed(buffer, n);
            // The QByteArray only points at `buffer`, which the next round overwrites, so `take`
            // may use it during the call but must copy what it wants to keep.
            if (!take(QByteArray::fromRawData(buffer, static_cast<int>(n))))
                return;
        }
    }

private:
    zip_t* mZip = nullptr;
    qint64 mMaxPartBytes;
};

// Every XML part is read through this: no document type declarations (so
// no entities of the file's own), and a parse error is a damaged file.
class PartReader : public QXmlStreamReader {
public:
    PartReader(const QByteArray& data, const QString& name)
        : QXmlStreamReader(data), mName(name)
    {
    }
    // Stands in for readNext() in the token loops: a parse error becomes an exception at the token
    // where it occurs, so those loops need not test for one.
    TokenType next()
    {
        const TokenType t = readNext();
        if (t == DTD)
            throw SheetError("The workbook part " + mName + " declares a document type; it is not read");
        if (t == Invalid)
            throw damaged(mName + ": " + errorString());
        return t;
    }
    // Compares the local name alone, so a file that puts a prefix on its elements is read just the
    // same.
    bool isStart(const char* localName) const { return isStartElement() && name() == QLatin1String(localName); }
    bool isEnd(const char* localName) const { return isEndElement() && name() == QLatin1String(localName); }
    // Skips attributes with a namespace, so that "id" does not pick up r:id. A missing attribute
    // and an empty one both give an empty text.
    QString attr(const char* localName) const
    {
        for (const QXmlStreamAttribute& a : attributes()) {
            if (a.name() == QLatin1String(localName) && a.namespaceUri().isEmpty())
                return a.value().toString();
        }
        return {};
    }
    // The relationship id attribute (r:id), whatever its prefix.
    QString relId() const
    {
        for (const QXmlStreamAttribute& a : attributes()) {
            // The ending is compared because the transitional and strict forms of the format use
            // different namespace addresses that both end in this word.
            if (a.name() == QLatin1String("id") && a.namespaceUri().endsWith(QLatin1String("relationships")))
                return a.value().toString();
        }
        return {};
    }
    // The text of the current element and all its children.
    QString elementText()
    {
        QString text;
        // The caller has just read the start tag, which is the one level counted here. The loop
        // leaves the reader on the matching end tag, so the caller goes on behind the element.
        int depth = 1;
        while (depth > 0) {
            const TokenType t = next();
            if (t == StartElement)
                ++depth;
            else if (t == EndElement)
                --depth;
            else if (t == Characters)
                appendCapped(text, this->text());
            else if (t == EndDocument)
                throw damaged(mName + ": unexpected end");
        }
        return text;
    }
    // Rich text (a shared string or an inline string): the runs' texts in
    // order, without the phonetic guides.
    QString richText()
    {
        QString text;
        int depth = 1;
        int phonetic = 0;
        while (depth > 0) {
            const TokenType t = next();
            if (t == StartElement) {
                if (name() == QLatin1String("rPh")) {
                    ++phonetic;
                    ++depth;
                } else if (name() == QLatin1String("t")) {
                    // elementText() also consumes the end tag of the t element, so `depth` is not
                    // raised for it. The text inside a phonetic guide has to be read as well, to
                    // get past it, and is then dropped.
                    const QString part = elementText();
                    if (phonetic == 0)
                        appendCapped(text, part);
                } else {
                    ++depth;
                }
            } else if (t == EndElement) {
                if (name() == QLatin1String("rPh"))
                    --phonetic;
                --depth;
            } else if (t == EndDocument) {
                throw damaged(mName + ": unexpected end");
            }
        }
        // Escapes are decoded once the runs are joined, and the real limit is applied after that.
        // A cell full of _x000D_ is seven times as long while it is gathered and still fits.
        return capped(unescapeText(text));
    }
    // Returns the text unchanged or throws, so it also serves as a mere check whose result is
    // ignored.
    static QString capped(const QString& text)
    {
        if (text.size() > kMaxCellTextChars)
            throw SheetError(QString("A cell holds more than %1 characters; spreadsheet programs allow no more")
                                 .arg(kMaxCellTextChars));
        return text;
    }
    // Called after a token loop, since atEnd() is true after an error as well as at the end of the
    // document.
    void finish()
    {
        if (hasError())
            throw damaged(mName + ": " + errorString());
    }

private:
    static void appendCapped(QString& text, QStringView part)
    {
        // Tested before appending, so the text being gathered stays within this bound however many
        // pieces it arrives in.
        if (text.size() + part.size() > kMaxTextUnits)
            throw SheetError(QString("A cell holds more than %1 characters; spreadsheet programs allow no more")
                                 .arg(kMaxCellTextChars));
        text += part;
    }
    // Escapes such as _x000D_ take seven units for one character.
    static constexpr int kMaxTextUnits = 7 * kMaxCellTextChars;

    QString mName;
};


struct Relationship {
    QString type;
    QString target;  // resolved part name
};

// Keeps the slash, so a name can be appended directly: "xl/workbook.xml" gives "xl/", and a part
// at the top gives an empty text.
QString folderOf(const QString& partName)
{
    const int slash = partName.lastIndexOf('/');
    return slash < 0 ? QString() : partName.left(slash + 1);
}

// A relationship target as a part name inside the archive. Targets that
// leave the archive are refused.
QString resolvePart(const QString& folder, const QString& target)
{
    // Decoded before the path is split, so that an encoded ".." is seen as one. From "xl/", the
    // target "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml", "/xl/styles.xml" gives
    // "xl/styles.xml" and "../a.xml" gives "a.xml".
    const QString decoded = QUrl::fromPercentEncoding(target.toUtf8());
    QString path = decoded.startsWith('/') ? decoded.mid(1) : folder + decoded;
    QStringList parts;
    for (const QString& seg : path.split('/')) {
        if (seg.isEmpty() || seg == ".")
            continue;
        if (seg == "..") {
            if (parts.isEmpty())
                throw damaged("a relationship points outside the workbook: " + target);
            parts.removeLast();
            continue;
        }
        parts << seg;
    }
    if (parts.isEmpty())
        throw damaged("an empty relationship target");
    return parts.join('/');
}

// The relationships of a part, by id.
QHash<QString, Relationship> readRelationships(const ZipArchive& zip, const QString& partName)
{
    // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels"; an empty part name gives
    // "_rels/.rels", the relationships of the package itself.
    const QString relsName = folderOf(partName) + "_rels/" + partName.mid(folderOf(partName).size()) + ".rels";
    QHash<QString, Relationship> rels;
    // A part without relationships has no such file, which is no error here; the caller decides
    // whether it misses something.
    if (!zip.has(relsName))
        return rels;
    PartReader x(zip.read(relsName), relsName);
    while (!x.atEnd()) {
        x.next();
        if (x.isStart("Relationship")) {
            // An external target is an address outside the archive, not a part name, so it is left
            // out before resolvePart() could take it for one.
            if (x.attr("TargetMode").compare("External", Qt::CaseInsensitive) == 0)
                continue;
            const QString target = x.attr("Target");
            if (target.isEmpty())
                continue;
            rels.insert(x.attr("Id"), {x.attr("Type"), resolvePart(folderOf(partName), target)});
        }
    }
    x.finish();
    return rels;
}

// The type is matched by its ending because its beginning differs between forms of the format. The
// pointer leads into `rels` and holds while that hash is unchanged; with several matches, which
// one is returned is not defined.
const Relationship* findByType(const QHash<QString, Relationship>& rels, const char* typeSuffix)
{
    for (auto it = rels.cbegin(); it != rels.cend(); ++it) {
        if (it->type.endsWith(QLatin1String(typeSuffix)))
            return &it.value();
    }
    return nullptr;
}

QVector<QString> readSharedStrings(const ZipArchive& zip, const QString& partName, const SheetLimits& limits)
{
    QVector<QString> strings;
    PartReader x(zip.read(partName), partName);
    while (!x.atEnd()) {
        x.next();
        if (x.isStart("si")) {
            if (strings.size() >= limits.maxSharedStrings)
                throw SheetError(QString("The workbook holds more than %1 texts").arg(limits.maxSharedStrings));
            // Cells refer to these texts by position, so an empty one is kept as well; leaving it
            // out would shift all that follow.
            strings.push_back(x.richText());
        }
    }
    x.finish();
    return strings;
}

// "BC12" -> column 54 (from 1); 0 when the reference has no column letters.
int columnOfReference(const QString& ref)
{
    // The letters are digits of base 26 without a zero: "AB7" gives 1, then 1 * 26 + 2 = 28. "XFD"
    // gives 16384, the last column of a worksheet.
    int column = 0;
    int letters = 0;
    for (const QChar c : ref) {
        const char16_t u = c.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        // A fourth letter is refused before the sum can grow out of range. Three letters still
        // reach 18278 for "ZZZ", so the caller has to test the upper bound itself.
        if (++letters > 3)
            return -1;
        column = column * 26 + (u - 'A' + 1);
    }
    return column;
}

// Number formats of the cells, to tell dates from numbers.
struct CellStyles {
    QVector<int> xfFormat;         // by the cell's style index
    QHash<int, QString> codes;     // custom format texts by format id
    bool date1904 = false;

    QString dateText(double value, int style) const
    {
        // A style index the workbook does not define counts as no date format, and the value stays
        // a number.
        if (style < 0 || style >= xfFormat.size())
            return {};
        const int id = xfFormat[style];
        // An id without a format text gives an empty one here, and that sends DateCellText to the
        // built-in ids.
        return DateCellText(value, id, codes.value(id), date1904);
    }
};

// An ISO date of a t="d" cell as the date text of the other cells.
QString isoDateText(const QString& value)
{
    // "2024-03-05T14:30:00Z" gives "2024-03-05 14:30:00": the T is skipped and whatever follows
    // the seconds is dropped. Midnight gives the date alone.
    const QString v = value.trimmed();
    const QString date = v.left(10);
    // A value that does not begin with a full date, such as a bare time, is passed on as it
    // stands.
    if (!QDate::fromString(date, Qt::ISODate).isValid())
        return v;
    QString time = v.mid(11, 8);
    if (time.isEmpty() || time == QLatin1String("00:00:00"))
        return date;
    return date + ' ' + time;
}

SheetCell makeCell(const QString& type, const QString& value, bool hasValue, const QString& inlineText,
                   const QVector<QString>& shared, const CellStyles& styles, int style)
{
    SheetCell cell;
    // Comes before the test for a value, because an inline text sits in its own element and such a
    // cell has no v.
    if (type == QLatin1String("inlineStr")) {
        cell.kind = SheetCell::Text;
        cell.text = inlineText;
        return cell;
    }
    if (!hasValue)
        return cell;
    // Applied to every kind of value before it is interpreted; the result is not needed.
    PartReader::capped(value);
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        // An index without a text is treated as damage, because a blank cell in its place would
        // hide the loss.
        if (!ok || index < 0 || index >= shared.size())
            throw damaged("a cell refers to text " + value + ", which does not exist");
        cell.kind = SheetCell::Text;
        cell.text = shared[index];
    } else if (type == QLatin1String("str")) {
        cell.kind = SheetCell::Text;
        // This text comes straight from the cell, so its escapes are still to be decoded. Shared
        // and inline texts were decoded by richText().
        cell.text = PartReader::capped(unescapeText(value));
    } else if (type == QLatin1String("d")) {
        cell.kind = SheetCell::Text;
        cell.text = isoDateText(value);
    } else if (type == QLatin1String("b")) {
        cell.kind = SheetCell::Boolean;
        const QString v = value.trimmed();
        cell.number = (v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) ? 1 : 0;
    } else if (type == QLatin1String("e")) {
        cell.kind = SheetCell::Error;
        cell.text = value;
    } else {
        // Cells without a type, marked as numbers or of an unknown type end up here.
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (ok) {
            // Dates are stored as plain numbers and only the style tells them apart: 45000 in
            // format 14 becomes the text "2023-03-15", in a general format it stays a number.
            const QString date = styles.dateText(number, style);
            if (date.isEmpty()) {
                cell.kind = SheetCell::Number;
                cell.number = number;
            } else {
                cell.kind = SheetCell::Text;
                cell.text = date;
            }
        } else if (!value.trimmed().isEmpty()) {
            // A value that cannot be read as a number is kept as text and not lost; one of blanks
            // alone leaves the cell empty.
            cell.kind = SheetCell::Text;
            cell.text = PartReader::capped(value);
        }
    }
    return cell;
}

// Keeps a current row and column that explicit references set and missing ones advance by one.
// Shared texts and styles must be loaded before, since each cell is turned into its final value as
// it is read.
void readSheet(const ZipArchive& zip, const QString& partName, const QVector<QString>& shared,
               const CellStyles& styles, const SheetLimits& limits, SheetData& data)
{
    PartReader x(zip.read(partName), partName);
    bool inData = false;
    int row = 0;     // from 1
    int column = 0;  // from 1
    while (!x.atEnd()) {
        x.next();
        if (x.isStart("sheetData")) {
            inData = true;
        } else if (x.isEnd("sheetData")) {
            break;
        } else if (inData && x.isStart("row")) {
            const QString r = x.attr("r");
            if (r.isEmpty()) {
                ++row;
            } else {
                bool ok = false;
                row = r.toInt(&ok);
                if (!ok)
                    throw damaged("a row number " + r);
            }
            if (row < 1 || row > kMaxSheetRows)
                throw damaged(QString("row %1 lies outside a worksheet").arg(row));
            // Past the caller's row limit the rows read so far are kept and the result is marked
            // as cut off, whereas a row outside the format is an error.
            if (row > limits.maxRows) {
                data.setTruncated();
                break;
            }
            // Cells without a reference count from column A again in each row.
            column = 0;
        } else if (inData && x.isStart("c")) {
            if (row == 0)
                throw damaged("a cell outside a row");
            const QString ref = x.attr("r");
            if (ref.isEmpty()) {
                ++column;
            } else {
                // Only the letters count; the row comes from the enclosing row element. A result
                // below 1 covers both a reference without letters and one with too many.
                column = columnOfReference(ref);
                if (column < 1)
                    throw damaged("a cell reference " + ref);
            }
            if (column > kMaxSheetColumns)
                throw damaged("a cell reference " + ref);
            const QString type = x.attr("t");
            const QString styleText = x.attr("s");
            // A cell without a style uses the first one, as the format defines.
            const int style = styleText.isEmpty() ? 0 : styleText.toInt();
            QString value;
            QString inlineText;
            bool hasValue = false;
            bool formula = false;
            // Reads the cell through to its end tag. Each child is consumed whole, so its contents
            // reach neither this loop's test for the end nor the outer loop.
            while (true) {
                const auto t = x.next();
                if (t == QXmlStreamReader::EndElement && x.name() == QLatin1String("c"))
                    break;
                if (t == QXmlStreamReader::EndDocument)
                    throw damaged(partName + ": unexpected end");
                if (t != QXmlStreamReader::StartElement)
                    continue;
                if (x.name() == QLatin1String("v")) {
                    value = x.elementText();
                    hasValue = true;
                } else if (x.name() == QLatin1String("is")) {
                    inlineText = x.richText();
                } else if (x.name() == QLatin1String("f")) {
                    formula = true;
                    // The formula itself is not used, but it has to be read to get past it.
                    x.elementText();
                } else {
                    x.elementText();  // formula and extensions: not needed
                }
            }
            // Tested after the cell has been read through, so the reader already stands behind it
            // when the loop goes on.
            if (column > limits.maxColumns)
                continue;
            // A formula is stored with its last result; without one there
            // is nothing to import in its place.
            if (formula && !hasValue && type != QLatin1String("inlineStr"))
                throw SheetError(QString("The result of the formula in cell %1 cannot be read").arg(ref));
            const SheetCell cell = makeCell(type, value, hasValue, inlineText, shared, styles, style);
            // Cells that carry a format but no value are not stored, so they do not widen their
            // row.
            if (cell.isEmpty())
                continue;
            // The file counts from 1, SheetData from 0.
            data.setCell(row - 1, column - 1, cell);
            if (data.storedCells() > limits.maxCells)
                throw SheetError(QString("The worksheet holds more than %1 cells").arg(limits.maxCells));
        }
    }
    x.finish();
}

CellStyles readStyles(const ZipArchive& zip, const QString& partName)
{
    CellStyles styles;
    PartReader x(zip.read(partName), partName);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.next();
        if (x.isStart("numFmt")) {
            bool ok = false;
            const int id = x.attr("numFmtId").toInt(&ok);
            if (ok)
                styles.codes.insert(id, x.attr("formatCode"));
        } else if (x.isStart("cellXfs")) {
            // Other lists in the styles part hold xf elements too, but a cell's style index counts
            // those in cellXfs alone.
            inCellXfs = true;
        } else if (x.isEnd("cellXfs")) {
            inCellXfs = false;
        } else if (inCellXfs && x.isStart("xf")) {
            if (styles.xfFormat.size() >= 65536)
                throw SheetError("The workbook holds more cell formats than spreadsheet programs allow");
            // An entry without a readable format id is added as 0 and not skipped, because cells
            // find their format by position.
            styles.xfFormat << x.attr("numFmtId").toInt();
        }
    }
    x.finish();
    return styles;
}

// Streams the sheet and refuses it once its first column has been filled
// from row 1 down past `maxRows`; keeps nothing but a few counters.
void refuseLongFirstColumn(const ZipArchive& zip, const QString& partName, int maxRows)
{
    // A plain reader and not a PartReader: it is fed chunk by chunk and meets the end of its input
    // between chunks, which PartReader would report as damage.
    QXmlStreamReader x;
    int row = 0;          // current row, from 1
    int filledTo = 0;     // rows 1..filledTo have a first-column value
    int column = 0;        // current cell's column, from 1
    bool inFirst = false;  // inside a cell of column A
    zip.stream(partName, [&](const QByteArray& chunk) {
        x.addData(chunk);
        while (!x.atEnd()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::DTD)
                throw SheetError("The workbook part " + partName + " declares a document type; it is not read");
            if (t == QXmlStreamReader::Invalid) {
                // Input that stops in the middle is normal here; parsing resumes once the next
                // chunk has been added.
                if (x.error() == QXmlStreamReader::PrematureEndOfDocumentError)
                    return true;  // wants the next chunk
                throw damaged(partName + ": " + x.errorString());
            }
            if (t == QXmlStreamReader::StartElement) {
                const auto name = x.name();
                if (name == QLatin1String("row")) {
                    const auto r = x.attributes().value(QLatin1String("r"));
                    row = r.isEmpty() ? row + 1 : r.toInt();
                    column = 0;
                    // With column A filled to row 3, the arrival of row 5 shows that row 4 has no
                    // value. The unbroken run is over, so reading stops and the sheet is not
                    // refused.
                    if (row != filledTo + 1)
                        return false;  // a row without a value in column A lies before it
                } else if (name == QLatin1String("c")) {
                    const auto ref = x.attributes().value(QLatin1String("r"));
                    column = ref.isEmpty() ? column + 1 : columnOfReference(ref.toString());
                    // Looked up once per cell, so the v and t elements inside need no reference of
                    // their own.
                    inFirst = column == 1;
                } else if (inFirst && (name == QLatin1String("v") || name == QLatin1String("t"))) {
                    const QString text = x.readElementText(QXmlStreamReader::IncludeChildElements);
                    // Blank text does not count as a value. A cell with several text runs comes
                    // here more than once, but its row is counted once.
                    if (!text.trimmed().isEmpty() && filledTo < row)
                        filledTo = row;
                    // With a limit of 1000 the exception comes at the value in A1001. Its own type
                    // lets a caller tell this case from other failures.
                    if (filledTo > maxRows)
                        throw SheetTooManyRows(QString("The worksheet holds more than %1 rows").arg(maxRows));
                }
            } else if (t == QXmlStreamReader::EndElement) {
                if (x.name() == QLatin1String("c"))
                    inFirst = false;
                else if (x.name() == QLatin1String("row") && filledTo < row)
                    return false;  // a row without a first-column value ends the count
                else if (x.name() == QLatin1String("sheetData"))
                    return false;
            }
        }
        return true;
    });
}

SheetData readXlsx(const QString& path, const SheetLimits& limits)
{
    ZipArchive zip(path, limits.maxPartBytes);

    // The usual name, used when the package does not say which part is the workbook.
    QString workbookPart = "xl/workbook.xml";
    const QHash<QString, Relationship> packageRels = readRelationships(zip, QString());
    if (const Relationship* main = findByType(packageRels, "/officeDocument"))
        workbookPart = main->target;
    if (!zip.has(workbookPart))
        throw damaged("no workbook part");
    const QHash<QString, Relationship> rels = readRelationships(zip, workbookPart);

    // The first worksheet in the workbook's order; chart sheets are not
    // worksheets.
    QString sheetPart;
    bool date1904 = false;
    {
        PartReader x(zip.read(workbookPart), workbookPart);
        // Stops at the first worksheet. The date setting is known by then, because workbookPr
        // stands before the sheet list in this format.
        while (!x.atEnd() && sheetPart.isEmpty()) {
            x.next();
            if (x.isStart("workbookPr")) {
                const QString v = x.attr("date1904");
                date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (x.isStart("sheet")) {
                // The sheet list holds only ids; the relationships give the part and tell a
                // worksheet from a chart sheet.
                const auto it = rels.constFind(x.relId());
                if (it != rels.cend() && it->type.endsWith(QLatin1String("/worksheet")))
                    sheetPart = it->target;
            }
        }
        x.finish();
    }
    if (sheetPart.isEmpty())
        throw SheetError("The workbook holds no worksheet");

    // Done before the shared texts and the sheet are loaded, so an overlong sheet is refused
    // without being held in memory. A limit of 0 turns the check off.
    if (limits.maxLeadingRows > 0)
        refuseLongFirstColumn(zip, sheetPart, limits.maxLeadingRows);
    QVector<QString> shared;
    // A workbook without shared texts is valid. If a cell refers to one all the same, makeCell()
    // reports damage.
    if (const Relationship* strings = findByType(rels, "/sharedStrings")) {
        if (zip.has(strings->target))
            shared = readSharedStrings(zip, strings->target, limits);
    }
    CellStyles styles;
    if (const Relationship* st = findByType(rels, "/styles")) {
        if (zip.has(st->target))
            styles = readStyles(zip, st->target);
    }
    // Set after readStyles(), whose result replaces the whole structure and would wipe the
    // setting.
    styles.date1904 = date1904;
    SheetData data;
    readSheet(zip, sheetPart, shared, styles, limits, data);
    return data;
}

// ---------------------------------------------------------------- .xls

// The reader process's bounds: room for a file of the size limit and what
// it holds, and far more time than any real sheet needs.
constexpr rlim_t kReaderMemoryBytes = 1024ull * 1024 * 1024;
// Processor time, which a reader that merely waits does not use up; the wait below covers that
// case by the clock.
constexpr rlim_t kReaderCpuSeconds = 20;
constexpr int kReaderWaitMs = 30000;

// Process-wide and read without a lock on each call, so they should be set before any other thread
// reads a sheet. Empty means the reader beside the program.
QString gReaderProgram;
int gReaderWaitMs = kReaderWaitMs;

SheetData readXls(const QString& path, const SheetLimits& limits)
{
    const QString program =
        gReaderProgram.isEmpty() ? QCoreApplication::applicationDirPath() + "/qev-xlsread" : gReaderProgram;
    QProcess reader;
    reader.setProgram(program);
    // The reader takes these by position, so the order here and in that program must change
    // together.
    reader.setArguments({path, QString::number(limits.maxRows), QString::number(limits.maxColumns),
                         QString::number(limits.maxCells), QString::number(limits.maxPartBytes)});
    // Standard output carries nothing but the encoded sheet; messages go to the null device and
    // cannot mix with it.
    reader.setProcessChannelMode(QProcess::SeparateChannels);
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.setStandardErrorFile(QProcess::nullDevice());
    // Runs in the child between fork and exec, so the limits bind the reader and not this program.
    // Just plain system calls belong here, since other threads' locks may be held at that moment.
    reader.setChildProcessModifier([] {
        const rlimit memory{kReaderMemoryBytes, kReaderMemoryBytes};
        setrlimit(RLIMIT_AS, &memory);
        const rlimit cpu{kReaderCpuSeconds, kReaderCpuSeconds};
        setrlimit(RLIMIT_CPU, &cpu);
        // No core file, which could leave the workbook's contents on disk if the reader crashes.
        const rlimit core{0, 0};
        setrlimit(RLIMIT_CORE, &core);
    });
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted())
        throw SheetError("The .xls reader " + program + " could not be started: " + reader.errorString());

    // Its answer is bounded like the file it describes.
    const qint64 maxAnswer = 64 * 1024 * 1024 + limits.maxCells * 16;
    QByteArray answer;
    QDeadlineTimer deadline(gReaderWaitMs);
    while (reader.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            reader.kill();
            // Waits for the killed process to end, so that `reader` is not destroyed while it is
            // still running.
            reader.waitForFinished();
            throw SheetError("The .xls reader took too long over this file and was stopped; nothing was imported");
        }
        // Wakes after a second at the latest, and sooner when the remaining time is shorter, so
        // the deadline is tested even if the reader stays silent.
        reader.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        answer += reader.readAllStandardOutput();
        if (answer.size() > maxAnswer) {
            reader.kill();
            reader.waitForFinished();
            throw SheetError("The .xls reader's answer is larger than any sheet it may read; nothing was imported");
        }
    }
    // Picks up what the reader wrote between the last read and its end.
    answer += reader.readAllStandardOutput();
    // Tested before decoding, so a partial answer from a reader that crashed or hit a limit is not
    // taken for a sheet.
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        throw SheetError("The .xls reader stopped on this file (it is damaged or needs more memory or time than "
                         "allowed); nothing was imported");
    return DecodeSheetFrames(answer, limits);
}

} // namespace

void SetXlsReader(const QString& program, int waitMs)
{
    gReaderProgram = program;
    gReaderWaitMs = program.isEmpty() ? kReaderWaitMs : waitMs;
}

SheetData ReadFirstSheet(const QString& path, const SheetLimits& limits)
{
    QFile f;
    QString error;
    if (!OpenRegularFile(f, path, &error))
        throw SheetError("Cannot open " + path + ": " + error, 53);
    // Eight bytes cover both signatures. A shorter file gives fewer bytes and cannot equal the
    // longer one.
    const QByteArray head = f.read(8);
    const qint64 size = f.size();
    f.close();
    // The signature of a zip archive. The file's size is not tested here, because the limit
    // applies to each part as it is unpacked.
    if (head.startsWith("PK\x03\x04"))
        return readXlsx(path, limits);
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        // The older format is read whole into memory by its reader.
        if (size > limits.maxPartBytes)
            throw SheetError(QString("The workbook is larger than %1 MiB").arg(limits.maxPartBytes / (1024 * 1024)));
        return readXls(path, limits);
    }
    throw SheetError("The file is not a spreadsheet workbook (.xlsx or .xls): " + path);
}

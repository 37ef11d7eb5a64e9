// The .xlsx reader: the package's parts through libzip, each part through
// QXmlStreamReader with no document types, every size and text bounded.
#include "platform/XlsxReader.h"

#include "core/Messages.h"
#include "core/Regional.h"

#include <QBitArray>
#include <QDate>
#include <QFile>
#include <QIODevice>
#include <QLocale>
#include <QHash>
#include <QSet>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <unistd.h>
#include <zip.h>

namespace {

constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;
// Spreadsheet programs nest a sheet's elements about ten deep; a part that
// nests far deeper is an attack on the XML reader's memory.
constexpr int kMaxElementDepth = 64;

SheetError damaged(const QString& what)
{
    return SheetError("The workbook is damaged or not a spreadsheet file: " + what);
}

// A refusal in the interface language that names the file; the English
// text stands in when the message table lacks the number.
SheetError refusal(int number, const char* english, const QString& path, qint64 bound)
{
    QString text = GetMessage(number);
    if (text.isEmpty())
        text = QString::fromLatin1(english);
    return SheetError(text.arg(ShownPath(path, CatalogueLanguage()), QString::number(bound)));
}

SheetError tooManyCells(const QString& path, qint64 maxCells)
{
    return refusal(MSG_SHEET_TOO_MANY_CELLS, "The file %1 was not read: its first worksheet holds more than %2 cells.",
                   path, maxCells);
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
// the underscore of a literal "_x....._"). Half of a surrogate pair without
// its other half is no character: the file is damaged.
QString unescapeText(const QString& s)
{
    if (!s.contains(QLatin1String("_x")))
        return s;
    QString out;
    out.reserve(s.size());
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == '_' && i + 6 < s.size() && s[i + 1] == 'x' && s[i + 6] == '_') {
            uint code = 0;
            bool hex = true;
            for (int k = i + 2; k < i + 6 && hex; ++k) {
                const int digit = hexDigit(s[k]);
                hex = digit >= 0;
                code = code * 16 + static_cast<uint>(digit);
            }
            if (hex) {
                out += QChar(static_cast<char16_t>(code));
                i += 6;
                continue;
            }
        }
        out += s[i];
    }
    // The XML text itself holds whole characters only, so a lone half came
    // from an escape.
    for (int i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        if (c.isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            throw damaged(QString("a text holds the escape _x%1_, half of a character without its other half")
                              .arg(QString::number(c.unicode(), 16).toUpper()));
        }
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

SheetError partTooLarge(const QString& name, qint64 maxBytes)
{
    return SheetError(QString("The workbook part %1 is larger than %2 MiB unpacked").arg(name).arg(maxBytes / (1024 * 1024)));
}

class ZipArchive {
public:
    // Reads the package open as `fd`, which it takes over; `path` names it
    // in messages. Opened from the descriptor, not the name: the name may
    // lead elsewhere by now, even to the program's open database.
    ZipArchive(int fd, const QString& path, qint64 maxPartBytes)
        : mPath(path), mMaxPartBytes(maxPartBytes)
    {
        int code = 0;
        mZip = zip_fdopen(fd, 0, &code);
        if (!mZip) {
            ::close(fd);
            zip_error_t err;
            zip_error_init_with_code(&err, code);
            const QString text = QString::fromUtf8(zip_error_strerror(&err));
            zip_error_fini(&err);
            throw damaged(text);
        }
        try {
            refuseNamesTwice();
        } catch (...) {
            zip_discard(mZip);
            throw;
        }
    }
    ~ZipArchive() { zip_discard(mZip); }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool has(const QString& name) const
    {
        return zip_name_locate(mZip, name.toUtf8().constData(), ZIP_FL_NOCASE) >= 0;
    }
    const QString& path() const { return mPath; }
    qint64 maxPartBytes() const { return mMaxPartBytes; }
    zip_t* handle() const { return mZip; }

private:
    // The package names its parts without regard to letter case: of two
    // entries of one name, which one is read would be left to chance.
    void refuseNamesTwice() const
    {
        const zip_int64_t entries = zip_get_num_entries(mZip, 0);
        QSet<QByteArray> names;
        for (zip_int64_t i = 0; i < entries; ++i) {
            const char* name = zip_get_name(mZip, zip_uint64_t(i), 0);
            if (!name)
                throw damaged(QString("entry %1 has no name").arg(i));
            const QByteArray folded = QByteArray(name).toLower();
            if (names.contains(folded))
                throw damaged("the part " + QString::fromUtf8(name) + " is there twice");
            names.insert(folded);
        }
    }

    QString mPath;
    zip_t* mZip = nullptr;
    qint64 mMaxPartBytes;
};

// A part's bytes as a device the XML reader pulls a piece at a time, so no
// part is ever held whole. Read no further than the size limit whatever the
// archive's directory claims. A failure is kept for the part reader to
// throw: it must not unwind through the XML reader.
class PartDevice : public QIODevice {
public:
    PartDevice(const ZipArchive& zip, const QString& name)
        : mName(name), mMaxBytes(zip.maxPartBytes()), mGuard(name)
    {
        const zip_int64_t index = zip_name_locate(zip.handle(), name.toUtf8().constData(), ZIP_FL_NOCASE);
        if (index < 0)
            throw damaged("part " + name + " is missing");
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip.handle(), zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
            st.size > zip_uint64_t(mMaxBytes))
            throw partTooLarge(name, mMaxBytes);
        mFile = zip_fopen_index(zip.handle(), zip_uint64_t(index), 0);
        if (!mFile)
            throw damaged("part " + name + ": " + QString::fromUtf8(zip_strerror(zip.handle())));
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~PartDevice() override
    {
        close();
        zip_fclose(mFile);
    }
    bool isSequential() const override { return true; }
    void throwFailure() const
    {
        if (mFailure)
            throw *mFailure;
    }
    // The archive checks a part's CRC only once its last byte is read: what
    // the XML reader left unread is read and let go.
    void readToEnd()
    {
        char buffer[16384];
        while (readData(buffer, sizeof buffer) > 0) {
        }
        throwFailure();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        if (mFailure)
            return -1;
        try {
            const zip_int64_t n = zip_fread(mFile, data, zip_uint64_t(maxSize));
            if (n < 0)
                throw damaged("part " + mName + ": " + QString::fromUtf8(zip_file_strerror(mFile)));
            if (n == 0)
                return -1;  // the end
            mTotal += n;
            if (mTotal > mMaxBytes)
                throw partTooLarge(mName, mMaxBytes);
            mGuard.feed(data, n);
            return n;
        } catch (const SheetError& e) {
            mFailure = e;
            return -1;
        }
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QString mName;
    qint64 mMaxBytes;
    TextRunGuard mGuard;
    zip_file_t* mFile = nullptr;
    qint64 mTotal = 0;
    std::optional<SheetError> mFailure;
};

// Every XML part is read through this, streamed from the archive: no
// document type declarations (so no entities of the file's own), no
// nesting deeper than any spreadsheet's, and a parse error is a damaged
// file.
class PartReader : public QXmlStreamReader {
public:
    PartReader(const ZipArchive& zip, const QString& name)
        : mDevice(zip, name), mName(name), mPath(zip.path())
    {
        setDevice(&mDevice);
    }
    TokenType next()
    {
        const TokenType t = readNext();
        mDevice.throwFailure();
        if (t == DTD)
            throw SheetError("The workbook part " + mName + " declares a document type; it is not read");
        if (t == Invalid)
            throw damaged(mName + ": " + errorString());
        if (t == StartElement) {
            if (++mDepth > kMaxElementDepth)
                throw refusal(MSG_SHEET_NESTED_TOO_DEEP,
                              "The file %1 was not read: its elements are nested more than %2 levels deep, deeper "
                              "than any spreadsheet nests them.",
                              mPath, kMaxElementDepth);
        } else if (t == EndElement) {
            --mDepth;
        }
        return t;
    }
    // Passes over the rest of the current element without looking at it.
    void skipElement()
    {
        int depth = 1;
        while (depth > 0) {
            const TokenType t = next();
            if (t == StartElement)
                ++depth;
            else if (t == EndElement)
                --depth;
            else if (t == EndDocument)
                throw damaged(mName + ": unexpected end");
        }
    }
    bool isStart(const char* localName) const { return isStartElement() && name() == QLatin1String(localName); }
    bool isEnd(const char* localName) const { return isEndElement() && name() == QLatin1String(localName); }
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
            if (a.name() == QLatin1String("id") && a.namespaceUri().endsWith(QLatin1String("relationships")))
                return a.value().toString();
        }
        return {};
    }
    // The text of the current element and all its children.
    QString elementText()
    {
        QString text;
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
        return capped(unescapeText(text));
    }
    static QString capped(const QString& text)
    {
        if (text.size() > kMaxCellTextChars)
            throw SheetError(QString("A cell holds more than %1 characters; spreadsheet programs allow no more")
                                 .arg(kMaxCellTextChars));
        return text;
    }
    // Ends the reading of the part: it must be whole and undamaged to its
    // last byte, also where the reader stopped early.
    void finish()
    {
        mDevice.readToEnd();
        if (hasError())
            throw damaged(mName + ": " + errorString());
    }

private:
    static void appendCapped(QString& text, QStringView part)
    {
        if (text.size() + part.size() > kMaxTextUnits)
            throw SheetError(QString("A cell holds more than %1 characters; spreadsheet programs allow no more")
                                 .arg(kMaxCellTextChars));
        text += part;
    }
    // Escapes such as _x000D_ take seven units for one character.
    static constexpr int kMaxTextUnits = 7 * kMaxCellTextChars;

    PartDevice mDevice;
    QString mName;
    QString mPath;
    int mDepth = 0;
};


struct Relationship {
    QString type;
    QString target;  // resolved part name
};

QString folderOf(const QString& partName)
{
    const int slash = partName.lastIndexOf('/');
    return slash < 0 ? QString() : partName.left(slash + 1);
}

// A relationship target as a part name inside the archive. Targets that
// leave the archive are refused.
QString resolvePart(const QString& folder, const QString& target)
{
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
    const QString relsName = folderOf(partName) + "_rels/" + partName.mid(folderOf(partName).size()) + ".rels";
    QHash<QString, Relationship> rels;
    if (!zip.has(relsName))
        return rels;
    PartReader x(zip, relsName);
    while (!x.atEnd()) {
        x.next();
        if (x.isStart("Relationship")) {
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

const Relationship* findByType(const QHash<QString, Relationship>& rels, const char* typeSuffix)
{
    for (auto it = rels.cbegin(); it != rels.cend(); ++it) {
        if (it->type.endsWith(QLatin1String(typeSuffix)))
            return &it.value();
    }
    return nullptr;
}

// A cell that refers to a shared text, filled in once the texts are read.
struct SharedRef {
    int index;
    int row;     // from 0
    int column;  // from 0
};

// Streams the shared texts once and puts each text that a cell refers to
// into its cells, cut to the characters kept; the others are checked and
// let go, so the texts are never held whole.
void fillSharedTexts(const ZipArchive& zip, const QString& partName, QVector<SharedRef>& refs,
                     const SheetLimits& limits, SheetData& data)
{
    std::sort(refs.begin(), refs.end(), [](const SharedRef& a, const SharedRef& b) { return a.index < b.index; });
    auto next = refs.cbegin();
    if (!partName.isEmpty()) {
        PartReader x(zip, partName);
        int index = 0;
        while (!x.atEnd()) {
            x.next();
            if (x.isStart("si")) {
                if (index >= limits.maxSharedStrings)
                    throw SheetError(QString("The workbook holds more than %1 texts").arg(limits.maxSharedStrings));
                SheetCell cell;
                cell.kind = SheetCell::Text;
                cell.text = x.richText();
                if (next != refs.cend() && next->index == index) {
                    KeepLeading(cell, limits.keptChars);
                    for (; next != refs.cend() && next->index == index; ++next)
                        data.setCell(next->row, next->column, cell);
                }
                ++index;
            }
        }
        x.finish();
    }
    if (next != refs.cend())
        throw damaged(QString("a cell refers to text %1, which does not exist").arg(next->index));
}

// The column (from 1) that the cell reference `ref` names: "BC12" gives 55.
// A reference names the row it stands in (`row`, from 1): one that names
// another row would put its value where another cell's is.
int columnOfReference(const QString& ref, int row)
{
    int column = 0;
    int letters = 0;
    for (; letters < ref.size(); ++letters) {
        const char16_t u = ref[letters].toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
        if (letters == 3)
            throw damaged("a cell reference " + ref);
        column = column * 26 + (u - 'A' + 1);
    }
    const QStringView digits = QStringView(ref).mid(letters);
    const bool onlyDigits =
        !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= '0' && c <= '9'; });
    if (letters == 0 || !onlyDigits)
        throw damaged("a cell reference " + ref);
    bool ok = false;
    const qlonglong named = digits.toLongLong(&ok);
    if (!ok || named != row)
        throw damaged(QString("the cell %1 stands in row %2, which it does not name").arg(ref).arg(row));
    return column;
}

// Number formats of the cells, to tell dates from numbers.
struct CellStyles {
    QVector<int> xfFormat;         // by the cell's style index
    QHash<int, QString> codes;     // custom format texts by format id
    bool date1904 = false;

    QString dateText(double value, int style) const
    {
        if (style < 0 || style >= xfFormat.size())
            return {};
        const int id = xfFormat[style];
        return DateCellText(value, id, codes.value(id), date1904);
    }
};

// An ISO date of a t="d" cell as the date text of the other cells.
QString isoDateText(const QString& value)
{
    const QString v = value.trimmed();
    const QString date = v.left(10);
    if (!QDate::fromString(date, Qt::ISODate).isValid())
        return v;
    QString time = v.mid(11, 8);
    if (time.isEmpty() || time == QLatin1String("00:00:00"))
        return date;
    return date + ' ' + time;
}

// The value of a number cell as the format writes it: a sign, digits with
// at most one point, an exponent. NaN for anything else ("1,5", "0x10",
// "INF"); a value beyond a double's range is infinite.
double numberOf(const QString& written)
{
    const int n = written.size();
    int i = 0;
    auto digitsFrom = [&] {
        const int start = i;
        while (i < n && written[i] >= '0' && written[i] <= '9')
            ++i;
        return i - start;
    };
    if (i < n && (written[i] == '+' || written[i] == '-'))
        ++i;
    int digits = digitsFrom();
    if (i < n && written[i] == '.') {
        ++i;
        digits += digitsFrom();
    }
    if (digits == 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (i < n && (written[i] == 'e' || written[i] == 'E')) {
        ++i;
        if (i < n && (written[i] == '+' || written[i] == '-'))
            ++i;
        if (digitsFrom() == 0)
            return std::numeric_limits<double>::quiet_NaN();
    }
    if (i != n)
        return std::numeric_limits<double>::quiet_NaN();
    // Out of range it says no, but gives infinity for a value too large
    // and 0 for one too small, which is what the value is. It takes no
    // plus sign in front.
    bool ok = false;
    return QLocale::c().toDouble(written.startsWith('+') ? written.mid(1) : written, &ok);
}

// A cell of any type but a shared text.
SheetCell makeCell(const QString& type, const QString& value, bool hasValue, const QString& inlineText,
                   const CellStyles& styles, int style)
{
    SheetCell cell;
    if (type == QLatin1String("inlineStr")) {
        cell.kind = SheetCell::Text;
        cell.text = inlineText;
        return cell;
    }
    if (!hasValue)
        return cell;
    PartReader::capped(value);
    if (type == QLatin1String("str")) {
        cell.kind = SheetCell::Text;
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
        // A number keeps its value as written beside the double: a code
        // typed as a number has more digits than the double shows.
        const QString written = value.trimmed();
        if (written.isEmpty())
            return cell;
        const double number = numberOf(written);
        const QString date = std::isfinite(number) ? styles.dateText(number, style) : QString();
        if (date.isEmpty()) {
            cell.kind = SheetCell::Number;
            cell.number = number;
            cell.text = written;
        } else {
            cell.kind = SheetCell::Text;
            cell.text = date;
        }
    }
    return cell;
}

// Streams the sheet once. Every cell element counts against the cell
// bound, cells past the last column read are passed over unread, and with
// maxLeadingRows set a first column filled without a gap past that row is
// refused (SheetTooManyRows) before any shared text is read.
void readSheet(const ZipArchive& zip, const QString& partName, const CellStyles& styles,
               const SheetLimits& limits, SheetData& data, QVector<SharedRef>& refs)
{
    PartReader x(zip, partName);
    bool inData = false;
    int row = 0;     // from 1
    int column = 0;  // from 1
    // A second row or cell for one place would overwrite the first.
    QBitArray rowsSeen(kMaxSheetRows + 1);
    QBitArray columnsSeen(kMaxSheetColumns + 1);
    QVector<int> columnsOfRow;
    qint64 cellElements = 0;
    int filledTo = 0;  // rows 1..filledTo have a first-column value
    bool counting = limits.maxLeadingRows > 0;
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
            if (rowsSeen.testBit(row))
                throw damaged(QString("row %1 is there twice").arg(row));
            rowsSeen.setBit(row);
            for (const int c : columnsOfRow)
                columnsSeen.clearBit(c);
            columnsOfRow.clear();
            if (row > limits.maxRows) {
                data.setTruncated();
                break;
            }
            // A row without a value in column A lies before it: the count ends.
            if (row != filledTo + 1)
                counting = false;
            column = 0;
        } else if (inData && x.isEnd("row")) {
            if (filledTo < row)
                counting = false;
        } else if (inData && x.isStart("c")) {
            if (++cellElements > limits.maxCells)
                throw tooManyCells(zip.path(), limits.maxCells);
            if (row == 0)
                throw damaged("a cell outside a row");
            const QString ref = x.attr("r");
            if (ref.isEmpty())
                ++column;
            else
                column = columnOfReference(ref, row);
            if (column > kMaxSheetColumns)
                throw damaged("a cell reference " + ref);
            if (columnsSeen.testBit(column))
                throw damaged(QString("the cell %1 is there twice").arg(CellName(row - 1, column - 1)));
            columnsSeen.setBit(column);
            columnsOfRow.push_back(column);
            if (column > limits.maxColumns) {
                x.skipElement();
                continue;
            }
            const QString type = x.attr("t");
            const QString styleText = x.attr("s");
            const int style = styleText.isEmpty() ? 0 : styleText.toInt();
            QString value;
            QString inlineText;
            bool hasValue = false;
            bool formula = false;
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
                    x.elementText();
                } else {
                    x.elementText();  // extensions: not needed
                }
            }
            if (counting && column == 1 && filledTo < row &&
                (!value.trimmed().isEmpty() || !inlineText.trimmed().isEmpty())) {
                filledTo = row;
                if (filledTo > limits.maxLeadingRows)
                    throw SheetTooManyRows(QString("The worksheet holds more than %1 rows").arg(limits.maxLeadingRows));
            }
            // A formula is stored with its last result; without one there
            // is nothing to import in its place.
            if (formula && !hasValue && type != QLatin1String("inlineStr"))
                throw SheetError(QString("The result of the formula in cell %1 cannot be read").arg(ref));
            if (type == QLatin1String("s") && hasValue) {
                PartReader::capped(value);
                bool ok = false;
                const int index = value.trimmed().toInt(&ok);
                if (!ok || index < 0 || index >= limits.maxSharedStrings)
                    throw damaged("a cell refers to text " + value + ", which does not exist");
                SheetCell placeholder;
                placeholder.kind = SheetCell::Text;
                data.setCell(row - 1, column - 1, placeholder);
                refs.push_back({index, row - 1, column - 1});
            } else {
                SheetCell cell = makeCell(type, value, hasValue, inlineText, styles, style);
                if (cell.isEmpty())
                    continue;
                KeepLeading(cell, limits.keptChars);
                data.setCell(row - 1, column - 1, cell);
            }
            if (data.storedCells() > limits.maxCells)
                throw tooManyCells(zip.path(), limits.maxCells);
        }
    }
    x.finish();
}

CellStyles readStyles(const ZipArchive& zip, const QString& partName)
{
    CellStyles styles;
    PartReader x(zip, partName);
    bool inCellXfs = false;
    while (!x.atEnd()) {
        x.next();
        if (x.isStart("numFmt")) {
            bool ok = false;
            const int id = x.attr("numFmtId").toInt(&ok);
            if (ok)
                styles.codes.insert(id, x.attr("formatCode"));
        } else if (x.isStart("cellXfs")) {
            inCellXfs = true;
        } else if (x.isEnd("cellXfs")) {
            inCellXfs = false;
        } else if (inCellXfs && x.isStart("xf")) {
            if (styles.xfFormat.size() >= 65536)
                throw SheetError("The workbook holds more cell formats than spreadsheet programs allow");
            styles.xfFormat << x.attr("numFmtId").toInt();
        }
    }
    x.finish();
    return styles;
}

} // namespace

SheetData ReadXlsx(int fd, const QString& path, const SheetLimits& limits)
{
    ZipArchive zip(fd, path, limits.maxPartBytes);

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
        PartReader x(zip, workbookPart);
        while (!x.atEnd() && sheetPart.isEmpty()) {
            x.next();
            if (x.isStart("workbookPr")) {
                const QString v = x.attr("date1904");
                date1904 = v == QLatin1String("1") || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
            } else if (x.isStart("sheet")) {
                const auto it = rels.constFind(x.relId());
                if (it != rels.cend() && it->type.endsWith(QLatin1String("/worksheet")))
                    sheetPart = it->target;
            }
        }
        x.finish();
    }
    if (sheetPart.isEmpty())
        throw SheetError("The workbook holds no worksheet");

    CellStyles styles;
    if (const Relationship* st = findByType(rels, "/styles")) {
        if (zip.has(st->target))
            styles = readStyles(zip, st->target);
    }
    styles.date1904 = date1904;
    SheetData data;
    QVector<SharedRef> refs;
    readSheet(zip, sheetPart, styles, limits, data, refs);
    if (!refs.isEmpty()) {
        QString strings;
        if (const Relationship* r = findByType(rels, "/sharedStrings")) {
            if (zip.has(r->target))
                strings = r->target;
        }
        fillSharedTexts(zip, strings, refs, limits, data);
    }
    return data;
}

// The .xlsx reader: the package's parts through libzip, each part through
// QXmlStreamReader with no document types, every size and text bounded.
#include "platform/XlsxReader.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QUrl>
#include <QXmlStreamReader>

#include <functional>
#include <memory>
#include <zip.h>

namespace {

constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetColumns = 16384;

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

class ZipArchive {
public:
    ZipArchive(const QString& path, qint64 maxPartBytes)
        : mMaxPartBytes(maxPartBytes)
    {
        int code = 0;
        mZip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!mZip) {
            zip_error_t err;
            zip_error_init_with_code(&err, code);
            const QString text = QString::fromUtf8(zip_error_strerror(&err));
            zip_error_fini(&err);
            throw damaged(text);
        }
    }
    ~ZipArchive() { zip_discard(mZip); }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool has(const QString& name) const
    {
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
        std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> closer(f, zip_fclose);
        QByteArray data;
        char buffer[65536];
        for (;;) {
            const zip_int64_t n = zip_fread(f, buffer, sizeof buffer);
            if (n < 0)
                throw damaged("part " + name + ": " + QString::fromUtf8(zip_file_strerror(f)));
            if (n == 0)
                break;
            if (data.size() + n > mMaxPartBytes)
                throw SheetError(QString("The workbook part %1 is larger than %2 MiB unpacked")
                                     .arg(name)
                                     .arg(mMaxPartBytes / (1024 * 1024)));
            data.append(buffer, static_cast<int>(n));
        }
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
            guard.feed(buffer, n);
            if (!take(QByteArray(buffer, static_cast<int>(n))))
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
    TokenType next()
    {
        const TokenType t = readNext();
        if (t == DTD)
            throw SheetError("The workbook part " + mName + " declares a document type; it is not read");
        if (t == Invalid)
            throw damaged(mName + ": " + errorString());
        return t;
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
    void finish()
    {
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

    QString mName;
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
    PartReader x(zip.read(relsName), relsName);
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

QVector<QString> readSharedStrings(const ZipArchive& zip, const QString& partName, const SheetLimits& limits)
{
    QVector<QString> strings;
    PartReader x(zip.read(partName), partName);
    while (!x.atEnd()) {
        x.next();
        if (x.isStart("si")) {
            if (strings.size() >= limits.maxSharedStrings)
                throw SheetError(QString("The workbook holds more than %1 texts").arg(limits.maxSharedStrings));
            strings.push_back(x.richText());
        }
    }
    x.finish();
    return strings;
}

// "BC12" -> column 54 (from 1); 0 when the reference has no column letters.
int columnOfReference(const QString& ref)
{
    int column = 0;
    int letters = 0;
    for (const QChar c : ref) {
        const char16_t u = c.toUpper().unicode();
        if (u < 'A' || u > 'Z')
            break;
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

SheetCell makeCell(const QString& type, const QString& value, bool hasValue, const QString& inlineText,
                   const QVector<QString>& shared, const CellStyles& styles, int style)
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
    if (type == QLatin1String("s")) {
        bool ok = false;
        const int index = value.trimmed().toInt(&ok);
        if (!ok || index < 0 || index >= shared.size())
            throw damaged("a cell refers to text " + value + ", which does not exist");
        cell.kind = SheetCell::Text;
        cell.text = shared[index];
    } else if (type == QLatin1String("str")) {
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
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (ok) {
            const QString date = styles.dateText(number, style);
            if (date.isEmpty()) {
                cell.kind = SheetCell::Number;
                cell.number = number;
            } else {
                cell.kind = SheetCell::Text;
                cell.text = date;
            }
        } else if (!value.trimmed().isEmpty()) {
            cell.kind = SheetCell::Text;
            cell.text = PartReader::capped(value);
        }
    }
    return cell;
}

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
            if (row > limits.maxRows) {
                data.setTruncated();
                break;
            }
            column = 0;
        } else if (inData && x.isStart("c")) {
            if (row == 0)
                throw damaged("a cell outside a row");
            const QString ref = x.attr("r");
            if (ref.isEmpty()) {
                ++column;
            } else {
                column = columnOfReference(ref);
                if (column < 1)
                    throw damaged("a cell reference " + ref);
            }
            if (column > kMaxSheetColumns)
                throw damaged("a cell reference " + ref);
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
                    x.elementText();  // formula and extensions: not needed
                }
            }
            if (column > limits.maxColumns)
                continue;
            // A formula is stored with its last result; without one there
            // is nothing to import in its place.
            if (formula && !hasValue && type != QLatin1String("inlineStr"))
                throw SheetError(QString("The result of the formula in cell %1 cannot be read").arg(ref));
            SheetCell cell = makeCell(type, value, hasValue, inlineText, shared, styles, style);
            if (cell.isEmpty())
                continue;
            KeepLeading(cell, limits.keptChars);
            data.setCell(row - 1, column - 1, cell);
            if (data.storedCells() > limits.maxCells)
                throw SheetError(QString("The worksheet holds more than %1 cells").arg(limits.maxCells));
        }
    }
    x.finish();
}

// Streams the sheet and refuses it once its first column has been filled
// from row 1 down past `maxRows`; keeps nothing but a few counters.
void refuseLongFirstColumn(const ZipArchive& zip, const QString& partName, int maxRows)
{
    QXmlStreamReader x;
    int row = 0;          // current row, from 1
    int filledTo = 0;     // rows 1..filledTo have a first-column value
    int column = 0;        // current cell's column, from 1
    bool inFirst = false;  // inside a cell of column A
    bool inValue = false;  // inside its value or text
    // Texts longer than any cell are refused by the stream's own guard.
    zip.stream(partName, [&](const QByteArray& chunk) {
        x.addData(chunk);
        while (!x.atEnd()) {
            const auto t = x.readNext();
            if (t == QXmlStreamReader::DTD)
                throw SheetError("The workbook part " + partName + " declares a document type; it is not read");
            if (t == QXmlStreamReader::Invalid) {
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
                    if (row != filledTo + 1)
                        return false;  // a row without a value in column A lies before it
                } else if (name == QLatin1String("c")) {
                    const auto ref = x.attributes().value(QLatin1String("r"));
                    column = ref.isEmpty() ? column + 1 : columnOfReference(ref.toString());
                    inFirst = column == 1;
                } else if (inFirst && (name == QLatin1String("v") || name == QLatin1String("t"))) {
                    inValue = true;
                }
            } else if (t == QXmlStreamReader::Characters) {
                // A text may come in pieces (a chunk may end inside it).
                if (inValue && filledTo < row && !x.text().trimmed().isEmpty()) {
                    filledTo = row;
                    if (filledTo > maxRows)
                        throw SheetTooManyRows(QString("The worksheet holds more than %1 rows").arg(maxRows));
                }
            } else if (t == QXmlStreamReader::EndElement) {
                if (x.name() == QLatin1String("v") || x.name() == QLatin1String("t"))
                    inValue = false;
                else if (x.name() == QLatin1String("c"))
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

SheetData ReadXlsx(const QString& path, const SheetLimits& limits)
{
    ZipArchive zip(path, limits.maxPartBytes);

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

    if (limits.maxLeadingRows > 0)
        refuseLongFirstColumn(zip, sheetPart, limits.maxLeadingRows);
    QVector<QString> shared;
    if (const Relationship* strings = findByType(rels, "/sharedStrings")) {
        if (zip.has(strings->target))
            shared = readSharedStrings(zip, strings->target, limits);
    }
    CellStyles styles;
    if (const Relationship* st = findByType(rels, "/styles")) {
        if (zip.has(st->target))
            styles = readStyles(zip, st->target);
    }
    styles.date1904 = date1904;
    SheetData data;
    readSheet(zip, sheetPart, shared, styles, limits, data);
    return data;
}

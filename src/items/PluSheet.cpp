#include "items/PluSheet.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/PriceDecimals.h"
#include "core/Regional.h"
#include "link/SlotKeys.h"
#include "platform/DocumentOpener.h"
#include "platform/Spreadsheet.h"

#include <QLocale>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kColumns = 9;
// Titles of columns A to I.
constexpr int kTitleMsg[kColumns] = {111307, 111308, 111309, 111310, MSG_MEMBER_PRICE, MSG_AVERAGE_PRICE,
                                     111311, 111312, 111313};
enum Column { ColId, ColName, ColDepart, ColPrice, ColMemberPrice, ColAveragePrice, ColSafeStock, ColStock, ColA0 };

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return true;
    default:
        return false;
    }
}

// A stored value as it is: a number as a number, shown with the decimals
// the list shows (`decimals` below 0: as it is), anything else as text, an
// empty value as an empty cell.
void writeValue(XlsxWriter& w, int row, int column, const QVariant& v, int decimals = -1)
{
    if (v.isNull())
        return;
    if (!isNumber(v))
        w.writeText(row, column, v.toString());
    else if (decimals < 0)
        w.writeNumber(row, column, v.toDouble());
    else
        w.writeNumber(row, column, v.toDouble(), decimals);
}

// Decimals the PLU list shows per column (prices 2, stocks 3).
int listDecimals(int column)
{
    switch (column) {
    case ColPrice:
    case ColMemberPrice:
    case ColAveragePrice:
        return 2;
    case ColSafeStock:
    case ColStock:
        return 3;
    default:
        return -1;
    }
}

void writePluSheet(const QString& path, int lang, const std::function<void(int, int)>& progress)
{
    // Row by row: 100,000 items would otherwise hold every cell in memory.
    XlsxWriter w(path, XlsxWriter::Mode::RowByRow);
    w.addSheet("PLU");
    w.setColumnWidth(ColId, ColId, 20);
    w.setColumnWidth(ColName, ColA0, 18);
    for (int c = 0; c < kColumns; ++c)
        w.writeText(0, c, GetMessage(kTitleMsg[c]));

    const int total = db::Scalar("SELECT count(*) FROM plu").toInt();
    if (progress)
        progress(0, total);
    QSqlQuery q = db::Query(
        "SELECT id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0 FROM plu ORDER BY sid");
    int row = 1;
    while (q.next()) {
        if (!q.value(0).isNull())
            w.writeText(row, ColId, q.value(0).toString());
        if (!q.value(1).isNull())
            w.writeText(row, ColName, q.value(1).toString());
        for (int c = ColDepart; c <= ColStock; ++c)
            writeValue(w, row, c, q.value(c), listDecimals(c));
        w.writeText(row, ColA0, LooseSaleText(q.value(8).toInt(), lang));
        if (progress)
            progress(row, total);
        ++row;
    }
    w.close();
}

} // namespace

QString ExportPluWorkbook(int lang, const std::function<void(int done, int total)>& progress)
{
    return WriteExportFile("PLU", ".xlsx",
                           [lang, &progress](const QString& path) { writePluSheet(path, lang, progress); });
}

QString LooseSaleText(int a0, int lang)
{
    if (lang == LANG_SIMPLIFIED)
        return a0 == 1 ? QStringLiteral("是") : QStringLiteral("否");
    return a0 == 1 ? QStringLiteral("YES") : QStringLiteral("NO");
}

bool IsLooseSaleMark(const QString& cellText)
{
    const QString t = cellText.trimmed();
    return t == QStringLiteral("是") || t.compare(QLatin1String("YES"), Qt::CaseInsensitive) == 0;
}

namespace {

// LeadingValue; `toEnd` (may be null) hears whether the number could go on
// past the end of `text`.
double leadingValue(const QString& text, bool* toEnd)
{
    auto blank = [](QChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    int i = 0;
    const int n = text.size();
    while (i < n && blank(text[i]))
        ++i;
    QString number;
    if (i < n && (text[i] == '-' || text[i] == '+'))
        number += text[i++];
    bool digits = false;
    bool point = false;
    if (toEnd)
        *toEnd = true;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (c >= '0' && c <= '9') {
            number += c;
            digits = true;
        } else if (c == '.' && !point) {
            number += c;
            point = true;
        } else if (!blank(c)) {
            if (toEnd)
                *toEnd = false;
            break;
        }
    }
    if (!digits)
        return 0;
    if (number.endsWith('.'))
        number.chop(1);
    return QLocale::c().toDouble(number);
}

} // namespace

double LeadingValue(const QString& text)
{
    return leadingValue(text, nullptr);
}

int PluSheetDataRows(const SheetData& sheet)
{
    // A code cut short by the reader is no blank: what follows may not be.
    auto blank = [&](int r) {
        const SheetCell& c = sheet.cell(r, ColId);
        return !c.cut && c.toText().trimmed().isEmpty();
    };
    int r = 0;
    while (!blank(r))
        ++r;
    return r > 1 ? r - 1 : 0;
}

namespace {

struct PluRow {
    QString id, name;
    int depart = 0;
    double price = 0, memberPrice = 0, averagePrice = 0, safeStock = 0, stockValue = 0;
    int a0 = 0;
};

// The import under way: the file named in its refusals, the interface
// language they are said in and the register's price decimals.
struct SheetImport {
    QString path;
    int lang = LANG_ENGLISH;
    int priceDecimals = 2;

    bool chinese() const { return lang == LANG_SIMPLIFIED; }
};

QString columnLabel(const SheetImport& im, int column)
{
    const QString letter(QChar('A' + column));
    const QString title = GetMessage(kTitleMsg[column], im.lang).trimmed();
    if (title.isEmpty())
        return im.chinese() ? letter + " 列" : "column " + letter;
    return im.chinese() ? QString("%1 列（%2）").arg(letter, title) : QString("column %1 (%2)").arg(letter, title);
}

PluImportRefused refused(const SheetImport& im, int sheetRow, int column, const QString& what)
{
    return PluImportRefused(im.chinese() ? QString("第 %1 行 %2：%3").arg(sheetRow).arg(columnLabel(im, column), what)
                                         : QString("Row %1, %2: %3").arg(sheetRow).arg(columnLabel(im, column), what));
}

// A refusal of the catalogue that names the cell ("%1" row, "%2" column)
// and `value` ("%3").
PluImportRefused refusedCell(const SheetImport& im, int number, int sheetRow, int column, const QString& value)
{
    return PluImportRefused(AppMessage(number, im.lang).arg(QString::number(sheetRow), columnLabel(im, column), value));
}

// Characters the reader keeps of each cell: more than any field uses
// (codes and names 20 after the blanks at either end, numbers and the
// loose-sale mark fewer), so a long text costs no memory.
constexpr int kKeptChars = 64;

// A cell cut short whose kept start does not settle the field's value.
PluImportRefused tooLong(const SheetImport& im, int sheetRow, int column)
{
    return PluImportRefused(AppMessage(MSG_IMPORT_TEXT_TOO_LONG, im.lang)
                                .arg(QString::number(sheetRow), columnLabel(im, column),
                                     ShownPath(im.path, im.lang), QString::number(kKeptChars)));
}

// The texts of columns A and B: blanks at both ends removed, cut to 20
// characters, tabs and line breaks taken out. The cut falls between whole
// characters as the reader sees them: never inside a pair of surrogates,
// never between a letter and its marks (so it may keep fewer than 20).
// Other control characters (C0, DEL and C1) would reach the register, or
// become '?' there: they are refused.
// A cut cell is settled only when more than 20 of its kept characters
// stand between blanks.
QString cellText20(const SheetCell& cell, const SheetImport& im, int sheetRow, int column)
{
    if (cell.cut && QStringView(cell.text).trimmed().size() <= 20)
        throw tooLong(im, sheetRow, column);
    const QString whole = cell.toText();
    for (const QChar c : whole) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && c != '\t' && c != '\r' && c != '\n') || (u >= 0x7F && u <= 0x9F))
            throw refusedCell(im, MSG_IMPORT_CONTROL_CHARACTER, sheetRow, column,
                              QString::asprintf("U+%04X", c.unicode()));
    }
    const QStringView t = QStringView(whole).trimmed();
    if (t.size() <= 20)
        return ClearCtrlChars(t.toString());
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, t.left(21).toString());
    graphemes.setPosition(20);
    const qsizetype cut = graphemes.isAtBoundary() ? 20 : std::max<qsizetype>(graphemes.toPreviousBoundary(), 0);
    return ClearCtrlChars(t.left(cut).toString());
}

// A number cell's value, which must be a number: infinity, NaN and a
// written value that is no number ("1,5") are refused.
double finiteNumber(const SheetCell& cell, const SheetImport& im, int sheetRow, int column)
{
    if (!std::isfinite(cell.number))
        throw refusedCell(im, MSG_IMPORT_NOT_A_NUMBER, sheetRow, column, cell.toText());
    return cell.number;
}

// The digits of a whole number written in decimal ("1E+15",
// "1234567890123456", "12.0"), exactly as written; empty when it is no
// whole number. `negative` hears whether it is below 0.
QString wholeDigits(const QString& written, bool* negative)
{
    const int n = written.size();
    *negative = written.startsWith('-');
    int i = *negative || written.startsWith('+') ? 1 : 0;
    QString digits;
    int fraction = 0;
    for (bool point = false; i < n; ++i) {
        const QChar c = written[i];
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits += c;
            fraction += point ? 1 : 0;
        } else {
            break;
        }
    }
    qint64 exponent = 0;
    if (i < n && (written[i] == 'e' || written[i] == 'E')) {
        bool ok = false;
        exponent = std::clamp<qint64>(QStringView(written).mid(i + 1).toLongLong(&ok), -100000, 100000);
        if (!ok)
            return {};
    }
    auto nonZero = [](QChar c) { return c >= '1' && c <= '9'; };
    const auto first = std::find_if(digits.cbegin(), digits.cend(), nonZero);
    if (first == digits.cend()) {
        *negative = false;
        return QStringLiteral("0");
    }
    digits.remove(0, first - digits.cbegin());
    // A finite value shifts its digits by some hundred places at most.
    const qint64 shift = exponent - fraction;
    if (shift >= 0)
        return digits + QString(shift, '0');
    // What the shift moves past the point must be zeros.
    const qsizetype keep = std::max<qsizetype>(digits.size() + shift, 0);
    if (std::any_of(digits.cbegin() + keep, digits.cend(), nonZero))
        return {};
    digits.truncate(keep);
    return digits;
}

// The item code a number cell holds: its digits, never a number format's
// rounding or e-notation. From the value as the file writes it (.xlsx:
// "1E+15" is 1000000000000000), else from the double (.xls) while it is a
// whole number below 2^53, above which a double no longer tells the
// number typed from its neighbours.
QString numberCode(const SheetCell& cell, const SheetImport& im, int sheetRow)
{
    finiteNumber(cell, im, sheetRow, ColId);
    if (cell.cut)
        throw tooLong(im, sheetRow, ColId);
    constexpr double kExact = 9007199254740992.0;  // 2^53
    // A double tells 17 digits at most: the digits of a longer number are
    // no one's typing, and 1E+300 would take 301 of them.
    constexpr int kShownDigits = 17;
    auto tooManyDigits = [&] {
        return refusedCell(im, MSG_IMPORT_NUMBER_TOO_LONG, sheetRow, ColId,
                           QString::number(cell.number, 'g', 15).toUpper());
    };
    bool negative = cell.number < 0;
    QString digits;
    if (!cell.text.isEmpty()) {
        digits = wholeDigits(cell.text, &negative);
        if (digits.size() > kShownDigits)
            throw tooManyDigits();
    } else if (cell.number == std::trunc(cell.number)) {
        if (std::fabs(cell.number) >= 1e17)
            throw tooManyDigits();
        if (std::fabs(cell.number) >= kExact)
            throw refusedCell(im, MSG_IMPORT_CODE_NOT_EXACT, sheetRow, ColId, QString::number(cell.number, 'f', 0));
        digits = QString::number(static_cast<qint64>(std::fabs(cell.number)));
    }
    if (digits.isEmpty() || negative)
        throw refusedCell(im, MSG_IMPORT_NUMBER_NOT_CODE, sheetRow, ColId,
                          cell.text.isEmpty() ? cell.toText() : cell.text);
    return digits;
}

double cellNumber(const SheetCell& cell, const SheetImport& im, int sheetRow, int column)
{
    if (cell.kind == SheetCell::Number)
        return finiteNumber(cell, im, sheetRow, column);
    bool toEnd = false;
    const double value = leadingValue(cell.toText(), &toEnd);
    if (cell.cut && toEnd)
        throw tooLong(im, sheetRow, column);
    return value;
}

bool looseSaleMark(const SheetCell& cell, const SheetImport& im, int sheetRow)
{
    const bool mark = IsLooseSaleMark(cell.toText());
    // Blanks alone, or the mark and blanks, may go on into anything.
    if (cell.cut && (mark || cell.text.trimmed().isEmpty()))
        throw tooLong(im, sheetRow, ColA0);
    return mark;
}

QString plain(double v, int decimals)
{
    return QLocale::c().toString(v, 'f', std::max(0, decimals));
}

// A register number field of 4 bytes holding value * 10^decimals: two's
// complement, or one's complement (one value less on the negative side).
void checkField(double value, int decimals, bool onesComplement, const SheetImport& im, int sheetRow, int column)
{
    constexpr double kMax = 2147483647.0;
    const double scale = std::pow(10.0, decimals);
    const double scaled = ScaledDigits(std::fabs(value), decimals);
    const double limit = value < 0 ? (onesComplement ? kMax : kMax + 1) : kMax;
    if (scaled <= limit)
        return;
    const QString low = plain(-(onesComplement ? kMax : kMax + 1) / scale, decimals);
    const QString high = plain(kMax / scale, decimals);
    const QString shown = std::isfinite(value) ? QString::number(value, 'g', 15) : QString::number(value);
    throw refused(im, sheetRow, column,
                  im.chinese() ? QString("%1 超出收银机可保存的范围（%2 至 %3）。").arg(shown, low, high)
                               : QString("%1 is outside what the register can hold (%2 to %3).").arg(shown, low, high));
}

PluRow readRow(const SheetData& sheet, int r, const SheetImport& im)
{
    const int sheetRow = r + 1;
    auto cell = [&](int c) -> const SheetCell& { return sheet.cell(r, c); };
    PluRow p;
    // Blanks that ended up at either end once the line breaks were gone
    // would make a second code for the same item.
    p.id = cell(ColId).kind == SheetCell::Number ? numberCode(cell(ColId), im, sheetRow)
                                                   : cellText20(cell(ColId), im, sheetRow, ColId).trimmed();
    if (p.id.size() > 16)
        throw refused(im, sheetRow, ColId,
                      im.chinese()
                          ? QString("编码“%1”超过 16 位，收银机无法保存。").arg(p.id)
                          : QString("the code \"%1\" is longer than 16 characters; the register cannot hold it.")
                                .arg(p.id));
    p.name = cellText20(cell(ColName), im, sheetRow, ColName);

    const double depart = std::trunc(cellNumber(cell(ColDepart), im, sheetRow, ColDepart));
    if (!(depart >= 0 && depart <= 255))
        throw refused(im, sheetRow, ColDepart,
                      im.chinese() ? QString("%1 超出部门号的范围（0 至 255）。").arg(QString::number(depart, 'g', 15))
                                   : QString("%1 is outside the department numbers 0 to 255.")
                                         .arg(QString::number(depart, 'g', 15)));
    p.depart = static_cast<int>(depart);

    auto price = [&](int c) {
        const double v = RoundDecimal(cellNumber(cell(c), im, sheetRow, c), 4);
        checkField(v, im.priceDecimals, false, im, sheetRow, c);
        return v;
    };
    p.price = price(ColPrice);
    p.memberPrice = price(ColMemberPrice);
    p.averagePrice = price(ColAveragePrice);
    p.safeStock = cellNumber(cell(ColSafeStock), im, sheetRow, ColSafeStock);
    checkField(p.safeStock, 3, false, im, sheetRow, ColSafeStock);
    p.stockValue = cellNumber(cell(ColStock), im, sheetRow, ColStock);
    checkField(p.stockValue, 3, true, im, sheetRow, ColStock);
    p.a0 = looseSaleMark(cell(ColA0), im, sheetRow) ? 1 : 0;
    return p;
}

int priceDecimals()
{
    const PriceDecimalsSetting s = ReadPriceDecimals();
    if (!s.valid)
        throw PluImportRefused(PriceDecimalsError(s));
    return s.decimals;
}

} // namespace

PluImportResult ImportPluSheet(const QString& path, int lang, const PluImportProgress& progress)
{
    SheetLimits limits;
    // The title row, the allowed rows and one more to see that there are more.
    limits.maxRows = 1 + PLU_IMPORT_MAX_ROWS + 1;
    limits.maxColumns = kColumns;
    // The rest of a long text is never needed; a cell cut short carries a
    // mark, so a value it leaves open is refused, never guessed.
    limits.keptChars = kKeptChars;
    // A sheet too long is refused as it streams by, before its texts are
    // unpacked and kept.
    limits.maxLeadingRows = 1 + PLU_IMPORT_MAX_ROWS;
    SheetData sheet;
    try {
        sheet = ReadFirstSheet(path, limits);
    } catch (const SheetTooManyRows&) {
        return PluImportResult::TooManyRows;
    }

    SheetImport im;
    im.path = path;
    im.lang = lang;
    const int dataRows = PluSheetDataRows(sheet);
    if (dataRows > PLU_IMPORT_MAX_ROWS)
        return PluImportResult::TooManyRows;
    if (dataRows == 0)
        throw PluImportRefused(im.chinese() ? QString("表格第 2 行起没有数据。")
                                            : QString("The sheet holds no items from row 2 on."));

    // Every row is checked before anything is stored.
    im.priceDecimals = priceDecimals();
    QVector<PluRow> rows;
    rows.reserve(dataRows);
    for (int r = 1; r <= dataRows; ++r)
        rows.push_back(readRow(sheet, r, im));

    if (progress.started)
        progress.started(dataRows);
    const int lastRow = dataRows + 1;
    db::Transaction t;
    for (int i = 0; i < rows.size(); ++i) {
        if (progress.row)
            progress.row(i + 2, lastRow);
        const PluRow& p = rows[i];
        const QVariant found = db::Scalar("SELECT 1 FROM plu WHERE id = ? LIMIT 1", {p.id});
        if (found.isNull()) {
            const int sid = NextSlotKey("plu", "sid", PLU_LAST_SLOT_KEY);
            db::Exec("INSERT INTO plu (id, name, depart, price, safestock, stockvalue, a0, memberprice, AveragePrice, sid) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {p.id, p.name, p.depart, p.price, p.safeStock, p.stockValue, p.a0, p.memberPrice, p.averagePrice,
                      sid});
        } else {
            db::Exec("UPDATE plu SET name = ?, depart = ?, price = ?, safestock = ?, stockvalue = ?, a0 = ?, "
                     "memberprice = ?, AveragePrice = ? WHERE id = ?",
                     {p.name, p.depart, p.price, p.safeStock, p.stockValue, p.a0, p.memberPrice, p.averagePrice, p.id});
        }
    }
    t.commit();
    return PluImportResult::Imported;
}

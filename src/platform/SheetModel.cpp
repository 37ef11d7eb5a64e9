// Cells, worksheets and the texts of date cells.
#include "platform/SheetModel.h"

#include <QDate>

#include <algorithm>
#include <cmath>

// Turns cells into text, stores them in a grid that grows on demand, and renders date serials
// according to their number format. Plain values go through toText, which knows nothing of
// formats; a date needs DateCellText, which first classifies the format as date, time or both and
// then splits the serial into days and seconds. SheetData rows may differ in length, so reads
// outside the stored cells yield an empty cell instead of failing.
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
    // Must come before the whole-number test, since NaN and infinity have no integer to cast to. A
    // number with no finite value shows the text from the file if there is one.
    if (!std::isfinite(number))
        return text.isEmpty() ? QString::number(number) : text;
    // The bound keeps the cast within qint64 and prints whole numbers without an exponent; 1e15
    // itself falls through to the 15-digit form below.
    if (number == std::floor(number) && std::fabs(number) < 1e15)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', 15);
}

void KeepLeading(SheetCell& cell, int chars)
{
    if (cell.text.size() <= chars)
        return;
    int cut = std::max(chars, 0);
    // A cut between the two halves of a surrogate pair moves back one, so the result can be one
    // unit shorter than `chars`.
    if (cut > 0 && cell.text.at(cut - 1).isHighSurrogate())
        --cut;
    // A new string: the cut keeps none of the long one's buffer.
    cell.text = QString(cell.text.constData(), cut);
    cell.cut = true;
}

QString CellName(int row, int column)
{
    QString letters;
    // Letters have no zero digit, hence the minus one in each step. Column 27 starts as c = 28: 27
    // % 26 gives B, then c = 1 gives A, so "AB".
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        letters.prepend(QChar('A' + (c - 1) % 26));
    return letters + QString::number(row + 1);
}

const SheetCell& SheetData::cell(int row, int column) const
{
    // Static, so the returned reference stays valid after the call. A reference to a stored cell,
    // by contrast, can dangle once setCell resizes the grid.
    static const SheetCell empty;
    if (row < 0 || row >= mRows.size())
        return empty;
    const QVector<SheetCell>& r = mRows[row];
    if (column < 0 || column >= r.size())
        return empty;
    return r[column];
}

void SheetData::setCell(int row, int column, const SheetCell& cell)
{
    if (row < 0 || column < 0)
        return;
    if (row >= mRows.size())
        mRows.resize(row + 1);
    QVector<SheetCell>& r = mRows[row];
    if (column >= r.size()) {
        // Counts the padding too: writing column 4 of an empty row adds 5, while overwriting a
        // cell adds nothing.
        mStoredCells += column + 1 - r.size();
        r.resize(column + 1);
    }
    r[column] = cell;
}

// ---------------------------------------------------------------- dates

namespace {

enum class DateKind { None, Date, Time, DateTime };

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
    bool time = false, date = false, month = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i].toLower();
        if (c == ';')
            break;
        if (c == '"') {
            const int end = code.indexOf('"', i + 1);
            if (end < 0)
                break;
            i = end;
        } else if (c == '\\' || c == '_' || c == '*') {
            // The character after any of these is not a format code, so the d in "\d" does not
            // count as a day.
            ++i;
        } else if (c == '[') {
            const int end = code.indexOf(']', i + 1);
            if (end < 0)
                break;
            const QString inside = code.mid(i + 1, end - i - 1).toLower();
            if (!inside.isEmpty() && (inside[0] == 'h' || inside[0] == 'm' || inside[0] == 's'))
                time = true;  // elapsed time
            i = end;
        } else if (c == 'a' && code.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            time = true;
            // With the loop's own step this passes all five characters.
            i += 4;
        } else if (c == 'h' || c == 's') {
            time = true;
        } else if (c == 'y' || c == 'd') {
            date = true;
        } else if (c == 'm') {
            month = true;
        }
    }
    // An m means minutes beside hours or seconds and a month otherwise: "mm:ss" stays a time,
    // "mmm" alone is a date.
    if (month && !time)
        date = true;
    if (date && time)
        return DateKind::DateTime;
    if (date)
        return DateKind::Date;
    return time ? DateKind::Time : DateKind::None;
}

} // namespace

QString DateCellText(double serial, int formatId, const QString& formatCode, bool date1904)
{
    // A format text takes precedence; the built-in id counts only when that text is empty.
    const DateKind kind = formatCode.isEmpty() ? builtInDateKind(formatId) : formatDateKind(formatCode);
    // The last day spreadsheet programs show, 9999-12-31.
    if (kind == DateKind::None || !std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return {};
    qint64 days = static_cast<qint64>(std::floor(serial));
    qint64 seconds = std::llround((serial - static_cast<double>(days)) * 86400.0);
    // Rounding can reach a full day: 1.999999 gives 86400 seconds, which becomes day 2 at 00:00:00
    // rather than 24:00:00.
    if (seconds >= 86400) {
        ++days;
        seconds -= 86400;
    }
    const QString time = QString::asprintf("%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60),
                                           int(seconds % 60));
    if (kind == DateKind::Time)
        return time;
    QString date;
    // Here day 0 is 1904-01-01 and no false leap day needs correcting. In the other system serial
    // 61 becomes 60 days after 1899-12-31, which is 1900-03-01.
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

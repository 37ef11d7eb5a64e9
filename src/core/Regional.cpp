/*
 * Builds the regional forms of dates, times and paths for display. FormatLocale chooses the
 * system's locale or the language's own; DateFormatOf and TimeFormatOf derive patterns from it,
 * which the Regional functions apply. The rest puts Unicode direction marks into text, so that
 * numbers, dates and paths keep their order inside right-to-left text, and PathOfShown takes them
 * out again. No state is kept between calls.
 */
#include "core/Regional.h"

#include "core/Globals.h"  // the language numbers

#include <QDir>
#include <QFileInfo>

QLocale LanguageLocale(int lang)
{
    switch (lang) {
    case LANG_SIMPLIFIED: return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    case LANG_TRADITIONAL: return QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
    case LANG_VIETNAM: return QLocale(QLocale::Vietnamese, QLocale::Vietnam);
    case LANG_FARSI: return QLocale(QLocale::Persian, QLocale::Iran);
    case LANG_FRENCH: return QLocale(QLocale::French, QLocale::France);
    case LANG_THAILAND: return QLocale(QLocale::Thai, QLocale::Thailand);
    // A language number not listed above gets US English.
    default: return QLocale(QLocale::English, QLocale::UnitedStates);
    }
}

QLocale FormatLocale(const QLocale& system, int lang)
{
    // C and POSIX name no region: their dates would be English whatever
    // the interface speaks.
    if (system.language() == QLocale::C || system.language() == QLocale::AnyLanguage)
        return LanguageLocale(lang);
    return system;
}

QLocale FormatLocale(int lang)
{
    return FormatLocale(QLocale::system(), lang);
}

QString DateFormatOf(const QLocale& locale)
{
    // A two-digit year is ambiguous in a report and in a date box.
    QString f = locale.dateFormat(QLocale::ShortFormat);
    int run = 0;
    QString out;
    // Goes one step past the end so that a run of y closing the pattern is written too: "d/M/yy"
    // becomes "d/M/yyyy".
    for (int i = 0; i <= f.size(); ++i) {
        if (i < f.size() && f[i] == QLatin1Char('y')) {
            ++run;
            continue;
        }
        if (run)
            out += QStringLiteral("yyyy");
        run = 0;
        if (i < f.size())
            out += f[i];
    }
    return out;
}

QString TimeFormatOf(const QLocale& locale)
{
    // The short form without its time zone or day period, with seconds
    // (a report's range ends at 23:59:59).
    QString f = locale.timeFormat(QLocale::ShortFormat);
    for (const QChar c : {QLatin1Char('t'), QLatin1Char('B')})
        f.remove(c);
    f = f.trimmed();
    if (!f.contains(QLatin1String("ss"))) {
        // The seconds go right behind the minutes, ahead of an AM/PM marker: "h:mm AP" becomes
        // "h:mm:ss AP".
        const int m = f.indexOf(QLatin1String("mm"));
        if (m >= 0)
            f.insert(m + 2, QStringLiteral(":ss"));
    }
    return f.isEmpty() ? QStringLiteral("HH:mm:ss") : f;
}

QString RegionalDate(const QDate& date, const QLocale& format)
{
    return format.toString(date, DateFormatOf(format));
}

QString RegionalDateTime(const QDate& date, const QTime& time, const QLocale& format, bool dropMidnight)
{
    const QLocale& l = format;
    if (!time.isValid() || (dropMidnight && time == QTime(0, 0)))
        return l.toString(date, DateFormatOf(l));
    return l.toString(date, DateFormatOf(l)) + QLatin1Char(' ') + l.toString(time, TimeFormatOf(l));
}

QString RegionalStoredTime(const QString& stored, const QLocale& format, bool dropMidnight)
{
    const QDate d = QDate::fromString(stored.left(10), u"yyyy-MM-dd");
    // Text that is neither a date (10 characters) nor a date, a space and a time (19) is returned
    // as stored, so odd values stay visible.
    if (!d.isValid() || (stored.size() != 10 && stored.size() != 19))
        return stored;
    const QTime t = stored.size() == 19 ? QTime::fromString(stored.mid(11), u"HH:mm:ss") : QTime(0, 0);
    if (!t.isValid() || (stored.size() == 19 && stored[10] != QLatin1Char(' ')))
        return stored;
    // A bare date got midnight as a filler above, so it is dropped whatever the caller asked; a
    // stored 00:00:00 goes only with dropMidnight.
    return RegionalDateTime(d, t, format, dropMidnight || stored.size() == 10);
}

namespace {

constexpr QChar kLri(0x2066);  // left-to-right isolate
constexpr QChar kPdi(0x2069);  // its end
constexpr QChar kLrm(0x200E);  // left-to-right mark

bool isDirectionMark(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// Characters a number, date, time, code or path is made of.
bool inRun(QChar c)
{
    if (c.isDigit())
        return true;
    const char16_t u = c.unicode();
    // Latin letters only: a Persian or Arabic word ends the run.
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
        return true;
    switch (u) {
    case '-': case '+': case '.': case ',': case ':': case '/': case '\\': case '_': case '%': case '#':
        return true;
    default:
        return false;
    }
}

// A plain Latin word or a lone hyphen is left unwrapped; a digit or a slash makes a run worth it.
bool worthIsolating(QStringView run)
{
    for (const QChar c : run) {
        if (c.isDigit() || c == QLatin1Char('/') || c == QLatin1Char('\\'))
            return true;
    }
    return false;
}

} // namespace

QString LeftToRightRun(const QString& text)
{
    return kLri + text + kPdi;
}

QString IsolateLeftToRightRuns(const QString& text)
{
    // Text that already carries marks is returned untouched, so a second pass does not nest
    // isolates.
    for (const QChar c : text) {
        if (isDirectionMark(c))
            return text;
    }
    QString out;
    out.reserve(text.size() + 8);
    int i = 0;
    const int n = text.size();
    while (i < n) {
        if (!inRun(text[i])) {
            out += text[i++];
            continue;
        }
        int end = i;
        while (end < n && inRun(text[end]))
            ++end;
        // A date and its time, separated by one space, stay one run.
        while (end + 1 < n && text[end] == QLatin1Char(' ') && text[end + 1].isDigit()
               && worthIsolating(QStringView(text).mid(i, end - i))) {
            // In "2024-03-05 14:30:00" the first run stops at the space, has digits and is
            // followed by one, so it grows over the time. In "Total 5" the word has no digit, and
            // 5 becomes a run of its own.
            int next = end + 1;
            while (next < n && inRun(text[next]))
                ++next;
            end = next;
        }
        // Marks that end a sentence or a label stay outside.
        int last = end;
        // "12:30." isolates "12:30" and leaves the full stop to the surrounding text. A run of
        // such marks alone shrinks to nothing here and is written whole by the tail below.
        while (last > i && (text[last - 1] == QLatin1Char('.') || text[last - 1] == QLatin1Char(',')
                            || text[last - 1] == QLatin1Char(':')))
            --last;
        const QStringView run = QStringView(text).mid(i, last - i);
        if (worthIsolating(run))
            out += kLri + run.toString() + kPdi;
        else
            out += run.toString();
        out += QStringView(text).mid(last, end - last).toString();
        i = end;
    }
    return out;
}

namespace {

bool rightToLeft(QChar c)
{
    switch (c.direction()) {
    // Arabic-Indic digits (DirAN) count as right-to-left as well.
    case QChar::DirR: case QChar::DirAL: case QChar::DirAN: return true;
    default: return false;
    }
}

} // namespace

QString ShownPath(const QString& path, int lang)
{
    if (path.isEmpty())
        return path;
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const QChar separator = QDir::separator();
    QString out;
    out.reserve(native.size() + 8);
    bool nameRightToLeft = false, anyRightToLeft = false;
    for (const QChar c : native) {
        if (c == separator) {
            // Between two right-to-left names the separator would take their direction and the
            // folders would appear in reverse order. The mark before it breaks that up; the last
            // name has no separator after it and needs none.
            if (nameRightToLeft)
                out += kLrm;
            nameRightToLeft = false;
        } else if (rightToLeft(c)) {
            nameRightToLeft = anyRightToLeft = true;
        }
        out += c;
    }
    // In a right-to-left interface even an all-Latin path is wrapped, or its leading slash could
    // be shown at the other end.
    if (anyRightToLeft || LanguageLocale(lang).textDirection() == Qt::RightToLeft)
        return LeftToRightRun(out);
    return out;
}

QString PathOfShown(const QString& text)
{
    QString path = text;
    // A mark left in would count as part of a file name and the path would not be found. The path
    // stays absolute with native separators, as ShownPath made it.
    path.removeIf(isDirectionMark);
    return path;
}

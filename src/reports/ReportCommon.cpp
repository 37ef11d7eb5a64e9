/*
 * Builds, checks, stores and displays the time range of a report, and turns stored values into the
 * texts that listings show. A range travels as two fixed-form texts: MakeReportRange makes them,
 * IsValidRange tests them, WriteReportRange saves them, and RangeLine changes them to the regional
 * form for display only. The value functions fall back on the stored text when it cannot be read
 * as a number or date.
 */
#include "reports/ReportCommon.h"

#include "core/Database.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Regional.h"

#include <QLocale>

#include <cmath>

ReportRange MakeReportRange(const QDate& startDate, const QTime& startTime, const QDate& endDate,
                            const QTime& endTime)
{
    // Texts, not date-times: a local midnight may not exist on some days.
    auto text = [](const QDate& d, const QTime& t) {
        // An invalid date or time gives an empty text, which IsValidRange() then rejects by its
        // length.
        if (!d.isValid() || !t.isValid())
            return QString();
        return d.toString(u"yyyy-MM-dd") + ' ' + t.toString(u"HH:mm:ss");
    };
    return {text(startDate, startTime), text(endDate, endTime)};
}

bool IsValidRange(const ReportRange& range)
{
    for (const QString& t : {range.start, range.end}) {
        // Checked as a date and a time of day: a local midnight may not exist.
        if (t.size() != 19 || t[10] != ' ' || !QDate::fromString(t.left(10), u"yyyy-MM-dd").isValid()
            || !QTime::fromString(t.mid(11), u"HH:mm:ss").isValid())
            return false;
    }
    return true;
}

void WriteReportRange(const ReportRange& range)
{
    // The table holds one range, so the old row goes and the new one comes in a single
    // transaction, to avoid an empty table in between.
    db::Transaction tx;
    db::Exec("DELETE FROM rpt_time");
    db::Exec("INSERT INTO rpt_time (starttime, endtime) VALUES (?, ?)", {range.start, range.end});
    tx.commit();
}

QString RangeLine(const ReportRange& range, const QString& gap, const QLocale& format)
{
    // Shown only: the range is stored and compared in its own form.
    return GetMessage(MSG_START_TIME) + ": " + RegionalStoredTime(range.start, format) + gap
           + GetMessage(MSG_END_TIME) + ": " + RegionalStoredTime(range.end, format);
}

QString GeneralValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    bool ok = false;
    const double d = value.toDouble(&ok);
    // A text that reads as a number is treated as one, so "007" loses its zeros.
    return ok ? GeneralNumber(d) : value.toString();
}

QString Fixed2(double value)
{
    return FormatAmount(value, 2);
}

QString JournalTimeText(const QVariant& stored, const QLocale& format)
{
    if (stored.isNull())
        return {};
    const QString t = stored.toString();
    const QDate d = QDate::fromString(t.left(10), u"yyyy-MM-dd");
    // A stored value too short to hold a time of day is taken as midnight.
    const QTime tm = t.size() >= 19 ? QTime::fromString(t.mid(11, 8), u"HH:mm:ss") : QTime(0, 0);
    if (!d.isValid())
        return t;
    return RegionalDateTime(d, tm, format, true);
}

QString ShortDateText(const QVariant& stored, const QLocale& format)
{
    const QDate d = QDate::fromString(stored.toString().left(10), u"yyyy-MM-dd");
    return d.isValid() ? RegionalDate(d, format) : stored.toString();
}

ListingCell TextCell(const QString& shown, const QString& sheetText)
{
    ListingCell c = ListingCell::text(sheetText);
    c.shown = shown;
    // The workbook cell counts as empty even when `shown` has a text for the document.
    if (sheetText.isEmpty())
        c.sheetKind = ListingCell::Empty;
    return c;
}

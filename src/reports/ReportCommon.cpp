#include "reports/ReportCommon.h"

#include "core/Database.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "platform/DocumentOpener.h"
#include "platform/Spreadsheet.h"

#include <QFile>
#include <QLocale>

#include <cmath>

namespace {
QString localDecimal(QString text)
{
    const QString point = QLocale::system().decimalPoint();
    if (point != QLatin1String("."))
        text.replace('.', point);
    return text;
}
} // namespace

ReportRange MakeReportRange(const QDate& startDate, const QTime& startTime, const QDate& endDate,
                            const QTime& endTime)
{
    // Texts, not date-times: a local midnight may not exist on some days.
    auto text = [](const QDate& d, const QTime& t) {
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
    db::Transaction tx;
    db::Exec("DELETE FROM rpt_time");
    db::Exec("INSERT INTO rpt_time (starttime, endtime) VALUES (?, ?)", {range.start, range.end});
    tx.commit();
}

QString RangeLine(const ReportRange& range, const QString& gap)
{
    return GetMessage(MSG_START_TIME) + ": " + range.start + gap + GetMessage(MSG_END_TIME) + ": " + range.end;
}

QString ReportNumber(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    if (value == 0)
        return QStringLiteral("0");
    const int magnitude = int(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::clamp(14 - magnitude, 0, 330);
    QString s = QString::number(value, 'f', decimals);
    if (s.contains('.')) {
        while (s.endsWith('0'))
            s.chop(1);
        if (s.endsWith('.'))
            s.chop(1);
    }
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    return localDecimal(s);
}

QString GeneralValue(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    bool ok = false;
    const double d = value.toDouble(&ok);
    return ok ? ReportNumber(d) : value.toString();
}

QString Fixed2(double value)
{
    return localDecimal(FormatAmount(value, 2));
}

QString JournalTimeText(const QVariant& stored)
{
    if (stored.isNull())
        return {};
    const QString t = stored.toString();
    const QDate d = QDate::fromString(t.left(10), u"yyyy-MM-dd");
    const QTime tm = t.size() >= 19 ? QTime::fromString(t.mid(11, 8), u"HH:mm:ss") : QTime(0, 0);
    if (!d.isValid())
        return t;
    const QLocale locale = QLocale::system();
    if (!tm.isValid() || tm == QTime(0, 0))
        return locale.toString(d, QLocale::ShortFormat);
    return locale.toString(d, QLocale::ShortFormat) + ' ' + locale.toString(tm, QLocale::ShortFormat);
}

QString ShortDateText(const QVariant& stored)
{
    const QDate d = QDate::fromString(stored.toString().left(10), u"yyyy-MM-dd");
    return d.isValid() ? QLocale::system().toString(d, QLocale::ShortFormat) : stored.toString();
}

ReportCell ReportCell::textCell(const QString& text)
{
    return textCell(text, text);
}

ReportCell ReportCell::textCell(const QString& text, const QString& sheetText)
{
    ReportCell c;
    c.text = text;
    c.sheetKind = sheetText.isEmpty() ? Empty : Text;
    c.sheetText = sheetText;
    return c;
}

ReportCell ReportCell::numberCell(double value, const QString& text)
{
    ReportCell c;
    c.text = text;
    c.sheetKind = Number;
    c.sheetNumber = value;
    return c;
}

namespace {
void writeCell(XlsxWriter& w, int row, int column, const ReportCell& c)
{
    if (c.sheetKind == ReportCell::Number)
        w.writeNumber(row, column, c.sheetNumber);
    else if (c.sheetKind == ReportCell::Text)
        w.writeText(row, column, c.sheetText);
}
} // namespace

QString WriteReportWorkbook(const ReportOutput& report)
{
    const QString path = UniqueExportPath(report.title.isEmpty() ? QStringLiteral("report") : report.title, ".xlsx");
    try {
        XlsxWriter w(path);
        w.addSheet(report.title);
        const int last = std::max(report.lastMergeColumn, 0);
        w.mergeText(0, 0, last, report.title, XlsxWriter::Align::Centre);
        w.mergeText(1, 0, last, report.sheetRangeLine,
                    report.filterLine ? XlsxWriter::Align::Left : XlsxWriter::Align::Centre);
        for (int c = 0; c < report.columns.size(); ++c) {
            if (report.sheetHeaderRow)
                w.writeText(2, c, report.columns[c].header);
            if (report.columns[c].sheetWidth > 0)
                w.setColumnWidth(c, c, report.columns[c].sheetWidth);
        }
        int row = 3;
        for (const QVector<ReportCell>& cells : report.rows) {
            for (int c = 0; c < cells.size(); ++c)
                writeCell(w, row, c, cells[c]);
            ++row;
        }
        for (const ReportTotal& t : report.totals) {
            w.writeText(row, t.labelColumn, t.sheetLabel.isEmpty() ? t.label : t.sheetLabel);
            writeCell(w, row, t.valueColumn, t.sheet);
            ++row;
        }
        w.close();
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    return path;
}

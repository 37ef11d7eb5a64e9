/*
 * Turns the fiscal table into a list of dates, display rows for one date and an exported workbook,
 * and can empty it. Nothing is kept between calls: each function queries the database again, so
 * results follow the table as it is at that moment. A date from FiscalDates is what FiscalRowsOf
 * takes to fetch its rows, while the export walks the whole table by itself.
 */
#include "reports/Fiscal.h"

#include "core/Database.h"
#include "core/Messages.h"
#include "platform/DocumentOpener.h"
#include "platform/Spreadsheet.h"
#include "reports/ReportCommon.h"

#include <QSqlQuery>

QVector<QDate> FiscalDates()
{
    QVector<QDate> dates;
    QSqlQuery q = db::Query("SELECT DISTINCT mdate FROM fiscal ORDER BY mdate");
    while (q.next()) {
        // Only the first ten characters count, so a time after the date does no harm. Values that
        // give no valid date are skipped.
        const QDate d = QDate::fromString(q.value(0).toString().left(10), u"yyyy-MM-dd");
        if (d.isValid())
            dates << d;
    }
    return dates;
}

QVector<QStringList> FiscalRowsOf(const QDate& date)
{
    QVector<QStringList> rows;
    QSqlQuery q = db::Query("SELECT saleprice, refundprice, taxprice, bill, refundnum FROM fiscal WHERE mdate = ? "
                            "ORDER BY fyear, fday",
                            {db::DateText(date)});
    while (q.next()) {
        // `rows.size() + 1` is taken before the row is appended, so numbering starts at 1 for each
        // date.
        rows << QStringList{QString::number(rows.size() + 1), GeneralValue(q.value(0)), GeneralValue(q.value(1)),
                            q.value(2).isNull() ? QStringLiteral("0") : GeneralValue(q.value(2)),
                            GeneralValue(q.value(3)), GeneralValue(q.value(4))};
    }
    return rows;
}

void ClearFiscal()
{
    db::Exec("DELETE FROM fiscal");
}

QString ExportFiscalWorkbook(const std::function<void(int done, int total)>& progress)
{
    const QString title = GetMessage(MSG_FISCAL_DATA);
    return WriteExportFile(title.isEmpty() ? QStringLiteral("fiscal") : title, ".xlsx", [&](const QString& path) {
        XlsxWriter w(path);
        w.addSheet(title);
        const int headers[] = {111362, 111363, 111364, 111365, 111382, 111366, 111367};
        const double widths[] = {12, 12, 20, 15, 15, 15, 15};
        for (int c = 0; c < 7; ++c) {
            w.writeText(0, c, GetMessage(headers[c]));
            w.setColumnWidth(c, c, widths[c]);
        }
        const int total = db::Scalar("SELECT COUNT(*) FROM fiscal").toInt();
        if (total > 0) {
            if (progress)
                progress(0, total);
            QSqlQuery q = db::Query(
                "SELECT mdate, fday, saleprice, refundprice, taxprice, bill, refundnum FROM fiscal ORDER BY mdate");
            // Row 0 holds the headings, so `row` is also the number of records done: the first one
            // reports 1 of `total`.
            int row = 1;
            while (q.next()) {
                w.writeText(row, 0, ShortDateText(q.value(0)));
                for (int c = 1; c < 7; ++c) {
                    if (!q.value(c).isNull())
                        w.writeNumber(row, c, q.value(c).toDouble());
                }
                if (progress)
                    progress(row, total);
                ++row;
            }
        }
        // Needed for any file to appear: if an exception leaves the block earlier, the writer's
        // destructor only frees memory.
        w.close();
    });
}

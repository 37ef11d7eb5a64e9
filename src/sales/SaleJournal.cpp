/*
 * Reads the stored journal for browsing and describes the register's journal pages for transfers.
 * The browsing side finds months, then the bills of a month, then the lines of a bill, and pages
 * such lists with plain arithmetic that keeps no state. The register side picks page count and
 * base command by keyboard kind, and works on the shared gPageTable: RebuildPageTable fills it
 * from the database and PageHoldsLines reads it.
 */
#include "sales/SaleJournal.h"

#include "core/Database.h"
#include "core/Errors.h"
#include "core/Globals.h"
#include "core/Regional.h"
#include "core/Settings.h"
#include "link/BlockCodes.h"
#include "link/BlockStore.h"
#include "link/JournalRecords.h"
#include "platform/ListingReport.h"

#include <QDate>
#include <QSqlQuery>

namespace {

// Null becomes an empty cell, and doubles go through GeneralNumber instead of QVariant's own
// conversion; other types keep their plain text.
QString cellText(const QVariant& v)
{
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::Double)
        return GeneralNumber(v.toDouble());
    return v.toString();
}

} // namespace

QStringList JournalMonths()
{
    QStringList months;
    // The month is cut from the text by position: "2024-03-15" gives "2024" and "03", joined to
    // "202403". Texts under seven characters have no full month and are left out.
    QSqlQuery q = db::Query("SELECT substr(\"time\", 1, 4) || substr(\"time\", 6, 2) AS t FROM plurecord "
                            "WHERE \"time\" IS NOT NULL AND length(\"time\") >= 7 GROUP BY t ORDER BY t");
    while (q.next())
        months << q.value(0).toString();
    return months;
}

QVector<QStringList> MonthBills(int year, int month, const QLocale& format)
{
    const QDate first(year, month, 1);
    QVector<QStringList> rows;
    // A month such as 13 makes the date invalid and yields an empty list without a query.
    if (!first.isValid())
        return rows;
    const QString from = first.toString("yyyy-MM-dd") + " 00:00:00";
    // The end is the first moment of the next month and is excluded, so month length does not
    // matter; December 2023 runs up to 2024-01-01 00:00:00. Comparing as text works because the
    // fixed-width form sorts by time.
    const QString to = first.addMonths(1).toString("yyyy-MM-dd") + " 00:00:00";
    // Grouping uses the whole stored time, not the date shown, so lines of one bill stored with
    // different times form separate rows that may look alike.
    QSqlQuery q = db::Query("SELECT billnumber, substr(\"time\", 1, 10) AS d, cashier, sum(quantity) AS qt, "
                            "sum(price) AS pt FROM plurecord WHERE \"time\" >= ? AND \"time\" < ? "
                            "GROUP BY billnumber, \"time\", cashier ORDER BY billnumber, d, cashier",
                            {from, to});
    while (q.next()) {
        const QString stored = q.value(1).toString();
        const QDate day = QDate::fromString(stored, u"yyyy-MM-dd");
        // A date that cannot be parsed is shown as stored rather than left blank.
        rows.append({cellText(q.value(0)), day.isValid() ? RegionalDate(day, format) : stored, cellText(q.value(2)),
                     GeneralNumber(q.value(3).toDouble()), GeneralNumber(q.value(4).toDouble())});
    }
    return rows;
}

QVector<QStringList> BillLines(qint64 billNumber)
{
    QVector<QStringList> rows;
    // In the order the register wrote them.
    QSqlQuery q = db::Query("SELECT pluid, depart, quantity, price, operation, opentable FROM plurecord "
                            "WHERE billnumber = ? ORDER BY sid, rowid",
                            {billNumber});
    while (q.next()) {
        QStringList r;
        for (int c = 0; c < 6; ++c)
            r << cellText(q.value(c));
        rows.append(r);
    }
    return rows;
}

int ListPageCount(int rows)
{
    // Rounds up: 60 rows give 89 / 30 = 2 pages, 61 give 90 / 30 = 3. No rows give 0 pages.
    return rows <= 0 ? 0 : (rows + kJournalPageRows - 1) / kJournalPageRows;
}

int MoveListPage(const QString& direction, int current, int pageCount)
{
    const QString d = direction.toLower();
    int page = current;
    if (d == QLatin1String("first"))
        page = 1;
    else if (d == QLatin1String("prev"))
        page = current - 1;
    else if (d == QLatin1String("next"))
        page = current + 1;
    else if (d == QLatin1String("last"))
        page = pageCount;
    // Any other direction keeps the current page, still brought into range. "next" on page 5 of 5
    // stays at 5, and with 0 pages the inner qMax holds the upper bound at 1, so the result is 1.
    return qBound(1, page, qMax(1, pageCount));
}

QString ListPageLabel(int page, int pageCount)
{
    return QStringLiteral("%1(%2)").arg(page).arg(pageCount);
}

QVector<QStringList> ListPageRows(const QVector<QStringList>& rows, int page)
{
    const int first = (page - 1) * kJournalPageRows;
    // A page outside the list gives no rows. The last page may be short: with 61 rows, page 3
    // starts at index 60 and mid returns the one row left.
    if (page < 1 || first >= rows.size())
        return {};
    return rows.mid(first, kJournalPageRows);
}

QString MonthTreeRootText(int lang)
{
    // Only Simplified Chinese has its own; every other language reads the English.
    return lang == 1 ? QStringLiteral("年月") : QStringLiteral("Year-Month");
}

// Pass the same kind here and to JournalBaseCmd, as page count and base command belong together.
int JournalPageCount(int keyboardKind)
{
    return keyboardKind == 0 ? 352 : 768;
}

int JournalBaseCmd(int keyboardKind)
{
    return keyboardKind == 0 ? CMD_JOURNAL39 : CMD_JOURNAL;
}

bool RegisterKeepsPageTable()
{
    // Must come before the test, which would otherwise judge the version left in the global by an
    // earlier call.
    RefreshRegisterVersion();
    return gRegisterVersion >= 100320 && gRegisterVersion <= 100400;
}

bool PageHoldsLines(int page)
{
    // The bounds are tested before the table is indexed, so a page beyond it, or an empty table,
    // simply counts as holding no lines.
    return page >= 0 && page < int(gPageTable.size()) && gPageTable[page] >= 2;
}

bool RebuildPageTable()
{
    QSqlQuery q = db::Query("SELECT fat1, fat2 FROM plurecordfat LIMIT 1");
    // With no stored row there is nothing to set: the table stays unchanged and the result is
    // true.
    if (!q.next())
        return true;
    bool complete = true;
    for (int half = 0; half < 2; ++half) {
        // Each half has its own try, so an unusable fat1 does not keep fat2 from being set.
        // ParseByteList runs before FillPageTable, so when it throws, that half has not been
        // touched.
        try {
            FillPageTable(half, linkrec::ParseByteList(q.value(half), 4096, half == 0 ? QString("fat1") : QString("fat2")));
        } catch (const QevError&) {
            complete = false;
        }
    }
    return complete;
}

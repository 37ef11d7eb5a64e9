/*
 * Lists members, either all or those above a score, and lays the list out for the document and the
 * workbook. MemberList fetches the rows as texts, and MemberListOutput combines them with the line
 * from MemberFilterLine that states the filter. Both take the same filter, or the heading would
 * not describe the rows.
 */
#include "reports/MemberListing.h"

#include "core/Database.h"
#include "core/Messages.h"
#include "core/Numbers.h"

#include <QSqlQuery>

QVector<MemberRow> MemberList(const MemberFilter& filter)
{
    const QString columns = "SELECT userid, username, score, useraddress, tel FROM member ";
    // The comparison is strict: with a threshold of 50, a score of 50 is left out. A null score
    // never passes it, so such members appear only in the full list.
    QSqlQuery q = filter.all ? db::Query(columns + "ORDER BY userid")
                             : db::Query(columns + "WHERE score > ? ORDER BY userid",
                                         {LeadingNumber(filter.scoreText)});
    QVector<MemberRow> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString(), GeneralValue(q.value(2)), q.value(3).toString(),
                     q.value(4).toString()});
    return rows;
}

QString MemberFilterLine(const MemberFilter& filter)
{
    QString line = GetMessage(111296) + ":   ";
    if (filter.all)
        return line + GetMessage(111294);
    // Shows the text as typed, not the number taken from it for the query.
    return line + GetMessage(111295) + "  " + filter.scoreText;
}

ListingReport MemberListOutput(const QVector<MemberRow>& rows, const MemberFilter& filter)
{
    ListingReport out;
    out.title = GetMessage(111293);
    out.rangeLine = MemberFilterLine(filter);
    out.sheetRangeLine = out.rangeLine;
    out.sheetRangeLeft = true;
    out.sheetMergeColumns = 5;
    const int twips[] = {1600, 1600, 1600, 3200, 1600};
    const double widths[] = {12, 12, 12, 25, 12};
    // Headings are messages 111297 to 111301, in the order of the cells below. The score is a text
    // cell, so its right alignment is set here.
    for (int i = 0; i < 5; ++i)
        out.columns.append({GetMessage(111297 + i), twips[i], widths[i], i == 2 ? Qt::AlignRight : Qt::AlignLeft});
    for (const MemberRow& m : rows)
        out.rows.append({ListingCell::text(m.id), ListingCell::text(m.name), ListingCell::text(m.score),
                         ListingCell::text(m.address), ListingCell::text(m.tel)});
    return out;
}

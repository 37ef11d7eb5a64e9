#include "sales/PluListings.h"

#include "core/Database.h"
#include "core/Messages.h"
#include "core/Numbers.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

constexpr Qt::Alignment kNumber = Qt::AlignRight;

// The code padded with zeros to five digits, as the order of the PLU reports
// compares it; longer codes stay as they are.
const char* const kPaddedCode = "CASE WHEN length(id) < 5 THEN substr('00000' || id, -5, 5) ELSE id END";

ListingReport pluReport(bool outOfStock)
{
    ListingReport r;
    r.title = GetMessage(outOfStock ? MSG_REPORT_OUT_OF_STOCK : MSG_REPORT_PLU_LIST);
    struct Col {
        int msg;
        const char* field;
        int twips;
        double listWidth;
        double stockWidth;
        Qt::Alignment align;
    };
    // Widths of the workbook columns differ between the two reports.
    QVector<Col> cols = {
        {MSG_PLU_CODE, "id", 1200, 15, 5, Qt::AlignLeft},
        {MSG_PLU_NAME, "name", 2500, 18, 18, Qt::AlignLeft},
        {111284, "depart", 1200, 18, 18, kNumber},
        {111287, "price", 1200, 18, 18, kNumber},
    };
    if (!outOfStock) {
        cols.append({MSG_MEMBER_PRICE, "memberprice", 1200, 18, 18, kNumber});
        cols.append({MSG_AVERAGE_PRICE, "averageprice", 1200, 18, 18, kNumber});
    }
    cols.append({111291, "safestock", 1200, 18, 10, kNumber});
    cols.append({111292, "stockvalue", 1200, 18, 18, kNumber});
    QStringList fields;
    for (const Col& c : cols) {
        r.columns.append({GetMessage(c.msg), c.twips, outOfStock ? c.stockWidth : c.listWidth, c.align});
        fields << QString::fromLatin1(c.field);
    }
    QString sql = QStringLiteral("SELECT %1 FROM plu").arg(fields.join(QLatin1Char(',')));
    if (outOfStock)
        sql += QStringLiteral(" WHERE stockvalue < safestock");
    sql += QStringLiteral(" ORDER BY %1 COLLATE BINARY").arg(QLatin1String(kPaddedCode));
    // Counted first: growing the rows as they come costs more than the
    // count.
    r.rows.reserve(db::Scalar(QStringLiteral("SELECT count(*) FROM plu")
                              + (outOfStock ? QStringLiteral(" WHERE stockvalue < safestock") : QString()))
                       .toInt());
    QSqlQuery q = db::Query(sql);
    const int n = cols.size();
    while (q.next()) {
        QVector<ListingCell> row;
        row.reserve(n);
        for (int c = 0; c < n; ++c) {
            const QVariant v = q.value(c);
            // Codes and names are texts whatever they hold.
            row.append(c < 2 ? (v.isNull() ? ListingCell() : ListingCell::text(v.toString())) : ListingCell::value(v));
        }
        r.rows.append(row);
    }
    return r;
}

} // namespace

ListingReport PluListReport()
{
    return pluReport(false);
}

ListingReport OutOfStockReport()
{
    return pluReport(true);
}

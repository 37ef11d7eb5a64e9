/*
 * Pages, searches, checks and stores the items of table plu. An edit runs from LoadPlu through
 * FormOf to the boxes, then through CheckPluForm to a PluRecord that InsertPlu or UpdatePlu
 * writes. Neither CheckPluForm nor InsertPlu looks for the code in the table; PluExists answers
 * that separately. The slot key sid is given out at insert, left alone by updates, and changed
 * here only by ResolvePluKeyClashes.
 */
#include "items/PluItems.h"

#include "core/Database.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/PriceDecimals.h"
#include "core/Settings.h"
#include "link/CodePage.h"
#include "link/SlotKeys.h"

int PluPageCount()
{
    return GetKeyboardType() == 0 ? 64 : 160;
}

QString DecimalPlacesText()
{
    const PriceDecimalsSetting s = ReadPriceDecimals();
    if (!s.hasRow || (s.valid && s.decimals == 0))
        return GetMessage(MSG_NO);
    // A bad value is shown as stored: every save and send refuses it.
    return s.valid ? QString::number(s.decimals) : s.stored;
}

// Fields are read by name, so the order of the query's columns is free, but it has to return these
// nine.
QStringList PluListTexts(const QSqlRecord& row)
{
    return {row.value("id").toString(),
            row.value("name").toString(),
            row.value("depart").toString(),
            FixedNumber(row.value("price"), 2),
            FixedNumber(row.value("memberprice"), 2),
            FixedNumber(row.value("AveragePrice"), 2),
            FixedNumber(row.value("safestock"), 3),
            FixedNumber(row.value("stockvalue"), 3),
            row.value("a0").toInt() == 0 ? QString() : GetMessage(MSG_YES)};
}

QString ContainsPattern(const QString& text)
{
    QString escaped;
    for (QChar c : text) {
        // The backslash is escaped too, or one typed by the user would act as the escape sign.
        // "5%_" becomes "%5\%\_%".
        if (c == '\\' || c == '%' || c == '_')
            escaped += '\\';
        escaped += c;
    }
    return '%' + escaped + '%';
}

namespace {
const char* const kPluListColumns =
    "SELECT id, name, price, depart, safestock, stockvalue, a0, memberprice, AveragePrice";
}

QStringList PluListRow(const QString& code)
{
    // If several rows share a code, the one with the highest rowid is shown; LoadPlu picks the
    // same row, so list and editor agree.
    QSqlQuery q = db::Query(QString(kPluListColumns) + " FROM plu WHERE id = ? ORDER BY rowid DESC LIMIT 1", {code});
    return q.next() ? PluListTexts(q.record()) : QStringList();
}

// Builds the filter from the node, then picks a page relative to the keys in `shown`. The page
// number is only counted along and corrected where the rows read show it to be off.
PluListPage ReadPluPage(const QString& nodeKey, const QString& pluId, const QString& pluName,
                        const QString& nPage, int curPage, const PluPageKeys& shown)
{
    static const QString columns = kPluListColumns;
    QString where;
    QVariantList params;
    if (nodeKey == "root") {
        // A code wins over a name when both are given. With neither, the default result has
        // `changed` false, so the list stays as it is.
        if (!pluId.isEmpty()) {
            where = "id = ?";
            params << pluId;
        } else if (!pluName.isEmpty()) {
            where = "name LIKE ? ESCAPE '\\'";
            params << ContainsPattern(pluName);
        } else {
            return {};
        }
    } else if (nodeKey != "all") {
        where = "depart = ?";
        // Drops the "id" in front: "id12" filters on department 12.
        params << nodeKey.mid(2).toLongLong();
    }
    PluListPage result;
    // Set before the row count is looked at: a filter that finds nothing must still clear the
    // list, with page and page count 0.
    result.changed = true;
    const db::PagedRows rows(columns, "plu", where, "id", params, PLU_PAGE_SIZE);
    if (rows.rowCount() == 0)
        return result;
    result.pageCount = rows.pageCount();
    const QString how = nPage.toLower();
    db::PagedRows::Page page;
    if (how == "last") {
        page = rows.last();
        curPage = result.pageCount;
    } else if (how == "first" || !shown.first.valid) {
        // Without a valid first key there is nothing to read from, so "prev", "next" and a plain
        // refresh also start at the first page. "last" needs no key and is tested earlier.
        page = rows.first();
        curPage = 1;
    } else if (how == "prev") {
        page = rows.before(shown.first);
        curPage -= 1;
        // Near the start the pages line up with the first row again.
        if (curPage <= 1 || page.rows.size() < rows.pageSize()) {
            // From page 2 the count drops to 1 and the first page is read. The same happens if
            // only 12 rows lie before the shown ones, so the list shows a full page instead of 12
            // rows.
            page = rows.first();
            curPage = 1;
        }
    } else if (how == "next") {
        page = rows.after(shown.last);
        curPage += 1;
        if (page.rows.isEmpty()) {
            // Nothing follows the last page, so the shown page is read again and the count is put
            // back.
            page = rows.from(shown.first);
            curPage -= 1;
        }
    } else {
        page = rows.from(shown.first);
    }
    // Rows deleted since the last fill may leave nothing from the page on.
    if (page.rows.isEmpty()) {
        page = rows.last();
        curPage = result.pageCount;
    }
    // The counted number can drift when rows come or go between calls: 9 with 7 pages left becomes
    // 7.
    result.curPage = qBound(1, curPage, result.pageCount);
    result.keys = {page.first, page.last};
    for (const QSqlRecord& r : page.rows)
        result.rows.push_back(PluListTexts(r));
    return result;
}

QString NewItemDepart(const QString& nodeKey)
{
    return nodeKey.startsWith("id") ? nodeKey.mid(2) : QString();
}

QString PluPageWarning(int sid)
{
    const int pages = PluPageCount();
    // A slot key is page * 100 + slot, with pages from 0. With 64 pages, 6363 is on page 63 and
    // passes, while 6400 is on page 64 and is reported as page 65.
    if (sid / 100 < pages)
        return {};
    return AppMessage(MSG_PAGE_NOT_ON_REGISTER).arg(pages).arg(sid / 100 + 1);
}

bool LoadPlu(const QString& code, PluRecord* out)
{
    QSqlQuery q = db::Query("SELECT id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, sid "
                            "FROM plu WHERE id = ? ORDER BY rowid DESC",
                            {code});
    if (!q.next())
        return false;
    out->id = q.value(0).toString();
    out->name = q.value(1).toString();
    out->depart = q.value(2);
    out->price = q.value(3);
    out->memberPrice = q.value(4);
    out->averagePrice = q.value(5);
    out->safeStock = q.value(6);
    out->stockValue = q.value(7);
    out->a0 = q.value(8).toInt() == 0 ? 0 : 1;
    out->sid = q.value(9).toInt();
    return true;
}

namespace {
QString numberText(const QVariant& v)
{
    // An empty column shows as zero; if its box stays unchanged, CheckPluForm puts the empty value
    // back, not 0.
    return PlainNumber(v.isNull() ? 0.0 : v.toDouble());
}
} // namespace

// CheckPluForm builds these texts again to find out which boxes were changed, so the editor must
// show them exactly as made here.
PluForm FormOf(const PluRecord& r)
{
    PluForm f;
    f.id = r.id;
    f.name = r.name;
    f.depart = r.depart.isNull() ? QString("0") : QString::number(r.depart.toLongLong());
    f.price = numberText(r.price);
    f.memberPrice = numberText(r.memberPrice);
    f.averagePrice = numberText(r.averagePrice);
    f.safeStock = numberText(r.safeStock);
    f.stockValue = numberText(r.stockValue);
    f.a0 = r.a0;
    return f;
}

int RegisterTextBytes(const QString& text)
{
    return ToRegisterBytes(text).size();
}

namespace {
// The caller passes a trimmed code that is not empty, so the spaces let through are inner ones.
bool validCode(const QString& code)
{
    if (code.size() > 16)
        return false;
    for (QChar c : code) {
        if (c != ' ' && (c < '0' || c > '9'))
            return false;
    }
    return true;
}

QString rangeMessage(int labelMessage, const QString& max)
{
    return AppMessage(MSG_VALUE_OUT_OF_RANGE).arg(GetMessage(labelMessage), "0", max);
}
} // namespace

// Blank boxes are refused first, then the decimals setting, then values one by one, so the user
// gets one message at a time. `out` is written only when everything has passed.
PluCheck CheckPluForm(const PluForm& f, const PluRecord* loaded, PluRecord* out)
{
    const QString code = f.id.trimmed();
    if (code.isEmpty())
        return {GetMessage(111172), "txtId"};
    if (f.name.trimmed().isEmpty())
        return {GetMessage(111173), "txtName"};
    // The limit counts bytes in the register's code page, not characters, and the untrimmed name,
    // so blanks at its ends count too.
    if (RegisterTextBytes(f.name) > 20)
        return {GetMessage(111174), "txtName"};
    if (f.depart.trimmed().isEmpty())
        return {GetMessage(111175), "txtDepart"};
    if (f.price.trimmed().isEmpty())
        return {GetMessage(111176), "txtPrice"};
    if (f.safeStock.trimmed().isEmpty())
        return {GetMessage(111177), "txtSafeStock"};
    if (f.stockValue.trimmed().isEmpty())
        return {GetMessage(111178), "txtStockValue"};
    // Only a typed code that the register's field carries unchanged is
    // accepted; an item being changed keeps its stored code as it is.
    if (!loaded && !validCode(code))
        return {GetMessage(111172), "txtId"};

    const PluForm shown = loaded ? FormOf(*loaded) : PluForm();
    const PriceDecimalsSetting setting = ReadPriceDecimals();
    // The decimals decide the price range, so a bad setting stops the save even if no price was
    // changed.
    if (!setting.valid)
        return {PriceDecimalsError(setting), "txtPrice"};
    const int decimals = setting.decimals;
    const QString priceMax = PlainNumber(FieldMax(decimals, 4));
    const QString stockMax = PlainNumber(FieldMax(3, 4));
    // A box left as loaded keeps its stored value exactly.
    auto kept = [&](const QString& text, const QString& shownText, const QVariant& stored, QVariant* value) {
        // Compares with the text the stored value would show, not with the value, so digits the
        // text cannot show are not lost. For a new item nothing is ever kept.
        if (loaded && text.trimmed() == shownText) {
            *value = stored;
            return true;
        }
        return false;
    };

    // sid stays 0 in this record: InsertPlu assigns a key of its own and UpdatePlu does not write
    // one.
    PluRecord r;
    r.id = loaded ? loaded->id : code;
    r.name = f.name;
    r.a0 = f.a0 == 0 ? 0 : 1;

    const bool departKept = kept(f.depart, shown.depart, loaded ? loaded->depart : QVariant(), &r.depart);
    // An unchanged box is not enough: a stored 300 goes on to the parse and is refused. An empty
    // stored department passes and stays empty, though its box shows 0.
    if (!departKept || (!r.depart.isNull() && (r.depart.toLongLong() < 0 || r.depart.toLongLong() > 255))) {
        qint64 dep = 0;
        if (!ParseWhole(f.depart.trimmed(), &dep) || dep > 255)
            return {rangeMessage(111076, "255"), "txtDepart"};
        r.depart = int(dep);
    }
    // Holds references to the form's texts and to locals of this function, so an entry must not
    // outlive the call.
    struct Number {
        const QString& text;
        const QString& shownText;
        QVariant stored;
        QVariant* value;
        int decimals;
        bool leading;  // the number at the start of the text, empty = 0
        int label;
        const char* box;
        const QString& max;
    };
    // The order decides which box is reported first. The two prices marked `leading` have no blank
    // check above, because an empty text counts as 0 for them.
    const Number numbers[] = {
        {f.price, shown.price, loaded ? loaded->price : QVariant(), &r.price, decimals, false, 111077, "txtPrice", priceMax},
        {f.memberPrice, shown.memberPrice, loaded ? loaded->memberPrice : QVariant(), &r.memberPrice, decimals, true,
         MSG_MEMBER_PRICE, "txtMemberPrice", priceMax},
        {f.averagePrice, shown.averagePrice, loaded ? loaded->averagePrice : QVariant(), &r.averagePrice, decimals, true,
         MSG_AVERAGE_PRICE, "txtAveragePrice", priceMax},
        {f.safeStock, shown.safeStock, loaded ? loaded->safeStock : QVariant(), &r.safeStock, 3, false, 111078,
         "txtSafeStock", stockMax},
        {f.stockValue, shown.stockValue, loaded ? loaded->stockValue : QVariant(), &r.stockValue, 3, false, 111079,
         "txtStockValue", stockMax},
    };
    for (const Number& n : numbers) {
        // A kept value is tested against the present decimals. One that does not fit falls through
        // to its text, which is parsed and checked like typed input.
        if (kept(n.text, n.shownText, n.stored, n.value) && (n.value->isNull() || FitsField(n.value->toDouble(), n.decimals, 4)))
            continue;
        double v = 0;
        if (n.leading)
            v = LeadingNumber(n.text);
        else if (!ParseDecimal(n.text.trimmed(), &v))
            return {rangeMessage(n.label, n.max), n.box};
        if (!FitsField(v, n.decimals, 4))
            return {rangeMessage(n.label, n.max), n.box};
        *n.value = v;
    }
    *out = r;
    return {};
}

bool PluExists(const QString& code)
{
    return db::Scalar("SELECT count(*) FROM plu WHERE id = ?", {code}).toInt() > 0;
}

int InsertPlu(const PluRecord& r)
{
    // Any sid in `r` is ignored. The key is returned so that the caller can pass it to
    // PluPageWarning.
    const int sid = NextSlotKey("plu", "sid", PLU_LAST_SLOT);
    db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, sid) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {r.id, r.name, r.depart, r.price, r.memberPrice, r.averagePrice, r.safeStock, r.stockValue, r.a0, sid});
    return sid;
}

int UpdatePlu(const PluRecord& r)
{
    // Changes each row that has this code, so the result can be above 1 if the code is stored more
    // than once.
    return db::Exec("UPDATE plu SET name = ?, price = ?, depart = ?, safestock = ?, stockvalue = ?, a0 = ?, "
                    "memberprice = ?, AveragePrice = ? WHERE id = ?",
                    {r.name, r.price, r.depart, r.safeStock, r.stockValue, r.a0, r.memberPrice, r.averagePrice, r.id});
}

void DeletePlu(const QString& code)
{
    db::Exec("DELETE FROM plu WHERE id = ?", {code});
}

void DeleteAllPlu()
{
    db::Exec("DELETE FROM plu");
}

int ResolvePluKeyClashes()
{
    db::Transaction t;
    // Of the items that share a key, the one stored last keeps it.
    QSqlQuery q = db::Query("SELECT p.rowid FROM plu p WHERE EXISTS "
                            "(SELECT 1 FROM plu o WHERE o.sid = p.sid AND o.rowid > p.rowid) ORDER BY p.sid, p.rowid");
    // The rowids are collected before anything moves, because the updates change sid, the column
    // the query compares and sorts by. If rowids 3, 5 and 9 share a key, 3 and 5 are collected and
    // 9 keeps it.
    QVector<qint64> moving;
    while (q.next())
        moving.push_back(q.value(0).toLongLong());
    for (qint64 rowid : moving) {
        // Asked anew for each item, after the previous one has been stored with its key; keys
        // fetched in advance would not take those moves into account.
        const int sid = NextSlotKey("plu", "sid", PLU_LAST_SLOT);
        db::Exec("UPDATE plu SET sid = ? WHERE rowid = ?", {sid, rowid});
    }
    t.commit();
    return moving.size();
}

/*
 * Reads and writes table cashier. The rights array sets one column order for the select lists, the
 * INSERT and the UPDATE, so a right's place in it is also its place in a result row and in
 * CashierInput::rights. Rows come back either as list texts with the password masked, or through
 * LoadCashier with the password as stored.
 */
#include "items/Cashiers.h"

#include "core/Database.h"
#include "core/Messages.h"

const std::array<CashierRight, 14>& CashierRights()
{
    // The columns skip a4 to a6, so a position is not a column number: position 4 is a7, position
    // 13 is a16.
    static const std::array<CashierRight, 14> rights{{
        {0, 111006}, {1, 111007}, {2, 111008}, {3, 111469}, {7, 111632}, {8, 111508}, {9, 111470},
        {10, 111472}, {11, 111473}, {12, 111474}, {13, 111509}, {14, 111633}, {15, 111511}, {16, 111510},
    }};
    return rights;
}

namespace {
QString rightColumns()
{
    QStringList cols;
    for (const CashierRight& r : CashierRights())
        cols << QString("a%1").arg(r.column);
    return cols.join(", ");
}
} // namespace

QString MaskPassword(const QString& password)
{
    return QString(password.size(), '*');
}

namespace {
QStringList listTexts(const QSqlQuery& q, const QString& yes)
{
    QStringList r;
    r << q.value(0).toString() << q.value(1).toString() << MaskPassword(q.value(2).toString());
    // The rights follow id, name and passwd here, hence 3 + i; LoadCashier selects no id and
    // starts at 2.
    for (int i = 0; i < 14; ++i)
        r << (q.value(3 + i).toInt() != 0 ? yes : QString());
    return r;
}
} // namespace

QVector<QStringList> CashierListRows()
{
    QVector<QStringList> rows;
    QSqlQuery q = db::Query("SELECT id, name, passwd, " + rightColumns() + " FROM cashier ORDER BY id");
    const QString yes = GetMessage(MSG_YES);
    while (q.next())
        rows.push_back(listTexts(q, yes));
    return rows;
}

QStringList CashierListRow(int id)
{
    QSqlQuery q = db::Query("SELECT id, name, passwd, " + rightColumns()
                                + " FROM cashier WHERE id = ? ORDER BY rowid LIMIT 1",
                            {id});
    return q.next() ? listTexts(q, GetMessage(MSG_YES)) : QStringList();
}

bool LoadCashier(int id, CashierInput* out)
{
    QSqlQuery q = db::Query("SELECT name, passwd, " + rightColumns() + " FROM cashier WHERE id = ?", {id});
    if (!q.next())
        return false;
    out->id = id;
    out->name = q.value(0).toString();
    out->password = q.value(1).toString();
    for (int i = 0; i < 14; ++i)
        out->rights[i] = q.value(2 + i).toInt() != 0;
    return true;
}

int NextCashierId(int ver)
{
    // max(id) of an empty table is NULL, which tells that case from a highest number of 0, where
    // the result is 1.
    const QVariant max = db::Scalar("SELECT max(id) FROM cashier");
    if (!max.isNull())
        return max.toInt() + 1;
    // Registers of firmware 320 and later never hand slot 0 back.
    return ver >= 320 ? 1 : 0;
}

bool CashierZeroNotKept(int ver)
{
    return ver >= 320 && db::Scalar("SELECT count(*) FROM cashier WHERE id = 0").toInt() > 0;
}

namespace {
// The order must match both statements: name, password, then the rights. Callers append the id, as
// its mark comes last in each.
QVariantList values(const CashierInput& c)
{
    QVariantList v{c.name, c.password};
    for (bool r : c.rights)
        v << (r ? 1 : 0);
    return v;
}
} // namespace

void InsertCashier(const CashierInput& c)
{
    // Sixteen marks with commas and a last one without make 17: name, passwd, fourteen rights and
    // id.
    QString marks = QString("?, ").repeated(16) + "?";
    db::Exec("INSERT INTO cashier (name, passwd, " + rightColumns() + ", id) VALUES (" + marks + ")",
             values(c) << c.id);
}

int UpdateCashier(const CashierInput& c)
{
    QStringList sets{"name = ?", "passwd = ?"};
    for (const CashierRight& r : CashierRights())
        sets << QString("a%1 = ?").arg(r.column);
    return db::Exec("UPDATE cashier SET " + sets.join(", ") + " WHERE id = ?", values(c) << c.id);
}

void DeleteCashier(int id)
{
    db::Exec("DELETE FROM cashier WHERE id = ?", {id});
}

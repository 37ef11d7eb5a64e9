/*
 * Reads and writes the member table for the list and the editor. The full list and the rows of one
 * number come from the same query, so their cells have the same order, and LoadMember depends on
 * that order when it fills the form. AddMember and UpdateMember run CheckMemberForm themselves,
 * which also turns the typed score into the number that is stored.
 */
#include "offers/Members.h"

#include "core/Database.h"
#include "core/Messages.h"
#include "link/SlotKeys.h"

namespace {
QList<QStringList> memberRows(const QString& where, const QVariantList& values)
{
    QList<QStringList> rows;
    QSqlQuery q = db::Query("SELECT userid, username, useraddress, tel, score, sid FROM member " + where +
                                " ORDER BY userid",
                            values);
    while (q.next())
        rows.append({CellText(q.value(0)), CellText(q.value(1)), CellText(q.value(4)), CellText(q.value(2)),
                     CellText(q.value(3))});
    return rows;
}
} // namespace

QList<QStringList> MemberRows()
{
    return memberRows({}, {});
}

QList<QStringList> MemberRowsOf(const QString& userid)
{
    return memberRows("WHERE userid = ?", {userid});
}

bool LoadMember(const QString& userid, MemberForm* form)
{
    const QList<QStringList> rows = MemberRowsOf(userid);
    if (rows.isEmpty())
        return false;
    // A row has the score at index 2, but MemberForm has it last, so the indexes run 0, 1, 3, 4,
    // 2.
    const QStringList& r = rows.first();
    *form = MemberForm{r[0], r[1], r[3], r[4], r[2]};
    return true;
}

OfferCheck CheckMemberForm(const MemberForm& f, bool adding, double* score)
{
    if (f.id.isEmpty())
        return {GetMessage(111251), "txtId"};
    if (f.name.isEmpty())
        return {GetMessage(111252), "txtName"};
    // The number of a stored member is not held to the digit rule again, so a member whose number
    // breaks it can still be edited.
    if (adding) {
        const QString refusal = CodeRefusal(f.id, 111246, 16, false);
        if (!refusal.isEmpty())
            return {refusal, "txtId"};
    }
    const QString refusal = NumberRefusal(f.score, 111248, 0, 4, score);
    if (!refusal.isEmpty())
        return {refusal, "txtScore"};
    return {};
}

OfferCheck AddMember(const MemberForm& f, int* key)
{
    double score = 0;
    OfferCheck check = CheckMemberForm(f, true, &score);
    if (!check.ok())
        return check;
    db::Transaction tx;
    // The count, the choice of the key and the insert share one transaction; both refusals return
    // before anything is written.
    if (db::Scalar("SELECT count(*) FROM member WHERE userid = ?", {f.id}).toLongLong() > 0)
        return {GetMessage(MSG_RECORD_EXISTS), "txtId"};
    int sid = 0;
    if (!NewRecordKey("member", "sid", MEMBER_LAST_SLOT_KEY, MEMBER_PAGES, &sid, &check))
        return check;
    db::Exec("INSERT INTO member (userid, username, score, useraddress, addr, tel, sid) VALUES (?,?,?,?,?,?,?)",
             {f.id, StoredText(f.name), score, StoredText(f.address), 0, StoredText(f.tel), sid});
    tx.commit();
    *key = sid;
    return {};
}

int UpdateMember(const MemberForm& f)
{
    double score = 0;
    // The return value is a row count and has no room for a refusal, so a form that fails the
    // checks is reported by throwing.
    if (!CheckMemberForm(f, false, &score).ok())
        throw QevError(13, "The member " + f.id + " cannot be saved as typed.");
    return db::Exec("UPDATE member SET username = ?, score = ?, useraddress = ?, tel = ? WHERE userid = ?",
                    {StoredText(f.name), score, StoredText(f.address), StoredText(f.tel), f.id});
}

int DeleteMember(const QString& userid)
{
    return db::Exec("DELETE FROM member WHERE userid = ?", {userid});
}

void DeleteAllMembers()
{
    db::Exec("DELETE FROM member");
}

#pragma once
#include "offers/OfferForms.h"

#include <QList>
#include <QStringList>

// The members of table member: the list, the editor's checks and writes.

constexpr int MEMBER_PAGES = 32;

// One row a member, ordered by member number as text: number, name, score,
// address, telephone.
QList<QStringList> MemberRows();
// The rows of the members of one number, as MemberRows() gives them.
QList<QStringList> MemberRowsOf(const QString& userid);

// The editor's boxes as typed.
struct MemberForm {
    QString id, name, address, tel, score;
};

// The first stored member of that number as the list shows it; false when
// there is none.
bool LoadMember(const QString& userid, MemberForm* form);

// The checks of a save: number and name given, the number a code the
// register takes (only when adding), the score a number its field carries.
OfferCheck CheckMemberForm(const MemberForm& form, bool adding, double* score);
// Adds a member after the checks: refused when the number is stored already
// or no register page is left. `key` gets the new member's slot key.
OfferCheck AddMember(const MemberForm& form, int* key);
// Changes every member of the form's number; the number of rows changed.
int UpdateMember(const MemberForm& form);
// Deletes every member of that number; the number of rows deleted.
int DeleteMember(const QString& userid);
// Empties the table (before a fresh read from the register).
void DeleteAllMembers();

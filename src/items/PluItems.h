#pragma once
#include "core/Database.h"

#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// Table plu as the PLU window, its editor and its search handle it.

constexpr int PLU_PAGE_SIZE = 30;  // list rows per page
constexpr int PLU_LAST_SLOT = 63;  // slots 0..63 of a register page

// PLU pages the register has: 64 on 39-key registers, else 160.
int PluPageCount();
// Text of the window's decimal-places label: "no" for none or 0.
QString DecimalPlacesText();

// The nine list texts of one row (columns id, name, price, depart,
// safestock, stockvalue, a0, memberprice, AveragePrice).
QStringList PluListTexts(const QSqlRecord& row);
// The same texts of the item of one code; empty when there is none.
QStringList PluListRow(const QString& code);

// One page of the list for a tree node ("root", "all", "id<n>") and the
// search texts. `nPage` is first/prev/next/last (any letter case); any
// other text keeps `curPage`. Pages go by key: `shown` is the page the list
// shows (its number and the keys of its first and last rows), and the next
// or previous page is read from there, so every page costs alike.
struct PluPageKeys {
    db::PagedRows::Key first, last;
};
struct PluListPage {
    bool changed = false;  // false: leave list, label and page as they are
    int curPage = 0;       // valid when rows is not empty
    int pageCount = 0;
    QVector<QStringList> rows;
    PluPageKeys keys;      // of the rows read
};
PluListPage ReadPluPage(const QString& nodeKey, const QString& pluId, const QString& pluName,
                        const QString& nPage, int curPage, const PluPageKeys& shown = {});
// The pattern that finds `text` inside names, with LIKE's own characters
// taken literally (used with ESCAPE '\').
QString ContainsPattern(const QString& text);

// The department a new item starts with when added under a tree node:
// the node's department, empty under the top node and "all".
QString NewItemDepart(const QString& nodeKey);
// The warning for a new item whose slot key lies on no page of the
// register; empty when the register has that page.
QString PluPageWarning(int sid);

// The editor's box texts.
struct PluForm {
    QString id, name, depart, price, memberPrice, averagePrice, safeStock, stockValue;
    int a0 = 0;
};
// A row of plu.
struct PluRecord {
    QString id, name;
    QVariant depart, price, memberPrice, averagePrice, safeStock, stockValue;
    int a0 = 0;
    int sid = 0;
};
bool LoadPlu(const QString& code, PluRecord* out);
// The box texts that show a stored row exactly.
PluForm FormOf(const PluRecord& r);

// Checks the boxes in the editor's order. On success returns an empty
// message and fills `out`; otherwise the message and the box to focus.
// `loaded` (change mode) keeps the stored code, and a value exactly where
// its box is unchanged.
struct PluCheck {
    QString message;
    QString focus;  // object name of the box
    bool ok() const { return message.isEmpty(); }
};
PluCheck CheckPluForm(const PluForm& form, const PluRecord* loaded, PluRecord* out);

// Bytes of a text in the register's code page.
int RegisterTextBytes(const QString& text);

bool PluExists(const QString& code);
// Inserts with a new slot key by the add rule; returns the key.
int InsertPlu(const PluRecord& r);
// Returns the rows changed: 0 when the item is gone.
int UpdatePlu(const PluRecord& r);
void DeletePlu(const QString& code);
void DeleteAllPlu();

// After a read: an item that shares its slot key with an item stored
// later (the register's) gets a new key by the add rule, so that every
// item keeps a slot of its own. Returns how many items moved.
int ResolvePluKeyClashes();

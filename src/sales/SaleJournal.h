#pragma once
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

// The sales journal as the journal window browses it, and the register's
// journal pages and page table as its transfers use them.

// Months that have journal lines, as "yyyyMM", ascending.
QStringList JournalMonths();

// Bills of one month: one row per bill number, minute and cashier, ordered
// by bill number, date and cashier; cells as the list shows them (bill,
// date in the regional format `format`, cashier, quantity sum, amount sum).
QVector<QStringList> MonthBills(int year, int month, const QLocale& format);
// Every line of a bill number, whatever its date: code, department,
// quantity, amount, operation, open-table code.
QVector<QStringList> BillLines(qint64 billNumber);

constexpr int kJournalPageRows = 30;
// Pages of `rows` rows at 30 a page.
int ListPageCount(int rows);
// The page that "first", "prev", "next" or "last" (any letter case) leads to
// from `current`, kept within 1 and `pageCount`.
int MoveListPage(const QString& direction, int current, int pageCount);
// "2(5)" for page 2 of 5.
QString ListPageLabel(int page, int pageCount);
// The rows of page `page` (from 1) of a list shown 30 rows a page.
QVector<QStringList> ListPageRows(const QVector<QStringList>& rows, int page);
// The text of the month tree's root in an interface language.
QString MonthTreeRootText(int lang);

// The journal of a keyboard kind: 352 pages from block 0x10A0 for kind 0,
// 768 pages from 0x1100 for every other kind.
int JournalPageCount(int keyboardKind);
int JournalBaseCmd(int keyboardKind);
// True when the register version (formed afresh from the settings) keeps
// a journal page table: 100320 to 100400.
bool RegisterKeepsPageTable();
// A journal page the page table marks as holding lines (entry 2 or more).
bool PageHoldsLines(int page);
// Sets gPageTable from the blocks kept in plurecordfat; a half whose text is
// missing or is not 4096 byte values stays as it is. False when either half
// could not be set.
bool RebuildPageTable();

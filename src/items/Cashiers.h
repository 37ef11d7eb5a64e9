#pragma once
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

// Table cashier as the cashier windows handle it.

constexpr int CASHIER_MAX_ID = 99;

// The fourteen rights: column number N of aN, in list and check box order,
// with the message that labels each.
struct CashierRight {
    int column;   // N of aN
    int message;  // caption and list header
};
const std::array<CashierRight, 14>& CashierRights();

struct CashierInput {
    int id = 0;
    QString name;
    QString password;
    std::array<bool, 14> rights{};  // in CashierRights() order
};

// Seventeen texts per list row, ordered by number; the password masked.
QVector<QStringList> CashierListRows();
// The same texts of one cashier; empty when there is none.
QStringList CashierListRow(int id);
QString MaskPassword(const QString& password);
// The stored password and rights of one cashier (for the editor).
bool LoadCashier(int id, CashierInput* out);
// Highest number plus 1; for an empty table 1 with firmware `ver` 320 and
// later (which never returns slot 0), else 0.
int NextCashierId(int ver);
// True when firmware `ver` keeps no cashier 0 (320 and later) and the table
// holds one: a send would leave it behind and the next read drop it.
bool CashierZeroNotKept(int ver);

void InsertCashier(const CashierInput& c);
int UpdateCashier(const CashierInput& c);
void DeleteCashier(int id);

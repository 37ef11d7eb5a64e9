#pragma once
// Rows the tests put into a fresh database, written one way for every test.
#include "core/Database.h"

#include <QString>
#include <QVariant>

// One row of table plu; each test names only what it cares about.
struct PluRow {
    QString id;
    QVariant name;
    QVariant depart = 1;
    QVariant price = 1;
    QVariant memberPrice = 0;
    QVariant averagePrice = 0;
    QVariant safeStock = 0;
    QVariant stock = 0;
    QVariant a0 = 0;
    QVariant sid = 0;
};

inline void AddPlu(const PluRow& r)
{
    db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, sid) "
             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
             {r.id, r.name, r.depart, r.price, r.memberPrice, r.averagePrice, r.safeStock, r.stock, r.a0, r.sid});
}

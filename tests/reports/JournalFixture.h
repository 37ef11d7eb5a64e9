#pragma once
// One small journal that every report test reads: four bills of one day
// covering item, department and bundle sales, refunds, the money lines and
// payments, lines exactly at both ends of the range, and lines just outside
// it, outside a bill or on an open table.
#include "core/Database.h"
#include "reports/ReportCommon.h"

#include <QString>
#include <QVariantList>

inline ReportRange FixtureRange()
{
    return {QStringLiteral("2026-03-10 08:00:00"), QStringLiteral("2026-03-10 20:00:00")};
}

inline void AddJournalLine(int bill, const char* time, const QString& pluid, const QString& pluname,
                           double unitprice, double price, double quantity, int op, int depart,
                           const QString& departname, double tax, int cashier, int opentable = 0)
{
    static int sid = 0;
    db::Exec("INSERT INTO plurecord (billnumber, pluid, pluname, unitprice, price, \"quantity\", \"time\", operation, "
             "depart, departname, taxvalue, cashier, opentable, sid) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
             {bill, pluid, pluname, unitprice, price, quantity, QString::fromLatin1(time), op, depart, departname, tax,
              cashier, opentable, ++sid});
}

inline void FillJournalFixture()
{
    db::Transaction tx;
    db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES "
             "(1, 'Drinks', 0, 1, 10, 0, 0), (2, 'Food dept', 0, 1, 0, 0, 0)");
    db::Exec("INSERT INTO bundle (bundlenumber, bundlename, price, address, sid) VALUES ('900', 'Lunch set', 12, 0, 0)");
    db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, sid) "
             "VALUES ('101', 'Cola', 1, 2.5, 0, 1.0, 0, 0, 0, 0), ('102', 'Bread', 2, 3, 0, 2.0, 0, 0, 0, 1), "
             "('103', 'Tea', 1, 1, 0, 0.5, 0, 0, 0, 2)");
    db::Exec("INSERT INTO cashier (id, name) VALUES (1, 'Ann'), (2, 'Bob'), (3, 'Cid')");
    db::Exec("INSERT INTO params (Price3, Price4, Price5, Price6, PayWay3NativeCurrency, PayWay3ForeignCurrency, "
             "PayWay4NativeCurrency, PayWay4ForeignCurrency, PayWay5NativeCurrency, PayWay5ForeignCurrency, "
             "PayWay6NativeCurrency, PayWay6ForeignCurrency) VALUES ('  Euro  ', '   ', 'Yen', NULL, 7, 1, 3, 0, 1, 2, "
             "NULL, NULL)");
    db::Exec("INSERT INTO member (userid, username, useraddress, tel, score, addr, sid) VALUES "
             "('0012', 'Ann', 'High street 1', '555', 100, 0, 0), "
             "('0005', 'Bob', '', '00861234567890123', 100.5, 0, 1), "
             "('0100', 'Cid', 'Low road', '', 50, 0, 2)");

    // Bill 11, at the start of the range.
    AddJournalLine(11, "2026-03-10 08:00:00", "101", "Cola", 2.5, 5.00, 2, 0, 1, "Drinks", 10, 1);
    AddJournalLine(11, "2026-03-10 08:00:00", "102", "Bread", 3, 3.00, 1, 1, 2, "Food", 0, 1);
    AddJournalLine(11, "2026-03-10 08:00:00", "", "", 0, 8.00, 1, 32, 0, "", 0, 1);
    // Bill 12: a bundle, a department line, the four money lines, two payments.
    AddJournalLine(12, "2026-03-10 12:30:00", "101", "Cola", 2.5, 2.50, 1, 2, 1, "Drinks", 10, 1);
    AddJournalLine(12, "2026-03-10 12:30:00", "900", "LUNCH", 12, 12.00, 1, 6, 0, "", 10, 1);
    AddJournalLine(12, "2026-03-10 12:30:00", "  ", "", 4, 4.00, 1, 0, 2, "Food", 0, 1);
    AddJournalLine(12, "2026-03-10 12:30:00", "", "", 0, -1.50, 1, 16, 0, "", 0, 1);
    AddJournalLine(12, "2026-03-10 12:30:00", "", "", 0, 2.00, 1, 17, 0, "", 0, 1);
    AddJournalLine(12, "2026-03-10 12:30:00", "", "", 0, 1.00, 1, 18, 0, "", 0, 1);
    AddJournalLine(12, "2026-03-10 12:30:00", "", "", 0, -0.50, 1, 19, 0, "", 0, 1);
    AddJournalLine(12, "2026-03-10 12:30:00", "", "", 0, 10.00, 1, 33, 0, "", 0, 1);
    AddJournalLine(12, "2026-03-10 12:30:00", "", "", 0, 9.50, 1, 34, 0, "", 0, 1);
    // Bill 13: cashier 2 only refunds.
    AddJournalLine(13, "2026-03-10 15:00:00", "101", "Cola", 2.5, -2.50, 1, 8, 1, "Drinks", 10, 2);
    AddJournalLine(13, "2026-03-10 15:00:00", "103", "Tea", 1, -1.50, 1.5, 9, 1, "Drinks", 10, 2);
    AddJournalLine(13, "2026-03-10 15:00:00", "900", "LUNCH", 12, -12.00, 1, 14, 0, "", 10, 2);
    AddJournalLine(13, "2026-03-10 15:00:00", "", "", 0, -16.00, 1, 32, 0, "", 0, 2);
    // Bill 14, at the end of the range: a second name of an item and of a
    // department, an item and a bundle the tables lack, an unknown department.
    AddJournalLine(14, "2026-03-10 20:00:00", "103", "Green tea", 1, 3.00, 3, 0, 1, "Beverages", 10, 1);
    AddJournalLine(14, "2026-03-10 20:00:00", "555", "Ghost", 1, 1.00, 1, 0, 2, "Food", 0, 1);
    AddJournalLine(14, "2026-03-10 20:00:00", "901", "Unknown set", 5, 5.00, 1, 6, 0, "", 0, 1);
    AddJournalLine(14, "2026-03-10 20:00:00", "", "", 2, 2.00, 1, 0, 5, "", 0, 1);
    AddJournalLine(14, "2026-03-10 20:00:00", "", "", 0, 11.00, 1, 35, 0, "", 0, 1);
    // Never counted: just outside the range, outside a bill, an open table.
    AddJournalLine(15, "2026-03-10 07:59:00", "101", "Cola", 2.5, 100, 40, 0, 1, "Drinks", 10, 1);
    AddJournalLine(16, "2026-03-10 20:01:00", "101", "Cola", 2.5, -100, 40, 8, 1, "Drinks", 10, 2);
    AddJournalLine(0, "2026-03-10 12:00:00", "101", "Cola", 2.5, 100, 40, 0, 1, "Drinks", 10, 1);
    AddJournalLine(17, "2026-03-10 12:00:00", "101", "Cola", 2.5, 100, 40, 0, 1, "Drinks", 10, 1, 1);
    tx.commit();
}

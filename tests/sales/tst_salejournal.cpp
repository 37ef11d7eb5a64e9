// The journal browser's queries and paging, and the page table rebuilt from
// its stored text.

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Regional.h"
#include "link/JournalRecords.h"
#include "sales/SaleJournal.h"
#include "support/TestEnv.h"

#include <QtTest>

namespace {

// Runs the journal queries, list paging and page table code against a few hand-made rows in a test
// environment that is new for each run. addLine() and tableText() build the input: journal rows
// with only the telling columns variable, and the stored text that RebuildPageTable() parses into
// the global gPageTable. The tests with a _data partner run once per row of it. As gPageTable is
// global, the tests that read it fill it with a known value first.
void addLine(qint64 bill, const QString& time, const QString& plu, double quantity, double price, int sid = 0,
             int cashier = 1)
{
    // The values bind by position, so price comes before quantity here although the parameters run
    // the other way round.
    db::Exec("INSERT INTO plurecord (billnumber, pluid, pluname, unitprice, price, quantity, time, operation, "
             "depart, departname, taxvalue, cashier, opentable, sid) "
             "VALUES (?, ?, 'n', 0, ?, ?, ?, 0, 4, 'd', 0, ?, 0, ?)",
             {bill, plu, price, quantity, time, cashier, sid});
}

// Four numbers make one entry, so 4096 of them give 1024 entries and one number is left over.
// Padding with 255 makes each entry after `first` read as -1.
QString tableText(const QList<int>& first)
{
    QStringList values;
    for (int v : first)
        values << QString::number(v);
    while (values.size() < 4097)
        values << "255";
    return values.join(',');
}

} // namespace

class TstSaleJournal : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test and each data row, so no journal rows carry over. cleanup() empties
    // the pointer first; reset(new TestEnv) alone would build the new environment before
    // destroying the old one.
    void init() { mEnv.reset(new TestEnv); }
    void cleanup() { mEnv.reset(); }

    void months();
    void billsOfAMonth();
    void linesOfABill();
    void paging_data();
    void paging();
    void pageTableRebuild_data();
    void pageTableRebuild();
    void brokenTextLeavesTheTable();
    void versionRange_data();
    void versionRange();

private:
    std::unique_ptr<TestEnv> mEnv;
};

void TstSaleJournal::months()
{
    QVERIFY(JournalMonths().isEmpty());
    addLine(1, "2026-05-03 10:00:00", "1", 1, 1);
    addLine(2, "2025-12-31 23:59:00", "1", 1, 1);
    addLine(3, "2026-05-30 10:00:00", "1", 1, 1);
    addLine(4, "2026-01-01 00:00:00", "1", 1, 1);
    // Four lines give three months, oldest first: the two of May 2026 merge, and the insertion
    // order doesn't count.
    QCOMPARE(JournalMonths(), (QStringList{"202512", "202601", "202605"}));
}

void TstSaleJournal::billsOfAMonth()
{
    // Bill 7 has lines of two minutes; bill 5 two lines of one minute.
    addLine(7, "2026-05-03 10:01:00", "1", 1, 0.1);
    addLine(7, "2026-05-03 10:00:00", "1", 2, 0.2);
    addLine(5, "2026-05-04 09:00:00", "1", 1, 1.5, 0, 2);
    addLine(5, "2026-05-04 09:00:00", "2", 0.5, 2.25, 0, 2);
    // The nearest minutes on either side of May, which must both stay out of its list.
    addLine(9, "2026-06-01 00:00:00", "1", 1, 1);
    addLine(8, "2026-04-30 23:59:00", "1", 1, 1);
    const QLocale format = FormatLocale(QLocale::c(), LANG_SIMPLIFIED);
    const QVector<QStringList> bills = MonthBills(2026, 5, format);
    QCOMPARE(bills.size(), 3);
    // The last column adds the line prices as stored, 1.5 + 2.25 = 3.75, without multiplying by
    // quantity.
    QCOMPARE(bills.at(0), (QStringList{"5", RegionalDate(QDate(2026, 5, 4), format), "2", "1.5", "3.75"}));
    QCOMPARE(bills.at(1).at(0), QStringLiteral("7"));
    QCOMPARE(bills.at(2).at(0), QStringLiteral("7"));
    // Bill 7 gives one row per minute, the earlier first although it was inserted second.
    QCOMPARE(bills.at(1).at(4), QStringLiteral("0.2"));
    QCOMPARE(bills.at(2).at(4), QStringLiteral("0.1"));
    QCOMPARE(MonthBills(2026, 12, format).size(), 0);
    // A month that doesn't exist gives an empty list, as a month without sales does.
    QCOMPARE(MonthBills(2026, 13, format).size(), 0);
}

void TstSaleJournal::linesOfABill()
{
    addLine(7, "2026-05-03 10:00:00", "B", 2, 0.2, 3001);
    // Inserted second but with the lower sid and earlier time, so insertion order can't pass for
    // the expected order.
    addLine(7, "2026-04-03 10:00:00", "A", 1, 0.1, 3000);
    addLine(8, "2026-05-03 10:00:00", "C", 1, 0.1, 3002);
    const QVector<QStringList> lines = BillLines(7);
    QCOMPARE(lines.size(), 2);  // both months
    QCOMPARE(lines.at(0), (QStringList{"A", "4", "1", "0.1", "0", "0"}));
    QCOMPARE(lines.at(1).at(0), QStringLiteral("B"));
}

void TstSaleJournal::paging_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("page");
    QTest::newRow("first") << "first" << 3 << 5 << 1;
    QTest::newRow("prev on 1") << "prev" << 1 << 5 << 1;
    // Mixed case here and in "Next" shows that the direction is matched regardless of case.
    QTest::newRow("prev") << "PREV" << 3 << 5 << 2;
    QTest::newRow("next") << "Next" << 3 << 5 << 4;
    QTest::newRow("next on last") << "next" << 5 << 5 << 5;
    QTest::newRow("last") << "last" << 1 << 5 << 5;
    QTest::newRow("first of none shown") << "first" << 0 << 2 << 1;
}

void TstSaleJournal::paging()
{
    QFETCH(QString, direction);
    QFETCH(int, current);
    QFETCH(int, count);
    QFETCH(int, page);
    QCOMPARE(MoveListPage(direction, current, count), page);
    // Thirty rows fill a page, so the 31st opens a second; an empty list has no pages.
    QCOMPARE(ListPageCount(30), 1);
    QCOMPARE(ListPageCount(31), 2);
    QCOMPARE(ListPageCount(0), 0);
    QCOMPARE(ListPageLabel(2, 5), QStringLiteral("2(5)"));
}

void TstSaleJournal::pageTableRebuild_data()
{
    QTest::addColumn<QList<int>>("bytes");
    QTest::addColumn<int>("entry");
    QTest::addColumn<bool>("holds");
    QTest::newRow("1") << QList<int>{1, 0, 0, 0} << 1 << false;
    // The lowest byte comes first: 254, 255, 255, 255 is 0xFFFFFFFE, which is -2 as a signed
    // 32-bit number.
    QTest::newRow("-2") << QList<int>{254, 255, 255, 255} << -2 << false;
    QTest::newRow("2") << QList<int>{2, 0, 0, 0} << 2 << true;
    QTest::newRow("256") << QList<int>{0, 1, 0, 0} << 256 << true;
    QTest::newRow("empty") << QList<int>{255, 255, 255, 255} << -1 << false;
}

void TstSaleJournal::pageTableRebuild()
{
    QFETCH(QList<int>, bytes);
    QFETCH(int, entry);
    QFETCH(bool, holds);
    gPageTable.fill(0);
    // fat1 fills the table from entry 0 and fat2 from entry 1024, so `bytes` lands in entries 1
    // and 1024.
    db::Exec("UPDATE plurecordfat SET fat1 = ?, fat2 = ?", {tableText(QList<int>{9, 0, 0, 0} + bytes), tableText(bytes)});
    QVERIFY(RebuildPageTable());
    QCOMPARE(gPageTable[0], 9);
    QCOMPARE(gPageTable[1], entry);
    QCOMPARE(gPageTable[2], -1);
    QCOMPARE(gPageTable[1024], entry);
    QCOMPARE(PageHoldsLines(1), holds);
    QCOMPARE(PageHoldsLines(1024), holds);
}

void TstSaleJournal::brokenTextLeavesTheTable()
{
    gPageTable.fill(7);
    db::Exec("UPDATE plurecordfat SET fat1 = '1,2,3', fat2 = ?", {tableText({2, 0, 0, 0})});
    QVERIFY(!RebuildPageTable());
    // The halves load separately: the short fat1 makes the call fail and keeps its old 7s, yet
    // fat2 is still taken over.
    QCOMPARE(gPageTable[0], 7);
    QCOMPARE(gPageTable[1024], 2);
    db::Exec("DELETE FROM plurecordfat");
    // With no stored row the rebuild succeeds and leaves the table as it was.
    QVERIFY(RebuildPageTable());
    QCOMPARE(gPageTable[1024], 2);
}

void TstSaleJournal::versionRange_data()
{
    QTest::addColumn<int>("ver");
    QTest::addColumn<bool>("keeps");
    QTest::newRow("319") << 319 << false;
    // Both ends of the range, 320 and 400, belong to it.
    QTest::newRow("320") << 320 << true;
    QTest::newRow("400") << 400 << true;
    QTest::newRow("401") << 401 << false;
}

void TstSaleJournal::versionRange()
{
    QFETCH(int, ver);
    QFETCH(bool, keeps);
    db::Exec("UPDATE info SET ver = ?", {ver});
    QCOMPARE(RegisterKeepsPageTable(), keeps);
    QCOMPARE(JournalPageCount(0), 352);
    QCOMPARE(JournalPageCount(1), 768);
    QCOMPARE(JournalBaseCmd(0), 0x10A0);
    QCOMPARE(JournalBaseCmd(3), 0x1100);
}

// The moc include that follows is needed because the Q_OBJECT class is declared in this source
// file, not in a header.
QTEST_MAIN(TstSaleJournal)
#include "tst_salejournal.moc"

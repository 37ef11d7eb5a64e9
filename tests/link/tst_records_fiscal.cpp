/*
 * Tests how StoreBlock turns a received 4096-byte block into rows of the fiscal and flashcash
 * tables. Each test writes records at chosen offsets into an empty block, stores it, and compares
 * the returned text and the table's contents, and in the failure tests the log as well. Fiscal
 * days are stored one by one, so a bad day costs only itself, while the cash totals replace their
 * table as a whole or leave it as it was.
 */
#include "RecordFixture.h"
#include "support/TestEnv.h"

#include "link/CodePage.h"
#include "link/Codecs.h"
#include "link/Records.h"
#include "link/TransferState.h"

#include <QtTest>

#include <memory>

#include <ctime>

namespace {

// A fiscal day record of 32 bytes.
QByteArray dayBytes(double sale, double refund, double tax, int bills, int refunds, int year)
{
    // The year lies at offset 18, after four 4-byte values and the 2-byte refund count;
    // dayNumbering overwrites it there. The 12 zero bytes bring the record to 32, so that 128
    // records fill a block.
    return ValueToBytes(sale, 4, 2, false) + ValueToBytes(refund, 4, 2, false) + ValueToBytes(tax, 4, 2, false)
        + ValueToBytes(bills, 4, 0, false) + ValueToBytes(refunds, 2, 0, false) + ValueToBytes(year, 2, 0, false)
        + QByteArray(12, '\0');
}

// A cash in/out entry of 8 bytes: a marker and the amount.
QByteArray entry(double amount)
{
    return hex("01 00 00 00") + ValueToBytes(amount, 4, 2, false);
}

} // namespace

// The tests compare whole tables, so each test and each data row relies on starting without rows
// from the one before.
class TestFiscalRecords : public RecordTest {
    Q_OBJECT

private slots:

    void dayNumbering_data();
    void dayNumbering();
    void dayFields();
    void numberingDoesNotDependOnTheStartPage();
    void dayWithoutMidnightKeepsItsDate();
    void failingDayIsCounted();
    void cashTotals();
    void cashTotalsFailureKeepsTheTable();
};

void TestFiscalRecords::dayNumbering_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("slot");
    // Raw bytes, low byte first (D9 07 is 0x07D9 = 2009), so that a row can hold values that are
    // no sensible year.
    QTest::addColumn<QByteArray>("yearBytes");
    QTest::addColumn<QString>("expected");  // "fyear|fday|mdate" or empty when not stored

    const QByteArray y2009 = hex("D9 07");
    // The day number is page * 128 + slot, and each month takes 32 numbers: 59 = 1 * 32 + 27 is
    // day 27 of the second month.
    QTest::newRow("day 59 is 27 February") << 0 << 59 << y2009 << "2009|59|2009-02-27 00:00:00";
    QTest::newRow("day 62 is 30 February") << 0 << 62 << y2009 << "";
    QTest::newRow("29 February in a leap year") << 0 << 61 << hex("D8 07") << "2008|61|2008-02-29 00:00:00";
    QTest::newRow("29 February otherwise") << 0 << 61 << y2009 << "";
    QTest::newRow("day 0 of a month") << 0 << 0 << y2009 << "";
    QTest::newRow("31 April") << 0 << 127 << y2009 << "";
    // 2 * 128 + 127 = 383 = 11 * 32 + 31, the last day of the twelfth month. From 384 on the
    // months start over while fday keeps counting.
    QTest::newRow("31 December") << 2 << 127 << y2009 << "2009|383|2009-12-31 00:00:00";
    QTest::newRow("384 starts again at day 0") << 3 << 0 << y2009 << "";
    QTest::newRow("385 is 1 January") << 3 << 1 << y2009 << "2009|385|2009-01-01 00:00:00";
    // 15 * 128 + 126 = 2046 = 63 * 32 + 30, and 63 modulo 12 is 3, the fourth month.
    QTest::newRow("last slot of page 15") << 15 << 126 << y2009 << "2009|2046|2009-04-30 00:00:00";
    QTest::newRow("year FF FF") << 0 << 40 << hex("FF FF") << "";
    QTest::newRow("year 2081") << 0 << 40 << hex("21 08") << "";
    QTest::newRow("year 2080") << 0 << 40 << hex("20 08") << "2080|40|2080-02-08 00:00:00";
    QTest::newRow("negative year") << 0 << 40 << hex("00 80") << "";
}

void TestFiscalRecords::dayNumbering()
{
    QFETCH(int, page);
    QFETCH(int, slot);
    QFETCH(QByteArray, yearBytes);
    QFETCH(QString, expected);
    QByteArray block = emptyBlock();
    QByteArray day = dayBytes(1, 2, 3, 4, 5, 0);
    day.replace(18, 2, yearBytes);
    put(block, slot * 32, day);
    // The text is empty for the impossible dates too: such a slot is skipped and does not count as
    // a failure.
    QCOMPARE(StoreBlock(CMD_FISCAL, page, received(block)), QString());
    QCOMPARE(rowTexts("SELECT fyear, fday, mdate FROM fiscal"), expected.isEmpty() ? QStringList{} : QStringList{expected});
}

void TestFiscalRecords::dayFields()
{
    QByteArray block = emptyBlock();
    put(block, 40 * 32, dayBytes(1234.56, -12.5, 99.99, 321, 7, 2009));
    QByteArray empties = dayBytes(0, 0, 0, 0, 0, 2009);
    // Covers the five values but not the year at 18, so the day is still stored and each FF value
    // reads 0.
    empties.replace(0, 18, QByteArray(18, char(0xFF)));
    put(block, 41 * 32, empties);
    QCOMPARE(StoreBlock(CMD_FISCAL, 0, received(block)), QString());
    QCOMPARE(rowTexts("SELECT fyear, fday, saleprice, refundprice, taxprice, bill, refundnum, mdate FROM fiscal "
                      "ORDER BY fday"),
             (QStringList{"2009|40|1234.56|-12.5|99.99|321|7|2009-02-08 00:00:00",
                          "2009|41|0|0|0|0|0|2009-02-09 00:00:00"}));
}

void TestFiscalRecords::numberingDoesNotDependOnTheStartPage()
{
    QByteArray block = emptyBlock();
    // The sale equals the slot number, so a stored row tells which slot it came from.
    for (int slot = 0; slot < 128; ++slot)
        put(block, slot * 32, dayBytes(slot, 0, 0, 1, 0, 2009));
    // A read of pages 0 and 1, then a read that starts at page 3.
    for (int page : {0, 1})
        QCOMPARE(StoreBlock(CMD_FISCAL, page, received(block)), QString());
    // Removes the rows of pages 0 and 1, leaving the checks below to see page 3 alone.
    db::Exec("DELETE FROM fiscal");
    QCOMPARE(StoreBlock(CMD_FISCAL, 3, received(block)), QString());
    QCOMPARE(Sql("SELECT min(fday) FROM fiscal").toInt(), 385);
    // Slot 126, 30 April. Slot 127 would be 31 April and is dropped, just as slot 0 is, being day
    // 0 of January.
    QCOMPARE(Sql("SELECT max(fday) FROM fiscal").toInt(), 510);
    QCOMPARE(Sql("SELECT mdate FROM fiscal WHERE fday = 385").toString(), QString("2009-01-01 00:00:00"));
    QCOMPARE(Sql("SELECT saleprice FROM fiscal WHERE fday = 385").toDouble(), 1.0);
    // Every valid day of January to April.
    QCOMPARE(Sql("SELECT count(*) FROM fiscal").toInt(), 31 + 28 + 31 + 30);
}

void TestFiscalRecords::dayWithoutMidnightKeepsItsDate()
{
    // In Chile summer time began at midnight: 2019-09-08 had no 00:00.
    const QByteArray oldTz = qgetenv("TZ");
    qputenv("TZ", "America/Santiago");
    // The C library picks up the changed TZ only after this call; the same goes for restoring it
    // below.
    tzset();
    // False when the system has no data for this zone, in which case midnight exists and the test
    // would prove nothing.
    const bool gap = !QDateTime(QDate(2019, 9, 8), QTime(0, 0)).isValid();
    QByteArray block = emptyBlock();
    put(block, 8 * 32, dayBytes(10, 0, 0, 1, 0, 2019));  // day 264: month 9, day 8
    const QString text = StoreBlock(CMD_FISCAL, 2, received(block));
    // The zone is put back before the first check, because a failed check or a skip returns at
    // once and would leave it set for later tests. A null value means TZ was not set at all, which
    // differs from an empty one.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
    if (!gap)
        QSKIP("No time zone data for America/Santiago");
    QCOMPARE(text, QString());
    QCOMPARE(rowTexts("SELECT fday, mdate FROM fiscal"), QStringList{"264|2019-09-08 00:00:00"});
}

void TestFiscalRecords::failingDayIsCounted()
{
    refuseInsert("fiscal", "NEW.bill = 666");
    QByteArray block = emptyBlock();
    put(block, 1 * 32, dayBytes(1, 0, 0, 1, 0, 2009));
    put(block, 2 * 32, dayBytes(2, 0, 0, 666, 0, 2009));
    put(block, 3 * 32, dayBytes(3, 0, 0, 1, 0, 2009));
    const QString text = StoreBlock(CMD_FISCAL, 0, received(block));
    QVERIFY2(isRecordFailure(text), qPrintable(text));
    // One failure out of all 128 slots of the block, not out of the three that were filled.
    QVERIFY2(text.endsWith("(1/128)"), qPrintable(text));
    // Day 3 comes after the refused day 2 and is stored all the same.
    QCOMPARE(rowTexts("SELECT fday FROM fiscal ORDER BY fday"), (QStringList{"1", "3"}));
    QCOMPARE(env->log().count("GetData_GetFiscal"), 1);
}

void TestFiscalRecords::cashTotals()
{
    // Neither row may survive: type 3 gets a new total, and type 20 is outside the twelve groups.
    db::Exec("INSERT INTO flashcash (type, total) VALUES (3, 99), (20, 1)");
    QByteArray block = emptyBlock();
    // Group 1: three entries, the last one counts (no sum).
    for (int j = 0; j < 3; ++j)
        put(block, 300 + 8 * j, entry(10 + j));
    // Group 2: every one of the 30 entries.
    for (int j = 0; j < 30; ++j)
        put(block, 600 + 8 * j, entry(j + 0.5));
    // Group 3: an empty marker ends the group, whatever follows.
    put(block, 900, entry(5));
    // Third entry of the group, at 900 + 2 * 8. The untouched second entry at 908 ends the group
    // first, so its total stays 5.
    put(block, 916, entry(77));
    // Group 4: an amount of FF reads 0.
    put(block, 1200, hex("01 00 00 00 FF FF FF FF"));
    // Bytes behind the groups and 240..299 of a group mean nothing.
    put(block, 3600, entry(1000));
    // The first byte behind the last group's 30 entries of 8 bytes; type 11 must still read 0.
    put(block, 11 * 300 + 240, entry(1000));
    QCOMPARE(StoreBlock(CMD_FLASHCASH, 0, received(block)), QString());
    // All twelve groups get a row, those without entries with a total of 0.
    QCOMPARE(rowTexts("SELECT type, total FROM flashcash ORDER BY type"),
             (QStringList{"0|0", "1|12", "2|29.5", "3|5", "4|0", "5|0", "6|0", "7|0", "8|0", "9|0", "10|0", "11|0"}));
}

void TestFiscalRecords::cashTotalsFailureKeepsTheTable()
{
    db::Exec("INSERT INTO flashcash (type, total) VALUES (3, 99)");
    // Refuses a row in the middle of the twelve, so both the removal of the old row and the new
    // rows before type 5 have to be undone.
    refuseInsert("flashcash", "NEW.type = 5");
    const QString text = StoreBlock(CMD_FLASHCASH, 0, received(emptyBlock()));
    QVERIFY2(isRecordFailure(text), qPrintable(text));
    QVERIFY(text.contains("refused by test"));
    QCOMPARE(rowTexts("SELECT type, total FROM flashcash"), QStringList{"3|99"});
    QCOMPARE(env->log().count("GetData_GetFlashCash"), 1);
}

QTEST_GUILESS_MAIN(TestFiscalRecords)
#include "tst_records_fiscal.moc"

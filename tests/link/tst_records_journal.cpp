/*
 * Checks the conversion between journal rows in the database and the register's 4096-byte blocks
 * in both directions, and the same for the page table. BuildBlock turns rows into a block;
 * StoreBlock takes a block as it arrives, writes the rows and returns an empty text on success. A
 * journal row belongs to the place given by its sid, page * 1000 + slot, with 128 slots of 32
 * bytes in a page. Tables and globals such as gTaxDefault are set up first, because reading a line
 * looks up names, prices and tax there. gEndOfRecords and gPageTable carry results next to the
 * tables.
 */
#include "RecordFixture.h"
#include "support/TestEnv.h"

#include "core/Errors.h"
#include "core/Globals.h"
#include "link/BlockStore.h"
#include "link/CodePage.h"
#include "link/Codecs.h"
#include "link/JournalRecords.h"
#include "link/Records.h"
#include "link/TransferState.h"

#include <QtTest>

#include <memory>

namespace {

// The same list serves the INSERT and the SELECT, and tests change single values by their position
// in it: 1 is pluid, 4 price, 7 operation, 13 sid. A change of order here must be followed in the
// row lists and in the "|" texts the tests expect.
const char* const kLineColumns = "billnumber, pluid, pluname, unitprice, price, quantity, \"time\", operation, depart, "
                                 "departname, taxvalue, cashier, opentable, sid";

// Takes 14 values in the order of kLineColumns. The last one, sid, decides in which page and slot
// the line is found by BuildBlock.
void insertLine(const QVariantList& v)
{
    db::Exec(QString("INSERT INTO plurecord (%1) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)").arg(kLineColumns), v);
}

// Leaves params with one row. Reading a line takes the decimals of its amount from PointEn: a
// stored 1250 becomes 12.5 with 2 and 1.25 with 3.
void setPointEn(int p)
{
    db::Exec("DELETE FROM params");
    db::Exec("INSERT INTO params (PointEn) VALUES (?)", {p});
}

// A journal line of 32 bytes.
QByteArray lineBytes(const char* bill, const char* code, const char* amount, const char* quantity, const char* time,
                     const char* kinds)
{
    // Bill at byte 0, code at 4, amount at 12, quantity at 16, time at 20, then one byte each for
    // operation (24), department (25), cashier (26) and open table (27). Numbers have their low
    // byte first, so "0C 00 00 00" is 12. The last four bytes stay FF.
    return hex(bill) + hex(code) + hex(amount) + hex(quantity) + hex(time) + hex(kinds) + hex("FF FF FF FF");
}

// Two words of four bytes. The digits sit in half bytes, each stored one higher: the second word
// is 0x234 for 123. A half byte of 0 means no digit, so eight zero bytes are the empty code.
const char* const kCode123 = "00 00 00 00 34 02 00 00";
// As a number 0x7D9A8BA3: the top 12 bits 0x7D9 are the year 2009, the next 4 the month 10, then 5
// bits day 17, 5 bits hour 14 and 6 bits minute 35. There is no room for seconds.
const char* const kTime = "A3 8B 9A 7D";  // 2009-10-17 14:35

} // namespace

// Qt Test runs init() before each test row and fills a test's rows from the slot of the same name
// ending in _data, so the two names must stay in step.
class TestJournalRecords : public RecordTest {
    Q_OBJECT

private slots:
    void init()
    {
        freshEnv();
        // The table is a global that outlives a single test; pageTableRead and
        // pageTableReadWithoutRow expect 0 in the half they do not store.
        gPageTable.fill(0);
        // Department 4 has its own tax of 5. Department 5 has -1, which stands for no tax set and
        // makes a line take gTaxDefault.
        db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES "
                 "(4, 'Drinks', 0, 1, 5, 0, 0), (5, 'No tax set', 0, 1, -1, 0, 0)");
        // The item and the bundle share the number 123 on purpose: the name and price in a decoded
        // line tell which of the two tables was searched.
        db::Exec("INSERT INTO plu (id, name, depart, price, sid) VALUES ('123', 'Tea', 4, 3.5, 0)");
        db::Exec("INSERT INTO bundle (bundlenumber, bundlename, price, address, sid) VALUES ('123', 'Lunch set', 9.9, 0, 0)");
    }

    void lineRecord_data();
    void lineRecord();
    void pagesByKeyboardKind_data();
    void pagesByKeyboardKind();
    void lineDecode_data();
    void lineDecode();
    void lineReplacesItsSlotOnly();
    void pageReadAgainRewritesOnlyChangedLines();
    void lookupsMatchOnlyWholeNumbersAndCodes();
    void emptyPageEndsTheRecords_data();
    void emptyPageEndsTheRecords();
    void failingLineKeepsTheOldLine_data();
    void failingLineKeepsTheOldLine();
    void lineThatDoesNotFitIsRefused_data();
    void lineThatDoesNotFitIsRefused();
    void pageTableRead();
    void pageTableReadWithoutRow();
    void pageTableSend_data();
    void pageTableSend();
    void pageTableTextRefused();
    void roundTrip();
};

void TestJournalRecords::lineRecord_data()
{
    QTest::addColumn<int>("pointEn");
    QTest::addColumn<QVariantList>("row");
    QTest::addColumn<QByteArray>("record");
    // Sid 5003 puts the line in slot 3 of page 5. The 59 seconds are there to be dropped, as the
    // packed time ends at the minute.
    const QVariantList line{12, "123", "Tea", 3.5, 12.5, 2, "2009-10-17 14:35:59", 0, 4, "Drinks", 5, 3, 0, 5003};
    // The amount 12.5 becomes 1250 or 0x4E2, and the quantity 2 becomes 2000 or 0x7D0, since
    // quantities carry 3 decimals.
    QTest::newRow("item sale") << 2 << line
                               << lineBytes("0C 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", kTime, "00 04 03 00");
    QTest::newRow("amount has 2 decimals whatever the price decimals")
        << 3 << line << lineBytes("0C 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", kTime, "00 04 03 00");
    QVariantList bundle = line;
    // Operation 6 with department 0 is how a bundle line is kept in the table; its department byte
    // goes out as 0.
    bundle[7] = 6;
    bundle[8] = 0;
    QTest::newRow("bundle line goes back with department 0")
        << 2 << bundle << lineBytes("0C 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", kTime, "06 00 03 00");
    // A line without an item, with a negative amount: -1.5 becomes -150, in four bytes 0xFFFFFF6A.
    // The quantity 0.25 becomes 250 or FA, and operation 33 is 0x21.
    QVariantList money = line;
    money[1] = "";
    money[4] = -1.5;
    money[5] = 0.25;
    money[7] = 33;
    money[12] = 1;
    QTest::newRow("payment line") << 2 << money
                                  << lineBytes("0C 00 00 00", "00 00 00 00 00 00 00 00", "6A FF FF FF", "FA 00 00 00",
                                               kTime, "21 04 03 01");
}

void TestJournalRecords::lineRecord()
{
    QFETCH(int, pointEn);
    QFETCH(QVariantList, row);
    QFETCH(QByteArray, record);
    setPointEn(pointEn);
    insertLine(row);
    // Page 5 takes the sids from 5000, so the row with sid 5003 has to appear at byte 3 * 32.
    const QByteArray block = BuildBlock(CMD_JOURNAL, 5);
    QCOMPARE(hexOf(block.mid(3 * 32, 32)), hexOf(record));
    // Outside the one record the page must be all FF. The FF bytes inside the record are added
    // back: 4 in the item sale, 7 in the payment line with its negative amount.
    QCOMPARE(block.count(char(0xFF)), 4096 - 32 + record.count(char(0xFF)));
}

void TestJournalRecords::pagesByKeyboardKind_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("page");
    QTest::newRow("39 keys page 5") << CMD_JOURNAL39 << 5;
    QTest::newRow("39 keys page 300") << CMD_JOURNAL39 << 300;
    QTest::newRow("other keyboards page 767") << CMD_JOURNAL << 767;
}

// Puts rows just inside and just outside both ends of the page and checks that the two inside are
// the ones sent.
void TestJournalRecords::pagesByKeyboardKind()
{
    QFETCH(int, cmd);
    QFETCH(int, page);
    const QVariantList base{1, "123", "Tea", 3.5, 1, 1, "2009-10-17 14:35:00", 0, 4, "Drinks", 5, 1, 0};
    // Slots run from 0 to 127. For page 5 the sids 5000 and 5127 belong to it, while 4999, 5128
    // and 6000 must stay out, although 5128 lies below the start of page 6.
    for (int sid : {page * 1000 - 1, page * 1000, page * 1000 + 127, page * 1000 + 128, page * 1000 + 1000}) {
        QVariantList row = base;
        // The bill number repeats the sid, so the first four bytes of a record tell which row
        // landed there.
        row[0] = sid;
        row << sid;
        insertLine(row);
    }
    const QByteArray block = BuildBlock(cmd, page);
    QCOMPARE(hexOf(block.left(4)), hexOf(ValueToBytes(page * 1000, 4, 0, false)));
    QCOMPARE(hexOf(block.mid(127 * 32, 4)), hexOf(ValueToBytes(page * 1000 + 127, 4, 0, false)));
    // Two records take 64 bytes of the empty page, and each brings back the 4 FF bytes at its end.
    QCOMPARE(block.count(char(0xFF)), 4096 - 64 + 8);
}

void TestJournalRecords::lineDecode_data()
{
    QTest::addColumn<int>("pointEn");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("expected");

    QTest::newRow("item sale with names and tax")
        << 2 << lineBytes("0C 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", kTime, "00 04 03 00")
        << "12|123|Tea|3.5|12.5|2|2009-10-17 14:35:00|0|4|Drinks|5|3|0|5003";
    // The same 1250 as above, now read with PointEn 3, gives 1.25. Building a line keeps 2
    // decimals, so amounts survive a round trip when PointEn is 2.
    QTest::newRow("amount read with 3 decimals")
        << 3 << lineBytes("0C 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", kTime, "08 04 03 00")
        << "12|123|Tea|3.5|1.25|2|2009-10-17 14:35:00|8|4|Drinks|5|3|0|5003";
    // Department byte C8 is 200. The line is stored with department 0 and tax 0 instead of the
    // default, and its name and price come from bundle.
    QTest::newRow("bundle line")
        << 2 << lineBytes("0C 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", kTime, "06 C8 03 00")
        << "12|123|Lunch set|9.9|12.5|2|2009-10-17 14:35:00|6|0||0|3|0|5003";
    // Code 124 is in neither plu nor bundle, so the name stays empty and the unit price 0; the
    // line is stored all the same.
    QTest::newRow("department without tax takes the default")
        << 2 << lineBytes("0C 00 00 00", "00 00 00 00 35 02 00 00", "E2 04 00 00", "D0 07 00 00", kTime, "00 05 03 00")
        << "12|124||0|12.5|2|2009-10-17 14:35:00|0|5|No tax set|7.5|3|0|5003";
    QTest::newRow("unknown department takes the default")
        << 2 << lineBytes("0C 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", kTime, "01 09 03 00")
        << "12|123|Tea|3.5|12.5|2|2009-10-17 14:35:00|1|9||7.5|3|0|5003";
    // A time of all FF does not make the line fail: it becomes the first minute of 2046. The bill
    // number is not FF, so the slot still counts as used.
    QTest::newRow("all FF fields read as 0")
        << 2 << lineBytes("0C 00 00 00", "FF FF FF FF FF FF FF FF", "FF FF FF FF", "FF FF FF FF", "FF FF FF FF",
                          "10 00 00 00")
        << "12|||0|0|0|2046-01-01 00:00:00|16|0||7.5|0|0|5003";
}

// Stores one record in slot 3 of page 5 and compares the whole row, including what was looked up
// and not sent.
void TestJournalRecords::lineDecode()
{
    QFETCH(int, pointEn);
    QFETCH(QByteArray, record);
    QFETCH(QString, expected);
    setPointEn(pointEn);
    // Must be set before StoreBlock, which uses it for a department that is unknown or has tax -1.
    gTaxDefault = 7.5;
    QByteArray block = emptyBlock();
    put(block, 3 * 32, record);
    QCOMPARE(StoreBlock(CMD_JOURNAL, 5, received(block)), QString());
    QCOMPARE(rowTexts(QString("SELECT %1 FROM plurecord").arg(kLineColumns)), QStringList{expected});
    QVERIFY(!gEndOfRecords);
}

void TestJournalRecords::lookupsMatchOnlyWholeNumbersAndCodes()
{
    // Rows the database itself would not find by `id = byte` or by code.
    db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES "
             "(NULL, 'No number', 0, 1, 9, 0, 0), (8.5, 'Half', 0, 1, 9, 0, 0)");
    // Removes the bundle from init(), so that the row without a number is the only one an empty
    // code could wrongly match.
    db::Exec("DELETE FROM bundle");
    db::Exec("INSERT INTO bundle (bundlenumber, bundlename, price, address, sid) VALUES (NULL, 'No number', 9.9, 0, 0)");
    gTaxDefault = 7.5;
    QByteArray block = emptyBlock();
    // Department byte 0 must not find the row whose id is NULL, and byte 8 in the next line must
    // not find 8.5. A wrong match would show as tax 9 in place of 7.5.
    put(block, 0, lineBytes("01 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", kTime, "00 00 03 00"));
    put(block, 32, lineBytes("02 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", kTime, "00 08 03 00"));
    put(block, 64, lineBytes("03 00 00 00", "00 00 00 00 00 00 00 00", "E2 04 00 00", "D0 07 00 00", kTime,
                             "06 C8 03 00"));
    QCOMPARE(StoreBlock(CMD_JOURNAL, 5, received(block)), QString());
    QCOMPARE(rowTexts("SELECT billnumber, pluname, unitprice, depart, departname, taxvalue FROM plurecord ORDER BY sid"),
             (QStringList{"1|Tea|3.5|0||7.5", "2|Tea|3.5|8||7.5", "3||0|0||0"}));
}

// Storing a page touches just the slots that hold a record. Slot 4 of the page is FF and keeps its
// row 5004, and the same slot number in page 4 keeps 4003.
void TestJournalRecords::lineReplacesItsSlotOnly()
{
    insertLine({1, "1", "old", 1, 1, 1, "2001-01-01 00:00:00", 0, 4, "Drinks", 5, 1, 0, 5003});
    insertLine({2, "2", "kept", 1, 1, 1, "2001-01-01 00:00:00", 0, 4, "Drinks", 5, 1, 0, 5004});
    insertLine({3, "3", "other page", 1, 1, 1, "2001-01-01 00:00:00", 0, 4, "Drinks", 5, 1, 0, 4003});
    QByteArray block = emptyBlock();
    put(block, 3 * 32, lineBytes("0C 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", kTime, "00 04 03 00"));
    QCOMPARE(StoreBlock(CMD_JOURNAL, 5, received(block)), QString());
    QCOMPARE(rowTexts("SELECT sid, billnumber, pluname FROM plurecord ORDER BY sid"),
             (QStringList{"4003|3|other page", "5003|12|Tea", "5004|2|kept"}));
}

void TestJournalRecords::pageReadAgainRewritesOnlyChangedLines()
{
    QByteArray block = emptyBlock();
    put(block, 0, lineBytes("01 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", kTime, "06 C8 03 00"));
    put(block, 32, lineBytes("02 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", kTime, "00 04 03 00"));
    put(block, 64, lineBytes("03 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", kTime, "00 04 03 00"));
    QCOMPARE(StoreBlock(CMD_JOURNAL, 5, received(block)), QString());
    // The rowid is part of the text, so a row that was deleted and inserted again shows up even
    // when its other values are equal.
    const QString select = "SELECT rowid, sid, pluname FROM plurecord ORDER BY sid, rowid";
    const QStringList first = rowTexts(select);
    QCOMPARE(first.size(), 3);

    // Read again unchanged: every line keeps its row. A slot holding two
    // lines is still left with one.
    db::Exec(QString("INSERT INTO plurecord (%1) SELECT %1 FROM plurecord WHERE sid = 5001").arg(kLineColumns));
    QCOMPARE(StoreBlock(CMD_JOURNAL, 5, received(block)), QString());
    QCOMPARE(Sql("SELECT count(*) FROM plurecord WHERE sid = 5001").toInt(), 1);
    QStringList again = rowTexts(select);
    QCOMPARE(again[0], first[0]);
    QCOMPARE(again[2], first[2]);

    // A name that changed only in case is a change; the bundle line is not.
    db::Exec("UPDATE plu SET name = 'TEA' WHERE id = '123'");
    QCOMPARE(StoreBlock(CMD_JOURNAL, 5, received(block)), QString());
    const QStringList renamed = rowTexts(select);
    // The first line takes its name from bundle, so the update of plu does not reach it and its
    // rowid stays.
    QCOMPARE(renamed[0], first[0]);
    QVERIFY(renamed[2] != again[2]);
    QCOMPARE(rowTexts("SELECT sid, billnumber, pluname FROM plurecord ORDER BY sid"),
             (QStringList{"5000|1|Lunch set", "5001|2|TEA", "5002|3|TEA"}));
}

void TestJournalRecords::emptyPageEndsTheRecords_data()
{
    QTest::addColumn<int>("code");  // block code whose checksum goes with the page
    // 0x11 + 0xEF is 17 + 239 = 256, so the low byte of the sum is 0. The end of the records must
    // be recognised whatever checksum byte follows the page.
    QTest::newRow("code bytes adding up to 256") << 0x1100 + 239;
    QTest::newRow("any other code") << 0x1100 + 5;
}

void TestJournalRecords::emptyPageEndsTheRecords()
{
    QFETCH(int, code);
    insertLine({1, "1", "old", 1, 1, 1, "2001-01-01 00:00:00", 0, 4, "Drinks", 5, 1, 0, 5003});
    gEndOfRecords = false;
    QCOMPARE(StoreBlock(CMD_JOURNAL, code - CMD_JOURNAL, received(emptyBlock(), code)), QString());
    QVERIFY(gEndOfRecords);
    // The end mark is the whole effect: an empty page does not delete lines stored earlier.
    QCOMPARE(Sql("SELECT count(*) FROM plurecord").toInt(), 1);

    // A page holding one record does not end the read.
    gEndOfRecords = false;
    // The record goes into the last slot, 4064 = 127 * 32, so a check that stops before the end of
    // the page would take it for empty.
    QByteArray block = emptyBlock();
    put(block, 4064, lineBytes("0C 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", kTime, "00 04 03 00"));
    QCOMPARE(StoreBlock(CMD_JOURNAL, 7, received(block)), QString());
    QVERIFY(!gEndOfRecords);
    QCOMPARE(Sql("SELECT count(*) FROM plurecord WHERE sid = 7127").toInt(), 1);
}

void TestJournalRecords::failingLineKeepsTheOldLine_data()
{
    QTest::addColumn<QByteArray>("badLine");
    // Bill 0x29A is 666, the number that refuseInsert() makes the database reject.
    QTest::newRow("database refuses the line")
        << lineBytes("9A 02 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", kTime, "00 04 03 00");
    // Hour 25 and minute 61 form no time of day.
    QTest::newRow("time is no time of day")
        << lineBytes("0D 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", "7D 8E 9A 7D", "00 04 03 00");
    // Each alone: hour 24 with minute 5, and minute 60 with hour 12.
    QTest::newRow("hour 24")
        << lineBytes("0D 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", "05 8E 9A 7D", "00 04 03 00");
    QTest::newRow("minute 60")
        << lineBytes("0D 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", "3C 8B 9A 7D", "00 04 03 00");
    // The half byte D would stand for digit 12, so the code has no meaning as a number.
    QTest::newRow("code cannot be decoded")
        << lineBytes("0D 00 00 00", "00 00 00 00 3D 02 00 00", "E2 04 00 00", "D0 07 00 00", kTime, "00 04 03 00");
}

// One bad line between two good ones: the good ones are stored, and the old row of the bad slot
// must survive, so its removal may not outlast a failed insert.
void TestJournalRecords::failingLineKeepsTheOldLine()
{
    QFETCH(QByteArray, badLine);
    refuseInsert("plurecord", "NEW.billnumber = 666");
    insertLine({1, "1", "old", 1, 1, 1, "2001-01-01 00:00:00", 0, 4, "Drinks", 5, 1, 0, 5004});
    QByteArray block = emptyBlock();
    put(block, 3 * 32, lineBytes("0C 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", kTime, "00 04 03 00"));
    put(block, 4 * 32, badLine);
    put(block, 5 * 32, lineBytes("0E 00 00 00", kCode123, "E2 04 00 00", "D0 07 00 00", kTime, "00 04 03 00"));
    const QString text = StoreBlock(CMD_JOURNAL, 5, received(block));
    QVERIFY2(isRecordFailure(text), qPrintable(text));
    // The count is failed lines out of the slots in a page, not out of the three lines sent.
    QVERIFY2(text.endsWith("(1/128)"), qPrintable(text));
    QCOMPARE(rowTexts("SELECT sid, billnumber, pluname FROM plurecord ORDER BY sid"),
             (QStringList{"5003|12|Tea", "5004|1|old", "5005|14|Tea"}));
    QCOMPARE(env->log().count("GetData_GetPluRecordStruct"), 1);
}

void TestJournalRecords::lineThatDoesNotFitIsRefused_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("operation") << 7 << QVariant(256) << "Journal line 5003: operation 256 does not fit";
    // Operation and cashier have one byte each, so 0 to 255 is the range; 256 and -1 lie just
    // outside it.
    QTest::newRow("cashier") << 11 << QVariant(-1) << "Journal line 5003: cashier -1 does not fit";
    // With 2 decimals this is 3000000000, above the 2147483647 that four signed bytes can hold.
    QTest::newRow("amount") << 4 << QVariant(30000000.0) << "Journal line 5003: amount 30000000 does not fit";
    QTest::newRow("time") << 6 << QVariant("yesterday") << "Journal line 5003: time 'yesterday' is not a date";
    QTest::newRow("no such day") << 6 << QVariant("2009-02-30 10:00:00")
                                 << "Journal line 5003: time '2009-02-30 10:00:00' is not a date";
    // The year has 12 bits, which end at 4095. The text is a proper date, hence another message
    // than for the two rows before.
    QTest::newRow("year beyond the packed field") << 6 << QVariant("4096-01-01 00:00:00")
                                                  << "Journal line 5003: time 4096-01-01 00:00:00 does not fit";
    QTest::newRow("code") << 1 << QVariant("12x") << "Journal line 5003: code '12x' is not a code of up to 16 digits";
}

// Swaps one value of a good line for a bad one. Building the page must throw, with a message that
// names the line by its sid and shows the value, and not send a cut-off number.
void TestJournalRecords::lineThatDoesNotFitIsRefused()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    QVariantList line{12, "123", "Tea", 3.5, 12.5, 2, "2009-10-17 14:35:59", 0, 4, "Drinks", 5, 3, 0, 5003};
    line[column] = value;
    insertLine(line);
    try {
        BuildBlock(CMD_JOURNAL, 5);
        QFAIL("the page was built");
    } catch (const QevError& e) {
        QCOMPARE(e.description(), message);
    }
}

void TestJournalRecords::pageTableRead()
{
    QCOMPARE(Sql("SELECT count(*) FROM plurecordfat").toInt(), 1);
    // Different texts in the two columns show that storing the second half changes fat2 and leaves
    // fat1 as it was.
    db::Exec("UPDATE plurecordfat SET fat1 = 'old', fat2 = 'kept'");
    QByteArray block = emptyBlock();
    // Four-byte signed entries, low byte first: 2, -2, 0 and 0x105 = 261. The rest of the block is
    // FF, which reads as -1.
    put(block, 0, hex("02 00 00 00 FE FF FF FF 00 00 00 00 05 01 00 00"));
    const QByteArray data = received(block, 0x1027);
    QCOMPARE(StoreBlock(CMD_PAGETABLE, 1, data), QString());
    // Half 1 starts at entry 1024, so byte 0 of the block is entry 1024 and the last four bytes
    // are entry 2047.
    QCOMPARE(gPageTable[1024], 2);
    QCOMPARE(gPageTable[1025], -2);
    QCOMPARE(gPageTable[1026], 0);
    QCOMPARE(gPageTable[1027], 261);
    QCOMPARE(gPageTable[1028], -1);
    QCOMPARE(gPageTable[2047], -1);
    QCOMPARE(gPageTable[0], 0);
    const QString text = Sql("SELECT fat2 FROM plurecordfat").toString();
    // 4096 commas separate 4097 numbers: the bytes of the block and the checksum byte behind them.
    QCOMPARE(text.count(','), 4096);
    QVERIFY(text.startsWith("2,0,0,0,254,255,255,255,0,0,0,0,5,1,0,0,255,"));
    QCOMPARE(text.section(',', -1).toInt(), int(quint8(data.back())));
    QCOMPARE(Sql("SELECT fat1 FROM plurecordfat").toString(), QString("old"));
}

// Without a row in plurecordfat the read still succeeds and fills the table in memory. Byte 8 is
// entry 2, and no row is created.
void TestJournalRecords::pageTableReadWithoutRow()
{
    db::Exec("DELETE FROM plurecordfat");
    QByteArray block = emptyBlock();
    put(block, 8, hex("03 00 00 00"));
    QCOMPARE(StoreBlock(CMD_PAGETABLE, 0, received(block)), QString());
    QCOMPARE(gPageTable[2], 3);
    QCOMPARE(gPageTable[0], -1);
    QCOMPARE(gPageTable[1024], 0);
    QCOMPARE(Sql("SELECT count(*) FROM plurecordfat").toInt(), 0);
}

void TestJournalRecords::pageTableSend_data()
{
    QTest::addColumn<int>("half");
    QTest::newRow("0x1026 from fat1") << 0;
    QTest::newRow("0x1027 from fat2") << 1;
}

void TestJournalRecords::pageTableSend()
{
    QFETCH(int, half);
    db::Exec("DELETE FROM plurecordfat");
    // With no stored row the block is sent as all FF, not refused.
    QVERIFY(BuildBlock(CMD_PAGETABLE, half) == emptyBlock());
    QByteArray one(4096, '\0');
    QByteArray two(4096, '\0');
    // The first pattern holds 0 to 6 and the second 243 to 255, so a mix-up of the halves cannot
    // pass.
    for (int k = 0; k < 4096; ++k) {
        one[k] = char(k % 7);
        two[k] = char(255 - k % 13);
    }
    // The stored text includes the checksum byte, as after a read; BuildBlock must return just the
    // 4096 bytes before it.
    db::Exec("INSERT INTO plurecordfat (fat1, fat2) VALUES (?, ?)",
             {linkrec::ByteListText(received(one)), linkrec::ByteListText(received(two))});
    QVERIFY(BuildBlock(CMD_PAGETABLE, half) == (half == 0 ? one : two));
}

void TestJournalRecords::pageTableTextRefused()
{
    // Both texts are far too short for a half, and 300 does not fit in a byte either. The message
    // must name the column concerned.
    db::Exec("UPDATE plurecordfat SET fat1 = '1,2,3', fat2 = '1,2,300'");
    for (int half : {0, 1}) {
        try {
            BuildBlock(CMD_PAGETABLE, half);
            QFAIL("the block was built");
        } catch (const QevError& e) {
            QVERIFY2(e.description().startsWith(half == 0 ? "Page table fat1" : "Page table fat2"),
                     qPrintable(e.description()));
        }
    }
}

// Writes 43 lines of mixed kinds, builds the page, empties the table and reads the page back.
// Names, prices and taxes are chosen to equal what the lookups give, or the rows could not match.
void TestJournalRecords::roundTrip()
{
    setPointEn(2);
    gTaxDefault = 7.5;
    db::Transaction fill;
    for (int slot = 0; slot < 128; slot += 3) {
        const int sid = 42 * 1000 + slot;
        // Slot 6 is no bundle here yet gets operation 6 from slot % 40, with department 9. It must
        // come back as an item line, so operation 6 alone does not make a bundle.
        const bool bundle = slot % 9 == 0;
        // Department 9 does not exist and gives no name and the default tax 7.5; department 4
        // gives "Drinks" and 5.
        const int depart = bundle ? 0 : (slot % 2 ? 4 : 9);
        // Amounts need at most 2 decimals and quantities 3, so nothing is rounded: slot 3 has
        // -16.25 and 0.375. Days stay at 28 or below to be valid in each month.
        insertLine({1000 + slot, bundle ? "123" : (slot % 4 ? "123" : "88"),
                    bundle ? "Lunch set" : (slot % 4 ? "Tea" : ""), bundle ? 9.9 : (slot % 4 ? 3.5 : 0.0),
                    slot * 1.25 - 20, slot * 0.125, QString("2010-%1-%2 %3:%4:00")
                                                        .arg(slot % 12 + 1, 2, 10, QLatin1Char('0'))
                                                        .arg(slot % 28 + 1, 2, 10, QLatin1Char('0'))
                                                        .arg(slot % 24, 2, 10, QLatin1Char('0'))
                                                        .arg(slot % 60, 2, 10, QLatin1Char('0')),
                    bundle ? 6 : slot % 40, depart, bundle ? "" : (depart == 4 ? "Drinks" : ""),
                    bundle ? 0.0 : (depart == 4 ? 5.0 : 7.5), slot % 10, slot % 3, sid});
    }
    // Bundle lines carry department 200 on the register.
    fill.commit();
    const QString select = QString("SELECT %1 FROM plurecord ORDER BY sid").arg(kLineColumns);
    const QStringList before = rowTexts(select);
    QByteArray block = BuildBlock(CMD_JOURNAL, 42);
    // Byte 25 of a record is the department. BuildBlock wrote 0 there for the bundle lines, and
    // with 0 the read would not give back their tax of 0.
    for (int slot = 0; slot < 128; slot += 9)
        block[slot * 32 + 25] = char(200);
    db::Exec("DELETE FROM plurecord");
    QCOMPARE(StoreBlock(CMD_JOURNAL, 42, received(block)), QString());
    QCOMPARE(rowTexts(select), before);
}

QTEST_GUILESS_MAIN(TestJournalRecords)
#include "tst_records_journal.moc"

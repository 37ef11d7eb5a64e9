/*
 * Checks both directions of the link's item records: rows in the cashier, depart, hotkey and plu
 * tables go through BuildBlock into a 4096-byte block, and a block given to StoreBlock comes back
 * as rows. Expected records are spelled out as hex bytes, so a change in layout, scaling or byte
 * order shows at the exact field. Slots without a row stay FF, which the tests use to prove that
 * nothing else was written. Failure cases look at the thrown or returned text, the log and the
 * rows left behind, and roundTrip joins both directions.
 */
#include "RecordFixture.h"
#include "support/TestEnv.h"

#include "core/Errors.h"
#include "core/Globals.h"
#include "link/CodePage.h"
#include "link/Records.h"
#include "link/TransferState.h"

#include <QtTest>

#include <memory>

namespace {

// The order matters twice: insertCashier binds values by it, and the decode tests compare rows
// joined in it. There is no a4 to a6, just as bits 4 to 6 of the rights word carry no right, so
// entry 4 of a rights list is a7 and entry 13 is a16.
const char* const kCashierColumns = "id, name, passwd, a0, a1, a2, a3, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16";

// Needs exactly 14 entries in rights: with id, name and passwd they fill the 17 placeholders.
void insertCashier(int id, const QString& name, const QVariant& passwd, const QVariantList& rights)
{
    QVariantList values{id, name, passwd};
    values << rights;
    db::Exec(QString("INSERT INTO cashier (%1) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)").arg(kCashierColumns),
             values);
}

QVariantList allRights(const QVariant& v)
{
    QVariantList r;
    for (int i = 0; i < 14; ++i)
        r << v;
    return r;
}

// The values follow the column order of the INSERT. The SQL in valueThatDoesNotFitIsRefused_data
// names no columns for depart and relies on the table having this same order.
void insertDepart(const QVariantList& v)
{
    db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (?,?,?,?,?,?,?)", v);
}

void insertKey(const QVariantList& v)
{
    db::Exec("INSERT INTO hotkey (keyaddress, content, content2, function) VALUES (?,?,?,?)", v);
}

// The last value, sid, places the item on the register: page * 100 + slot, so 505 is slot 5 of
// page 5.
void insertPlu(const QVariantList& v)
{
    db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, sid) "
             "VALUES (?,?,?,?,?,?,?,?,?,?)",
             v);
}

// Clears params first so that a single row decides how many decimals PLU prices have.
void setPointEn(int p)
{
    db::Exec("DELETE FROM params");
    db::Exec("INSERT INTO params (PointEn) VALUES (?)", {p});
}

// A PLU record of 64 bytes.
QByteArray pluBytes(const char* code, const char* price, const char* member, const char* safe,
                     const char* stockWords, const char* average, const char* name20, const char* mark,
                     const char* depart)
{
    // Offsets: code 0, price 8, member price 12, safety stock 16, four stock words 20 to 35,
    // average price 36, name 40, mark 60, department 61, then two FF bytes. Numbers are
    // little-endian.
    QByteArray r = hex(code) + hex(price) + hex(member) + hex(safe) + hex(stockWords) + hex(average) + hex(name20)
        + hex(mark) + hex(depart) + hex("FF FF");
    // A literal with a missing or extra byte would shift the later fields and, once placed in a
    // block, the records after it, so the run stops here instead of failing in a confusing way.
    if (r.size() != 64)
        qFatal("a PLU record of %d bytes", int(r.size()));
    return r;
}

const char* const kTea20 = "54 65 61 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20";
// Four unfilled stock words; pluDecode expects a stock of 0 from them.
const char* const kNoStock = "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF";
// The first word is FFFFFC17, the bitwise complement of 1000, which is how a stock of -1 is sent
// in thousandths. Two's complement would have been FFFFFC18.
const char* const kStockMinus1 = "17 FC FF FF FF FF FF FF FF FF FF FF FF FF FF FF";
const char* const kBad20 = "42 41 44 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20";

} // namespace

// Qt Test runs the private slots as tests and takes the rows for a test from the slot with the
// same name plus _data. The tests count on starting with empty tables, for example when they
// compare a whole block with emptyBlock or a whole table with a short list of rows.
class TestItemRecords : public RecordTest {
    Q_OBJECT

private slots:

    void cashierRecord_data();
    void cashierRecord();
    void cashierDecode_data();
    void cashierDecode();
    void departmentRecord_data();
    void departmentRecord();
    void departmentDecode_data();
    void departmentDecode();
    void keyRecord();
    void keyOutsideBlockIsLeftOut();
    void keyDecode_data();
    void keyDecode();
    void pluRecord_data();
    void pluRecord();
    void pluDecode_data();
    void pluDecode();
    void pluReadReplacesByCode();
    void pluOutsideAnyPageIsNeverSent();
    void valueThatDoesNotFitIsRefused_data();
    void valueThatDoesNotFitIsRefused();
    void failingSlotKeepsItsRowsAndIsCounted_data();
    void failingSlotKeepsItsRowsAndIsCounted();
    void badChecksumlessBlockIsRefused();
    void fullDiskKeepsTableAndItsError();
    void emptyTableSendsAllFF_data();
    void emptyTableSendsAllFF();
    void roundTrip_data();
    void roundTrip();
};

// Layout of the 40 bytes: name padded to 20, password reversed and padded to 6, two FF, a
// four-byte rights word, the number in two bytes, six FF. A set bit in the rights word withholds a
// right, so granting everything gives 00 00 00 00.
void TestItemRecords::cashierRecord_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("passwd");
    QTest::addColumn<QVariantList>("rights");
    QTest::addColumn<QByteArray>("record");

    const QByteArray anna = hex("41 6E 6E 61 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20");
    const QByteArray blank20 = QByteArray(20, ' ');
    QTest::newRow("four digits reversed, every right granted")
        << 5 << "Anna" << QVariant("1234") << allRights(1)
        << anna + hex("34 33 32 31 20 20 FF FF 00 00 00 00 05 00 FF FF FF FF FF FF");
    // 8F sets bits 0 to 3 and 7, FF sets bits 8 to 15 and 01 sets bit 16: 4 + 1 + 8 + 1 = 14
    // withheld rights.
    QTest::newRow("no right granted") << 1 << "" << QVariant("") << allRights(0)
                                      << blank20 + hex("20 20 20 20 20 20 FF FF 8F FF 01 00 01 00 FF FF FF FF FF FF");
    // Just entries 2 and 13 are zero here. They are a2 and a16, so bits 2 and 16 are set and the
    // word reads 04 00 01 00; the -1 counts as granted.
    QVariantList mixed = allRights(1);
    mixed[0] = QVariant();  // empty leaves the bit clear
    mixed[1] = -1;
    mixed[2] = 0;
    mixed[13] = 0;  // a16
    QTest::newRow("only zero withholds") << 99 << "" << QVariant() << mixed
                                         << blank20 + hex("20 20 20 20 20 20 FF FF 04 00 01 00 63 00 FF FF FF FF FF FF");
    QTest::newRow("six digits") << 2 << "" << QVariant("123456") << allRights(1)
                                << blank20 + hex("36 35 34 33 32 31 FF FF 00 00 00 00 02 00 FF FF FF FF FF FF");
}

void TestItemRecords::cashierRecord()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(QVariant, passwd);
    QFETCH(QVariantList, rights);
    QFETCH(QByteArray, record);
    insertCashier(id, name, passwd, rights);
    const QByteArray block = BuildBlock(CMD_CASHIER, 0);
    QCOMPARE(block.size(), 4096);
    QCOMPARE(hexOf(block.mid(id * 40, 40)), hexOf(record));
    QByteArray rest = block;
    // Blanks out the record just checked; the block must then equal an empty one, which proves
    // that no byte outside the slot was touched.
    rest.replace(id * 40, 40, QByteArray(40, char(0xFF)));
    QVERIFY(rest == emptyBlock());
}

void TestItemRecords::cashierDecode_data()
{
    QTest::addColumn<int>("ver");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("expected");

    const QByteArray bob = hex("42 6F 62 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20");
    const QByteArray pwd = hex("34 33 32 31 20 20 FF FF");
    // The record says 07 but lies in slot 5, and the row gets id 5: the position decides the
    // number.
    QTest::newRow("number field is not read") << 320 << 5 << bob + pwd + hex("00 00 00 00 07 00 FF FF FF FF FF FF")
                                              << QStringList{"5|Bob|1234|1|1|1|1|1|1|1|1|1|1|1|1|1|1"};
    // Read bit by bit this word would withhold everything, but a word of all FF counts as unfilled
    // and grants every right. Compare the next row, where 8F FF 01 00 withholds all 14.
    QTest::newRow("all FF rights grant everything")
        << 320 << 7 << bob + pwd + hex("FF FF FF FF FF FF FF FF FF FF FF FF")
        << QStringList{"7|Bob|1234|1|1|1|1|1|1|1|1|1|1|1|1|1|1"};
    QTest::newRow("every right withheld") << 320 << 9 << bob + pwd + hex("8F FF 01 00 09 00 FF FF FF FF FF FF")
                                          << QStringList{"9|Bob|1234|0|0|0|0|0|0|0|0|0|0|0|0|0|0"};
    // 74 hex sets bits 2, 4, 5 and 6. Bit 2 withholds a2 and the other three have no column, so a
    // single 0 appears in the row.
    QTest::newRow("bits 4 to 6 mean nothing") << 320 << 9 << bob + pwd + hex("74 00 00 00 09 00 FF FF FF FF FF FF")
                                              << QStringList{"9|Bob|1234|1|1|0|1|1|1|1|1|1|1|1|1|1|1"};
    // Slot 0 is a cashier for firmware 319 and is passed over from 320 on, so the same bytes give
    // a row here and none in the next case.
    QTest::newRow("slot 0 read below firmware 320") << 319 << 0 << bob + pwd + hex("00 00 00 00 00 00 FF FF FF FF FF FF")
                                                    << QStringList{"0|Bob|1234|1|1|1|1|1|1|1|1|1|1|1|1|1|1"};
    QTest::newRow("slot 0 skipped from firmware 320") << 320 << 0 << bob + pwd + hex("00 00 00 00 00 00 FF FF FF FF FF FF")
                                                      << QStringList{};
    QTest::newRow("empty name drops the slot") << 320 << 3 << QByteArray(20, char(0xFF)) + pwd + hex("00 00 00 00 03 00 FF FF FF FF FF FF")
                                               << QStringList{};
    // Shows that a leading blank and embedded NULs are removed along with the padding, leaving
    // "Al".
    QTest::newRow("name with NUL cleaned") << 320 << 4
                                           << hex("20 41 6C 00 00 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20") + hex("31 20 20 20 20 20 FF FF 00 00 00 00 04 00 FF FF FF FF FF FF")
                                           << QStringList{"4|Al|1|1|1|1|1|1|1|1|1|1|1|1|1|1|1"};
}

void TestItemRecords::cashierDecode()
{
    QFETCH(int, ver);
    QFETCH(int, slot);
    QFETCH(QByteArray, record);
    QFETCH(QStringList, expected);
    // Cashier 50 is not in the block and not in any expected list: a cashier read replaces the
    // whole table, even when the block yields no row at all.
    insertCashier(50, "old", "1", allRights(1));
    QByteArray block = emptyBlock();
    put(block, slot * 40, record);
    QCOMPARE(StoreBlock(CMD_CASHIER, 0, received(block, CMD_CASHIER), ReadLinkContext(ver)), QString());
    QCOMPARE(rowTexts(QString("SELECT %1 FROM cashier ORDER BY id").arg(kCashierColumns)), expected);
}

// Layout of the 32 bytes: name 20, price 4, tax 4, discount lock, address, kitchen byte, one FF.
// Price and tax are sent in hundredths, so 12.5 becomes 1250 = 04E2 and a tax of 5 becomes 500 =
// 01F4.
void TestItemRecords::departmentRecord_data()
{
    QTest::addColumn<QVariantList>("row");
    QTest::addColumn<QByteArray>("record");
    const QByteArray food = hex("46 6F 6F 64 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20");
    QTest::newRow("discount allowed") << QVariantList{3, "Food", 12.5, 1, 5, 7, 2}
                                      << food + hex("E2 04 00 00 F4 01 00 00 00 07 02 FF");
    // 0.125 is 12.5 hundredths and is rounded to 13 = 0D; the tax of -1 becomes -100 in two's
    // complement, 9C FF FF FF. The lock byte is the inverse of discounten: 0 in the table is sent
    // as 01.
    QTest::newRow("discount locked, no tax") << QVariantList{100, "Food", 0.125, 0, -1, 255, 0}
                                             << food + hex("0D 00 00 00 9C FF FF FF 01 FF 00 FF");
    // A NULL flag is sent as 00, the same as discount allowed.
    QTest::newRow("empty discount flag") << QVariantList{0, "Food", 1, QVariant(), 0, 0, 3}
                                         << food + hex("64 00 00 00 00 00 00 00 00 00 03 FF");
}

void TestItemRecords::departmentRecord()
{
    QFETCH(QVariantList, row);
    QFETCH(QByteArray, record);
    insertDepart(row);
    const int id = row[0].toInt();
    const QByteArray block = BuildBlock(CMD_DEPART, 0);
    QCOMPARE(hexOf(block.mid(id * 32, 32)), hexOf(record));
    // The count of FF bytes shows that the rest of the block is unfilled. The record's own FF
    // bytes are added back because a value may contain them, such as address 255.
    QCOMPARE(block.count(char(0xFF)), 4096 - 32 + record.count(char(0xFF)));
}

void TestItemRecords::departmentDecode_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("expected");
    const QByteArray food = hex("46 6F 6F 64 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20 20");
    QTest::newRow("slot 0") << 0 << food + hex("E2 04 00 00 F4 01 00 00 00 07 02 FF") << QStringList{"0|Food|12.5|1|5|7|2"};
    QTest::newRow("slot 100") << 100 << food + hex("E2 04 00 00 F4 01 00 00 01 07 02 FF") << QStringList{"100|Food|12.5|0|5|7|2"};
    // An FF price is unfilled and becomes 0 rather than -0.01, and any lock byte seen here other
    // than 00 gives discounten 0.
    QTest::newRow("FF lock byte and FF price") << 9 << food + hex("FF FF FF FF F4 01 00 00 FF 00 00 FF")
                                               << QStringList{"9|Food|0|0|5|0|0"};
    QTest::newRow("empty name drops the slot") << 9 << QByteArray(20, char(0xFF)) + hex("E2 04 00 00 F4 01 00 00 00 07 02 FF")
                                               << QStringList{};
}

void TestItemRecords::departmentDecode()
{
    QFETCH(int, slot);
    QFETCH(QByteArray, record);
    QFETCH(QStringList, expected);
    // Department 42 must be gone afterwards, since a department read also replaces the whole
    // table.
    insertDepart({42, "old", 1, 1, 0, 0, 0});
    QByteArray block = emptyBlock();
    put(block, slot * 32, record);
    QCOMPARE(StoreBlock(CMD_DEPART, 0, received(block)), QString());
    QCOMPARE(rowTexts("SELECT id, name, price, discounten, tax, addr, KitchenEn FROM depart ORDER BY id"), expected);
}

// A key record is 10 bytes: content, content2, the function letter and 00. The address is the
// slot, so key 384 starts at 3840 and ends at 3850, which leaves 246 unused bytes at the end of
// the block.
void TestItemRecords::keyRecord()
{
    insertKey({3, 0, 564, "P"});
    // Has the top bit set and is therefore negative as a qint32; the four bytes must pass through
    // unchanged.
    insertKey({384, qint32(0xA1234567), 17, "P"});
    insertKey({0, 150, 0, "F"});
    const QByteArray block = BuildBlock(CMD_KEYS, 0);
    QCOMPARE(hexOf(block.mid(30, 10)), hexOf(hex("00 00 00 00 34 02 00 00 50 00")));
    QCOMPARE(hexOf(block.mid(3840, 10)), hexOf(hex("67 45 23 A1 11 00 00 00 50 00")));
    QCOMPARE(hexOf(block.mid(0, 10)), hexOf(hex("96 00 00 00 00 00 00 00 46 00")));
    QCOMPARE(block.mid(3850), QByteArray(246, char(0xFF)));
}

// Whole addresses just below and above 0 to 384 are skipped without an error and do not stop valid
// keys from being sent. An address of 3.5, in contrast, makes BuildBlock throw, as
// valueThatDoesNotFitIsRefused shows.
void TestItemRecords::keyOutsideBlockIsLeftOut()
{
    insertKey({-1, 7, 7, "P"});
    insertKey({385, 9, 9, "P"});
    QVERIFY(BuildBlock(CMD_KEYS, 0) == emptyBlock());
    insertKey({3, 0, 564, "P"});
    const QByteArray block = BuildBlock(CMD_KEYS, 0);
    QCOMPARE(hexOf(block.mid(30, 10)), hexOf(hex("00 00 00 00 34 02 00 00 50 00")));
    // The key's record holds no FF byte, so exactly 10 bytes may differ from an empty block.
    QCOMPARE(block.count(char(0xFF)), 4096 - 10);
}

void TestItemRecords::keyDecode_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("expected");
    // 564 is 0234 hex. Each digit of a PLU code is stored as the digit plus one in four bits, so
    // 2, 3, 4 stand for 1, 2, 3 and a zero means no digit.
    QTest::newRow("PLU 123") << 7 << hex("00 00 00 00 34 02 00 00 50 00") << QStringList{"7|0|564|P"};
    QTest::newRow("negative word kept") << 7 << hex("67 45 23 A1 11 00 00 00 50 00") << QStringList{"7|-1591523993|17|P"};
    QTest::newRow("function key") << 7 << hex("96 00 00 00 00 00 00 00 46 00") << QStringList{"7|150|0|F"};
    // A slot whose two words are both zero or both FF holds no key, even though its function
    // letter is filled in.
    QTest::newRow("both words zero") << 7 << hex("00 00 00 00 00 00 00 00 50 00") << QStringList{};
    QTest::newRow("both words FF") << 7 << hex("FF FF FF FF FF FF FF FF 50 00") << QStringList{};
    QTest::newRow("last slot of the block") << 384 << hex("00 00 00 00 34 02 00 00 50 00") << QStringList{"384|0|564|P"};
}

void TestItemRecords::keyDecode()
{
    QFETCH(int, slot);
    QFETCH(QByteArray, record);
    QFETCH(QStringList, expected);
    // Key 200 is absent from the block and must disappear, including in the cases that yield no
    // key.
    insertKey({200, 1, 1, "F"});
    QByteArray block = emptyBlock();
    put(block, slot * 10, record);
    QCOMPARE(StoreBlock(CMD_KEYS, 0, received(block)), QString());
    QCOMPARE(rowTexts("SELECT keyaddress, content, content2, function FROM hotkey ORDER BY keyaddress"), expected);
}

// The same item is sent with different decimals. Prices scale with PointEn: 12.5 is 1250 = 04E2
// with two decimals and 12500 = 30D4 with three. Both stocks stay in thousandths and do not
// change. The mark is FE when a0 is 1 and FF when it is 0.
void TestItemRecords::pluRecord_data()
{
    QTest::addColumn<int>("pointEn");
    QTest::addColumn<int>("a0");
    QTest::addColumn<QByteArray>("record");
    const char* code = "00 00 00 00 34 02 00 00";
    QTest::newRow("2 decimals, loose sale")
        << 2 << 1
        << pluBytes(code, "E2 04 00 00", "4C 04 00 00", "18 FC FF FF", kStockMinus1,
                     "D5 02 00 00", kTea20, "FE", "04");
    QTest::newRow("3 decimals, not loose")
        << 3 << 0
        << pluBytes(code, "D4 30 00 00", "F8 2A 00 00", "18 FC FF FF", kStockMinus1,
                     "52 1C 00 00", kTea20, "FF", "04");
    QTest::newRow("no params row means 2")
        << -1 << 0
        << pluBytes(code, "E2 04 00 00", "4C 04 00 00", "18 FC FF FF", kStockMinus1,
                     "D5 02 00 00", kTea20, "FF", "04");
}

void TestItemRecords::pluRecord()
{
    QFETCH(int, pointEn);
    QFETCH(int, a0);
    QFETCH(QByteArray, record);
    // A negative pointEn leaves params without a row, to test the default of two decimals.
    if (pointEn >= 0)
        setPointEn(pointEn);
    insertPlu({"123", "Tea", 4, 12.5, 11, 7.25, -1, -1, a0, 505});
    // Has the same slot number on page 4; it must not show up when page 5 is built.
    insertPlu({"999", "Other page", 1, 1, 1, 1, 1, 1, 0, 405});
    const QByteArray block = BuildBlock(CMD_PLU, 5);
    QCOMPARE(hexOf(block.mid(5 * 64, 64)), hexOf(record));
    QCOMPARE(block.count(char(0xFF)), 4096 - 64 + record.count(char(0xFF)));
}

void TestItemRecords::pluDecode_data()
{
    QTest::addColumn<int>("pointEn");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("expected");
    const char* code = "00 00 00 00 34 02 00 00";
    // The word at 20 holds 10000 but the filled word at 24 wins, giving -1. Safety stock FFFFFC18
    // is the complement of 999 and reads as -0.999.
    QTest::newRow("stock from the word at 24")
        << 2
        << pluBytes(code, "E2 04 00 00", "4C 04 00 00", "18 FC FF FF", "10 27 00 00 17 FC FF FF FF FF FF FF FF FF FF FF",
                     "D5 02 00 00", kTea20, "FE", "04")
        << QStringList{"123|4|12.5|11|7.25|-0.999|-1|Tea|1|505"};
    // The word at 32 takes precedence over those at 20 and 24: 4E20 hex is 20000 thousandths, so
    // the stock is 20.
    QTest::newRow("stock from the word at 32")
        << 2
        << pluBytes(code, "E2 04 00 00", "4C 04 00 00", "18 FC FF FF", "10 27 00 00 17 FC FF FF FF FF FF FF 20 4E 00 00",
                     "D5 02 00 00", kTea20, "FE", "04")
        << QStringList{"123|4|12.5|11|7.25|-0.999|20|Tea|1|505"};
    QTest::newRow("one's complement stocks")
        << 2
        << pluBytes(code, "E2 04 00 00", "4C 04 00 00", "18 FC FF FF", kStockMinus1,
                     "D5 02 00 00", kTea20, "FE", "04")
        << QStringList{"123|4|12.5|11|7.25|-0.999|-1|Tea|1|505"};
    // The prices that gave 12.5, 11 and 7.25 with two decimals are now divided by 1000. A mark of
    // 00 gives a0 = 0, department FF is kept as 255, and unfilled stock words give 0.
    QTest::newRow("price with 3 decimals")
        << 3
        << pluBytes(code, "E2 04 00 00", "4C 04 00 00", "E8 03 00 00", kNoStock,
                     "D5 02 00 00", kTea20, "00", "FF")
        << QStringList{"123|255|1.25|1.1|0.725|1|0|Tea|0|505"};
    // An FF first code word is enough to drop the slot, although the second word holds a usable
    // code.
    QTest::newRow("first word FF drops the slot")
        << 2
        << pluBytes("FF FF FF FF 34 02 00 00", "E2 04 00 00", "4C 04 00 00", "18 FC FF FF", kNoStock, "D5 02 00 00",
                     kTea20, "FE", "04")
        << QStringList{};
    QTest::newRow("empty code drops the slot")
        << 2
        << pluBytes("00 00 00 00 00 00 00 00", "E2 04 00 00", "4C 04 00 00", "18 FC FF FF", kNoStock,
                     "D5 02 00 00", kTea20, "FE", "04")
        << QStringList{};
}

void TestItemRecords::pluDecode()
{
    QFETCH(int, pointEn);
    QFETCH(QByteArray, record);
    QFETCH(QStringList, expected);
    setPointEn(pointEn);
    QByteArray block = emptyBlock();
    put(block, 5 * 64, record);
    QCOMPARE(StoreBlock(CMD_PLU, 5, received(block)), QString());
    QCOMPARE(rowTexts("SELECT id, depart, price, memberprice, AveragePrice, safestock, stockvalue, name, a0, sid FROM plu"),
             expected);
}

// Unlike the other three tables, plu is not emptied by a read. The incoming code 123 replaces the
// row with that code and moves it to sid 5; 456 and 789 stay, even though 456 already has sid 5.
void TestItemRecords::pluReadReplacesByCode()
{
    insertPlu({"123", "old tea", 1, 1, 1, 1, 1, 1, 0, 7});
    insertPlu({"456", "coffee", 1, 1, 1, 1, 1, 1, 0, 5});
    insertPlu({"789", "not on the register page", 1, 1, 1, 1, 1, 1, 0, 6});
    QByteArray block = emptyBlock();
    put(block, 5 * 64,
        pluBytes("00 00 00 00 34 02 00 00", "E2 04 00 00", "4C 04 00 00", "00 00 00 00", kNoStock, "D5 02 00 00",
                  kTea20, "FF", "04"));
    QCOMPARE(StoreBlock(CMD_PLU, 0, received(block)), QString());
    QCOMPARE(rowTexts("SELECT id, name, sid FROM plu ORDER BY id"),
             (QStringList{"123|Tea|5", "456|coffee|5", "789|not on the register page|6"}));
}

// A page has 4096 / 64 = 64 slots but sids advance by 100 per page, so 564 to 599 belong to no
// slot. They must neither land on page 5 nor spill over to page 6.
void TestItemRecords::pluOutsideAnyPageIsNeverSent()
{
    insertPlu({"123", "Tea", 1, 1, 1, 1, 1, 1, 0, 570});
    insertPlu({"124", "Tea", 1, 1, 1, 1, 1, 1, 0, 564});
    QVERIFY(BuildBlock(CMD_PLU, 5) == emptyBlock());
    QVERIFY(BuildBlock(CMD_PLU, 6) == emptyBlock());
}

// Each row puts one unsendable value into a table and gives the full message, which must name the
// record, the field and the value. Values are refused, not cut or wrapped.
void TestItemRecords::valueThatDoesNotFitIsRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QString>("message");

    QTest::newRow("cashier number") << "INSERT INTO cashier (id, name, passwd) VALUES (100, 'x', '1')" << CMD_CASHIER
                                    << "Cashier 100: number 100 is outside 0 to 99";
    // Seven characters for a six-byte field. Cutting it would give the cashier a different
    // password.
    QTest::newRow("cashier password cut") << "INSERT INTO cashier (id, name, passwd) VALUES (1, 'x', '1234567')"
                                          << CMD_CASHIER << "Cashier 1: password is longer than 6 characters";
    QTest::newRow("department number") << "INSERT INTO depart VALUES (101, 'x', 1, 1, 0, 0, 0)" << CMD_DEPART
                                       << "Department 101: number 101 is outside 0 to 100";
    QTest::newRow("department address") << "INSERT INTO depart VALUES (1, 'x', 1, 1, 0, 256, 0)" << CMD_DEPART
                                        << "Department 1: address 256 does not fit";
    // In hundredths this is 9999999900, beyond the 2147483647 that a signed four-byte field can
    // hold.
    QTest::newRow("department price") << "INSERT INTO depart VALUES (1, 'x', 99999999, 1, 0, 0, 0)" << CMD_DEPART
                                      << "Department 1: price 99999999 does not fit";
    QTest::newRow("key address") << "INSERT INTO hotkey VALUES (3.5, 1, 1, 'P')" << CMD_KEYS
                                 << "Key 3.5: address 3.5 is outside 0 to 384";
    QTest::newRow("key without function") << "INSERT INTO hotkey VALUES (2, 1, 1, '')" << CMD_KEYS
                                          << "Key 2: function has no value";
    QTest::newRow("key word") << "INSERT INTO hotkey VALUES (2, 4294967296, 1, 'P')" << CMD_KEYS
                              << "Key 2: content 4294967296 does not fit";
    QTest::newRow("PLU price") << "INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, "
                                  "stockvalue, a0, sid) VALUES ('123', 'x', 1, 99999999, 0, 0, 0, 0, 0, 1)"
                               << CMD_PLU << "PLU 123: price 99999999 does not fit";
    // This is -2147483648 thousandths. It would fit in two's complement, but negative stocks are
    // sent as the complement of their magnitude, which reaches only -2147483647.
    QTest::newRow("PLU stock") << "INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, "
                                  "stockvalue, a0, sid) VALUES ('123', 'x', 1, 0, 0, 0, 0, -2147483.648, 0, 1)"
                               << CMD_PLU << "PLU 123: stock -2147483.648 does not fit";
    QTest::newRow("PLU department") << "INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, "
                                       "safestock, stockvalue, a0, sid) VALUES ('123', 'x', 300, 0, 0, 0, 0, 0, 0, 1)"
                                    << CMD_PLU << "PLU 123: department 300 does not fit";
    // The eight code bytes hold two digits each, so 17 digits are one too many.
    QTest::newRow("PLU code") << "INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, "
                                 "stockvalue, a0, sid) VALUES ('12345678901234567', 'x', 1, 0, 0, 0, 0, 0, 0, 1)"
                              << CMD_PLU
                              << "PLU 12345678901234567: code '12345678901234567' is not a code of up to 16 digits";
    QTest::newRow("PLU without price") << "INSERT INTO plu (id, name, depart, memberprice, AveragePrice, safestock, "
                                          "stockvalue, a0, sid) VALUES ('7', 'x', 1, 0, 0, 0, 0, 0, 1)"
                                       << CMD_PLU << "PLU 7: price has no value";
}

// Runs page 0 for each command; the PLU rows use sid 1 so that they belong to that page.
void TestItemRecords::valueThatDoesNotFitIsRefused()
{
    QFETCH(QString, sql);
    QFETCH(int, cmd);
    QFETCH(QString, message);
    db::Exec(sql);
    try {
        BuildBlock(cmd, 0);
        QFAIL("the block was built");
    } catch (const QevError& e) {
        QCOMPARE(e.description(), message);
    }
}

void TestItemRecords::failingSlotKeepsItsRowsAndIsCounted_data()
{
    QTest::addColumn<bool>("failInDatabase");
    QTest::newRow("database refuses the insert") << true;
    QTest::newRow("code cannot be decoded") << false;
}

// Slots 0, 1 and 2 carry codes 111, 222 and 333, and the middle one fails. Both ways of failing
// must leave the same table: the good slots stored and the old row for 222 intact.
void TestItemRecords::failingSlotKeepsItsRowsAndIsCounted()
{
    QFETCH(bool, failInDatabase);
    insertPlu({"222", "old", 1, 1, 1, 1, 1, 1, 0, 99});
    insertPlu({"111", "older", 1, 1, 1, 1, 1, 1, 0, 98});
    QByteArray block = emptyBlock();
    const char* price = "E2 04 00 00";
    put(block, 0, pluBytes("00 00 00 00 22 02 00 00", price, price, price, kNoStock, price, kTea20, "FF", "01"));
    if (failInDatabase) {
        // The slot decodes properly and fails only on INSERT, so whatever was done to the old 222
        // row for this slot has to be undone.
        refuseInsert("plu", "NEW.name = 'BAD'");
        put(block, 64, pluBytes("00 00 00 00 33 03 00 00", price, price, price, kNoStock, price, kBad20, "FF", "01"));
    } else {
        // The digit C hex would stand for 12 - 1 = 11, which is not a decimal digit, so decoding
        // fails before a row can be written.
        put(block, 64, pluBytes("00 00 00 00 3C 03 00 00", price, price, price, kNoStock, price, kTea20, "FF", "01"));
    }
    put(block, 128, pluBytes("00 00 00 00 44 04 00 00", price, price, price, kNoStock, price, kTea20, "FF", "01"));

    const QString text = StoreBlock(CMD_PLU, 0, received(block));
    QVERIFY2(isRecordFailure(text), qPrintable(text));
    // One failure out of all 64 slots of the page; empty slots count in the total.
    QVERIFY2(text.endsWith("(1/64)"), qPrintable(text));
    // The other records are stored; the row the failed one would replace stays.
    QCOMPARE(rowTexts("SELECT id, name, sid FROM plu ORDER BY id"),
             (QStringList{"111|Tea|0", "222|old|99", "333|Tea|2"}));
    QCOMPARE(env->log().count("GetData_GetPluStruct"), 1);
}

// A full disk is not treated like one bad slot: the whole read is undone and the table stays as it
// was. SQLite may roll back the entire transaction on this error and take its savepoints along, so
// the log must show the disk error and not a later complaint about a missing savepoint.
void TestItemRecords::fullDiskKeepsTableAndItsError()
{
    insertPlu({"222", "old", 1, 1, 1, 1, 1, 1, 0, 99});
    QByteArray block = emptyBlock();
    const char* price = "E2 04 00 00";
    for (int slot = 0; slot < 64; ++slot) {
        // Writes the slot's two decimal digits as one hex byte, giving each slot its own code:
        // slot 37 is 3 * 16 + 7 = 55, which is 37 hex.
        const QByteArray code = "00 00 00 00 " + QByteArray::number(slot / 10 * 16 + slot % 10, 16).rightJustified(2, '0')
            + " 01 00 00";
        put(block, slot * 64, pluBytes(code.constData(), price, price, price, kNoStock, price, kTea20, "FF", "01"));
    }
    // Pages already filled, and no room for one more: the disk is full.
    {
        db::Transaction tx;
        for (int i = 0; i < 300; ++i)
            insertPlu({QString("9%1").arg(i, 4, 10, QChar('0')), "filler", 1, 1, 1, 1, 1, 1, 0, 1000 + i});
        tx.commit();
    }
    // Setting the limit to the current page count keeps the database file from growing, so inserts
    // fail once the free space in existing pages is used up.
    db::Exec("PRAGMA max_page_count = " + QString::number(Sql("PRAGMA page_count").toInt()));
    const QString text = StoreBlock(CMD_PLU, 0, received(block));
    // Lifts the limit again before the checks, since a failed check leaves the function at once.
    db::Exec("PRAGMA max_page_count = 1073741823");
    QVERIFY2(isRecordFailure(text), qPrintable(text));
    QVERIFY2(text.contains("full"), qPrintable(text));
    QVERIFY2(!env->log().contains("savepoint"), qPrintable(env->log()));
    QVERIFY(env->log().contains("full"));
    QCOMPARE(rowTexts("SELECT id, name, sid FROM plu WHERE name <> 'filler' ORDER BY id"), QStringList{"222|old|99"});
    // The 300 fillers and the old row 222: nothing was lost and no part of the block was kept.
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 301);
}

// A block of 100 bytes must be turned down before the table is emptied; otherwise cashier 3 would
// be lost with nothing to replace it.
void TestItemRecords::badChecksumlessBlockIsRefused()
{
    insertCashier(3, "kept", "1", allRights(1));
    const QString text = StoreBlock(CMD_CASHIER, 0, QByteArray(100, char(0xFF)));
    QVERIFY(isRecordFailure(text));
    QCOMPARE(Sql("SELECT count(*) FROM cashier").toInt(), 1);
}

void TestItemRecords::emptyTableSendsAllFF_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("page");
    QTest::newRow("cashiers") << CMD_CASHIER << 0;
    QTest::newRow("departments") << CMD_DEPART << 0;
    QTest::newRow("keys") << CMD_KEYS << 0;
    QTest::newRow("PLU page 0") << CMD_PLU << 0;
    QTest::newRow("PLU page 159") << CMD_PLU << 159;
    // This command and the fiscal one are sent as an all-FF block in place of table contents.
    QTest::newRow("no contents: cash in/out") << CMD_FLASHCASH << 0;
    QTest::newRow("no contents: fiscal") << CMD_FISCAL << 0;
}

void TestItemRecords::emptyTableSendsAllFF()
{
    QFETCH(int, cmd);
    QFETCH(int, page);
    QVERIFY(BuildBlock(cmd, page) == emptyBlock());
}

void TestItemRecords::roundTrip_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("empty");
    QTest::newRow("cashiers") << CMD_CASHIER << 0
                              << QString("SELECT %1 FROM cashier ORDER BY id").arg(kCashierColumns)
                              << "DELETE FROM cashier";
    QTest::newRow("departments") << CMD_DEPART << 0
                                 << "SELECT id, name, price, discounten, tax, addr, KitchenEn FROM depart ORDER BY id"
                                 << "DELETE FROM depart";
    QTest::newRow("keys") << CMD_KEYS << 0
                          << "SELECT keyaddress, content, content2, function FROM hotkey ORDER BY keyaddress"
                          << "DELETE FROM hotkey";
    QTest::newRow("PLU page 7") << CMD_PLU << 7
                                << "SELECT id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, "
                                   "a0, sid FROM plu ORDER BY sid"
                                << "DELETE FROM plu";
}

// Fills all four tables, builds one block, empties the table under test, stores the block and
// compares rows and then bytes. The values are chosen to survive scaling exactly: prices are whole
// hundredths, stocks whole thousandths, and safety stocks are not negative.
void TestItemRecords::roundTrip()
{
    QFETCH(int, cmd);
    QFETCH(int, page);
    QFETCH(QString, select);
    QFETCH(QString, empty);
    setPointEn(2);
    db::Transaction fill;
    // Starts at 1 because slot 0 is not read as a cashier from firmware 320 on.
    for (int i = 1; i < 100; i += 7) {
        QVariantList rights;
        // Spreads the low five bits of i over the 14 rights, so cashiers get differing patterns: i
        // = 8 has just bit 3 set and grants entries 3, 8 and 13.
        for (int k = 0; k < 14; ++k)
            rights << ((i >> (k % 5)) & 1);
        insertCashier(i, QString("Cashier %1").arg(i), QString::number(100000 + i * 37).right(i % 7), rights);
    }
    for (int i = 0; i <= 100; i += 5)
        insertDepart({i, QString("Dept %1").arg(i), i * 1.25, i % 2, i % 3 == 0 ? -1.0 : 5.5, i, i % 4});
    for (int i = 0; i <= 384; i += 11) {
        qint32 w1 = 0;
        qint32 w2 = 0;
        if (i % 2 == 0) {
            // Even slots get a negative first word, odd ones a function key, so both kinds of key
            // and the sign bit are covered.
            w1 = qint32(0x91111111u + quint32(i));
            w2 = 564 + i;
            insertKey({i, w1, w2, "P"});
        } else {
            insertKey({i, 123 + i % 44, 0, "F"});
        }
    }
    for (int slot = 0; slot < 64; slot += 3) {
        const int sid = page * 100 + slot;
        // The sign of the stock alternates: slot 3 gets -3.125 and slot 6 gets 12, which exercises
        // both ways of storing stock.
        insertPlu({QString::number(1000000 + sid * 13), QString("Item %1").arg(slot), slot % 99, slot * 1.5 + 0.25,
                   slot * 1.25, slot * 0.75, slot * 0.5, slot % 2 ? -(slot + 0.125) : slot * 2.0, slot % 2, sid});
    }
    fill.commit();
    const QStringList before = rowTexts(select);
    // Guards against a vacuous pass, since two empty lists would also compare equal.
    QVERIFY(before.size() > 10);

    const QByteArray block = BuildBlock(cmd, page);
    db::Exec(empty);
    QCOMPARE(StoreBlock(cmd, page, received(block)), QString());
    QCOMPARE(rowTexts(select), before);
    // Built again from what was stored, the block is the same to the byte.
    QVERIFY(BuildBlock(cmd, page) == block);
}

// Runs the tests with a QCoreApplication and no GUI. The moc include below is needed because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestItemRecords)
#include "tst_records_items.moc"

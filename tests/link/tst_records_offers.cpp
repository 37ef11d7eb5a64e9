/*
 * Checks that member, bundle and promotion rows turn into 4096-byte register pages and back
 * without changing their meaning. Rows go into the database, BuildBlock makes the page for a
 * command and page number, and StoreBlock takes a page wrapped by received() and writes the rows
 * again. A row belongs to a page by its key, page * 100 + slot, and its slot times the record size
 * gives its place: 128 bytes for members, 256 for bundles, 64 for promotions. The insert helpers
 * bind values by position, so their column lists, the rows handed in and the expected texts must
 * keep one order.
 */
#include "RecordFixture.h"
#include "support/TestEnv.h"

#include "core/Errors.h"
#include "core/Globals.h"
#include "link/CodePage.h"
#include "link/Codecs.h"
#include "link/Records.h"
#include "link/TransferState.h"

#include <QtTest>

#include <memory>

namespace {

// insertMember binds seven values in exactly this order, and memberDecode and roundTrip expect
// their texts in it too. A column moved here moves the values with it.
const char* const kMemberColumns = "userid, username, useraddress, tel, score, addr, sid";
const char* const kPromotionColumns = "address, promotionname, pluid, sdate, edate, quantity, discountprice, "
                                      "PresentPluId, PresentQuantity";

// Five fixed columns, then all ten item codes, then all ten quantities. bundleRow builds its
// values in the same grouping, not as code and quantity pairs.
QString bundleColumns()
{
    QString c = "bundlenumber, bundlename, price, address, sid";
    for (int k = 0; k < 10; ++k)
        c += QString(", plu%1number").arg(k);
    for (int k = 0; k < 10; ++k)
        c += QString(", plu%1quantity").arg(k);
    return c;
}

void insertMember(const QVariantList& v)
{
    db::Exec(QString("INSERT INTO member (%1) VALUES (?,?,?,?,?,?,?)").arg(kMemberColumns), v);
}

void insertBundle(const QVariantList& v)
{
    // 25 placeholders stand for 5 fixed columns plus 10 codes plus 10 quantities; chopped(1) takes
    // off the last comma.
    db::Exec(QString("INSERT INTO bundle (%1) VALUES (%2)").arg(bundleColumns(), QString("?,").repeated(25).chopped(1)),
             v);
}

void insertPromotion(const QVariantList& v)
{
    db::Exec(QString("INSERT INTO promotion (%1) VALUES (?,?,?,?,?,?,?,?,?)").arg(kPromotionColumns), v);
}

// The items come as a flat list of code, quantity, code, quantity. Item k is read from places 2k
// and 2k + 1, and places past the end of the list become an empty code and quantity 0. {"123", 2,
// "9", 1} therefore fills items 0 and 1 and leaves eight empty.
QVariantList bundleRow(const QString& number, const QString& name, double price, int sid,
                       const QVariantList& items = {})
{
    QVariantList codes;
    QVariantList quantities;
    for (int k = 0; k < 10; ++k) {
        codes << (2 * k < items.size() ? items[2 * k] : QVariant(""));
        quantities << (2 * k + 1 < items.size() ? items[2 * k + 1] : QVariant(0));
    }
    // The address is fixed at 0, which is also what a page read stores, so bundle rows can be
    // compared after a round trip.
    QVariantList row{number, name, price, 0, sid};
    return row + codes + quantities;
}

// The text must fit the width, since nothing is cut here; cut texts are written out in the tests
// themselves.
QByteArray padded(const char* text, int width)
{
    QByteArray b(text);
    return b + QByteArray(width - b.size(), ' ');
}

// Leaves a params row with only PointEn filled. PointEn sets the decimals of a promotion price in
// the page, so it must be in place before the page is built.
void setPointEn(int p)
{
    db::Exec("DELETE FROM params");
    db::Exec("INSERT INTO params (PointEn) VALUES (?)", {p});
}

} // namespace

// QtTest calls the slot with the _data ending first and then runs its partner once for each row it
// added. The decode tests compare the whole table with their expected rows, so the tables must be
// empty when a data row starts.
class TestOfferRecords : public RecordTest {
    Q_OBJECT

private slots:

    void memberRecord();
    void memberKeysOutsideThePage_data();
    void memberKeysOutsideThePage();
    void memberDecode_data();
    void memberDecode();
    void bundleRecord();
    void bundleDecode();
    void bundleBadItemCodeFailsEvenAnEmptySlot();
    void promotionRecord_data();
    void promotionRecord();
    void promotionDecode_data();
    void promotionDecode();
    void valueThatDoesNotFitIsRefused_data();
    void valueThatDoesNotFitIsRefused();
    void refusalShownInTheInterfaceLanguage_data();
    void refusalShownInTheInterfaceLanguage();
    void roundTrip_data();
    void roundTrip();
    void pageReadAgainReplacesItsKeys_data();
    void pageReadAgainReplacesItsKeys();
};

void TestOfferRecords::memberRecord()
{
    // The score 10.5 goes out as 10: a whole-number field takes halves to even.
    insertMember({"1234", "Ann", "Main Street 1", "555", 10.5, 7, 105});
    insertMember({"77", QString(40, 'n'), "", "", 3, -2, 131});
    const QByteArray block = BuildBlock(CMD_MEMBER, 1);
    // Key 105 on page 1 is slot 5, hence byte 5 * 128. The code is eight bytes of half-byte
    // digits, each digit stored plus one so that 0 can mean no digit: 1234 becomes 0x2345, low
    // byte first, in the second word. Score (4 bytes) and address (2 bytes) follow, then three
    // texts of 32, which leaves 18 unused bytes at 0xFF.
    QCOMPARE(hexOf(block.mid(5 * 128, 128)),
             hexOf(hex("00 00 00 00 45 23 00 00 0A 00 00 00 07 00") + padded("Ann", 32) + padded("Main Street 1", 32)
                   + padded("555", 32) + QByteArray(18, char(0xFF))));
    // A name longer than its field goes out cut; a negative address keeps its bits.
    QCOMPARE(hexOf(block.mid(31 * 128, 46)),
             hexOf(hex("00 00 00 00 88 00 00 00 03 00 00 00 FE FF") + QByteArray(32, 'n')));
    // Two records take 256 bytes out of the empty page, and each gives back its 18 unused bytes,
    // 36 together.
    QCOMPARE(block.count(char(0xFF)), 4096 - 256 + 36 + 1);  // and the FF of address -2
}

void TestOfferRecords::memberKeysOutsideThePage_data()
{
    QTest::addColumn<int>("sid");
    // A member page has 32 slots, so key 140 has the right hundred but no slot to go to. It must
    // be left out, not written past the end of the page.
    QTest::newRow("slot 40 of page 1") << 140;
    QTest::newRow("page 2") << 200;
    QTest::newRow("page 0") << 31;
}

void TestOfferRecords::memberKeysOutsideThePage()
{
    QFETCH(int, sid);
    insertMember({"1234", "Ann", "", "", 1, 0, sid});
    QVERIFY(BuildBlock(CMD_MEMBER, 1) == emptyBlock());
}

void TestOfferRecords::memberDecode_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("expected");
    // The second text is a space, A, NUL, B and padding, and must read as AB. The third is all
    // 0xFF and must read as an empty text, which the query shows as length 0.
    const QByteArray texts = padded("Ann", 32) + hex("20 41 00 42") + QByteArray(28, ' ') + QByteArray(32, char(0xFF));
    QTest::newRow("member") << hex("00 00 00 00 45 23 00 00 0A 00 00 00 07 00") + texts
                            << QStringList{"1234|Ann|AB|0|10|7|105"};
    QTest::newRow("FF score and address read as 0") << hex("00 00 00 00 45 23 00 00 FF FF FF FF FF FF") + texts
                                                    << QStringList{"1234|Ann|AB|0|0|0|105"};
    QTest::newRow("empty code") << hex("FF FF FF FF FF FF FF FF 0A 00 00 00 07 00") + texts << QStringList{};
    // Zero half-bytes mean no digits, so this slot has no code and gives no row although the rest
    // of the record is filled.
    QTest::newRow("blank digits") << hex("00 00 00 00 00 00 00 00 0A 00 00 00 07 00") + texts << QStringList{};
}

void TestOfferRecords::memberDecode()
{
    QFETCH(QByteArray, record);
    QFETCH(QStringList, expected);
    QByteArray block = emptyBlock();
    put(block, 5 * 128, record);
    QCOMPARE(StoreBlock(CMD_MEMBER, 1, received(block)), QString());
    // NUL and what 0xFF becomes are cleaned away.
    QCOMPARE(rowTexts("SELECT userid, username, useraddress, ifnull(length(tel), 0), score, addr, sid FROM member"),
             expected);
}

void TestOfferRecords::bundleRecord()
{
    insertBundle(bundleRow("55", "Lunch", 9.9, 1503, {"123", 2, "9", 1}));
    const QByteArray block = BuildBlock(CMD_BUNDLE, 15);
    // Code 55 is stored as 0x66 by the digit plus one rule. Ten items of 12 bytes come next, an
    // eight-byte code and a four-byte quantity, so the price starts at byte 128.
    QByteArray expected = hex("00 00 00 00 66 00 00 00");
    // Quantities go out in thousandths: 2 becomes 2000, which is 0x07D0.
    expected += hex("00 00 00 00 34 02 00 00 D0 07 00 00");
    expected += hex("00 00 00 00 0A 00 00 00 E8 03 00 00");
    for (int k = 2; k < 10; ++k)
        expected += hex("00 00 00 00 00 00 00 00 00 00 00 00");
    // Price 9.9 goes out as 990 (0x03DE), then come two bytes of address and the name. 8 + 120 + 4
    // + 2 + 32 is 166, so 90 bytes stay 0xFF.
    expected += hex("DE 03 00 00 00 00") + padded("Lunch", 32) + QByteArray(90, char(0xFF));
    QCOMPARE(hexOf(block.mid(3 * 256, 256)), hexOf(expected));
    QCOMPARE(block.count(char(0xFF)), 4096 - 256 + 90);
}

void TestOfferRecords::bundleDecode()
{
    QByteArray record = hex("00 00 00 00 66 00 00 00");
    record += hex("00 00 00 00 34 02 00 00 C4 09 00 00");  // 2.5 halves to 2
    record += hex("00 00 00 00 0A 00 00 00 AC 0D 00 00");  // 3.5 halves to 4
    // An item left at 0xFF must read like one of zeros, as an empty code and quantity 0.
    record += hex("FF FF FF FF FF FF FF FF FF FF FF FF");
    for (int k = 3; k < 10; ++k)
        record += hex("00 00 00 00 00 00 00 00 00 00 00 00");
    // The address bytes hold 9 here, yet the expected row has address 0: the read does not take
    // this field from the register.
    record += hex("DE 03 00 00 09 00") + padded("Lunch", 32) + QByteArray(90, char(0xFF));
    QByteArray block = emptyBlock();
    put(block, 3 * 256, record);
    QCOMPARE(StoreBlock(CMD_BUNDLE, 15, received(block)), QString());
    // The nine bars close the code 9 and the eight empty codes, so the first quantity follows
    // directly.
    QCOMPARE(rowTexts(QString("SELECT %1 FROM bundle").arg(bundleColumns())),
             QStringList{"55|Lunch|9.9|0|1503|123|9" + QString("|").repeated(9) + "2|4|0|0|0|0|0|0|0|0"});
}

void TestOfferRecords::bundleBadItemCodeFailsEvenAnEmptySlot()
{
    QByteArray block = emptyBlock();
    // Only the code of item 0 in slot 2 is written; the bundle's own code stays 0xFF. The
    // half-byte B would stand for digit 10, which does not exist, so the code cannot be read.
    put(block, 2 * 256 + 8, hex("00 00 00 00 3B 00 00 00"));
    const QString text = StoreBlock(CMD_BUNDLE, 0, received(block));
    QVERIFY2(isRecordFailure(text), qPrintable(text));
    QVERIFY2(text.endsWith("(1/16)"), qPrintable(text));
    QCOMPARE(env->log().count("GetData_GetBundle"), 1);
    // One unreadable code fails the page as a whole, and no row may be left behind.
    QCOMPARE(Sql("SELECT count(*) FROM bundle").toInt(), 0);
}

void TestOfferRecords::promotionRecord_data()
{
    QTest::addColumn<int>("pointEn");
    QTest::addColumn<QByteArray>("price");
    // The same price 12.5 goes out as 1250 (0x04E2) with two decimals and as 12500 (0x30D4) with
    // three.
    QTest::newRow("2 decimals") << 2 << hex("E2 04 00 00");
    QTest::newRow("3 decimals") << 3 << hex("D4 30 00 00");
}

void TestOfferRecords::promotionRecord()
{
    QFETCH(int, pointEn);
    QFETCH(QByteArray, price);
    setPointEn(pointEn);
    insertPromotion({263, "Tea week", "123", "2009-10-17 14:35:00", "2009-10-17 12:05:00", 3, 12.5, "9", 1});
    const QByteArray block = BuildBlock(CMD_PROMOTION, 2);
    // Key 263 is slot 63 of page 2, at 63 * 64 = 4032. A date is one 32-bit number with 12 bits of
    // year, 4 of month, 5 of day, 5 of hour and 6 of minute: 0x7D9 is 2009, 0xA is October, and
    // 0x8BA3 splits into 17, 14 and 35. Seconds have no place. The quantity is a plain 3, not
    // thousandths, and the address field holds the slot, 63 (0x3F), not the key.
    QCOMPARE(hexOf(block.mid(4032, 64)),
             hexOf(hex("00 00 00 00 34 02 00 00 A3 8B 9A 7D 05 8B 9A 7D 03 00 00 00") + price
                   + hex("00 00 00 00 0A 00 00 00 01 00 00 00 3F 00") + padded("Tea week", 20)
                   + QByteArray(6, char(0xFF))));
    QCOMPARE(block.count(char(0xFF)), 4096 - 64 + 6);
}

void TestOfferRecords::promotionDecode_data()
{
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QStringList>("expected");
    const QByteArray tail = hex("00 00 00 00 0A 00 00 00 01 00 00 00 3F 00");
    QTest::newRow("promotion")
        << hex("00 00 00 00 34 02 00 00 A3 8B 9A 7D 05 8B 9A 7D 03 00 00 00 E2 04 00 00") + tail + padded("Tea", 20)
               + QByteArray(6, char(0xFF))
        << QStringList{"263|Tea|123|2009-10-17 14:35:00|2009-10-17 12:05:00|3|12.5|9|1"};
    // Dates of 0xFF read as the start of 2046, and quantity and price as 0. A NUL inside a
    // promotion name stays, while the one in a member's text is dropped.
    QTest::newRow("FF dates, name with NUL kept")
        << hex("00 00 00 00 34 02 00 00 FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF") + tail
               + hex("54 00 61") + QByteArray(17, ' ') + QByteArray(6, char(0xFF))
        << QStringList{QString("263|T") + QChar(0) + "a|123|2046-01-01 00:00:00|2046-01-01 00:00:00|0|0|9|1"};
    // One code word at 0xFF is enough to make the slot empty, even when the other holds digits.
    QTest::newRow("first code word FF")
        << hex("FF FF FF FF 34 02 00 00 A3 8B 9A 7D 05 8B 9A 7D 03 00 00 00 E2 04 00 00") + tail + padded("Tea", 20)
               + QByteArray(6, char(0xFF))
        << QStringList{};
    QTest::newRow("blank code")
        << hex("00 00 00 00 00 00 00 00 A3 8B 9A 7D 05 8B 9A 7D 03 00 00 00 E2 04 00 00") + tail + padded("Tea", 20)
               + QByteArray(6, char(0xFF))
        << QStringList{};
}

void TestOfferRecords::promotionDecode()
{
    QFETCH(QByteArray, record);
    QFETCH(QStringList, expected);
    QByteArray block = emptyBlock();
    put(block, 4032, record);
    QCOMPARE(StoreBlock(CMD_PROMOTION, 2, received(block)), QString());
    QCOMPARE(rowTexts(QString("SELECT %1 FROM promotion").arg(kPromotionColumns)), expected);
}

void TestOfferRecords::valueThatDoesNotFitIsRefused_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QString>("message");
    // The member address is a signed 16-bit field, so 32767 is the largest value that fits.
    QTest::newRow("member address") << "INSERT INTO member VALUES ('12', 'x', '', '', 0, 40000, 3)" << CMD_MEMBER
                                    << "Member 12: address 40000 does not fit";
    QTest::newRow("member without number") << "INSERT INTO member VALUES (NULL, 'x', '', '', 0, 0, 3)" << CMD_MEMBER
                                           << "Member (empty): member number has no value";
    // 3000000 fits 32 bits as it stands, but in thousandths it is 3000000000, above 2147483647.
    // The limit applies to the scaled number.
    QTest::newRow("bundle quantity") << "INSERT INTO bundle (bundlenumber, bundlename, price, address, sid, "
                                        "plu0number, plu0quantity) VALUES ('5', 'x', 1, 0, 2, '1', 3000000)"
                                     << CMD_BUNDLE << "Bundle 5: item 0 quantity 3000000 does not fit";
    QTest::newRow("bundle item code") << "INSERT INTO bundle (bundlenumber, bundlename, price, address, sid, "
                                         "plu0number, plu0quantity) VALUES ('5', 'x', 1, 0, 2, 'A1', 1)"
                                      << CMD_BUNDLE << "Bundle 5: item 0 code 'A1' is not a code of up to 16 digits";
    QTest::newRow("promotion date") << "INSERT INTO promotion VALUES (4, 'x', '1', 'soon', '2009-01-01 00:00:00', "
                                       "1, 1, '', 0)"
                                    << CMD_PROMOTION << "Promotion 4: start 'soon' is not a date";
    QTest::newRow("promotion price") << "INSERT INTO promotion VALUES (4, 'x', '1', '2009-01-01 00:00:00', "
                                        "'2009-01-01 00:00:00', 1, 99999999, '', 0)"
                                     << CMD_PROMOTION << "Promotion 4: discount price 99999999 does not fit";
}

void TestOfferRecords::valueThatDoesNotFitIsRefused()
{
    QFETCH(QString, sql);
    QFETCH(int, cmd);
    QFETCH(QString, message);
    db::Exec(sql);
    try {
        BuildBlock(cmd, 0);
        // Without this line a build that throws nothing would pass the test.
        QFAIL("the page was built");
    } catch (const QevError& e) {
        QCOMPARE(e.description(), message);
    }
}

void TestOfferRecords::refusalShownInTheInterfaceLanguage_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("shown");
    // Dates stored without a time by another program.
    QTest::newRow("Simplified Chinese")
        << 1 << QString::fromUtf8("促销 0：开始日期“2026-12-01”不是日期和时间（应为 yyyy-MM-dd HH:mm:ss）。");
    QTest::newRow("Traditional Chinese")
        << 2 << QString::fromUtf8("促銷 0：開始日期「2026-12-01」不是日期和時間（應為 yyyy-MM-dd HH:mm:ss）。");
    QTest::newRow("English") << 3
                             << QString::fromUtf8("Promotion 0: Start date “2026-12-01” is not a date and time "
                                                  "(yyyy-MM-dd HH:mm:ss).");
}

// The log keeps the one English text; the user reads the record and the
// reason in the interface language.
void TestOfferRecords::refusalShownInTheInterfaceLanguage()
{
    QFETCH(int, lang);
    QFETCH(QString, shown);
    // gLang must be set before the build, as the build raises the error whose shown text is
    // checked.
    gLang = lang;
    db::Exec("INSERT INTO promotion VALUES (0, 'x', '1', '2026-12-01', '2026-12-31', 1, 1, '', 0)");
    try {
        BuildBlock(CMD_PROMOTION, 0);
        QFAIL("the page was built");
    } catch (const QevError& e) {
        QCOMPARE(e.description(), QString("Promotion 0: start '2026-12-01' is not a date"));
        QCOMPARE(e.shownText(), shown);
    }
    // gLang is global and would otherwise keep the last language for the tests that follow.
    gLang = 1;
}

void TestOfferRecords::roundTrip_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("select");
    QTest::addColumn<QString>("empty");
    QTest::newRow("members") << CMD_MEMBER << 31 << QString("SELECT %1 FROM member ORDER BY sid").arg(kMemberColumns)
                             << "DELETE FROM member";
    QTest::newRow("bundles") << CMD_BUNDLE << 4 << QString("SELECT %1 FROM bundle ORDER BY sid").arg(bundleColumns())
                             << "DELETE FROM bundle";
    QTest::newRow("promotions") << CMD_PROMOTION << 7
                                << QString("SELECT %1 FROM promotion ORDER BY address").arg(kPromotionColumns)
                                << "DELETE FROM promotion";
}

void TestOfferRecords::roundTrip()
{
    QFETCH(int, cmd);
    QFETCH(int, page);
    QFETCH(QString, select);
    QFETCH(QString, empty);
    // Promotion prices below are multiples of 1.125, such as 5.625 for slot 5, and come back whole
    // only with three decimals.
    setPointEn(3);
    db::Transaction fill;
    // Eleven-digit codes need more than the eight half-bytes of the second word, so both code
    // words are used. The address runs from -10 to 20 and covers negative values.
    for (int slot = 0; slot < 32; slot += 2)
        insertMember({QString::number(31000000000LL + slot * 7919), QString("Member %1").arg(slot),
                      QString("Street %1").arg(slot), QString("555-%1").arg(slot), slot * 100, slot - 10,
                      page * 100 + slot});
    // slot % 10 varies the number of items: slot 0 has none, slot 9 has nine and slot 12 has two.
    for (int slot = 0; slot < 16; slot += 3) {
        QVariantList items;
        for (int k = 0; k < slot % 10; ++k)
            items << QString::number(100 + k * slot) << k + 1;
        insertBundle(bundleRow(QString::number(9000 + slot), QString("Set %1").arg(slot), slot * 2.5 + 0.05,
                               page * 100 + slot, items));
    }
    // The remainders keep the dates valid: a day of at most 28 exists in any month. Slot 10 pairs
    // an empty present code with quantity 1, and both must survive.
    for (int slot = 0; slot < 64; slot += 5)
        insertPromotion({page * 100 + slot, QString("Promo %1").arg(slot), QString::number(123 + slot),
                         QString("2011-%1-%2 %3:%4:00")
                             .arg(slot % 12 + 1, 2, 10, QLatin1Char('0'))
                             .arg(slot % 28 + 1, 2, 10, QLatin1Char('0'))
                             .arg(slot % 24, 2, 10, QLatin1Char('0'))
                             .arg(slot % 60, 2, 10, QLatin1Char('0')),
                         "2012-12-31 23:59:00", slot % 5 + 1, slot * 1.125, slot % 2 ? QString::number(slot) : "",
                         slot % 3});
    fill.commit();
    const QStringList before = rowTexts(select);
    // Guards against comparing two empty lists. Bundles give the fewest rows, six.
    QVERIFY(before.size() > 5);
    const QByteArray block = BuildBlock(cmd, page);
    // The table must be emptied so that the rows compared below can only come from the page.
    db::Exec(empty);
    QCOMPARE(StoreBlock(cmd, page, received(block)), QString());
    QCOMPARE(rowTexts(select), before);
    // Building again compares the bytes too, which shows differences that the selected texts might
    // hide.
    QVERIFY(BuildBlock(cmd, page) == block);
}

void TestOfferRecords::pageReadAgainReplacesItsKeys_data()
{
    QTest::addColumn<int>("cmd");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::newRow("members") << CMD_MEMBER << "member" << "sid";
    QTest::newRow("bundles") << CMD_BUNDLE << "bundle" << "sid";
    QTest::newRow("promotions") << CMD_PROMOTION << "promotion" << "address";
}

void TestOfferRecords::pageReadAgainReplacesItsKeys()
{
    QFETCH(int, cmd);
    QFETCH(QString, table);
    QFETCH(QString, key);
    setPointEn(2);
    db::Exec("DELETE FROM " + table);
    // k is the key, sid for members and bundles and address for promotions. The same keys can then
    // be tested on the three tables.
    auto add = [&](int k, const QString& code) {
        if (table == "member")
            insertMember({code, "M", "", "", 1, 0, k});
        else if (table == "bundle")
            insertBundle(bundleRow(code, "B", 1, k));
        else
            insertPromotion({k, "P", code, "2009-01-01 00:00:00", "2009-01-02 00:00:00", 1, 0, "", 0});
    };
    add(201, "11");
    add(203, "12");
    const QByteArray page = BuildBlock(cmd, 2);
    db::Exec("DELETE FROM " + table);
    add(99, "1");    // page 1
    add(201, "2");   // page 2, the slot the register has
    add(240, "3");   // page 2, a key no slot reaches
    add(300, "4");   // page 3
    QCOMPARE(StoreBlock(cmd, 2, received(page, cmd + 2)), QString());
    // The second read of the same page finds its own rows already there and must neither fail nor
    // double them.
    QCOMPARE(StoreBlock(cmd, 2, received(page, cmd + 2)), QString());
    // The read clears keys 200 to 299 and writes back the two the page holds. 240 goes although
    // members and bundles have no slot 40; for promotions that slot exists but is empty in the
    // page. The neighbours 99 and 300 stay.
    QCOMPARE(Sql(QString("SELECT group_concat(%1) FROM (SELECT %1 FROM %2 ORDER BY %1)").arg(key, table)).toString(),
             QString("99,201,203,300"));
}

// The main function made here starts the tests without a GUI. The .moc line below is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestOfferRecords)
#include "tst_records_offers.moc"

// Members, promotions, bundles and cash in/out totals without windows: the
// editors' key rules and checks, bundle quantity rounding, the lists, the
// bundle workbook read back and the cash in/out type names.

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "offers/Bundles.h"
#include "offers/FlashCash.h"
#include "offers/Members.h"
#include "offers/Promotions.h"
#include "platform/DocumentOpener.h"
#include "platform/Spreadsheet.h"
#include "support/TestEnv.h"

#include <QtTest>
#include <memory>

namespace {

// Puts a row straight into the table, past the checks and key choice of AddMember, so a test can
// set up any sid, or a second row with an id already taken. The name is derived as "M" plus the
// id, and addr is fixed at 0.
void insertMember(const QString& id, int sid, double score = 0)
{
    db::Exec("INSERT INTO member (userid, username, useraddress, tel, score, addr, sid) VALUES (?, ?, '', '', ?, 0, ?)",
             {id, "M" + id, score, sid});
}

// Only the address varies here, because it is the key that AddPromotion counts on from. The other
// columns get fixed filler, so several such rows differ in nothing else.
void insertPromotion(int address)
{
    db::Exec("INSERT INTO promotion (address, promotionname, pluid, sdate, edate, quantity, discountprice, "
             "PresentPluId, PresentQuantity) VALUES (?, 'P', '1', '2009-01-01 00:00:00', '2009-01-02 00:00:00', 1, 0, '', 0)",
             {address});
}

// The items list is flat and alternates code and quantity: {"11", 1, "22", 2} fills slot 0 with
// code 11 and quantity 1, and slot 1 with code 22 and quantity 2. Slots past the end of the list
// get an empty code and quantity 0.
void insertBundle(const QString& number, int sid, double price = 1, const QVariantList& items = {})
{
    // The order of values must follow the column list of the INSERT: five leading values, then ten
    // codes, then ten quantities, which makes the 25 placeholders. Hence two separate loops over
    // the slots instead of one loop adding pairs.
    QVariantList v{number, "B" + number, price, 0, sid};
    for (int k = 0; k < 10; ++k)
        v << (2 * k < items.size() ? items[2 * k] : QVariant(QString()));
    for (int k = 0; k < 10; ++k)
        v << (2 * k + 1 < items.size() ? items[2 * k + 1] : QVariant(0));
    db::Exec("INSERT INTO bundle (bundlenumber, bundlename, price, address, sid, plu0number, plu1number, plu2number, "
             "plu3number, plu4number, plu5number, plu6number, plu7number, plu8number, plu9number, plu0quantity, "
             "plu1quantity, plu2quantity, plu3quantity, plu4quantity, plu5quantity, plu6quantity, plu7quantity, "
             "plu8quantity, plu9quantity) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
             v);
}

// The defaults form a bundle that passes CheckBundleForm with no PLU slots filled, so a test can
// change one thing and know what caused the result.
BundleForm bundleForm(const QString& number, const QString& name = "Set", const QString& price = "10")
{
    BundleForm f;
    f.number = number;
    f.name = name;
    f.price = price;
    return f;
}

// A form that passes CheckPromotionForm as it stands. The values are positional: name, PLU, start,
// end, quantity, discount, then gift PLU and gift quantity.
PromotionForm promotionForm()
{
    return {"Spring", "123", QDate(2009, 10, 1), QDate(2009, 10, 17), "1", "0", "", "0"};
}

} // namespace

// A slot with a partner ending in _data runs once for each row that partner adds. A failed
// QCOMPARE or QVERIFY returns from the slot at once, which is why shared settings are put back
// before the checks where that is possible.
class TstOfferLogic : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each data row, not just around each slot, so rows
    // don't see what earlier ones stored. The tests still clear the tables they count in and don't
    // assume that a new environment starts empty.
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void newKeys_data();
    void newKeys();
    void memberChecks_data();
    void memberChecks();
    void memberAddAndList();
    void promotionChecks_data();
    void promotionChecks();
    void promotionSaveAndList();
    void bundleQuantityRounding_data();
    void bundleQuantityRounding();
    void bundleChecks_data();
    void bundleChecks();
    void bundleSaveLoadAndList();
    void bundleExport();
    void bundleExportEmpty();
    void flashCashNames();

private:
    std::unique_ptr<TestEnv> env;
};

// A key is page * 100 + slot. The next key is the highest stored one plus 1 until the last slot of
// the page is reached, then the first slot of the next page: member 30 gives 31, but 31 gives 100.
// Members and promotions end a page at slot 31, bundles at slot 15. A stored key beyond the last
// slot, such as 150, also moves on to the next page, here 200.
void TstOfferLogic::newKeys_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QList<int>>("stored");
    QTest::addColumn<int>("key");  // -1: refused, no register page left
    auto row = [](const char* name, const char* kind, QList<int> stored, int key) {
        // Values are streamed in the order of the addColumn calls, and their types must match the
        // column types exactly, so the kind is turned into a QString first.
        QTest::newRow(name) << QString(kind) << stored << key;
    };
    row("member, empty table", "member", {}, 0);
    row("member 0", "member", {0}, 1);
    row("member 30", "member", {30}, 31);
    row("member 31", "member", {31}, 100);
    row("member 131", "member", {131}, 200);
    row("member 150 (read)", "member", {150}, 200);
    // Keys 0 to 2 are free here, yet the result is 4: only the highest key counts, and holes below
    // it stay unused.
    row("member, gap not reused", "member", {3}, 4);
    row("member 3030", "member", {3030}, 3031);
    row("member 3131, no page left", "member", {3131}, -1);
    row("promotion, empty table", "promotion", {}, 0);
    row("promotion 31", "promotion", {31}, 100);
    row("promotion 45 (read)", "promotion", {45}, 100);
    row("promotion 99", "promotion", {99}, 100);
    row("promotion 131", "promotion", {131}, 200);
    row("promotion 730", "promotion", {730}, 731);
    row("promotion 731, no page left", "promotion", {731}, -1);
    row("bundle, empty table", "bundle", {}, 0);
    row("bundle 7", "bundle", {7}, 8);
    row("bundle 15", "bundle", {15}, 100);
    row("bundle 99", "bundle", {99}, 100);
    row("bundle 114", "bundle", {114}, 115);
    row("bundle 115", "bundle", {115}, 200);
    row("bundle 1515, no page left", "bundle", {1515}, -1);
}

// Stores the given keys directly, adds one more record the way an editor would, and compares the
// key reported with the key found in the table.
void TstOfferLogic::newKeys()
{
    QFETCH(QString, kind);
    QFETCH(QList<int>, stored);
    QFETCH(int, key);
    // The kind doubles as the table name, here and in the counting queries below.
    db::Exec("DELETE FROM " + kind);
    for (int k : stored) {
        if (kind == "member")
            insertMember("9" + QString::number(k), k);
        else if (kind == "promotion")
            insertPromotion(k);
        else
            insertBundle("9" + QString::number(k), k);
    }
    const int before = Sql("SELECT count(*) FROM " + kind).toInt();
    OfferCheck check;
    // Neither a valid key nor the -1 used for a refusal in the rows, so a key that was never
    // written can't pass for a result.
    int got = -2;
    if (kind == "member") {
        check = AddMember({"5", "New", "", "", "0"}, &got);
    } else if (kind == "promotion") {
        // Needs a named variable because CheckPromotionForm may change the form it is given, as
        // the end date in promotionSaveAndList shows. The bundle form below can be passed as a
        // temporary.
        PromotionForm f = promotionForm();
        PromotionRecord r;
        QVERIFY(CheckPromotionForm(f, &r).ok());
        check = AddPromotion(r, &got);
    } else {
        BundleRecord r;
        QVERIFY(CheckBundleForm(bundleForm("5"), &r).ok());
        check = AddBundle(r, &got);
    }
    if (key < 0) {
        QVERIFY(!check.ok());
        // The refusal has to name the page that would have been needed, counted from 1. For member
        // 3131, 3131 / 100 is page 31 counted from 0, so the next one is number 33; promotion 731
        // gives 9 and bundle 1515 gives 17.
        QVERIFY(check.message.contains(QString::number(stored.first() / 100 + 2)));
        // A refused add must leave the table as it was.
        QCOMPARE(Sql("SELECT count(*) FROM " + kind).toInt(), before);
    } else {
        QVERIFY2(check.ok(), qPrintable(check.message));
        QCOMPARE(got, key);
        // Promotions keep their key in address, members and bundles in sid. As the new key is
        // higher than the stored ones, the maximum of the column is the row just added.
        const QString column = kind == "promotion" ? "address" : "sid";
        QCOMPARE(Sql(QString("SELECT max(%1) FROM %2").arg(column, kind)).toInt(), key);
    }
}

// The id is checked before the name, so an empty form reports the id. A name of one space is
// enough for a member, while a bundle refuses a blank name. The score may be left empty or end in
// a point, and its upper limit is 2147483647, the largest signed 32-bit integer.
void TstOfferLogic::memberChecks_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("score");
    QTest::addColumn<int>("message");  // 0: accepted; -1: a range or digits text
    QTest::addColumn<QString>("focus");
    QTest::newRow("all empty") << "" << "" << "" << 111251 << "txtId";
    QTest::newRow("no name") << "7" << "" << "0" << 111252 << "txtName";
    QTest::newRow("blank name passes") << "7" << " " << "0" << 0 << "";
    QTest::newRow("score 12.") << "7" << "A" << "12." << 0 << "";
    QTest::newRow("empty score") << "7" << "A" << "" << 0 << "";
    QTest::newRow("pasted letters in number") << "7a" << "A" << "0" << -1 << "txtId";
    QTest::newRow("17 digits") << "12345678901234567" << "A" << "0" << -1 << "txtId";
    QTest::newRow("score not a number") << "7" << "A" << "1.2.3" << -1 << "txtScore";
    QTest::newRow("score too large") << "7" << "A" << "2147483648" << -1 << "txtScore";
    QTest::newRow("largest score") << "7" << "A" << "2147483647" << 0 << "";
}

void TstOfferLogic::memberChecks()
{
    QFETCH(QString, id);
    QFETCH(QString, name);
    QFETCH(QString, score);
    QFETCH(int, message);
    QFETCH(QString, focus);
    // Starts at -1 so that an accepted score of 0 shows that the check really wrote its result.
    double value = -1;
    const OfferCheck check = CheckMemberForm({id, name, "", "", score}, true, &value);
    QCOMPARE(check.ok(), message == 0);
    QCOMPARE(check.focus, focus);
    if (message > 0)
        QCOMPARE(check.message, GetMessage(message));
    if (message == 0)
        QCOMPARE(value, score.isEmpty() ? 0.0 : score.toDouble());
}

// Follows members through add, list, update and delete. On the emptied table the four adds get the
// keys 0 to 3 in turn, so "9" holds sid 0 and the last one added holds 3.
void TstOfferLogic::memberAddAndList()
{
    db::Exec("DELETE FROM member");
    int key = -1;
    QVERIFY(AddMember({"9", "Nine", "Road 'A'", "555", "12.5"}, &key).ok());
    QVERIFY(AddMember({"10", "Ten", "", "", "100"}, &key).ok());
    QVERIFY(AddMember({"007", "Bond", "", "", "0"}, &key).ok());
    // Ids are compared as text: "7" is accepted although "007" is already there.
    QVERIFY(AddMember({"7", "Seven", "", "", "0"}, &key).ok());
    QCOMPARE(key, 3);
    const OfferCheck again = AddMember({"9", "Other", "", "", "0"}, &key);
    QCOMPARE(again.message, GetMessage(MSG_RECORD_EXISTS));
    QCOMPARE(Sql("SELECT addr FROM member WHERE userid = '9'").toInt(), 0);
    // Text order: 007, 10, 7, 9; the score shown in its plain form.
    const QList<QStringList> rows = MemberRows();
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[0][0], QString("007"));
    QCOMPARE(rows[1], QStringList({"10", "Ten", "100", "", ""}));
    QCOMPARE(rows[3], QStringList({"9", "Nine", "12.5", "Road 'A'", "555"}));

    // Sets addr to a value AddMember doesn't write, so the next query can tell whether
    // UpdateMember leaves addr and sid alone while it replaces the name and score.
    db::Exec("UPDATE member SET addr = 7 WHERE userid = '9'");
    QCOMPARE(UpdateMember({"9", "Nina", "Lane", "556", "3"}), 1);
    QCOMPARE(Sql("SELECT username || '|' || score || '|' || addr || '|' || sid FROM member WHERE userid = '9'")
                 .toString(),
             QString("Nina|3.0|7|0"));
    // A second row with the id "9", which AddMember would refuse. DeleteMember goes by the id and
    // returns the number of rows removed, so both go; the update that follows then matches none
    // and returns 0.
    insertMember("9", 500);
    QCOMPARE(DeleteMember("9"), 2);
    QCOMPARE(UpdateMember({"9", "Gone", "", "", "0"}), 0);
}

// Each row replaces one field of a valid form. Name, PLU and quantity are required; discount, gift
// PLU and gift quantity may be empty. Quantities are whole numbers, so "1.5" is refused, and "1e5"
// is refused as a discount although a plain conversion to double would take it.
void TstOfferLogic::promotionChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("message");  // 0: accepted; -1: a range or digits text
    QTest::addColumn<QString>("focus");
    QTest::newRow("no name") << "name" << "" << 111512 << "txtPromotionName";
    QTest::newRow("name of one space") << "name" << " " << 0 << "";
    QTest::newRow("no PLU") << "plu" << "" << 111513 << "txtPLUId";
    QTest::newRow("no quantity") << "quantity" << "" << 111514 << "txtQuantity";
    QTest::newRow("quantity 0") << "quantity" << "0" << 0 << "";
    QTest::newRow("quantity 007") << "quantity" << "007" << 0 << "";
    QTest::newRow("quantity of 32 digits") << "quantity" << QString(32, '9') << -1 << "txtQuantity";
    QTest::newRow("quantity 1.5 pasted") << "quantity" << "1.5" << -1 << "txtQuantity";
    QTest::newRow("empty discount") << "discount" << "" << 0 << "";
    QTest::newRow("discount lone point") << "discount" << "." << 0 << "";
    QTest::newRow("discount too large") << "discount" << "99999999" << -1 << "txtDiscountPrice";
    QTest::newRow("discount letters") << "discount" << "1e5" << -1 << "txtDiscountPrice";
    QTest::newRow("gift PLU letters") << "gift" << "12x" << -1 << "txtPresentPluId";
    QTest::newRow("empty gift quantity") << "giftQuantity" << "" << 0 << "";
    QTest::newRow("gift quantity too large") << "giftQuantity" << "3000000000" << -1 << "txtPresentQuantity";
}

void TstOfferLogic::promotionChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, message);
    QFETCH(QString, focus);
    PromotionForm f = promotionForm();
    // One field is changed and the rest stay valid, so a refusal and its focus can come only from
    // that field. The last branch takes the remaining name, giftQuantity.
    if (field == "name")
        f.name = text;
    else if (field == "plu")
        f.pluId = text;
    else if (field == "quantity")
        f.quantity = text;
    else if (field == "discount")
        f.discount = text;
    else if (field == "gift")
        f.presentPluId = text;
    else
        f.presentQuantity = text;
    PromotionRecord r;
    const OfferCheck check = CheckPromotionForm(f, &r);
    QCOMPARE(check.ok(), message == 0);
    QCOMPARE(check.focus, focus);
    if (message > 0)
        QCOMPARE(check.message, GetMessage(message));
    // Leading zeros are dropped by the conversion: "007" must arrive in the record as 7.
    if (field == "quantity" && message == 0)
        QCOMPARE(r.quantity, text.toLongLong());
}

// Follows one promotion from form to record, table, list, update and delete. The dates are entered
// the wrong way round and the gift quantity is left empty, to show what the check makes of them.
void TstOfferLogic::promotionSaveAndList()
{
    db::Exec("DELETE FROM promotion");
    PromotionForm f{"Autumn", "456", QDate(2009, 10, 17), QDate(2009, 10, 1), "007", "1.25", "", ""};
    PromotionRecord r;
    QVERIFY(CheckPromotionForm(f, &r).ok());
    // An end before the start becomes the start.
    QCOMPARE(f.end, QDate(2009, 10, 17));
    int address = -1;
    QVERIFY(AddPromotion(r, &address).ok());
    QCOMPARE(address, 0);
    // Dates are stored with a midnight time, "007" as 7 and the empty gift quantity as 0. The list
    // below cuts the time off again.
    QCOMPARE(Sql("SELECT sdate || '|' || edate || '|' || quantity || '|' || discountprice || '|' || PresentPluId "
                 "|| '|' || PresentQuantity FROM promotion")
                 .toString(),
             QString("2009-10-17 00:00:00|2009-10-17 00:00:00|7|1.25||0"));
    QList<PromotionRow> rows = PromotionRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].address, 0);
    QCOMPARE(rows[0].cells, QStringList({"Autumn", "456", "2009-10-17", "2009-10-17", "7", "1.25", "", "0"}));
    // Cells built from the record must equal those read back from the table; otherwise a row would
    // look different depending on where it came from.
    QCOMPARE(PromotionCells(r), rows[0].cells);
    r.name = "Winter";
    // UpdatePromotion finds its row by address and returns the number of rows changed: 1 for
    // address 0, and 0 for address 5, where nothing is stored.
    QCOMPARE(UpdatePromotion(0, r), 1);
    QCOMPARE(UpdatePromotion(5, r), 0);
    insertPromotion(105);
    QCOMPARE(PromotionRows().last().address, 105);
    QCOMPARE(DeletePromotion(0), 1);
    DeleteAllPromotions();
    QCOMPARE(Sql("SELECT count(*) FROM promotion").toInt(), 0);
}

// Quantities are rounded to whole numbers, and an exact half goes to the even neighbour: 1.5 and
// 2.5 both give 2, while 3.5 gives 4. Anything above the half goes up, so 2.50001 gives 3. Empty
// text and a lone point count as 0.
void TstOfferLogic::bundleQuantityRounding_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("stored");
    QTest::newRow("0.5") << "0.5" << 0.0;
    QTest::newRow("1.5") << "1.5" << 2.0;
    QTest::newRow("2.5") << "2.5" << 2.0;
    QTest::newRow("3.5") << "3.5" << 4.0;
    QTest::newRow("2.50001") << "2.50001" << 3.0;
    QTest::newRow("2.4999") << "2.4999" << 2.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("lone point") << "." << 0.0;
    QTest::newRow("12.") << "12." << 12.0;
    QTest::newRow(".5") << ".5" << 0.0;
    QTest::newRow("999999") << "999999" << 999999.0;
}

void TstOfferLogic::bundleQuantityRounding()
{
    QFETCH(QString, typed);
    QFETCH(double, stored);
    BundleForm f = bundleForm("1");
    f.codes[2] = "77";
    f.quantities[2] = typed;
    BundleRecord r;
    // The rounding happens in the form check, so the record already holds the stored value before
    // AddBundle or UpdateBundle sees it.
    QVERIFY(CheckBundleForm(f, &r).ok());
    QCOMPARE(r.quantities[2], stored);
}

// Number, name and price are checked in that order, and the first failure decides message and
// focus. Blanks alone count as missing for name and price, but a lone point is accepted as a
// price. Inside a PLU code a space passes and a letter doesn't.
void TstOfferLogic::bundleChecks_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("message");  // 0: accepted; -1: a range or digits text
    QTest::addColumn<QString>("focus");
    QTest::newRow("all empty") << "" << "" << "" << "" << 111354 << "txtBundleID";
    QTest::newRow("number only") << "5" << "" << "" << "" << 111355 << "txtBundleName";
    QTest::newRow("blank name") << "5" << "   " << "1" << "" << 111355 << "txtBundleName";
    QTest::newRow("no price") << "5" << "Set" << " " << "" << 111356 << "txtPrice";
    QTest::newRow("price lone point") << "5" << "Set" << "." << "" << 0 << "";
    QTest::newRow("price 12.") << "5" << "Set" << "12." << "" << 0 << "";
    QTest::newRow("price not a number") << "5" << "Set" << "1x" << "" << -1 << "txtPrice";
    QTest::newRow("price too large") << "5" << "Set" << "21474837" << "" << -1 << "txtPrice";
    QTest::newRow("17 digit number") << "12345678901234567" << "Set" << "1" << "" << -1 << "txtBundleID";
    QTest::newRow("code with a space") << "5" << "Set" << "1" << "12 3" << 0 << "";
    // The code goes into codes[3], while the field names count from 1, so the focus is txtPluID4.
    QTest::newRow("code with a letter") << "5" << "Set" << "1" << "12a" << -1 << "txtPluID4";
}

void TstOfferLogic::bundleChecks()
{
    QFETCH(QString, number);
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, code);
    QFETCH(int, message);
    QFETCH(QString, focus);
    BundleForm f = bundleForm(number, name, price);
    f.codes[3] = code;
    BundleRecord r;
    const OfferCheck check = CheckBundleForm(f, &r);
    QCOMPARE(check.ok(), message == 0);
    QCOMPARE(check.focus, focus);
    if (message > 0)
        QCOMPARE(check.message, GetMessage(message));
    // For the -1 rows the wording isn't fixed here; it is enough that the user gets some text.
    if (message < 0)
        QVERIFY(!check.message.isEmpty());
}

// Takes one bundle with awkward slots through save, list, load, update and delete. Blanks around
// number, name and codes are trimmed, so " 20 " is stored and later found as "20".
void TstOfferLogic::bundleSaveLoadAndList()
{
    db::Exec("DELETE FROM bundle");
    // The list looks up PLU names in this table. Codes 11 and 33 get a name, while 99, used below,
    // has none and must show an empty one.
    db::Exec("INSERT INTO plu (id, name, depart, price, sid) VALUES ('11', 'Cola', 1, 2, 0), ('33', 'Fries', 1, 2, 1)");
    BundleForm f = bundleForm(" 20 ", " Menu ", "12.50");
    f.codes[0] = "11";
    f.quantities[0] = "1.5";
    f.codes[2] = " 33 ";
    f.codes[3] = "99";  // no such PLU
    f.quantities[4] = "3";  // a quantity without a code
    BundleRecord r;
    QVERIFY(CheckBundleForm(f, &r).ok());
    int key = -1;
    QVERIFY(AddBundle(r, &key).ok());
    QCOMPARE(AddBundle(r, &key).message, GetMessage(MSG_RECORD_EXISTS));
    QCOMPARE(Sql("SELECT count(*) FROM bundle").toInt(), 1);
    // The quantity typed as 1.5 is stored as 2. Slot 1 was left alone and holds an empty code with
    // 0, and slot 4 keeps its quantity 3 although it has no code.
    QCOMPARE(Sql("SELECT bundlenumber || '|' || bundlename || '|' || price || '|' || address || '|' || sid || '|' || "
                 "plu0number || ':' || plu0quantity || '|' || plu1number || ':' || plu1quantity || '|' || plu2number "
                 "|| '|' || plu4number || ':' || plu4quantity FROM bundle")
                 .toString(),
             QString("20|Menu|12.5|0|0|11:2.0|:0.0|33|:3.0"));
    const QList<QStringList> rows = BundleRows();
    QCOMPARE(rows.size(), 1);
    // Three leading cells, number, name and price, then code, PLU name and quantity for each of
    // ten slots: 3 + 10 * 3 = 33. Slot k starts at cell 3 + 3 * k, so slot 2 starts at cell 9.
    QCOMPARE(rows[0].size(), 33);
    QCOMPARE(rows[0].mid(0, 9), QStringList({"20", "Menu", "12.5", "11", "Cola", "2", "", "", "0"}));
    QCOMPARE(rows[0].mid(9, 6), QStringList({"33", "Fries", "0", "99", "", "0"}));
    // BundleCells leaves out the bundle number, so its result lines up with the listed row from
    // the second cell on.
    QCOMPARE(BundleCells(r), rows[0].mid(1));

    BundleForm loaded;
    QVERIFY(LoadBundle("20", &loaded));
    QCOMPARE(loaded.price, QString("12.5"));
    // Loading gives back the rounded quantity, not the 1.5 that was typed.
    QCOMPARE(loaded.quantities[0], QString("2"));
    QCOMPARE(loaded.codes[2], QString("33"));
    QVERIFY(!LoadBundle("21", &loaded));

    // Values that differ from those AddBundle wrote, so the query after the update shows that
    // UpdateBundle keeps address and sid.
    db::Exec("UPDATE bundle SET address = 4, sid = 7");
    loaded.name = "Changed";
    loaded.quantities[0] = "2.5";
    QVERIFY(CheckBundleForm(loaded, &r).ok());
    QCOMPARE(UpdateBundle(r), 1);
    QCOMPARE(Sql("SELECT bundlename || '|' || address || '|' || sid || '|' || plu0quantity FROM bundle").toString(),
             QString("Changed|4|7|2.0"));
    QCOMPARE(DeleteBundle("20"), 1);
    QCOMPARE(UpdateBundle(r), 0);
}

// Writes three bundles to a workbook and reads the file back, checking row order, cell types,
// progress steps and the file name.
void TstOfferLogic::bundleExport()
{
    db::Exec("DELETE FROM bundle");
    // The rows are inserted against their sid order, 100, 3, 0, so the order in the sheet can't
    // come from the order of insertion.
    insertBundle("900", 100, 7.5, {"11", 2});
    insertBundle("100", 3, 12.5, {"11", 1, "22", 2, "", 5, "44", 1});
    insertBundle("500", 0, 1);
    db::Exec("UPDATE bundle SET bundlename = NULL WHERE bundlenumber = '500'");
    QTemporaryDir folder;
    SetExportFolder(folder.path());
    QList<QPair<int, int>> steps;
    const QString path = ExportBundleWorkbook([&](int done, int total) { steps.append({done, total}); });
    // The export folder is shared by the whole run. It is put back before the first check, because
    // a failing check would leave the slot and keep the temporary folder set for later tests.
    SetExportFolder({});
    QVERIFY(path.startsWith(folder.path()));
    QVERIFY(path.endsWith(".xlsx"));
    // Progress starts with a call for 0 of 3, before any bundle is done, and ends with 3 of 3.
    QCOMPARE(steps.first(), qMakePair(0, 3));
    QCOMPARE(steps.last(), qMakePair(3, 3));
    const SheetData sheet = ReadFirstSheet(path);
    // One heading row and three bundles.
    QCOMPARE(sheet.rowCount(), 4);
    QCOMPARE(sheet.text(0, 0), QString("套餐编号"));
    QCOMPARE(sheet.text(0, 1), QString("套餐名称"));
    QCOMPARE(sheet.text(0, 3), QString("PLU编号1"));
    // The sheet has no PLU names, so a slot takes two columns: code in 3 + 2 * k, quantity in 4 +
    // 2 * k. The tenth slot, k = 9, has its quantity in column 22.
    QCOMPARE(sheet.text(0, 22), QString("数量10"));
    // Slot order: sid 0, 3, 100.
    QCOMPARE(sheet.text(1, 0), QString("500"));
    // A NULL name becomes an empty cell.
    QVERIFY(sheet.cell(1, 1).isEmpty());
    QCOMPARE(sheet.text(2, 0), QString("100"));
    // The bundle number stays text although it consists of digits, while the price is written as a
    // real number.
    QCOMPARE(sheet.cell(2, 0).kind, SheetCell::Text);
    QCOMPARE(sheet.cell(2, 2).kind, SheetCell::Number);
    QCOMPARE(sheet.cell(2, 2).number, 12.5);
    QCOMPARE(sheet.text(2, 5), QString("22"));
    QCOMPARE(sheet.text(2, 7), QString());  // an empty slot: empty code
    QCOMPARE(sheet.cell(2, 8).number, 5.0);            // and its stored quantity
    QCOMPARE(sheet.text(3, 0), QString("900"));
    // Named after the window's caption in the language of the run, marks kept.
    QVERIFY(QFileInfo(path).fileName().startsWith(GetMessage(MSG_BUNDLE_MANAGEMENT) + "_"));
    // A second export never replaces the first.
    SetExportFolder(folder.path());
    // The folder still holds the first file, so both exports compete for a name. This call also
    // shows that the export works without a progress callback.
    const QString second = ExportBundleWorkbook({});
    SetExportFolder({});
    QVERIFY(second != path);
    QVERIFY(QFile::exists(path) && QFile::exists(second));
}

// An empty table still gives a workbook, with the heading row alone, and the progress callback
// isn't called.
void TstOfferLogic::bundleExportEmpty()
{
    db::Exec("DELETE FROM bundle");
    // GetMessage follows this global, so it must stay at 7 until the file name has been compared
    // below, and then go back to 1 for the tests that follow.
    gLang = 7;  // Thai: the file name keeps the vowel and tone marks
    QTemporaryDir folder;
    SetExportFolder(folder.path());
    bool moved = false;
    const QString path = ExportBundleWorkbook([&](int, int) { moved = true; });
    SetExportFolder({});
    QVERIFY(!moved);
    QVERIFY(QFileInfo(path).fileName().startsWith(GetMessage(MSG_BUNDLE_MANAGEMENT) + "_"));
    gLang = 1;
    const SheetData sheet = ReadFirstSheet(path);
    QCOMPARE(sheet.rowCount(), 1);
    // The file was written while the language was 7, yet the heading is Chinese: headings don't
    // follow the language of the run as the file name does.
    QCOMPARE(sheet.text(0, 2), QString("套餐价格"));
}

// Type names come from two sources: types 0, 7 and 11 are fixed messages, while 3, 4 and 5 read
// the column price3, price4 or price5 of params. Blanks around a stored name are trimmed, and NULL
// gives an empty name.
void TstOfferLogic::flashCashNames()
{
    db::Exec("DELETE FROM params");
    db::Exec("INSERT INTO params (price3, price4, price5, price6) VALUES ('  Card ', NULL, 'Voucher', '')");
    QCOMPARE(GetTypeName(0), GetMessage(111548));
    QCOMPARE(GetTypeName(3), QString("Card"));
    QCOMPARE(GetTypeName(4), QString());
    QCOMPARE(GetTypeName(5), QString("Voucher"));
    QCOMPARE(GetTypeName(7), GetMessage(MSG_MONEY_LINE_18));
    QCOMPARE(GetTypeName(11), GetMessage(111559));
    // Numbers outside the known types, above or below, give an empty name instead of an error.
    QCOMPARE(GetTypeName(12), QString());
    QCOMPARE(GetTypeName(-1), QString());
    db::Exec("DELETE FROM flashcash");
    // Type 12 has no name and the last row has no type. Both are still listed: the first with an
    // empty name, the second under the name of type 0, as NULL is read as 0.
    db::Exec("INSERT INTO flashcash (type, total) VALUES (0, 0), (3, 12.5), (12, 7), (NULL, 1)");
    const QList<QStringList> rows = FlashCashRows();
    QCOMPARE(rows, QList<QStringList>({{GetMessage(111548), "0"}, {"Card", "12.5"}, {"", "7"}, {GetMessage(111548), "1"}}));
    // With no params row at all, a type that takes its name from there has an empty name.
    db::Exec("DELETE FROM params");
    QCOMPARE(GetTypeName(3), QString());
    DeleteAllFlashCash();
    QVERIFY(FlashCashRows().isEmpty());
}

// Supplies main, which creates the application object and runs the private slots. The moc output
// is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TstOfferLogic)
#include "tst_offerlogic.moc"

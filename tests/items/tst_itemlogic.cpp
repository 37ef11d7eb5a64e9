// Item data without windows: department, cashier and PLU rows, the PLU
// list pages and search, the editor's checks, slot keys, page ranges.

#include "core/Database.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Globals.h"
#include "items/Cashiers.h"
#include "items/Departments.h"
#include "items/PluItems.h"
#include "link/CodePage.h"
#include "link/PageRange.h"
#include "support/TestEnv.h"
#include "support/TestRows.h"

#include <QtTest>

namespace {

// The two null values and three zeros fill the fields between price and sid. The key is given by
// the caller instead of being worked out as InsertPlu does, so tests can set up gaps and clashes.
void addPlu(const QString& code, const QString& name, int depart, int sid, double price = 1)
{
    AddPlu({code, name, depart, price, QVariant(), QVariant(), 0, 0, 0, sid});
}

// Keeps the order of the page, so comparing the result checks the sorting as well as the items
// found.
QStringList codesOf(const PluListPage& page)
{
    QStringList codes;
    for (const QStringList& r : page.rows)
        codes << r.first();
    return codes;
}

// A form that passes CheckPluForm as it stands. Tests change one box at a time, so a refusal can
// be put down to that box. pluNewKeys looks the item up by the code 123.
PluForm goodForm()
{
    PluForm f;
    f.id = "123";
    f.name = "Cola";
    f.depart = "5";
    f.price = "12.5";
    f.memberPrice = "0";
    f.averagePrice = "0";
    f.safeStock = "0";
    f.stockValue = "10";
    return f;
}

} // namespace

// Tests that reach the database or the messages create their own TestEnv first. pageRange,
// decimalKey and numbers check plain functions on texts and do without it.
class TstItemLogic : public QObject {
    Q_OBJECT
private slots:
    void departListRows_data();
    void departListRows();
    void departNumbers();
    void kitchenOfDepartment_data();
    void kitchenOfDepartment();
    void departNumberBoxes_data();
    void departNumberBoxes();
    void departFormChecks_data();
    void departFormChecks();
    void cashierRowsAndNumbers();

    void pluListTexts();
    void pluPaging_data();
    void pluPaging();
    void pluPagingAfterDeletes_data();
    void pluPagingAfterDeletes();
    void pluEmptyDepartment();
    void pluSearch_data();
    void pluSearch();

    void pluChecks_data();
    void pluChecks();
    void pluCodeTrimmed();
    void pluUnchangedKeepsStoredValues();
    void pluNewKeys_data();
    void pluNewKeys();
    void pluKeyClashes();

    void pageRange_data();
    void pageRange();
    void decimalKey_data();
    void decimalKey();
    void numbers_data();
    void numbers();
};

// "<yes>" and "k" with a digit are placeholders for words that depend on the language;
// departListRows replaces them before it compares.
void TstItemLogic::departListRows_data()
{
    QTest::addColumn<QVariantList>("row");  // name, price, discounten, tax, KitchenEn
    QTest::addColumn<QStringList>("texts");
    const QString yes = "<yes>";
    QTest::newRow("plain") << QVariantList{"Drinks", 12.5, 1, 5.0, 2}
                           << QStringList{"3", "Drinks", "12.50", yes, "5", "k2"};
    // The tax appears as stored, 12.25, while the price is brought to two decimals. The apostrophe
    // in the name goes through a bound value, as do the other fields.
    QTest::newRow("no discount, tax as stored") << QVariantList{"Food's", 0.0, 0, 12.25, 0}
                                                << QStringList{"3", "Food's", "0.00", "", "12.25", "k0"};
    // A kitchen code outside the list gives an empty text, while an empty code in the next row
    // counts as kitchen 0. There an empty price shows as 0.00, but an empty tax stays blank.
    QTest::newRow("kitchen out of range") << QVariantList{"X", 1.0, 0, 0.0, 7}
                                          << QStringList{"3", "X", "1.00", "", "0", ""};
    QTest::newRow("empty kitchen and tax") << QVariantList{"Y", QVariant(), 0, QVariant(), QVariant()}
                                           << QStringList{"3", "Y", "0.00", "", "", "k0"};
}

void TstItemLogic::departListRows()
{
    QFETCH(QVariantList, row);
    QFETCH(QStringList, texts);
    TestEnv env;
    // Emptied first, since the check below expects exactly one row.
    db::Exec("DELETE FROM depart");
    db::Exec("INSERT INTO depart (id, name, price, discounten, tax, KitchenEn, addr) VALUES (3, ?, ?, ?, ?, ?, 3)", row);
    // "k2" becomes KitchenValue(2). Any expected text that starts with a small k is taken for a
    // placeholder, so a department name in the data must not start with one.
    for (QString& t : texts) {
        if (t == "<yes>")
            t = GetMessage(MSG_YES);
        else if (t.startsWith('k'))
            t = KitchenValue(t.mid(1).toInt());
    }
    const QVector<QStringList> rows = DepartListRows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0], texts);
}

// Follows a department from its number through adding and changing, without the form checks: the
// name keeps its outer blanks here, "12." is stored as 12 and an empty tax as 0.
void TstItemLogic::departNumbers()
{
    TestEnv env;
    db::Exec("DELETE FROM depart");
    QCOMPARE(NextDepartId(), 1);
    DepartInput d;
    d.id = 1;
    d.name = " Drinks ";
    d.price = "12.";
    d.tax = "";
    d.kitchen = 3;
    InsertDepart(d);
    // Joined into one text so that a single comparison covers the row. 12.0 and 0.0 show that real
    // numbers were stored and not the typed texts; addr is set to the id.
    QCOMPARE(Sql("SELECT name || '|' || price || '|' || tax || '|' || addr || '|' || KitchenEn FROM depart WHERE id = 1")
                 .toString(),
             QString(" Drinks |12.0|0.0|1|3"));
    d.id = 100;  // a read from the register can bring slot 100
    InsertDepart(d);
    // The next number is the highest plus one, although 2 to 99 are free.
    QCOMPARE(NextDepartId(), 101);
    // A change leaves addr alone and reports a department that is gone.
    db::Exec("UPDATE depart SET addr = 9 WHERE id = 1");
    d.id = 1;
    d.name = "Food";
    // The result is the number of rows changed: 1 here, 0 for the missing department 55 below.
    // addr was set to 9, unlike the id, so a change that wrote it again would show.
    QCOMPARE(UpdateDepart(d), 1);
    QCOMPARE(Sql("SELECT addr FROM depart WHERE id = 1").toInt(), 9);
    d.id = 55;
    QCOMPARE(UpdateDepart(d), 0);
}

void TstItemLogic::kitchenOfDepartment_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("hasRow");
    QTest::addColumn<int>("position");
    // A missing department and a code outside the list both fall back to position 1, but an empty
    // code gives 0. `stored` has no effect in this row, because no department is inserted.
    QTest::newRow("no such department") << QVariant() << false << 1;
    QTest::newRow("empty code") << QVariant() << true << 0;
    QTest::newRow("code 3") << QVariant(3) << true << 3;
    QTest::newRow("code outside the list") << QVariant(9) << true << 1;
}

void TstItemLogic::kitchenOfDepartment()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, hasRow);
    QFETCH(int, position);
    TestEnv env;
    db::Exec("DELETE FROM depart");
    if (hasRow)
        db::Exec("INSERT INTO depart (id, name, KitchenEn) VALUES (4, 'A', ?)", {stored});
    QCOMPARE(GetKitchenEn(4), position);
}

void TstItemLogic::departNumberBoxes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<double>("value");
    QTest::newRow("empty is 0") << "" << true << 0.0;
    // More lenient than the PLU price box, which refuses a lone point.
    QTest::newRow("lone point is 0") << "." << true << 0.0;
    QTest::newRow("trailing point") << "12." << true << 12.0;
    // 21474836.47 is 2147483647 hundredths, the largest signed 32-bit number; one cent more no
    // longer fits.
    QTest::newRow("largest the field carries") << "21474836.47" << true << 21474836.47;
    QTest::newRow("one cent more") << "21474836.48" << false << 0.0;
    QTest::newRow("pasted letters") << "1a" << false << 0.0;
}

void TstItemLogic::departNumberBoxes()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    QFETCH(double, value);
    TestEnv env;
    // Starts at -1 so that a value the check failed to write is not mistaken for the 0 some rows
    // expect.
    double v = -1;
    // The result is the refusal text, which starts with the label passed in, and is empty when the
    // number is accepted.
    const QString refused = CheckDepartNumber(text, "Price", &v);
    QCOMPARE(refused.isEmpty(), accepted);
    if (accepted)
        QCOMPARE(v, value);
    else
        QVERIFY(refused.startsWith("Price"));
}

void TstItemLogic::departFormChecks_data()
{
    QTest::addColumn<QVariant>("stored");  // tax in the table
    QTest::addColumn<QString>("tax");      // the tax box as saved
    QTest::addColumn<QString>("focus");    // refused at, empty when saved
    QTest::addColumn<double>("written");
    // Loaded values that the box would not take anew, -1 and the 1e9 further down, may be saved
    // again as long as the user leaves them alone. Otherwise such a department could not even be
    // renamed.
    QTest::newRow("none set, left as loaded") << QVariant(-1.0) << "-1" << "" << -1.0;
    QTest::newRow("none set, typed anew") << QVariant(-1.0) << "8" << "" << 8.0;
    QTest::newRow("too large, left as loaded") << QVariant(1e9) << "1000000000" << "" << 1e9;
    QTest::newRow("too large typed") << QVariant(5.0) << "21474836.48" << "txtTaxRate" << 0.0;
    QTest::newRow("emptied") << QVariant(5.0) << "" << "" << 0.0;
}

void TstItemLogic::departFormChecks()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, tax);
    QFETCH(QString, focus);
    QFETCH(double, written);
    TestEnv env;
    db::Exec("DELETE FROM depart");
    db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (3, 'A', 1, 0, ?, 3, 1)",
             {stored});
    DepartForm form;
    QVERIFY(LoadDepart(3, &form));
    // Ties the rows to the form: the "left as loaded" texts, "-1" and "1000000000", have to be
    // exactly what loading puts into the box.
    QCOMPARE(form.tax, PlainNumber(stored.toDouble()));
    form.tax = tax;
    DepartInput input;
    const DepartCheck check = CheckDepartForm(form, &input);
    QCOMPARE(check.focus, focus);
    // A refused form has nothing to write, so the remaining checks do not apply.
    if (!focus.isEmpty())
        return;
    QCOMPARE(UpdateDepart(input), 1);
    QCOMPARE(Sql("SELECT tax FROM depart WHERE id = 3").toDouble(), written);
    // A name of blanks counts as missing.
    form.name = " ";
    QCOMPARE(CheckDepartForm(form, &input).focus, QString("txtDepartName"));
}

void TstItemLogic::cashierRowsAndNumbers()
{
    TestEnv env;
    // NextCashierId looks at the highest number in use, so the first two checks need an empty
    // table.
    db::Exec("DELETE FROM cashier");
    // Firmware 320 and later never hand back slot 0: a first cashier there would vanish.
    QCOMPARE(NextCashierId(320), 1);
    QCOMPARE(NextCashierId(319), 0);
    CashierInput c;
    c.name = "Ann's";
    c.password = "1234";
    c.rights.fill(true);
    // Index 4 of the rights is column a7, and a7 is also text 7 of the list row, after number,
    // name and password. One right switched off among the others shows a shift by one column,
    // which rights all alike would hide.
    c.rights[4] = false;  // training mode (a7)
    for (int id : {0, 1, 2}) {
        c.id = id;
        InsertCashier(c);
    }
    DeleteCashier(1);
    QCOMPARE(NextCashierId(320), 3);  // numbers below the highest are not reused
    // Cashier 0 is kept by registers before firmware 320 only.
    QVERIFY(CashierZeroNotKept(320));
    QVERIFY(CashierZeroNotKept(321));
    QVERIFY(!CashierZeroNotKept(319));
    QCOMPARE(Sql("SELECT a7 FROM cashier WHERE id = 2").toInt(), 0);
    QCOMPARE(Sql("SELECT a16 FROM cashier WHERE id = 2").toInt(), 1);

    const QVector<QStringList> rows = CashierListRows();
    // Cashiers 0 and 2 are left, so rows[1] is cashier 2. A row has 17 texts: number, name,
    // password and 14 rights, the last being a16.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[1].size(), 17);
    QCOMPARE(rows[1].mid(0, 3), (QStringList{"2", "Ann's", "****"}));
    QCOMPARE(rows[1][7], QString());        // a7
    QCOMPARE(rows[1][8], GetMessage(MSG_YES));  // a8

    CashierInput loaded;
    // The list masks the password, but loading for the editor gives it back as stored, together
    // with the same rights.
    QVERIFY(LoadCashier(2, &loaded));
    QCOMPARE(loaded.password, QString("1234"));
    QCOMPARE(loaded.rights, c.rights);
    loaded.name.clear();
    loaded.password.clear();
    // An empty name and password are stored without complaint at this level, and an empty password
    // shows no stars. The return value counts the rows changed, so the unknown cashier 50 gives 0.
    QCOMPARE(UpdateCashier(loaded), 1);
    QCOMPARE(CashierListRows()[1].mid(0, 3), (QStringList{"2", "", ""}));
    loaded.id = 50;
    QCOMPARE(UpdateCashier(loaded), 0);
    QVERIFY(!LoadCashier(50, &loaded));
}

void TstItemLogic::pluListTexts()
{
    TestEnv env;
    db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, sid) "
             "VALUES ('123', 'Cola', 5, 12.5, NULL, 3.456, -1, 2.5, 1, 0)");
    const PluListPage page = ReadPluPage("all", {}, {}, "first", 0);
    QCOMPARE(page.rows.size(), 1);
    // Prices have two decimals, so 3.456 becomes 3.46 and the empty member price 0.00. Stock
    // figures have three, and a negative safe stock is shown as it is.
    QCOMPARE(page.rows[0], (QStringList{"123", "Cola", "5", "12.50", "0.00", "3.46", "-1.000", "2.500",
                                        GetMessage(MSG_YES)}));
}

void TstItemLogic::pluPaging_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QStringList>("labels");  // page(count) and rows after each press
    // A page holds 30 rows, so 65 items make pages of 30, 30 and 5. Going past the last page or
    // before the first stays where it is.
    QTest::newRow("65 items") << 65 << QStringList{"first", "next", "last", "NEXT", "first", "prev"}
                              << QStringList{"1(3):30", "2(3):30", "3(3):5", "3(3):5", "1(3):30", "1(3):30"};
    // A full page must not bring an empty second one with it.
    QTest::newRow("exactly 30") << 30 << QStringList{"first", "next", "last"}
                                << QStringList{"1(1):30", "1(1):30", "1(1):30"};
    QTest::newRow("other text keeps the page") << 31 << QStringList{"last", "again"}
                                               << QStringList{"2(2):1", "2(2):1"};
}

void TstItemLogic::pluPaging()
{
    QFETCH(int, items);
    QFETCH(QStringList, presses);
    QFETCH(QStringList, labels);
    TestEnv env;
    for (int i = 0; i < items; ++i)
        addPlu(QString("%1").arg(i, 4, 10, QChar('0')), "Item", 1, i);
    // The page number and keys of one answer go into the next call, as a list window has to do
    // between presses. Codes are padded to four digits so that their text order is also their
    // number order.
    int cur = 0;
    PluPageKeys shown;
    for (int i = 0; i < presses.size(); ++i) {
        const PluListPage page = ReadPluPage("all", {}, {}, presses[i], cur, shown);
        QVERIFY(page.changed);
        cur = page.curPage;
        shown = page.keys;
        QCOMPARE(QString("%1(%2):%3").arg(page.curPage).arg(page.pageCount).arg(page.rows.size()), labels[i]);
    }
    // Rows come in code order, page after page.
    const PluListPage first = ReadPluPage("all", {}, {}, "first", 0);
    QCOMPARE(first.rows.first().first(), QString("0000"));
}

void TstItemLogic::pluPagingAfterDeletes_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<QStringList>("presses");
    QTest::addColumn<QString>("deleted");  // which rows go after the presses (by sid = position)
    QTest::addColumn<QString>("previous"); // page(count):rows:first code after "prev"
    // Page 3 no longer exists: the list shows a page within the count.
    QTest::newRow("the page shown is gone") << 65 << QStringList{"last"} << "sid >= 20" << "1(1):20:0000";
    // Only 10 rows lie before the page shown: not a short page 2, but page 1
    // again, full and aligned on the first row.
    QTest::newRow("rows before the page shown are gone")
        << 95 << QStringList{"first", "next", "next"} << "sid < 50" << "1(2):30:0050";
}

// In the second row, 95 items and two steps forward show page 3, codes 0060 to 0089. Deleting 0000
// to 0049 leaves 45 items on two pages, with just 0050 to 0059 before the page shown. "prev"
// therefore gives page 1 with 30 rows from 0050 on.
void TstItemLogic::pluPagingAfterDeletes()
{
    QFETCH(int, items);
    QFETCH(QStringList, presses);
    QFETCH(QString, deleted);
    QFETCH(QString, previous);
    TestEnv env;
    for (int i = 0; i < items; ++i)
        addPlu(QString("%1").arg(i, 4, 10, QChar('0')), "Item", 1, i);
    PluListPage page;
    for (const QString& press : presses)
        page = ReadPluPage("all", {}, {}, press, page.curPage, page.keys);
    // Deleted between two calls, so the page number and keys passed next describe a list that no
    // longer exists in that form.
    db::Exec("DELETE FROM plu WHERE " + deleted);
    page = ReadPluPage("all", {}, {}, "prev", page.curPage, page.keys);
    QVERIFY(page.changed);
    // value() gives an empty text where a row is missing, so a page without rows fails the
    // comparison instead of reading past the end.
    QCOMPARE(QString("%1(%2):%3:%4")
                 .arg(page.curPage)
                 .arg(page.pageCount)
                 .arg(page.rows.size())
                 .arg(page.rows.value(0).value(0)),
             previous);
}

void TstItemLogic::pluEmptyDepartment()
{
    TestEnv env;
    addPlu("0001", "Item", 1, 1);
    // A department without items empties the list but keeps the label.
    const PluListPage none = ReadPluPage("id7", {}, {}, "first", 1);
    // `changed` is true with no rows: the list has to be emptied. A search without a text gives
    // false instead, and the list is left as it is.
    QVERIFY(none.changed);
    QVERIFY(none.rows.isEmpty());
    QCOMPARE(none.pageCount, 0);
}

void TstItemLogic::pluSearch_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("found");  // codes; "-" = list left alone
    QTest::newRow("code exact") << "root" << "123" << "" << QStringList{"123"};
    // The code is compared as typed: the blank finds the item " 123" and not "123".
    QTest::newRow("code not trimmed") << "root" << " 123" << "" << QStringList{" 123"};
    QTest::newRow("name, any case") << "root" << "" << "cola" << QStringList{"1", "2"};
    // "%", "_" and the backslash have a special meaning in SQL pattern searches. Taken as
    // patterns, "%" would match every name and "a_b" would also find "axb", the item with code 7.
    QTest::newRow("percent is a character") << "root" << "" << "%" << QStringList{"4"};
    QTest::newRow("underscore is a character") << "root" << "" << "a_b" << QStringList{"5"};
    QTest::newRow("backslash is a character") << "root" << "" << "\\" << QStringList{"6"};
    QTest::newRow("no search text") << "root" << "" << "" << QStringList{"-"};
    QTest::newRow("department node") << "id9" << "" << "" << QStringList{"2", "6"};
    QTest::newRow("code search ignores the name") << "root" << "1" << "cola" << QStringList{"1"};
}

void TstItemLogic::pluSearch()
{
    QFETCH(QString, node);
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QStringList, found);
    TestEnv env;
    // The items are chosen as near misses for each other: "123", " 123" and "0123" for the exact
    // code, "a_b" and "axb" for the underscore, and two spellings of cola for upper and lower
    // case.
    addPlu("1", "Coca Cola", 1, 0);
    addPlu("2", "COLA LIGHT", 9, 1);
    addPlu("123", "Water", 1, 2);
    addPlu(" 123", "Water 2", 1, 3);
    addPlu("0123", "Water 3", 1, 4);
    addPlu("4", "100% juice", 1, 5);
    addPlu("5", "a_b", 1, 6);
    addPlu("7", "axb", 1, 7);
    addPlu("6", "back\\slash", 9, 8);
    const PluListPage page = ReadPluPage(node, code, name, "first", 0);
    // "-" means that the list must not be touched, which an empty list of codes could not express.
    if (found == QStringList{"-"}) {
        QVERIFY(!page.changed);
        return;
    }
    QCOMPARE(codesOf(page), found);
}

// `field` names the one box replaced in the good form, and empty leaves the form alone. `focus` is
// the box the refusal points to.
void TstItemLogic::pluChecks_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pointEn");
    QTest::addColumn<QString>("focus");  // empty: accepted
    QTest::newRow("good") << "" << "" << 2 << "";
    QTest::newRow("code of spaces") << "id" << "   " << 2 << "txtId";
    QTest::newRow("code with a letter") << "id" << "12a" << 2 << "txtId";
    QTest::newRow("code of 17 digits") << "id" << "12345678901234567" << 2 << "txtId";
    // The blanks are cut off before the digits are counted, so 16 digits still pass.
    QTest::newRow("code of 16 digits, blanks around") << "id" << " 1234567890123456 " << 2 << "";
    QTest::newRow("name of blanks") << "name" << "  " << 2 << "txtName";
    QTest::newRow("name of 20 bytes") << "name" << "abcdefghijklmnopqrst" << 2 << "";
    QTest::newRow("name of 21 bytes") << "name" << "abcdefghijklmnopqrstu" << 2 << "txtName";
    // The limit is 20 bytes in the register's code page. A Chinese character takes two bytes in
    // GBK, so ten fit and eleven, 22 bytes, do not.
    QTest::newRow("name of 10 double-byte characters") << "name" << QString::fromUtf8("可口可乐可口可乐可口") << 2 << "";
    QTest::newRow("name of 11 double-byte characters") << "name" << QString::fromUtf8("可口可乐可口可乐可口可") << 2
                                                       << "txtName";
    // A name is measured with its trailing blank, unlike the code: 21 bytes are refused.
    QTest::newRow("name of 20 with a blank after") << "name" << "abcdefghijklmnopqrst " << 2 << "txtName";
    QTest::newRow("department empty") << "depart" << " " << 2 << "txtDepart";
    QTest::newRow("department 255") << "depart" << "255" << 2 << "";
    QTest::newRow("department 256") << "depart" << "256" << 2 << "txtDepart";
    // Too long for a 64-bit number as well, so it checks that a failed conversion is refused and
    // does not end up as a small number.
    QTest::newRow("department of 20 digits") << "depart" << "99999999999999999999" << 2 << "txtDepart";
    QTest::newRow("price empty") << "price" << "" << 2 << "txtPrice";
    QTest::newRow("price a lone point") << "price" << "." << 2 << "txtPrice";
    QTest::newRow("price largest, 2 decimals") << "price" << "21474836.47" << 2 << "";
    QTest::newRow("price too large, 2 decimals") << "price" << "21474836.48" << 2 << "txtPrice";
    // The limit moves with the price decimals, since the price is held to a signed 32-bit whole
    // number: 2147484 with three decimals is 2147484000, above 2147483647. With none, 2147483647
    // itself passes.
    QTest::newRow("price too large, 3 decimals") << "price" << "2147484" << 3 << "txtPrice";
    QTest::newRow("price largest, 0 decimals") << "price" << "2147483647" << 0 << "";
    // The member price may be a lone point or empty, where the price itself is refused.
    QTest::newRow("member price a lone point") << "member" << "." << 2 << "";
    QTest::newRow("member price empty") << "member" << "" << 2 << "";
    QTest::newRow("member price too large") << "member" << "99999999" << 2 << "txtMemberPrice";
    QTest::newRow("average price too large") << "average" << "30000000" << 2 << "txtAveragePrice";
    QTest::newRow("safe stock empty") << "safe" << "" << 2 << "txtSafeStock";
    QTest::newRow("safe stock too large") << "safe" << "2147484" << 2 << "txtSafeStock";
    QTest::newRow("stock empty") << "stock" << "" << 2 << "txtStockValue";
    // Stock is counted in thousandths whatever the price decimals: 2147483000 still fits in 32
    // bits and 2147484000 does not.
    QTest::newRow("stock largest") << "stock" << "2147483" << 2 << "";
    QTest::newRow("stock too large") << "stock" << "2147484" << 2 << "txtStockValue";
    // Price decimals the register cannot have: refused, whatever the price.
    QTest::newRow("price decimals 9") << "price" << "1.5" << 9 << "";
    // From 10 decimals on, and below 0, the good form is refused at the price. The row above uses
    // 1.5 because it still fits with 9 decimals, as 1500000000; the good form's 12.5 would not.
    QTest::newRow("price decimals 10") << "" << "" << 10 << "txtPrice";
    QTest::newRow("price decimals -1") << "" << "" << -1 << "txtPrice";
    QTest::newRow("price decimals 2147483647") << "" << "" << 2147483647 << "txtPrice";
    // Written as a subtraction because 2147483648 does not fit an int before the minus sign is
    // applied.
    QTest::newRow("price decimals -2147483648") << "" << "" << int(-2147483647 - 1) << "txtPrice";
}

void TstItemLogic::pluChecks()
{
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(int, pointEn);
    QFETCH(QString, focus);
    TestEnv env;
    db::Exec("DELETE FROM params");
    db::Exec("INSERT INTO params (PointEn) VALUES (?)", {pointEn});
    PluForm f = goodForm();
    // The map holds pointers into f, so writing through it changes the form that is checked below.
    QHash<QString, QString*> boxes{{"id", &f.id},          {"name", &f.name},       {"depart", &f.depart},
                                   {"price", &f.price},    {"member", &f.memberPrice}, {"average", &f.averagePrice},
                                   {"safe", &f.safeStock}, {"stock", &f.stockValue}};
    if (!field.isEmpty())
        *boxes[field] = text;
    PluRecord r;
    SetRegisterCodePage("GBK");
    const PluCheck check = CheckPluForm(f, nullptr, &r);
    // Put back before the comparisons: a failed QCOMPARE leaves the function at once, and GBK
    // would stay set for the tests that follow.
    SetRegisterCodePage({});
    QCOMPARE(check.focus, focus);
    QCOMPARE(check.ok(), focus.isEmpty());
}

void TstItemLogic::pluCodeTrimmed()
{
    TestEnv env;
    PluForm f = goodForm();
    f.id = "  1 23 ";
    f.memberPrice = "";
    // The number at the start of the text is taken and the rest dropped, so 3.5 is stored. An
    // empty member price becomes 0.
    f.averagePrice = "3.5abc";
    PluRecord r;
    QVERIFY(CheckPluForm(f, nullptr, &r).ok());
    QCOMPARE(r.id, QString("1 23"));  // inner blanks stay
    QCOMPARE(r.memberPrice.toDouble(), 0.0);
    QCOMPARE(r.averagePrice.toDouble(), 3.5);
    InsertPlu(r);
    QVERIFY(PluExists("1 23"));
    QVERIFY(!PluExists(" 1 23"));
}

// Opening and saving an item must not alter values that the boxes cannot show or the checks would
// not take. The row is made of such values: three price decimals, an empty member price, a
// negative safe stock and a department above 255.
void TstItemLogic::pluUnchangedKeepsStoredValues()
{
    TestEnv env;
    db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, sid) "
             "VALUES ('77', 'Tea', 300, 12.345, NULL, 0.30000000000000004, -0.999, 1234.5678, 1, 4)");
    PluRecord loaded;
    QVERIFY(LoadPlu("77", &loaded));
    const PluForm shown = FormOf(loaded);
    QCOMPARE(shown.price, QString("12.345"));
    QCOMPARE(shown.safeStock, QString("-0.999"));
    PluRecord r;
    // A department the register's byte cannot carry is refused even when
    // it came from elsewhere; the boxes left alone keep their values.
    QCOMPARE(CheckPluForm(shown, &loaded, &r).focus, QString("txtDepart"));
    PluForm typed = shown;
    typed.depart = "30";
    // Passing the loaded record lets the check tell boxes left alone from changed ones. New items
    // pass nullptr.
    QVERIFY(CheckPluForm(typed, &loaded, &r).ok());
    QCOMPARE(UpdatePlu(r), 1);
    QCOMPARE(Sql("SELECT price FROM plu").toDouble(), 12.345);
    // Stays empty instead of turning into 0.
    QVERIFY(Sql("SELECT memberprice FROM plu").isNull());
    QCOMPARE(Sql("SELECT AveragePrice FROM plu").toDouble(), 0.30000000000000004);
    QCOMPARE(Sql("SELECT stockvalue FROM plu").toDouble(), 1234.5678);
    QCOMPARE(Sql("SELECT safestock FROM plu").toDouble(), -0.999);
    QCOMPARE(Sql("SELECT depart FROM plu").toInt(), 30);
    // A change leaves the key alone, so the item keeps its place on the register.
    QCOMPARE(Sql("SELECT sid FROM plu").toInt(), 4);
    // A changed box is checked and stored as typed.
    typed.price = "2.5";
    QVERIFY(CheckPluForm(typed, &loaded, &r).ok());
    QCOMPARE(r.price.toDouble(), 2.5);
    // An item deleted meanwhile changes no row.
    DeletePlu("77");
    QCOMPARE(UpdatePlu(r), 0);
}

// The new key is the highest one plus one, and the last two digits run from 0 to 63: after 63
// comes 100, after 163 comes 200. Free keys below the highest are not used.
void TstItemLogic::pluNewKeys_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("next");
    QTest::newRow("empty table") << QList<int>{} << 0;
    QTest::newRow("62") << QList<int>{62} << 63;
    QTest::newRow("63 goes to the next page") << QList<int>{63} << 100;
    QTest::newRow("163") << QList<int>{163} << 200;
    QTest::newRow("99") << QList<int>{99} << 100;
    QTest::newRow("250") << QList<int>{250} << 251;
    QTest::newRow("gaps are not filled") << QList<int>{0, 5, 40} << 41;
}

void TstItemLogic::pluNewKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, next);
    TestEnv env;
    // Codes from 9000 on keep the old items apart from the new item 123.
    for (int k : keys)
        addPlu(QString::number(9000 + k), "Old", 1, k);
    PluRecord r;
    QVERIFY(CheckPluForm(goodForm(), nullptr, &r).ok());
    QCOMPARE(InsertPlu(r), next);
    QCOMPARE(Sql("SELECT sid FROM plu WHERE id = '123'").toInt(), next);
}

// When two items share a key, the one stored later keeps it and the earlier one moves.
void TstItemLogic::pluKeyClashes()
{
    TestEnv env;
    addPlu("A", "PC only", 1, 5);
    addPlu("B", "PC only", 1, 6);
    addPlu("D", "PC only", 1, 163);
    // No key occurs twice yet, so nothing moves; the result is the number of items moved.
    QCOMPARE(ResolvePluKeyClashes(), 0);
    // A read stores the register's items at 5 and 163 after them.
    addPlu("C", "Register", 1, 5);
    addPlu("E", "Register", 1, 163);
    QCOMPARE(ResolvePluKeyClashes(), 2);
    QCOMPARE(Sql("SELECT sid FROM plu WHERE id = 'C'").toInt(), 5);
    QCOMPARE(Sql("SELECT sid FROM plu WHERE id = 'E'").toInt(), 163);
    QCOMPARE(Sql("SELECT sid FROM plu WHERE id = 'B'").toInt(), 6);
    // The moved items take new keys by the add rule, one after the other.
    QCOMPARE(Sql("SELECT sid FROM plu WHERE id = 'A'").toInt(), 200);
    QCOMPARE(Sql("SELECT sid FROM plu WHERE id = 'D'").toInt(), 201);
    // Five items and five different keys: a moved item has not landed on a key already in use.
    QCOMPARE(Sql("SELECT count(DISTINCT sid) FROM plu").toInt(), 5);
}

// The boxes count pages from 1, while first and last count from 0: "37" to "37" is page 36. For
// refused rows the two are filled with 0 and not compared.
void TstItemLogic::pageRange_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("shown");  // boxes afterwards, "start-end"
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("refusal");  // the message shown when not ok
    const int before = MSG_END_PAGE_BEFORE_START;
    const int missing = MSG_PAGE_NUMBERS_MISSING;
    QTest::newRow("full") << "1" << "160" << 160 << true << "1-160" << 0 << 159 << 0;
    // A start of 0 is raised to 1 and an end beyond the last page is lowered to it. The boxes are
    // corrected to match.
    QTest::newRow("start 0") << "0" << "5" << 160 << true << "1-5" << 0 << 4 << 0;
    QTest::newRow("end 200") << "1" << "200" << 160 << true << "1-160" << 0 << 159 << 0;
    QTest::newRow("end 200, 64 pages") << "1" << "200" << 64 << true << "1-64" << 0 << 63 << 0;
    // The start is not lowered: with the end cut to 160, 170 lies after it and the range is
    // refused. The corrected end shows in the box even so.
    QTest::newRow("start after the last page") << "170" << "200" << 160 << false << "170-160" << 0 << 0 << before;
    QTest::newRow("one page") << "37" << "37" << 160 << true << "37-37" << 36 << 36 << 0;
    QTest::newRow("end before start") << "9" << "5" << 160 << false << "9-5" << 0 << 0 << before;
    QTest::newRow("empty start") << "" << "5" << 160 << false << "-5" << 0 << 0 << missing;
    QTest::newRow("empty end") << "3" << "" << 160 << false << "3-" << 0 << 0 << missing;
    QTest::newRow("blank end") << "3" << "  " << 160 << false << "3-  " << 0 << 0 << missing;
    QTest::newRow("not a number") << "1" << "x" << 160 << false << "1-x" << 0 << 0 << missing;
    // A number too long to convert counts as very large and not as missing: as an end it is cut to
    // 160, as a start it lies after any end.
    QTest::newRow("huge end") << "2" << "99999999999999999999" << 160 << true << "2-160" << 1 << 159 << 0;
    QTest::newRow("huge start") << "99999999999999999999" << "3" << 160 << false
                                << "99999999999999999999-3" << 0 << 0 << before;
    QTest::newRow("leading zeros") << "007" << "0010" << 160 << true << "7-10" << 6 << 9 << 0;
}

void TstItemLogic::pageRange()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, pages);
    QFETCH(bool, ok);
    QFETCH(QString, shown);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(int, refusal);
    const PageRange r = CheckPageRange(start, end, pages);
    QCOMPARE(r.ok, ok);
    // The texts are compared for refused ranges too, since the boxes go on showing them.
    QCOMPARE(r.startText + "-" + r.endText, shown);
    if (ok) {
        QCOMPARE(r.firstPage, first);
        QCOMPARE(r.lastPage, last);
    } else {
        QCOMPARE(r.refusal, refusal);
    }
}

// `text` is what the box holds before the key, and the key is judged against it without knowing
// the selection. A point is therefore refused even where it would replace the selected one.
void TstItemLogic::decimalKey_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("passes");
    QTest::newRow("digit") << "12" << "3" << true;
    QTest::newRow("first point") << "12" << "." << true;
    QTest::newRow("second point") << "1.2" << "." << false;
    QTest::newRow("point over a selected point") << "." << "." << false;
    QTest::newRow("letter") << "1" << "a" << false;
    QTest::newRow("minus") << "" << "-" << false;
    // Character 8 is a control key and has to pass, or typed text could not be deleted.
    QTest::newRow("backspace") << "1.2" << QString(QChar(8)) << true;
}

void TstItemLogic::decimalKey()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(bool, passes);
    QCOMPARE(CheckDecimalKey(text, key.at(0)), passes);
}

// Two ways of reading a number: LeadingNumber takes what it can from the start and gives 0 when
// there is none, while ParseDecimal wants the whole text to be a number. "  7" is 7 to the first
// and refused by the second.
void TstItemLogic::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("leading");
    QTest::addColumn<bool>("strict");
    QTest::newRow("empty") << "" << 0.0 << false;
    QTest::newRow("lone point") << "." << 0.0 << false;
    QTest::newRow("trailing point") << "12." << 12.0 << true;
    QTest::newRow("leading point") << ".5" << 0.5 << true;
    QTest::newRow("text after") << "3.5abc" << 3.5 << false;
    QTest::newRow("two points") << "1.2.3" << 1.2 << false;
    QTest::newRow("blanks before") << "  7" << 7.0 << false;
}

void TstItemLogic::numbers()
{
    QFETCH(QString, text);
    QFETCH(double, leading);
    QFETCH(bool, strict);
    QCOMPARE(LeadingNumber(text), leading);
    double v = 0;
    QCOMPARE(ParseDecimal(text, &v), strict);
    // The parsed value has a meaning only when the text was accepted; then both functions must
    // agree.
    if (strict)
        QCOMPARE(v, leading);
}

// Runs the tests with a QCoreApplication, so no display is needed; this works as long as no test
// here creates a widget.
QTEST_GUILESS_MAIN(TstItemLogic)
#include "tst_itemlogic.moc"

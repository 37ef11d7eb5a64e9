// The department, cashier and PLU windows with their editors and the PLU
// search, driven through their controls.

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Regional.h"
#include "core/Settings.h"
#include "items/frmCashierStruct.h"
#include "items/frmDepart.h"
#include "items/frmPLU.h"
#include "link/CodePage.h"
#include "platform/DocumentOpener.h"
#include "support/MsgRecorder.h"
#include "support/TestEnv.h"
#include "support/TestRows.h"
#include "support/WindowDriver.h"
#include "widgets/WindowBehaviour.h"
#include "widgets/ProgressFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

namespace {

QStringList rowTexts(QTreeWidget* list, int row)
{
    QStringList texts;
    QTreeWidgetItem* item = list->topLevelItem(row);
    for (int c = 0; c < list->columnCount(); ++c)
        texts << item->text(c);
    return texts;
}

void addPlu(const QString& code, const QString& name, int depart, int sid, double price = 1)
{
    AddPlu({code, name, depart, price, 0, 0, 0, 0, 0, sid});
}

QTreeWidgetItem* node(frmPLU& w, const QString& key)
{
    QTreeWidgetItem* root = w.treeView()->topLevelItem(0);
    if (key == "root")
        return root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (root->child(i)->data(0, Qt::UserRole).toString() == key)
            return root->child(i);
    }
    return nullptr;
}

QStringList listCodes(frmPLU& w)
{
    QStringList codes;
    for (int i = 0; i < w.listView()->topLevelItemCount(); ++i)
        codes << w.listView()->topLevelItem(i)->text(0);
    return codes;
}

QString pageLabel(QWidget* w)
{
    return child<QLabel>(w, "Label5")->text();
}

} // namespace

class TstItemWindows : public QObject {
    Q_OBJECT
private slots:
    void departEmptyTable();
    void departAddLimit_data();
    void departAddLimit();
    void departAddSeveral();
    void departRowAlikeAfterAddModifyReload_data();
    void departRowAlikeAfterAddModifyReload();
    void departAddAtTheLimit();
    void departRefusals_data();
    void departRefusals();
    void departChangeAndDelete();
    void departStoredTaxKept_data();
    void departStoredTaxKept();

    void cashierEmptyTable();
    void cashierAddSeveral();
    void cashierChange();
    void cashierPasswordKeys();

    void pluOpens();
    void pluPagingButtons();
    void pluClickOnCurrentNode_data();
    void pluClickOnCurrentNode();
    void pluSearch();
    void sharedWindowBehaviour_data();
    void sharedWindowBehaviour();
    void pluDelete();
    void pluNoSelection();
    void pluAdd();
    void pluAddRefusals_data();
    void pluAddRefusals();
    void pluAddBeyondRegisterPages();
    void pluChange();
    void pluChangeOfDeletedItem();
    void pluChangeKeepsStoredCode_data();
    void pluChangeKeepsStoredCode();
    void pluEditorKeys_data();
    void pluEditorKeys();
    void pluExport_data();
    void pluExport();
    void exportWithoutHomeFolder_data();
    void exportWithoutHomeFolder();
};

// ---------------------------------------------------------------- departments

void TstItemWindows::departEmptyTable()
{
    TestEnv env;
    MsgRecorder rec;
    db::Exec("DELETE FROM depart");
    frmDepart w;
    QTreeWidget* list = child<QTreeWidget>(&w, "ListView1");
    QCOMPARE(list->topLevelItemCount(), 0);
    QString shownNumber;
    onNextDialog([&](QDialog* d) { shownNumber = child<QLabel>(d, "lblDepartID")->text(); });
    click(&w, "cmdAdd");
    QCOMPARE(shownNumber, QString("1"));
    click(&w, "cmdModify");  // nothing selected: nothing happens
    QVERIFY(rec.asked.isEmpty());
    click(&w, "cmdDelete");
    QCOMPARE(rec.lastText(), GetMessage(111124));
}

void TstItemWindows::departAddLimit_data()
{
    QTest::addColumn<int>("highest");
    QTest::newRow("99") << 99;
    QTest::newRow("100 from the register") << 100;
}

void TstItemWindows::departAddLimit()
{
    QFETCH(int, highest);
    TestEnv env;
    MsgRecorder rec;
    db::Exec("DELETE FROM depart");
    db::Exec("INSERT INTO depart (id, name) VALUES (?, 'Last')", {highest});
    frmDepart w;
    bool opened = false;
    QTimer::singleShot(0, [&] { opened = QApplication::activeModalWidget() != nullptr; });
    click(&w, "cmdAdd");
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    QCOMPARE(rec.lastText(), GetMessage(111112));
}

void TstItemWindows::departAddSeveral()
{
    TestEnv env;
    MsgRecorder rec;
    db::Exec("DELETE FROM depart");
    frmDepart w;
    QTreeWidget* list = child<QTreeWidget>(&w, "ListView1");
    QStringList second;
    onNextDialog([&](QDialog* d) {
        QCOMPARE(child<QLineEdit>(d, "txtPrice")->text(), QString("0"));
        QCOMPARE(child<QLineEdit>(d, "txtTaxRate")->text(), QString("5"));
        QCOMPARE(child<QComboBox>(d, "cboKitchenEn")->currentIndex(), 1);
        child<QLineEdit>(d, "txtDepartName")->setText(" Tom's ");
        child<QLineEdit>(d, "txtPrice")->setText("12.50");
        child<QLineEdit>(d, "txtTaxRate")->setText("7.");
        child<QCheckBox>(d, "chkDiscountEn")->setChecked(true);
        child<QComboBox>(d, "cboKitchenEn")->setCurrentIndex(3);
        rec.answers = {QMessageBox::Yes};
        click(d, "cmdSave");
        // Open for the next one: number, name and price anew, the rest kept.
        second << child<QLabel>(d, "lblDepartID")->text() << child<QLineEdit>(d, "txtDepartName")->text()
               << child<QLineEdit>(d, "txtPrice")->text() << child<QLineEdit>(d, "txtTaxRate")->text()
               << QString::number(child<QCheckBox>(d, "chkDiscountEn")->isChecked())
               << QString::number(child<QComboBox>(d, "cboKitchenEn")->currentIndex());
        child<QLineEdit>(d, "txtDepartName")->setText("Second");
        rec.answers = {QMessageBox::No};
        click(d, "cmdSave");
        QVERIFY(!d->isVisible());
    });
    click(&w, "cmdAdd");
    QCOMPARE(second, (QStringList{"2", "", "0", "7.", "1", "3"}));
    QCOMPARE(rec.asked[0].text, GetMessage(MSG_SAVED_ADD_ANOTHER));
    QCOMPARE(rec.asked[0].defaultButton, QMessageBox::Yes);
    QCOMPARE(Sql("SELECT count(*) FROM depart").toInt(), 2);
    QCOMPARE(Sql("SELECT name FROM depart WHERE id = 1").toString(), QString(" Tom's "));
    QCOMPARE(Sql("SELECT addr FROM depart WHERE id = 2").toInt(), 2);
    // The row after the add is the row a refill shows.
    const QStringList added = rowTexts(list, 0);
    QCOMPARE(added, (QStringList{"1", " Tom's ", "12.50", GetMessage(MSG_YES), "7", GetMessage(111490)}));
    w.FillList();
    QCOMPARE(rowTexts(list, 0), added);
}

void TstItemWindows::departRowAlikeAfterAddModifyReload_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("5") << "5" << "5.00";
    QTest::newRow("05") << "05" << "5.00";
    QTest::newRow("1.005") << "1.005" << "1.01";
    QTest::newRow("2.675") << "2.675" << "2.68";
}

void TstItemWindows::departRowAlikeAfterAddModifyReload()
{
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    TestEnv env;
    MsgRecorder rec;
    db::Exec("DELETE FROM depart");
    frmDepart w;
    QTreeWidget* list = child<QTreeWidget>(&w, "ListView1");
    QString saved;
    onNextDialog([&](QDialog* d) {
        child<QLineEdit>(d, "txtDepartName")->setText("Fruit");
        child<QLineEdit>(d, "txtPrice")->setText(typed);
        rec.answers = {QMessageBox::No};
        click(d, "cmdSave");
        saved = static_cast<frmDepart_S*>(d)->savedKey();
    });
    click(&w, "cmdAdd");
    QCOMPARE(saved, QString("1"));
    const QStringList afterAdd = rowTexts(list, 0);
    QCOMPARE(afterAdd[2], shown);

    list->topLevelItem(0)->setSelected(true);
    onNextDialog([&](QDialog* d) {
        child<QLineEdit>(d, "txtPrice")->setText(typed);
        click(d, "cmdSave");
    });
    click(&w, "cmdModify");
    QCOMPARE(rowTexts(list, 0), afterAdd);
    w.FillList();
    QCOMPARE(rowTexts(list, 0), afterAdd);
    // The register receives what the list shows.
    QCOMPARE(FormatAmount(Sql("SELECT price FROM depart").toDouble(), 2), shown);
}

void TstItemWindows::departAddAtTheLimit()
{
    TestEnv env;
    MsgRecorder rec;
    db::Exec("DELETE FROM depart");
    db::Exec("INSERT INTO depart (id, name) VALUES (98, 'A')");
    frmDepart w;
    bool closed = false;
    onNextDialog([&](QDialog* d) {
        QCOMPARE(child<QLabel>(d, "lblDepartID")->text(), QString("99"));
        child<QLineEdit>(d, "txtDepartName")->setText("B");
        rec.answers = {QMessageBox::Yes};
        click(d, "cmdSave");
        closed = !d->isVisible();
    });
    click(&w, "cmdAdd");
    QVERIFY(closed);
    QCOMPARE(rec.lastText(), GetMessage(111112));
    QCOMPARE(Sql("SELECT count(*) FROM depart").toInt(), 2);
}

void TstItemWindows::departRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("focus");
    QTest::newRow("blank name") << "   " << "1" << "txtDepartName";
    QTest::newRow("price beyond the field") << "A" << "99999999" << "txtPrice";
}

void TstItemWindows::departRefusals()
{
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(QString, focus);
    TestEnv env;
    MsgRecorder rec;
    db::Exec("DELETE FROM depart");
    frmDepart w;
    bool stayedOpen = false;
    onNextDialog([&](QDialog* d) {
        d->activateWindow();
        child<QLineEdit>(d, "txtDepartName")->setText(name);
        child<QLineEdit>(d, "txtPrice")->setText(price);
        click(d, "cmdSave");
        stayedOpen = d->isVisible();
        QCOMPARE(d->focusWidget()->objectName(), focus);
    });
    click(&w, "cmdAdd");
    QVERIFY(stayedOpen);
    QCOMPARE(rec.asked.size(), 1);
    if (focus == "txtDepartName")
        QCOMPARE(rec.lastText(), GetMessage(111126));
    QCOMPARE(Sql("SELECT count(*) FROM depart").toInt(), 0);
}

void TstItemWindows::departStoredTaxKept_data()
{
    QTest::addColumn<QVariant>("stored");  // the tax in the table
    QTest::addColumn<QString>("typed");    // null: the box left as loaded
    QTest::addColumn<QVariant>("saved");
    // A negative tax means none set: the editor must not refuse its own value.
    QTest::newRow("none set, untouched") << QVariant(-1.0) << QString() << QVariant(-1.0);
    QTest::newRow("none set, retyped") << QVariant(-1.0) << QString("7.5") << QVariant(7.5);
    QTest::newRow("none set, emptied") << QVariant(-1.0) << QString("") << QVariant(0.0);
    QTest::newRow("odd stored value, untouched") << QVariant(-2.25) << QString() << QVariant(-2.25);
    QTest::newRow("usual value, untouched") << QVariant(5.0) << QString() << QVariant(5.0);
    QTest::newRow("largest the field carries") << QVariant(5.0) << QString("21474836.47") << QVariant(21474836.47);
}

void TstItemWindows::departStoredTaxKept()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, typed);
    QFETCH(QVariant, saved);
    TestEnv env;
    MsgRecorder rec;
    db::Exec("DELETE FROM depart");
    db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (4, 'Food', 3, 1, ?, 4, 1)",
             {stored});
    frmDepart w;
    QTreeWidget* list = child<QTreeWidget>(&w, "ListView1");
    list->topLevelItem(0)->setSelected(true);
    bool closed = false;
    onNextDialog([&](QDialog* d) {
        QCOMPARE(child<QLineEdit>(d, "txtTaxRate")->text(), PlainNumber(stored.toDouble()));
        if (!typed.isNull())
            child<QLineEdit>(d, "txtTaxRate")->setText(typed);
        child<QLineEdit>(d, "txtDepartName")->setText("Meals");
        click(d, "cmdSave");
        closed = !d->isVisible();
    });
    click(&w, "cmdModify");
    QCOMPARE(rec.asked.size(), 0);
    QVERIFY(closed);
    QCOMPARE(Sql("SELECT name FROM depart WHERE id = 4").toString(), QString("Meals"));
    QCOMPARE(Sql("SELECT tax FROM depart WHERE id = 4").toDouble(), saved.toDouble());
    QCOMPARE(rowTexts(list, 0)[4], PlainNumber(saved.toDouble()));
}

void TstItemWindows::departChangeAndDelete()
{
    TestEnv env;
    MsgRecorder rec;
    db::Exec("DELETE FROM depart");
    db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (4, 'Food', 3, 1, 5, 40, NULL)");
    db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (5, 'Drink', 2, 0, 5, 5, 2)");
    frmDepart w;
    QTreeWidget* list = child<QTreeWidget>(&w, "ListView1");
    list->topLevelItem(0)->setSelected(true);
    onNextDialog([&](QDialog* d) {
        QCOMPARE(child<QLineEdit>(d, "txtPrice")->text(), QString("3.00"));
        QVERIFY(child<QCheckBox>(d, "chkDiscountEn")->isChecked());
        QCOMPARE(child<QComboBox>(d, "cboKitchenEn")->currentIndex(), 0);  // stored empty
        child<QLineEdit>(d, "txtPrice")->setText("12.");
        child<QCheckBox>(d, "chkDiscountEn")->setChecked(false);
        click(d, "cmdSave");
    });
    click(&w, "cmdModify");
    QCOMPARE(rowTexts(list, 0), (QStringList{"4", "Food", "12.00", "", "5", GetMessage(111487)}));
    QCOMPARE(list->currentItem(), list->topLevelItem(0));
    QCOMPARE(Sql("SELECT price || '|' || discounten || '|' || addr FROM depart WHERE id = 4").toString(),
             QString("12.0|0|40"));

    rec.answers = {QMessageBox::No};
    click(&w, "cmdDelete");
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(rec.asked.last().defaultButton, QMessageBox::Yes);
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdDelete");
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(0), QString("5"));
    QCOMPARE(Sql("SELECT count(*) FROM depart WHERE id = 4").toInt(), 0);
}

// ---------------------------------------------------------------- cashiers

void TstItemWindows::cashierEmptyTable()
{
    TestEnv env;
    MsgRecorder rec;
    db::Exec("DELETE FROM cashier");
    frmCashierStruct w;
    QString number;
    onNextDialog([&](QDialog* d) { number = child<QLabel>(d, "lblCashierId")->text(); });
    click(&w, "cmdAdd");
    QCOMPARE(number, QString("1"));  // firmware 320 never returns slot 0
    click(&w, "cmdModify");
    click(&w, "cmdDelete");
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.asked[0].text, GetMessage(111114));
    QCOMPARE(rec.asked[1].text, GetMessage(111114));

    db::Exec("INSERT INTO cashier (id, name) VALUES (99, 'Last')");
    bool opened = false;
    QTimer::singleShot(0, [&] { opened = QApplication::activeModalWidget() != nullptr; });
    click(&w, "cmdAdd");
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    QCOMPARE(rec.lastText(), GetMessage(111113));
}

void TstItemWindows::cashierAddSeveral()
{
    TestEnv env;
    MsgRecorder rec;
    db::Exec("DELETE FROM cashier");
    frmCashierStruct w;
    QTreeWidget* list = child<QTreeWidget>(&w, "ListView1");
    QStringList next;
    onNextDialog([&](QDialog* d) {
        child<QLineEdit>(d, "txtCashierName")->setText("Ann's");
        child<QLineEdit>(d, "txtPasswd")->setText("1234");
        child<QCheckBox>(d, "chkA0")->setChecked(true);
        child<QCheckBox>(d, "chkA16")->setChecked(true);
        rec.answers = {QMessageBox::Yes};
        click(d, "cmdSave");
        next << child<QLabel>(d, "lblCashierId")->text() << child<QLineEdit>(d, "txtCashierName")->text()
             << child<QLineEdit>(d, "txtPasswd")->text()
             << QString::number(child<QCheckBox>(d, "chkA0")->isChecked())
             << QString::number(child<QCheckBox>(d, "chkA16")->isChecked())
             << QString::number(child<QCheckBox>(d, "chkA7")->isChecked());
        rec.answers = {QMessageBox::No};
        click(d, "cmdSave");  // empty name and password are stored empty
    });
    click(&w, "cmdAdd");
    QCOMPARE(next, (QStringList{"2", "", "", "1", "1", "0"}));
    QCOMPARE(list->topLevelItemCount(), 2);
    const QStringList first = rowTexts(list, 0);
    QCOMPARE(first.mid(0, 4), (QStringList{"1", "Ann's", "****", GetMessage(MSG_YES)}));
    QCOMPARE(first[16], GetMessage(MSG_YES));
    QCOMPARE(first[7], QString());
    QCOMPARE(rowTexts(list, 1).mid(0, 3), (QStringList{"2", "", ""}));
    QCOMPARE(Sql("SELECT passwd FROM cashier WHERE id = 1").toString(), QString("1234"));
    QCOMPARE(Sql("SELECT a0 + a16 + a1 FROM cashier WHERE id = 1").toInt(), 2);
}

void TstItemWindows::cashierChange()
{
    TestEnv env;
    MsgRecorder rec;
    db::Exec("DELETE FROM cashier");
    db::Exec("INSERT INTO cashier (id, name, passwd, a0, a1, a2, a3, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16) "
             "VALUES (3, 'Bob', '42', 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1)");
    frmCashierStruct w;
    QTreeWidget* list = child<QTreeWidget>(&w, "ListView1");
    list->topLevelItem(0)->setSelected(true);
    int checked = 0;
    onNextDialog([&](QDialog* d) {
        QCOMPARE(child<QLineEdit>(d, "txtPasswd")->text(), QString("42"));
        for (QCheckBox* box : d->findChildren<QCheckBox*>())
            checked += box->isChecked();
        child<QCheckBox>(d, "chkA12")->setChecked(false);
        click(d, "cmdSave");
    });
    click(&w, "cmdModify");
    QCOMPARE(checked, 14);
    QCOMPARE(Sql("SELECT a12 FROM cashier WHERE id = 3").toInt(), 0);
    QCOMPARE(rowTexts(list, 0)[12], QString());
    QCOMPARE(rowTexts(list, 0)[13], GetMessage(MSG_YES));
}

void TstItemWindows::cashierPasswordKeys()
{
    TestEnv env;
    frmCashierStruct list;
    frmCashier_S editor(child<QTreeWidget>(&list, "ListView1"), false);
    QTest::keyClicks(editor.txtPasswd, "12a-b3.4567");
    QCOMPARE(editor.txtPasswd->text(), QString("123456"));
    QCOMPARE(editor.txtPasswd->displayText(), QString("******"));
}

// ---------------------------------------------------------------- PLU window

void TstItemWindows::pluOpens()
{
    TestEnv env;
    db::Exec("DELETE FROM depart");
    db::Exec("INSERT INTO depart (id, name) VALUES (12, 'Food'), (3, 'Drinks')");
    db::Exec("DELETE FROM params");
    db::Exec("INSERT INTO params (PointEn) VALUES (2)");
    addPlu("1", "A", 3, 0);
    frmPLU w;
    QTreeWidget* tree = w.treeView();
    QCOMPARE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* root = tree->topLevelItem(0);
    QVERIFY(root->isExpanded());
    QCOMPARE(root->text(0), GetMessage(MSG_DEPARTMENT));
    QCOMPARE(root->childCount(), 3);
    QCOMPARE(root->child(0)->text(0), " ( " + GetMessage(111171) + " ) ");
    QCOMPARE(root->child(1)->text(0), QString("3 - Drinks"));
    QCOMPARE(root->child(2)->data(0, Qt::UserRole).toString(), QString("id12"));
    QVERIFY(!tree->currentItem());
    QCOMPARE(w.listView()->topLevelItemCount(), 0);
    QCOMPARE(pageLabel(&w), QString());
    QCOMPARE(child<QLabel>(&w, "Label6")->text(), QString("2"));
    QVERIFY(!child<QWidget>(&w, "fraProgress")->isVisible());
    QCOMPARE(child<QLineEdit>(&w, "txtEndPage")->text(), QString("160"));
}

void TstItemWindows::pluPagingButtons()
{
    TestEnv env;
    for (int i = 0; i < 65; ++i)
        addPlu(QString("%1").arg(i, 3, 10, QChar('0')), "Item", 1, i);
    frmPLU w;
    w.treeView()->setCurrentItem(node(w, "all"));
    QStringList seen;
    seen << pageLabel(&w) + ":" + QString::number(w.listView()->topLevelItemCount());
    for (const char* b : {"cmdNext", "cmdLast", "cmdNext", "cmdFirst", "cmdPrev"}) {
        click(&w, b);
        seen << pageLabel(&w) + ":" + QString::number(w.listView()->topLevelItemCount());
    }
    QCOMPARE(seen, (QStringList{"1(3):30", "2(3):30", "3(3):5", "3(3):5", "1(3):30", "1(3):30"}));
    // A department without items empties the list and keeps the label.
    addPlu("900", "Other", 2, 900);
    db::Exec("INSERT INTO depart (id, name) VALUES (7, 'Empty')");
    w.FillTree();
    QVERIFY(!w.treeView()->currentItem());
    QCOMPARE(listCodes(w).size(), 30);  // a rebuilt tree leaves the list alone
    w.treeView()->setCurrentItem(node(w, "id7"));
    QCOMPARE(w.listView()->topLevelItemCount(), 0);
    QCOMPARE(pageLabel(&w), QString("1(3)"));
}

void TstItemWindows::pluClickOnCurrentNode_data()
{
    QTest::addColumn<bool>("byKeys");
    QTest::newRow("node chosen by a click") << false;
    QTest::newRow("node chosen by the arrow key") << true;
}

void TstItemWindows::pluClickOnCurrentNode()
{
    QFETCH(bool, byKeys);
    TestEnv env;
    for (int i = 0; i < 65; ++i)
        addPlu(QString("%1").arg(i, 3, 10, QChar('0')), "Item", 1, i);
    frmPLU w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTreeWidget* tree = w.treeView();
    auto clickNode = [&](const QString& key) {
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(node(w, key)).center());
    };
    if (byKeys) {
        clickNode("root");
        QTest::keyClick(tree, Qt::Key_Down);
    } else {
        clickNode("all");
    }
    QCOMPARE(tree->currentItem(), node(w, "all"));
    QCOMPARE(pageLabel(&w), QString("1(3)"));
    click(&w, "cmdNext");
    QCOMPARE(pageLabel(&w), QString("2(3)"));
    // Every click on a node shows its first page, also on the current one.
    clickNode("all");
    QCOMPARE(pageLabel(&w), QString("1(3)"));
}

void TstItemWindows::pluSearch()
{
    TestEnv env;
    MsgRecorder rec;
    addPlu("1", "Coca Cola", 1, 0);
    addPlu("2", "COLA LIGHT", 2, 1);
    addPlu("123", "Water", 1, 2);
    addPlu(" 123", "Water", 1, 3);
    frmPLU w;
    auto search = [&](const QString& text, bool byName) {
        onNextDialog([=](QDialog* d) {
            QVERIFY(child<QRadioButton>(d, "Option1")->isChecked());
            child<QLineEdit>(d, "txtPlu")->setText(text);
            child<QRadioButton>(d, byName ? "Option2" : "Option1")->setChecked(true);
            click(d, "cmdSearch");
        });
        click(&w, "cmdSearch");
    };
    search("cola", true);
    QCOMPARE(listCodes(w), (QStringList{"1", "2"}));
    QCOMPARE(w.treeView()->currentItem(), node(w, "root"));
    search("123", false);
    QCOMPARE(listCodes(w), (QStringList{"123"}));
    // A click on the top node keeps the result; on all items it clears it.
    emit w.treeView()->itemClicked(node(w, "root"), 0);
    QCOMPARE(listCodes(w), (QStringList{"123"}));
    w.treeView()->setCurrentItem(node(w, "all"));
    QCOMPARE(listCodes(w).size(), 4);
    QVERIFY(w.mPluId.isEmpty());
    // An empty search text selects the top node and changes nothing else.
    search("", false);
    QCOMPARE(listCodes(w).size(), 4);
    QCOMPARE(w.treeView()->currentItem(), node(w, "root"));
    QVERIFY(rec.asked.isEmpty());
    // A search without a hit says so and names no page.
    QVERIFY(!pageLabel(&w).isEmpty());
    search("nothing like it", true);
    QCOMPARE(listCodes(w).size(), 0);
    QCOMPARE(pageLabel(&w), QString());
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(rec.lastText(), AppMessage(MSG_SEARCH_NO_HIT));
    QCOMPARE(rec.asked[0].icon, QMessageBox::Information);
}

void TstItemWindows::sharedWindowBehaviour_data()
{
    QTest::addColumn<int>("lang");
    QTest::newRow("Vietnamese") << int(LANG_VIETNAM);
    QTest::newRow("Farsi") << int(LANG_FARSI);
    QTest::newRow("Thai") << int(LANG_THAILAND);
}

// What every window gets from the shared machinery: no maximise button, room
// for its title, whole column headers, Enter on a focused button, Esc in an
// editor.
void TstItemWindows::sharedWindowBehaviour()
{
    QFETCH(int, lang);
    TestEnv env;
    MsgRecorder rec;
    InstallWindowBehaviour();
    gLang = lang;
    addPlu("1", "A", 1, 0);
    frmPLU w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.treeView()->setCurrentItem(node(w, "all"));
    QCoreApplication::processEvents();
    QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(w.width() > QFontMetrics(QApplication::font()).horizontalAdvance(w.windowTitle()));
    QHeaderView* header = w.listView()->header();
    for (int c = 0; c < header->count(); ++c)
        QVERIFY2(header->sectionSize(c) >= header->sectionSizeHint(c), qPrintable(QString("column %1").arg(c)));

    // Enter on the focused Add button opens the editor; Esc there cancels.
    bool opened = false;
    onNextDialog([&](QDialog* d) {
        opened = true;
        QVERIFY(!(d->windowFlags() & Qt::WindowMaximizeButtonHint));
        child<QLineEdit>(d, "txtId")->setText("77");
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
        QCOMPARE(d->result(), int(QDialog::Rejected));
    });
    QPushButton* add = child<QPushButton>(&w, "cmdAdd");
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Return);
    QVERIFY(opened);
    QCOMPARE(Sql("SELECT count(*) FROM plu WHERE id = '77'").toInt(), 0);
    QVERIFY(rec.asked.isEmpty());
}

void TstItemWindows::pluDelete()
{
    TestEnv env;
    MsgRecorder rec;
    for (int i = 0; i < 40; ++i)
        addPlu(QString("%1").arg(i, 3, 10, QChar('0')), "Item", 1, i);
    db::Exec("INSERT INTO hotkey (keyaddress, content, content2, function) VALUES (1, 0, 12, 'P')");
    frmPLU w;
    w.treeView()->setCurrentItem(node(w, "all"));
    w.listView()->topLevelItem(3)->setSelected(true);
    rec.answers = {QMessageBox::No};
    click(&w, "cmdDelete");
    QCOMPARE(rec.asked.last().icon, QMessageBox::Warning);
    QCOMPARE(w.listView()->topLevelItemCount(), 30);
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdDelete");
    QCOMPARE(rec.lastText(), GetMessage(MSG_DELETED));
    QCOMPARE(w.listView()->topLevelItemCount(), 29);
    QCOMPARE(pageLabel(&w), QString("1(2)"));
    QCOMPARE(Sql("SELECT count(*) FROM plu WHERE id = '003'").toInt(), 0);
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 39);

    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdDelAll");
    QCOMPARE(rec.asked[rec.asked.size() - 2].text, GetMessage(MSG_CONFIRM_DELETE_ALL));
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 0);
    QCOMPARE(w.listView()->topLevelItemCount(), 0);
    QCOMPARE(w.treeView()->topLevelItem(0)->childCount(), 1 + Sql("SELECT count(*) FROM depart").toInt());
    QCOMPARE(Sql("SELECT count(*) FROM hotkey").toInt(), 1);  // keys naming a code stay
}

void TstItemWindows::pluNoSelection()
{
    TestEnv env;
    MsgRecorder rec;
    addPlu("1", "A", 1, 0);
    frmPLU w;
    w.treeView()->setCurrentItem(node(w, "all"));
    bool opened = false;
    QTimer::singleShot(0, [&] { opened = QApplication::activeModalWidget() != nullptr; });
    click(&w, "cmdModify");
    emit w.listView()->itemDoubleClicked(w.listView()->topLevelItem(0), 0);
    QCoreApplication::processEvents();
    QVERIFY(!opened);
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(rec.lastText(), GetMessage(MSG_NO_SELECTION));
    click(&w, "cmdDelete");
    QCOMPARE(rec.asked.size(), 2);
}

void TstItemWindows::pluAdd()
{
    TestEnv env;
    MsgRecorder rec;
    db::Exec("INSERT INTO depart (id, name) VALUES (7, 'Seven')");
    for (int i = 0; i <= 63; ++i)
        addPlu(QString::number(1000 + i), "Old", 1, i);
    frmPLU w;
    w.treeView()->setCurrentItem(node(w, "id7"));
    QStringList afterYes;
    onNextDialog([&](QDialog* d) {
        auto* e = static_cast<frmPLU_S*>(d);
        QCOMPARE(e->txtDepart->text(), QString("7"));
        QCOMPARE(e->cboA0->currentIndex(), 0);
        e->txtId->setText(" 12 3 ");
        e->txtName->setText("Tea's");
        e->txtPrice->setText("2.5");
        e->txtMemberPrice->setText("");
        e->txtAveragePrice->setText("1.25");
        e->txtStockValue->setText("8");
        rec.answers = {QMessageBox::Yes};
        click(d, "cmdSave");
        afterYes << e->txtId->text() << e->txtName->text() << e->txtDepart->text() << e->txtPrice->text()
                 << e->txtMemberPrice->text() << e->txtAveragePrice->text() << e->txtSafeStock->text()
                 << e->txtStockValue->text() << QString::number(e->cboA0->currentIndex());
        e->txtId->setText("124");
        e->txtName->setText("Milk");
        rec.answers = {QMessageBox::No};
        click(d, "cmdSave");
    });
    click(&w, "cmdAdd");
    QCOMPARE(afterYes, (QStringList{"", "", "7", "0", "", "1.25", "0", "0", "1"}));
    QCOMPARE(rec.asked[0].text, GetMessage(111179));
    QCOMPARE(rec.asked[0].icon, QMessageBox::Warning);
    QCOMPARE(Sql("SELECT sid || '|' || name || '|' || depart || '|' || memberprice || '|' || a0 FROM plu WHERE id = '12 3'")
                 .toString(),
             QString("100|Tea's|7|0.0|0"));
    QCOMPARE(Sql("SELECT sid || '|' || a0 FROM plu WHERE id = '124'").toString(), QString("101|1"));
    // Both items were added to the list the window shows.
    QCOMPARE(listCodes(w), (QStringList{"12 3", "124"}));
    QCOMPARE(rowTexts(w.listView(), 0), (QStringList{"12 3", "Tea's", "7", "2.50", "0.00", "1.25", "0.000", "8.000", ""}));
    QCOMPARE(rowTexts(w.listView(), 1)[8], GetMessage(MSG_YES));
}

void TstItemWindows::pluAddRefusals_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("message");  // 0: the range message
    QTest::addColumn<QString>("focus");
    QTest::newRow("code of spaces") << "   " << "A" << "1" << 111172 << "txtId";
    QTest::newRow("blank name") << "5" << "  " << "1" << 111173 << "txtName";
    // Eleven characters of two bytes each in the register's code page.
    QTest::newRow("name over 20 bytes") << "5" << QString::fromUtf8("可口可乐可口可乐可口可") << "1" << 111174
                                        << "txtName";
    QTest::newRow("no price") << "5" << "A" << " " << 111176 << "txtPrice";
    QTest::newRow("price a lone point") << "5" << "A" << "." << 0 << "txtPrice";
    QTest::newRow("existing code, trimmed") << " 77 " << "A" << "1" << int(MSG_RECORD_EXISTS) << "txtId";
}

void TstItemWindows::pluAddRefusals()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, price);
    QFETCH(int, message);
    QFETCH(QString, focus);
    TestEnv env;
    MsgRecorder rec;
    SetRegisterCodePage("GBK");
    addPlu("77", "Old", 1, 0);
    frmPLU w;
    bool open = false;
    QString focused;
    onNextDialog([&](QDialog* d) {
        d->activateWindow();
        auto* e = static_cast<frmPLU_S*>(d);
        e->txtId->setText(code);
        e->txtName->setText(name);
        e->txtPrice->setText(price);
        e->txtId->setFocus();
        click(d, "cmdSave");
        open = d->isVisible();
        focused = d->focusWidget() ? d->focusWidget()->objectName() : QString();
        QCOMPARE(e->txtId->text(), code);  // fields stay as typed
    });
    click(&w, "cmdAdd");
    QVERIFY(open);
    QCOMPARE(focused, focus);
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(rec.lastText(), message ? GetMessage(message) : rec.lastText());
    QCOMPARE(rec.asked[0].title, GetMessage(MSG_BOX_TITLE));
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 1);
    SetRegisterCodePage({});
}

void TstItemWindows::pluAddBeyondRegisterPages()
{
    TestEnv env;
    MsgRecorder rec;
    db::Exec("UPDATE info SET keyboard = 0");
    addPlu("1", "Last", 1, 6363);  // page 64: a 39-key register has 64 pages
    frmPLU w;
    onNextDialog([&](QDialog* d) {
        auto* e = static_cast<frmPLU_S*>(d);
        e->txtId->setText("2");
        e->txtName->setText("New");
        rec.answers = {QMessageBox::Ok, QMessageBox::No};
        click(d, "cmdSave");
    });
    click(&w, "cmdAdd");
    QCOMPARE(Sql("SELECT sid FROM plu WHERE id = '2'").toInt(), 6400);
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.asked[0].icon, QMessageBox::Warning);
    QVERIFY(rec.asked[0].text.contains("64"));
    QVERIFY(rec.asked[0].text.contains("65"));
    QCOMPARE(rec.asked[1].text, GetMessage(111179));
}

void TstItemWindows::pluChange()
{
    TestEnv env;
    MsgRecorder rec;
    db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, sid) "
             "VALUES ('55', 'Cake', 4, 12.345, 1.005, NULL, 2.5, -0.999, 1, 7)");
    frmPLU w;
    w.treeView()->setCurrentItem(node(w, "all"));
    QCOMPARE(rowTexts(w.listView(), 0)[3], QString("12.35"));  // the list rounds for display only
    w.listView()->topLevelItem(0)->setSelected(true);
    QStringList shown;
    onNextDialog([&](QDialog* d) {
        auto* e = static_cast<frmPLU_S*>(d);
        QVERIFY(!e->txtId->isEnabled());
        shown << e->txtId->text() << e->txtPrice->text() << e->txtMemberPrice->text() << e->txtStockValue->text()
              << QString::number(e->cboA0->currentIndex());
        e->txtName->setText("Cheesecake");
        click(d, "cmdSave");
        QVERIFY(!d->isVisible());
    });
    emit w.listView()->itemDoubleClicked(w.listView()->topLevelItem(0), 0);
    QCOMPARE(shown, (QStringList{"55", "12.345", "1.005", "-0.999", "1"}));
    QVERIFY(rec.asked.isEmpty());
    QCOMPARE(Sql("SELECT name || '|' || price || '|' || memberprice || '|' || stockvalue || '|' || sid FROM plu")
                 .toString(),
             QString("Cheesecake|12.345|1.005|-0.999|7"));
    QVERIFY(Sql("SELECT AveragePrice FROM plu").isNull());
    // Shown by the one rule, as the list shows it after a reload.
    QCOMPARE(rowTexts(w.listView(), 0).mid(1, 4), (QStringList{"Cheesecake", "4", "12.35", "1.01"}));
}

void TstItemWindows::pluChangeOfDeletedItem()
{
    TestEnv env;
    MsgRecorder rec;
    addPlu("55", "Cake", 4, 7);
    frmPLU w;
    w.treeView()->setCurrentItem(node(w, "all"));
    w.listView()->topLevelItem(0)->setSelected(true);
    onNextDialog([&](QDialog* d) {
        auto* e = static_cast<frmPLU_S*>(d);
        db::Exec("DELETE FROM plu");
        e->txtName->setText("Changed");
        click(d, "cmdSave");
    });
    click(&w, "cmdModify");
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(rec.lastText(), AppMessage(MSG_ITEM_NO_LONGER_EXISTS));
    QCOMPARE(rowTexts(w.listView(), 0)[1], QString("Cake"));
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 0);
}

void TstItemWindows::pluChangeKeepsStoredCode_data()
{
    QTest::addColumn<QString>("code");
    // Codes that other database files or a sheet may bring.
    QTest::newRow("leading blank") << " 123";
    QTest::newRow("trailing blank") << "123 ";
    QTest::newRow("letters from a sheet") << "AB-7";
}

void TstItemWindows::pluChangeKeepsStoredCode()
{
    QFETCH(QString, code);
    TestEnv env;
    MsgRecorder rec;
    addPlu("123", "Other", 1, 0);
    addPlu(code, "Cake", 4, 7);
    frmPLU w;
    w.treeView()->setCurrentItem(node(w, "all"));
    QTreeWidgetItem* item = w.listView()->findItems(code, Qt::MatchExactly).value(0);
    QVERIFY(item);
    item->setSelected(true);
    onNextDialog([&](QDialog* d) {
        auto* e = static_cast<frmPLU_S*>(d);
        QCOMPARE(e->txtId->text(), code);
        e->txtName->setText("Changed");
        click(d, "cmdSave");
        QVERIFY(!d->isVisible());
    });
    click(&w, "cmdModify");
    QVERIFY(rec.asked.isEmpty());
    QCOMPARE(Sql("SELECT name FROM plu WHERE id = ?", {code}).toString(), QString("Changed"));
    QCOMPARE(Sql("SELECT name FROM plu WHERE id = '123'").toString(), QString("Other"));
    QCOMPARE(item->text(1), QString("Changed"));
}

void TstItemWindows::pluEditorKeys_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("selectAll");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("result");
    QTest::newRow("code: digits and spaces") << "txtId" << "" << false << "1 2a-3.x" << "1 23";
    QTest::newRow("department: digits") << "txtDepart" << "" << false << "1 2.a" << "12";
    QTest::newRow("stock: digits") << "txtStockValue" << "" << false << "-5.5" << "55";
    QTest::newRow("price: one point") << "txtPrice" << "" << false << "1.2.3a" << "1.23";
    QTest::newRow("price: a point over a selected point") << "txtPrice" << "1.5" << true << "." << "1.5";
    QTest::newRow("member price: no minus") << "txtMemberPrice" << "" << false << "-7" << "7";
    QTest::newRow("name: anything") << "txtName" << "" << false << "a.-% b" << "a.-% b";
}

void TstItemWindows::pluEditorKeys()
{
    QFETCH(QString, box);
    QFETCH(QString, start);
    QFETCH(bool, selectAll);
    QFETCH(QString, typed);
    QFETCH(QString, result);
    TestEnv env;
    frmPLU w;
    frmPLU_S editor(&w, false);
    auto* edit = child<QLineEdit>(&editor, box);
    edit->setText(start);
    if (selectAll)
        edit->selectAll();
    else
        edit->end(false);
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), result);
}

void TstItemWindows::pluExport_data()
{
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("folder");  // the documents folder in the test's
    QTest::newRow("a program opens it") << true << int(LANG_ENGLISH) << "Documents";
    QTest::newRow("no program opens it") << false << int(LANG_ENGLISH) << "Documents";
    QTest::newRow("Farsi, a folder of a Persian name") << true << int(LANG_FARSI) << QStringLiteral("پرونده‌ها");
}

void TstItemWindows::pluExport()
{
    QFETCH(bool, opens);
    QFETCH(int, lang);
    QFETCH(QString, folder);
    TestEnv env;
    gLang = lang;
    SetExportFolder(env.file(folder));
    MsgRecorder rec;
    addPlu("101", "A", 1, 101);
    addPlu("5", "B", 1, 5);
    QString opened;
    DocumentOpener::SetHandler([&](const QString& path) {
        opened = path;
        return opens;
    });
    frmPLU w;
    bool disabledDuring = false;
    bool frameShown = false;
    MsgBox::SetResponder([&](const MsgBoxRequest& r) {
        rec.asked.append(r);
        disabledDuring = !w.isEnabled();
        frameShown = !child<QWidget>(&w, "fraProgress")->isHidden();
        return QMessageBox::Ok;
    });
    click(&w, "cmdExcel");
    DocumentOpener::SetHandler({});
    // Into the documents folder, and the message names the whole path either way.
    QVERIFY(QFile::exists(opened));
    QCOMPARE(QFileInfo(opened).absolutePath(), env.file(folder));
    QCOMPARE(rec.asked.size(), 1);
    // The path reads left to right in Farsi; without its marks it is the file's.
    const QString shown = ShownPath(opened, lang);
    QCOMPARE(shown == opened, lang != LANG_FARSI);
    QCOMPARE(PathOfShown(shown), opened);
    QString expected = GetMessage(MSG_EXCEL_EXPORT_DONE) + "\n\n" + AppMessage(MSG_FILE_SAVED_AS).arg(shown);
    if (!opens)
        expected += "\n\n" + AppMessage(MSG_FILE_NOT_OPENED);
    QCOMPARE(rec.lastText(), expected);
    QVERIFY(disabledDuring);
    QVERIFY(frameShown);
    QVERIFY(w.isEnabled());
    QVERIFY(child<QWidget>(&w, "fraProgress")->isHidden());
    QCOMPARE(child<QLabel>(&w, "lblProgress")->text(), QString());
    QCOMPARE(w.progressFrame()->progressBar()->maximum(), 159);
}

void TstItemWindows::exportWithoutHomeFolder_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("home");  // "<dir>/" stands for the test's folder
    QTest::newRow("HOME unset") << false << QString();
    QTest::newRow("HOME empty") << true << QString();
    QTest::newRow("HOME relative") << true << "shop";
    QTest::newRow("HOME absolute") << true << "<dir>/home";
}

// Qt takes the root for a missing home and the working folder for a
// relative one; an export there is refused, and nothing is made.
void TstItemWindows::exportWithoutHomeFolder()
{
    QFETCH(bool, set);
    QFETCH(QString, home);
    TestEnv env;
    MsgRecorder rec;
    addPlu("101", "A", 1, 101);
    // The real documents folder, from a working folder of the test's own.
    SetExportFolder(QString());
    const QString work = env.file("work");
    QVERIFY(QDir().mkpath(work));
    struct Restore {
        QByteArray home = qgetenv("HOME"), config = qgetenv("XDG_CONFIG_HOME");
        bool hadHome = qEnvironmentVariableIsSet("HOME"), hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        QString cwd = QDir::currentPath();
        ~Restore()
        {
            hadHome ? qputenv("HOME", home) : qunsetenv("HOME");
            hadConfig ? qputenv("XDG_CONFIG_HOME", config) : qunsetenv("XDG_CONFIG_HOME");
            QDir::setCurrent(cwd);
        }
    } restore;
    QVERIFY(QDir::setCurrent(work));
    // No desktop's names for the folders of the user running the tests.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(env.file("config")));
    if (set)
        qputenv("HOME", QFile::encodeName(home.replace("<dir>/", env.dir() + "/")));
    else
        qunsetenv("HOME");
    const bool rootDocuments = QFileInfo::exists(QDir::rootPath() + "Documents");
    QString opened;
    DocumentOpener::SetHandler([&](const QString& path) {
        opened = path;
        return true;
    });
    frmPLU w;
    click(&w, "cmdExcel");
    DocumentOpener::SetHandler({});

    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(QFileInfo::exists(QDir::rootPath() + "Documents"), rootDocuments);
    QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    if (QDir::isAbsolutePath(home)) {
        QCOMPARE(QFileInfo(opened).absolutePath(), home + "/Documents");
        QCOMPARE(rec.asked[0].icon, QMessageBox::Information);
    } else {
        QCOMPARE(opened, QString());
        QCOMPARE(rec.asked[0].icon, QMessageBox::Critical);
        QCOMPARE(rec.lastText(), AppMessage(MSG_NO_DOCUMENTS_FOLDER));
    }
}

QTEST_MAIN(TstItemWindows)
#include "tst_itemwindows.moc"

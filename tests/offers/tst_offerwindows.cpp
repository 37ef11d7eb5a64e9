// The member, promotion and bundle windows and their editors, the bundle
// export from its window and the main window's entries: main paths, checks,
// key filters and the list following the table.

#include "app/Windows.h"
#include "core/Database.h"
#include "core/Messages.h"
#include "offers/frmBundle.h"
#include "offers/frmFlashCash.h"
#include "offers/frmMember.h"
#include "offers/frmPromotion.h"
#include "platform/DocumentOpener.h"
#include "platform/Spreadsheet.h"
#include "platform/WindowRegistry.h"
#include "support/MsgRecorder.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"
#include "ui_frmBundle_S.h"
#include "ui_frmPromotion_S.h"

#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace {

// The fixed addr of 3 differs from the 0 that the editor gives a new member, so a test can see
// whether saving a change keeps it.
void addMember(const QString& id, const QString& name, double score, int sid)
{
    db::Exec("INSERT INTO member (userid, username, useraddress, tel, score, addr, sid) VALUES (?, ?, 'Addr', 'Tel', ?, 3, ?)",
             {id, name, score, sid});
}

// Reads one column from top to bottom, so a comparison also checks the order and the number of
// rows.
QStringList column(QTreeWidget* list, int c)
{
    QStringList texts;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        texts << list->topLevelItem(i)->text(c);
    return texts;
}

// Sets the selected row and the current row together, as a mouse click would, so the two cannot
// point to different rows.
void select(QTreeWidget* list, int row)
{
    list->clearSelection();
    list->topLevelItem(row)->setSelected(true);
    list->setCurrentItem(list->topLevelItem(row));
}

// Sends the keys one at a time, so the key filters of the box see them. setText goes past those
// filters, which is why the tests use it for texts that are not about typing.
void type(QWidget* box, const QString& keys)
{
    for (QChar c : keys)
        QTest::keyClick(box, c.toLatin1());
}

} // namespace

// Qt Test calls init before and cleanup after each test slot, so the tests share no rows of the
// three tables and no environment.
class TstOfferWindows : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        env = std::make_unique<TestEnv>();
        // The three tables start empty, because the tests count rows and compare whole lists.
        db::Exec("DELETE FROM member");
        db::Exec("DELETE FROM promotion");
        db::Exec("DELETE FROM bundle");
    }
    // Ends the environment before the next init. Without it, the assignment there would build the
    // new one while the old one still existed.
    void cleanup() { env.reset(); }

    void mainWindowEntries();
    void memberListAndDelete();
    void memberEditorAdd();
    void memberEditorModify();
    void promotionWindow();
    void promotionEditorKeys();
    void bundleWindowAndEditor();
    void bundleEditorRecordNotFound();
    void bundleEditorTableFirst();
    void bundleEditorTabOrderAndKeys();
    void bundleExportFromWindow();

private:
    // Held by pointer, so that init and cleanup can set the moment it begins and ends.
    std::unique_ptr<TestEnv> env;
};

void TstOfferWindows::mainWindowEntries()
{
    // Starts from an empty registry, so the entries found below come from RegisterAllWindows.
    WindowRegistry::Clear();
    RegisterAllWindows();
    for (const char* name : {"frmMember", "frmPromotion", "frmBundle", "frmFlashCash"})
        QVERIFY2(bool(WindowRegistry::Find(name)), name);
    // The registered opener shows the window modally.
    QString shown;
    // Has to be set up before the opener is called, since a modal window keeps that call from
    // returning until it is closed.
    onNextDialog([&](QDialog* d) { shown = d->objectName() + "|" + d->windowTitle(); });
    WindowRegistry::Find("frmPromotion")(nullptr);
    QCOMPARE(shown, "frmPromotion|" + GetMessage(MSG_PROMOTION_MANAGEMENT));
    // Leaves no entries behind for the tests that follow.
    WindowRegistry::Clear();
}

// Covers the order and number format of the list, buttons without a selection, and deleting after
// a No and after a Yes.
void TstOfferWindows::memberListAndDelete()
{
    MsgRecorder rec;
    addMember("9", "Nine", 12.5, 0);
    addMember("10", "Ten", 100, 1);
    addMember("10", "Ten again", 1, 2);
    addMember("007", "Bond", 0, 3);
    frmMember w;
    QTreeWidget* list = w.listView();
    QCOMPARE(w.windowTitle(), GetMessage(MSG_MEMBER_DATA));
    QCOMPARE(list->headerItem()->text(3), GetMessage(111249));
    // The numbers are ordered as text, so 10 comes before 9 and 007 comes first.
    QCOMPARE(column(list, 0), QStringList({"007", "10", "10", "9"}));
    // Scores are shown without needless decimals: 12.5 keeps its one, 100 has none.
    QCOMPARE(list->topLevelItem(3)->text(2), QString("12.5"));
    QCOMPARE(list->topLevelItem(1)->text(2), QString("100"));
    QVERIFY(child<QWidget>(&w, "fraProgress")->isHidden());
    // Without a selection Modify and Delete do nothing.
    click(&w, "cmdModify");
    click(&w, "cmdDelete");
    QVERIFY(rec.asked.isEmpty());
    // Row 1 is one of the two members with number 10.
    select(list, 1);
    rec.answers = {QMessageBox::No};
    click(&w, "cmdDelete");
    QCOMPARE(rec.asked[0].text, GetMessage(MSG_CONFIRM_DELETE));
    QCOMPARE(rec.asked[0].defaultButton, QMessageBox::Yes);
    // After No the list still has its four rows.
    QCOMPARE(list->topLevelItemCount(), 4);
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdDelete");
    // Both members of that number are gone, from the table and the list.
    QCOMPARE(column(list, 0), QStringList({"007", "9"}));
    // Four rows less the two with number 10. Deleting goes by number, not by the selected row
    // alone.
    QCOMPARE(Sql("SELECT count(*) FROM member").toInt(), 2);
    // The two boxes are the two questions; unlike promotions and bundles, members show no message
    // after the deletion.
    QCOMPARE(rec.asked.size(), 2);
}

// One editor session goes through a missing number, a number in use, a save followed by another
// entry, and a last save that closes the window.
void TstOfferWindows::memberEditorAdd()
{
    MsgRecorder rec;
    // Sid 31 is the last slot of its page, so the next member has to start a new page.
    addMember("5", "Five", 0, 31);
    frmMember w;
    QStringList refusals;
    onNextDialog([&](QDialog* d) {
        auto* e = static_cast<frmMember_S*>(d);
        // The focus check below needs an active window; until then focusWidget need not be a box
        // of this editor.
        QVERIFY(QTest::qWaitForWindowActive(d));
        QVERIFY(e->txtId->isEnabled());
        QCOMPARE(e->txtScore->text(), QString("0"));
        // Saved with the number still empty: refused, and the focus goes back to the box to be
        // filled in.
        click(d, "cmdSave");
        refusals << rec.lastText();
        QCOMPARE(QApplication::focusWidget(), e->txtId);
        // The filter drops the letter, which leaves 5, a number already in the table, for the next
        // refusal.
        type(e->txtId, "5x");
        QCOMPARE(e->txtId->text(), QString("5"));
        e->txtName->setText("Other five");
        click(d, "cmdSave");
        refusals << rec.lastText();
        e->txtId->setText("6");
        // The apostrophe would end a string in an SQL text put together by hand; it has to reach
        // the table unchanged.
        e->txtName->setText("O'Six");
        e->txtScore->clear();
        // The second point is dropped and the digit after it is kept, so 1.2.5 becomes 1.25.
        type(e->txtScore, "1.2.5");
        QCOMPARE(e->txtScore->text(), QString("1.25"));
        // Answers the question whether to add another, which keeps the editor open.
        rec.answers = {QMessageBox::Yes};
        click(d, "cmdSave");
        // Add another: the boxes start again.
        QVERIFY(d->isVisible());
        QCOMPARE(e->txtId->text(), QString());
        QCOMPARE(e->txtScore->text(), QString("0"));
        e->txtId->setText("7");
        e->txtName->setText("Seven");
        rec.answers = {QMessageBox::No};
        click(d, "cmdSave");
        QVERIFY(!d->isVisible());
    });
    click(&w, "cmdAdd");
    QCOMPARE(refusals, QStringList({GetMessage(111251), GetMessage(MSG_RECORD_EXISTS)}));
    // After slot 31 the sid goes on at the next hundred: the new members get 100 and 101. They
    // have addr 0, while the old one keeps its 3.
    QCOMPARE(Sql("SELECT group_concat(userid || ':' || username || ':' || score || ':' || sid || ':' || addr) FROM "
                 "(SELECT * FROM member ORDER BY sid)")
                 .toString(),
             QString("5:Five:0.0:31:3,6:O'Six:1.25:100:0,7:Seven:0.0:101:0"));
    // Appended at the end of the list.
    QCOMPARE(column(w.listView(), 0), QStringList({"5", "6", "7"}));
    QCOMPARE(w.listView()->topLevelItem(1)->text(2), QString("1.25"));
}

// Changes a member through the editor and checks that fields the editor does not offer, addr and
// sid, stay as they were.
void TstOfferWindows::memberEditorModify()
{
    MsgRecorder rec;
    addMember("8", "Eight", 2, 0);
    frmMember w;
    select(w.listView(), 0);
    onNextDialog([&](QDialog* d) {
        auto* e = static_cast<frmMember_S*>(d);
        // The number identifies the record, so it cannot be changed here.
        QVERIFY(!e->txtId->isEnabled());
        QCOMPARE(e->txtId->text(), QString("8"));
        QCOMPARE(e->txtName->text(), QString("Eight"));
        QCOMPARE(e->txtScore->text(), QString("2"));
        QCOMPARE(e->txtAddress->text(), QString("Addr"));
        // An empty name is refused for an existing member as well, and the editor stays open for
        // the correction.
        e->txtName->setText("");
        click(d, "cmdSave");
        QCOMPARE(rec.lastText(), GetMessage(111252));
        e->txtName->setText("Acht");
        // A trailing point is accepted: 12. is stored as 12.0 and listed as 12.
        e->txtScore->setText("12.");
        click(d, "cmdSave");
        QVERIFY(!d->isVisible());
    });
    // A double click opens it as Modify does.
    emit w.listView()->itemDoubleClicked(w.listView()->topLevelItem(0), 0);
    QCOMPARE(Sql("SELECT username || ':' || score || ':' || addr || ':' || sid FROM member").toString(),
             QString("Acht:12.0:3:0"));
    QCOMPARE(w.listView()->topLevelItem(0)->text(1), QString("Acht"));
    QCOMPARE(w.listView()->topLevelItem(0)->text(2), QString("12"));
}

// Takes two promotions through adding, changing and deleting, and follows the row, the table and
// the address in step.
void TstOfferWindows::promotionWindow()
{
    MsgRecorder rec;
    frmPromotion w;
    QTreeWidget* list = w.listView();
    QCOMPARE(list->columnCount(), 8);
    // Without a selection Modify stays silent here, while Delete shows a message.
    click(&w, "cmdModify");
    QVERIFY(rec.asked.isEmpty());
    click(&w, "cmdDelete");
    QCOMPARE(rec.lastText(), GetMessage(MSG_NO_SELECTION));
    onNextDialog([&](QDialog* d) {
        Ui::frmPromotion_S* ui = static_cast<frmPromotion_S*>(d)->ui();
        QCOMPARE(d->windowTitle(), GetMessage(MSG_PROMOTION_MANAGEMENT));
        // A new promotion starts with this fixed date, not with the current day.
        QCOMPARE(ui->dtpStartDate->date(), QDate(2008, 11, 1));
        QCOMPARE(ui->txtQuantity->text(), QString("1"));
        ui->txtPromotionName->setText("Autumn");
        ui->txtPLUId->setText("456");
        ui->dtpStartDate->setDate(QDate(2009, 10, 17));
        // The end lies before the start on purpose; saving moves it up to the start, so both
        // become 17 October.
        ui->dtpEndDate->setDate(QDate(2009, 10, 1));
        ui->txtDiscountPrice->setText("1.25");
        // An empty quantity is saved as 0, which the check of column 7 shows.
        ui->txtPresentQuantity->setText("");
        rec.answers = {QMessageBox::Yes};
        click(d, "cmdSave");
        QCOMPARE(ui->dtpEndDate->date(), QDate(2009, 10, 17));
        // After a save the box restarts at 0, although a newly opened editor shows 1. The second
        // promotion is saved with that 0.
        QCOMPARE(ui->txtQuantity->text(), QString("0"));
        QCOMPARE(ui->txtPromotionName->text(), QString());
        ui->txtPromotionName->setText("Zero");
        ui->txtPLUId->setText("1");
        rec.answers = {QMessageBox::No};
        click(d, "cmdSave");
        QVERIFY(!d->isVisible());
    });
    click(&w, "cmdAdd");
    QCOMPARE(column(list, 0), QStringList({"Autumn", "Zero"}));
    QCOMPARE(list->topLevelItem(0)->text(2), QString("2009-10-17"));
    QCOMPARE(list->topLevelItem(0)->text(3), QString("2009-10-17"));
    QCOMPARE(list->topLevelItem(0)->text(7), QString("0"));
    // Addresses are handed out from 0 upward, and the row keeps its address so that Modify and
    // Delete find the record.
    QCOMPARE(frmPromotion::AddressOf(list->topLevelItem(1)), 1);
    QCOMPARE(Sql("SELECT quantity FROM promotion WHERE address = 1").toInt(), 0);

    select(list, 0);
    // An entry without a value, in the table and in the row alike; the editor has to show it as 0
    // and not as an empty box.
    db::Exec("UPDATE promotion SET PresentQuantity = NULL WHERE address = 0");
    list->topLevelItem(0)->setText(7, "");
    onNextDialog([&](QDialog* d) {
        auto* e = static_cast<frmPromotion_S*>(d);
        QCOMPARE(e->mAddress, 0);
        QCOMPARE(e->ui()->txtDiscountPrice->text(), QString("1.25"));
        QCOMPARE(e->ui()->txtPresentQuantity->text(), QString("0"));
        QCOMPARE(e->ui()->dtpStartDate->date(), QDate(2009, 10, 17));
        e->ui()->txtPromotionName->setText("Winter");
        // Leading zeros go when the text becomes a number, so 007 is stored and listed as 7.
        e->ui()->txtQuantity->setText("007");
        click(d, "cmdSave");
        QVERIFY(!d->isVisible());
    });
    click(&w, "cmdModify");
    QCOMPARE(Sql("SELECT promotionname || ':' || quantity || ':' || address FROM promotion WHERE address = 0").toString(),
             QString("Winter:7:0"));
    QCOMPARE(list->topLevelItem(0)->text(0), QString("Winter"));
    QCOMPARE(list->topLevelItem(0)->text(4), QString("7"));
    QCOMPARE(frmPromotion::AddressOf(list->topLevelItem(0)), 0);

    // Restarts the count of boxes: the deletion takes indexes 0 and 1, for its question and its
    // message, so the question about deleting all is index 2.
    rec.asked.clear();
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdDelete");
    QCOMPARE(rec.lastText(), GetMessage(MSG_DELETED));
    QCOMPARE(column(list, 0), QStringList({"Zero"}));
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdDelAll");
    QCOMPARE(rec.asked[2].text, GetMessage(MSG_CONFIRM_DELETE_ALL));
    QCOMPARE(list->topLevelItemCount(), 0);
    QCOMPARE(Sql("SELECT count(*) FROM promotion").toInt(), 0);
}

// Builds the editor directly and shows it without a modal loop, so the test can type into it step
// by step.
void TstOfferWindows::promotionEditorKeys()
{
    MsgRecorder rec;
    frmPromotion w;
    frmPromotion_S e(&w, false);
    e.show();
    Ui::frmPromotion_S* ui = e.ui();
    // The number box takes digits alone: the letter, the space and the point are dropped.
    type(ui->txtPLUId, "12a 3.");
    QCOMPARE(ui->txtPLUId->text(), QString("123"));
    ui->txtDiscountPrice->clear();
    type(ui->txtDiscountPrice, "1.2.5x");
    QCOMPARE(ui->txtDiscountPrice->text(), QString("1.25"));
    ui->txtDiscountPrice->selectAll();
    // The point is refused because the text already has one, even though the selection would be
    // replaced, and the selected text stays. The digit typed next does replace it.
    QTest::keyClick(ui->txtDiscountPrice, '.');
    QCOMPARE(ui->txtDiscountPrice->text(), QString("1.25"));
    QTest::keyClick(ui->txtDiscountPrice, '7');
    QCOMPARE(ui->txtDiscountPrice->text(), QString("7"));
    // The name box has no key filter; letters, spaces and points go in.
    type(ui->txtPromotionName, "A b.");
    QCOMPARE(ui->txtPromotionName->text(), QString("A b."));
    QCOMPARE(ui->txtPromotionName->maxLength(), 15);
    QCOMPARE(ui->txtPLUId->maxLength(), 15);
}

// Takes one bundle through its whole life: refused saves, adding, a number used twice, changing
// and deleting.
void TstOfferWindows::bundleWindowAndEditor()
{
    MsgRecorder rec;
    // The one article the table knows, so that PLU 11 gets a name in the list.
    db::Exec("INSERT INTO plu (id, name, depart, price, sid) VALUES ('11', 'Cola', 1, 2, 0)");
    frmBundle w;
    QTreeWidget* list = w.listView();
    // Three columns for number, name and price, then three for each of the ten articles: 3 + 10 *
    // 3 = 33.
    QCOMPARE(list->columnCount(), 33);
    QCOMPARE(list->headerItem()->text(32), GetMessage(111350));
    click(&w, "cmdModify");
    QCOMPARE(rec.lastText(), GetMessage(MSG_NO_SELECTION));
    // The number is checked before the name, so the two refusals come one after the other as the
    // boxes are filled in.
    onNextDialog([&](QDialog* d) {
        Ui::frmBundle_S* ui = static_cast<frmBundle_S*>(d)->ui();
        QCOMPARE(d->windowTitle(), GetMessage(MSG_BUNDLE_DATA));
        QCOMPARE(ui->Label22->text(), GetMessage(111348));
        QCOMPARE(ui->txtPrice->text(), QString("0"));
        click(d, "cmdSave");
        QCOMPARE(rec.lastText(), GetMessage(111354));
        ui->txtBundleID->setText("20");
        click(d, "cmdSave");
        QCOMPARE(rec.lastText(), GetMessage(111355));
        ui->txtBundleName->setText("Menu");
        ui->txtPrice->setText("12.");
        ui->txtPluID1->setText("11");
        // Quantities are stored whole and a half goes to the even neighbour: 2.5 becomes 2 here,
        // and 1.5 becomes 2 further down.
        ui->txtQuantity1->setText("2.5");
        // No article has this number. The bundle is saved all the same, with an empty name beside
        // the number.
        ui->txtPluID3->setText("99");
        click(d, "cmdSave");
        QVERIFY(!d->isVisible());
    });
    click(&w, "cmdAdd");
    QCOMPARE(list->topLevelItemCount(), 1);
    QTreeWidgetItem* row = list->topLevelItem(0);
    QCOMPARE(row->text(0), QString("20"));
    QCOMPARE(row->text(2), QString("12"));
    QCOMPARE(row->text(3) + "|" + row->text(4) + "|" + row->text(5), QString("11|Cola|2"));
    // The third article starts at column 3 + 2 * 3 = 9, with its name in column 10.
    QCOMPARE(row->text(9) + "|" + row->text(10), QString("99|"));
    QCOMPARE(Sql("SELECT price || ':' || plu0quantity || ':' || plu2number FROM bundle").toString(),
             QString("12.0:2.0:99"));

    // The same number again: refused, the editor stays open with its texts.
    onNextDialog([&](QDialog* d) {
        Ui::frmBundle_S* ui = static_cast<frmBundle_S*>(d)->ui();
        ui->txtBundleID->setText("20");
        ui->txtBundleName->setText("Other");
        click(d, "cmdSave");
        QCOMPARE(rec.lastText(), GetMessage(MSG_RECORD_EXISTS));
        QVERIFY(d->isVisible());
        QCOMPARE(ui->txtBundleName->text(), QString("Other"));
    });
    click(&w, "cmdAdd");
    // The refused save added no second row.
    QCOMPARE(Sql("SELECT count(*) FROM bundle").toInt(), 1);

    select(list, 0);
    onNextDialog([&](QDialog* d) {
        Ui::frmBundle_S* ui = static_cast<frmBundle_S*>(d)->ui();
        QVERIFY(!ui->txtBundleID->isEnabled());
        QCOMPARE(ui->txtQuantity1->text(), QString("2"));
        // An article slot that was left empty shows a quantity of 0.
        QCOMPARE(ui->txtQuantity2->text(), QString("0"));
        QCOMPARE(ui->txtPluID3->text(), QString("99"));
        // The spaces around the name are trimmed before saving, in the table and in the list.
        ui->txtBundleName->setText(" Big menu ");
        ui->txtQuantity1->setText("1.5");
        click(d, "cmdSave");
        QVERIFY(!d->isVisible());
    });
    click(&w, "cmdModify");
    // The quantity reads 2.0 because 1.5 was rounded, not because the change was lost: the new
    // name was saved with it. The sid stays 0.
    QCOMPARE(Sql("SELECT bundlename || ':' || plu0quantity || ':' || sid FROM bundle").toString(),
             QString("Big menu:2.0:0"));
    QCOMPARE(list->topLevelItem(0)->text(1), QString("Big menu"));
    QCOMPARE(list->topLevelItem(0)->text(5), QString("2"));

    rec.answers = {QMessageBox::No};
    click(&w, "cmdDelete");
    QCOMPARE(list->topLevelItemCount(), 1);
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdDelete");
    QCOMPARE(rec.lastText(), GetMessage(MSG_DELETED));
    QCOMPARE(list->topLevelItemCount(), 0);
    QCOMPARE(Sql("SELECT count(*) FROM bundle").toInt(), 0);
}

// The record vanishes while its row is still in the list; Modify has to report that and open no
// editor.
void TstOfferWindows::bundleEditorRecordNotFound()
{
    MsgRecorder rec;
    db::Exec("INSERT INTO bundle (bundlenumber, bundlename, price, address, sid) VALUES ('30', 'A', 1, 0, 0), "
             "('31', 'B', 2, 0, 1)");
    frmBundle w;
    select(w.listView(), 0);
    // Deleted behind the window's back, so the selected row no longer has a record.
    db::Exec("DELETE FROM bundle WHERE bundlenumber = '30'");
    bool opened = false;
    // No dialog is expected, so this looks for one instead of waiting for it. Should an editor
    // open after all, it is rejected, which lets the click return and the test fail instead of
    // hanging.
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            d->reject();
        }
    });
    click(&w, "cmdModify");
    QVERIFY(!opened);
    QCOMPARE(rec.lastText(), QString("record not found!"));
    QCOMPARE(rec.asked.last().title, QString("error"));
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    // The failed change must not fall on the neighbouring bundle.
    QCOMPARE(Sql("SELECT bundlename FROM bundle WHERE bundlenumber = '31'").toString(), QString("B"));
    // Lets the timer run if it has not yet done so, because its lambda refers to the local
    // variable opened and must not run after this function has returned.
    QCoreApplication::processEvents();
}

// Both ways of saving must write the table first and touch the list after that has worked, so a
// refused statement leaves the list as it was.
void TstOfferWindows::bundleEditorTableFirst()
{
    MsgRecorder rec;
    // Inserted before the triggers exist; afterwards the table would refuse it.
    db::Exec("INSERT INTO bundle (bundlenumber, bundlename, price, address, sid) VALUES ('30', 'A', 1, 0, 0)");
    // RAISE(ABORT) makes the statement itself fail, which stands for a database error at the
    // moment of saving.
    db::Exec("CREATE TRIGGER refuse_update BEFORE UPDATE ON bundle BEGIN SELECT RAISE(ABORT, 'refused'); END");
    db::Exec("CREATE TRIGGER refuse_insert BEFORE INSERT ON bundle BEGIN SELECT RAISE(ABORT, 'refused'); END");
    frmBundle w;
    select(w.listView(), 0);
    onNextDialog([&](QDialog* d) {
        Ui::frmBundle_S* ui = static_cast<frmBundle_S*>(d)->ui();
        ui->txtBundleName->setText("Changed");
        click(d, "cmdSave");
        QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
        QVERIFY(d->isVisible());
    });
    click(&w, "cmdModify");
    // The editor held the text Changed, but the row still shows what the table holds.
    QCOMPARE(w.listView()->topLevelItem(0)->text(1), QString("A"));
    onNextDialog([&](QDialog* d) {
        Ui::frmBundle_S* ui = static_cast<frmBundle_S*>(d)->ui();
        ui->txtBundleID->setText("31");
        ui->txtBundleName->setText("New");
        click(d, "cmdSave");
        QVERIFY(d->isVisible());
    });
    click(&w, "cmdAdd");
    QCOMPARE(w.listView()->topLevelItemCount(), 1);
    // One message for each of the two refused saves.
    QCOMPARE(rec.asked.size(), 2);
}

void TstOfferWindows::bundleEditorTabOrderAndKeys()
{
    frmBundle w;
    frmBundle_S e(&w, false);
    e.show();
    // The walk below follows the application's focus widget, so the editor must be active first.
    QVERIFY(QTest::qWaitForWindowActive(&e));
    Ui::frmBundle_S* ui = e.ui();
    ui->txtBundleID->setFocus();
    QStringList walk;
    // Enter moves from box to box: three heading boxes, ten pairs of number and quantity, then
    // Save, which makes 3 + 20 + 1 = 24 stops.
    for (int i = 0; i < 24; ++i) {
        walk << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    QCOMPARE(walk.mid(0, 5), QStringList({"txtBundleID", "txtBundleName", "txtPrice", "txtPluID1", "txtQuantity1"}));
    // Index 22 is the last quantity box, 3 + 2 * 10 - 1.
    QCOMPARE(walk[22], QString("txtQuantity10"));
    QCOMPARE(walk[23], QString("cmdSave"));
    QVERIFY(e.isVisible());  // Enter on Save does not save
    type(ui->txtBundleID, "1a 2");
    QCOMPARE(ui->txtBundleID->text(), QString("12"));
    // Unlike the bundle number, an article number may contain a space; just the letter is dropped.
    type(ui->txtPluID2, "4 5x");
    QCOMPARE(ui->txtPluID2->text(), QString("4 5"));
    ui->txtQuantity3->setText("1.5");
    ui->txtQuantity3->selectAll();
    // The same rule as for the discount price: a second point is refused even when the whole text
    // is selected.
    QTest::keyClick(ui->txtQuantity3, '.');
    QCOMPARE(ui->txtQuantity3->text(), QString("1.5"));
    QCOMPARE(ui->txtPluID1->maxLength(), 15);
    QCOMPARE(ui->txtPrice->maxLength(), 6);
}

// Runs the export from the button to the finished file and reads that file back.
void TstOfferWindows::bundleExportFromWindow()
{
    MsgRecorder rec;
    // Inserted against the order of the sids, so the sheet shows whether the export sorts them:
    // sid 1 has to come before sid 100.
    db::Exec("INSERT INTO bundle (bundlenumber, bundlename, price, address, sid, plu0number, plu0quantity) VALUES "
             "('2', 'Second', 3, 0, 100, '11', 1), ('1', 'First', 2, 0, 1, '', 0)");
    // The folder and the exported file are removed when the test returns, so the file must be read
    // before that.
    QTemporaryDir folder;
    SetExportFolder(folder.path());
    QStringList opened;
    // Stands in for opening the document: it notes the path and reports success, so no other
    // program is started.
    DocumentOpener::SetHandler([&](const QString& path) {
        opened << path;
        return true;
    });
    frmBundle w;
    click(&w, "cmdExcel");
    // Taken back at once, because the handler refers to the local list opened and the folder is
    // about to go.
    DocumentOpener::SetHandler({});
    SetExportFolder({});
    QCOMPARE(opened.size(), 1);
    // The finished message names the file's full path.
    QCOMPARE(rec.lastText(), GetMessage(MSG_EXCEL_EXPORT_DONE) + "\n\n"
                                 + AppMessage(MSG_FILE_SAVED_AS).arg(QDir::toNativeSeparators(opened[0])));
    // After the export the window can be used again and its progress frame is put away.
    QVERIFY(w.isEnabled());
    QVERIFY(child<QWidget>(&w, "fraProgress")->isHidden());
    const SheetData sheet = ReadFirstSheet(opened[0]);
    // A heading row and two bundles. Rows and columns count from 0, so bundle First is in row 1
    // with its name in column 1.
    QCOMPARE(sheet.rowCount(), 3);
    QCOMPARE(sheet.text(1, 1), QString("First"));
    // Column 3 holds the first article number, the same place as in the window's list.
    QCOMPARE(sheet.text(2, 3), QString("11"));
}

// Supplies main with a QApplication. The moc file below belongs to the test class, which is
// declared in this source file and not in a header.
QTEST_MAIN(TstOfferWindows)
#include "tst_offerwindows.moc"

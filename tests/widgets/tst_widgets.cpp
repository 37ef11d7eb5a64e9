// The shared window machinery: the form helper that applies catalogue texts,
// fonts and the Enter key, and the busy guard of the waits.

#include "app/frmCommSet.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"
#include "widgets/BusyGuard.h"
#include "widgets/FormHelper.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QtTest>

class TstWidgets : public QObject {
    Q_OBJECT
private slots:
    void formFromUiFile_data();
    void formFromUiFile();
    void formEveryKindOfControl();
    void formEnterMovesOn();
    void busyGuardKeepsOnlyStop();
    void busyGuardsNest();
    void busyGuardGivesFocusBack();
};

void TstWidgets::formFromUiFile_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("font");  // empty: the designed font
    QTest::newRow("Simplified Chinese") << 1 << "";
    QTest::newRow("Traditional Chinese") << 2 << QStringLiteral("新細明體");
    QTest::newRow("English") << 3 << "";
    QTest::newRow("Thai") << 7 << "";
}

void TstWidgets::formFromUiFile()
{
    QFETCH(int, lang);
    QFETCH(QString, font);
    TestEnv env;
    gLang = lang;
    frmCommSet w;
    QCOMPARE(w.objectName(), QString("frmCommSet"));
    QCOMPARE(w.windowTitle(), GetMessage(111306));
    QCOMPARE(child<QLabel>(&w, "Label1")->text(), GetMessage(111520));
    QCOMPARE(child<QLabel>(&w, "Label2")->text(), GetMessage(MSG_BAUD_RATE));
    QCOMPARE(child<QPushButton>(&w, "cmdSave")->text(), GetMessage(MSG_SAVE));
    QCOMPARE(child<QPushButton>(&w, "cmdCancel")->text(), GetMessage(MSG_CANCEL));
    QVERIFY(!GetMessage(MSG_SAVE).isEmpty());
    QCOMPARE(child<QComboBox>(&w, "cboComm")->count(), 8);
    if (!font.isEmpty())
        QCOMPARE(child<QPushButton>(&w, "cmdSave")->font().family(), font);
    // To look at the window: QEV_GRAB_DIR=/tmp/x tst_widgets
    if (qEnvironmentVariableIsSet("QEV_GRAB_DIR")) {
        w.show();
        w.grab().save(qEnvironmentVariable("QEV_GRAB_DIR") + QString("/frmCommSet_%1.png").arg(lang));
    }
}

void TstWidgets::formEveryKindOfControl()
{
    TestEnv env;
    gLang = 3;
    QDialog w;
    w.setProperty(kMsgProperty, 110015);
    auto* tabs = new QTabWidget(&w);
    auto* page = new QWidget;
    page->setProperty(kMsgProperty, 111253);
    tabs->addTab(page, "designed");
    auto* group = new QGroupBox(page);
    group->setProperty(kMsgProperty, 111041);
    auto* button = new QPushButton("designed", group);
    button->setProperty(kMsgProperty, MSG_SAVE);
    button->setProperty(kTipMsgProperty, MSG_CANCEL);
    auto* plain = new QLabel("kept", group);  // no number: left as designed
    auto* menu = new QMenu(&w);
    menu->setProperty(kMsgProperty, MSG_EXIT);
    auto* action = menu->addAction("designed");
    action->setProperty(kMsgProperty, MSG_STOP);
    ApplyForm(&w);
    QCOMPARE(w.windowTitle(), GetMessage(110015));
    QCOMPARE(tabs->tabText(0), GetMessage(111253));
    QCOMPARE(group->title(), GetMessage(111041));
    QCOMPARE(button->text(), GetMessage(MSG_SAVE));
    QCOMPARE(button->toolTip(), GetMessage(MSG_CANCEL));
    QCOMPARE(plain->text(), QString("kept"));
    QCOMPARE(menu->title(), GetMessage(MSG_EXIT));
    QCOMPARE(action->text(), GetMessage(MSG_STOP));

    // A language change applies the texts again.
    gLang = 1;
    ApplyTexts(&w);
    QCOMPARE(button->text(), GetMessage(MSG_SAVE));
    QVERIFY(GetMessage(MSG_SAVE) != QString("Save"));
    // This program's own numbers fall back to English without a row.
    button->setProperty(kMsgProperty, MSG_TRANSFER_BUSY);
    db::Exec("DELETE FROM msglist WHERE msgid = ?", {MSG_TRANSFER_BUSY});
    ApplyTexts(&w);
    QCOMPARE(button->text(), AppMessage(MSG_TRANSFER_BUSY));
    QVERIFY(button->text().startsWith("A transfer"));
}

void TstWidgets::formEnterMovesOn()
{
    TestEnv env;
    QDialog w;
    auto* layout = new QVBoxLayout(&w);
    auto* first = new QLineEdit("one", &w);
    auto* second = new QLineEdit("two", &w);
    layout->addWidget(first);
    layout->addWidget(second);
    ApplyForm(&w);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), second);
    QCOMPARE(second->selectedText(), QString("two"));
}

void TstWidgets::busyGuardKeepsOnlyStop()
{
    QDialog w;
    auto* layout = new QVBoxLayout(&w);
    auto* send = new QPushButton("send", &w);
    auto* off = new QPushButton("already off", &w);
    off->setEnabled(false);
    auto* frame = new QWidget(&w);
    auto* frameLayout = new QVBoxLayout(frame);
    auto* box = new QLineEdit(frame);
    auto* stop = new QPushButton("stop", frame);
    auto* gone = new QPushButton("gone", &w);
    for (QWidget* c : std::initializer_list<QWidget*>{send, off, frame, gone})
        layout->addWidget(c);
    frameLayout->addWidget(box);
    frameLayout->addWidget(stop);
    QVERIFY(!BusyGuard::IsBusy(&w));
    {
        BusyGuard guard(&w, {stop});
        QVERIFY(BusyGuard::IsBusy(&w));
        QVERIFY(!send->isEnabled());
        QVERIFY(!box->isEnabled());
        QVERIFY(stop->isEnabled());
        QVERIFY(QApplication::overrideCursor());
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        send->click();  // does nothing while disabled
        delete gone;    // a control closed during the wait
    }
    QVERIFY(!BusyGuard::IsBusy(&w));
    QVERIFY(send->isEnabled());
    QVERIFY(box->isEnabled());
    QVERIFY(!off->isEnabled());  // given back as it was found
    QVERIFY(!QApplication::overrideCursor());
}

void TstWidgets::busyGuardsNest()
{
    QDialog w;
    auto* send = new QPushButton("send", &w);
    {
        BusyGuard outer(&w);
        {
            BusyGuard inner(&w);
            QVERIFY(!send->isEnabled());
        }
        QVERIFY(BusyGuard::IsBusy(&w));
        QVERIFY(!send->isEnabled());
    }
    QVERIFY(send->isEnabled());
    QVERIFY(!BusyGuard::IsBusy(&w));
}

void TstWidgets::busyGuardGivesFocusBack()
{
    QDialog w;
    auto* layout = new QVBoxLayout(&w);
    auto* box = new QLineEdit(&w);
    auto* stop = new QPushButton("stop", &w);
    layout->addWidget(box);
    layout->addWidget(stop);
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    box->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box);
    {
        BusyGuard guard(&w, {stop});
        QVERIFY(QApplication::focusWidget() != box);
    }
    QCOMPARE(QApplication::focusWidget(), box);
}

QTEST_MAIN(TstWidgets)
#include "tst_widgets.moc"

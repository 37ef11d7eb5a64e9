// The one function that tells a transfer's outcome: every outcome with the
// window's own messages, and the texts that lost characters before and
// after it.

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "link/BlockCodes.h"
#include "link/CodePage.h"
#include "support/LinkBench.h"
#include "support/MsgRecorder.h"
#include "support/PaintedText.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"
#include "widgets/ProgressFrame.h"
#include "widgets/TransferOutcome.h"

#include <QLineEdit>
#include <QStyle>
#include <QWidget>
#include <QtTest>

// Checks which message boxes a transfer ends with, comparing the boxes gathered by a MsgRecorder,
// or the text of a real dialog, with texts built from the same catalogue. Two tests hand-fill a
// TransferResult and pass it to ShowTransferOutcome; the third runs a ProgressFrame against a
// simulated register, and the fourth opens the question box itself. Each test runs once per row of
// its data function. The last two set the register code page, which is shared by the whole
// process, and set it back at their end.
class TstTransferOutcome : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls init before each data row and cleanup after it, so no row sees what an earlier
    // one left behind. Resetting an already empty pointer does nothing, which lets a test drop its
    // environment early.
    void init() { mEnv = std::make_unique<TestEnv>(); }
    void cleanup() { mEnv.reset(); }
    void everyOutcome_data();
    void everyOutcome();
    void lostTextFollowsAnyOutcome_data();
    void lostTextFollowsAnyOutcome();
    void lostTextNamesEachRecordOnce_data();
    void lostTextNamesEachRecordOnce();
    void lostTextQuestionKeepsEveryLetter_data();
    void lostTextQuestionKeepsEveryLetter();

private:
    std::unique_ptr<TestEnv> mEnv;
};

void TstTransferOutcome::everyOutcome_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("stage");       // 1 read, 2 send
    QTest::addColumn<bool>("oneBlock");
    QTest::addColumn<QString>("said");    // what is said: a message number, "error", "pages", "block"; empty: nothing
    // The silent rows carry 0 here; it is not compared, because everyOutcome returns before it
    // reaches the icon.
    QTest::addColumn<int>("icon");
    // 111128 is the number everyOutcome puts in texts.done, so this row shows that the success
    // text is the one the window supplies.
    QTest::newRow("done") << int(TransferResult::Completed) << 1 << false << "111128" << int(QMessageBox::Information);
    QTest::newRow("read timed out") << int(TransferResult::TimedOut) << 1 << false << "111120"
                                    << int(QMessageBox::Critical);
    // The stage decides: the read of a read-modify-write send is a read.
    QTest::newRow("send timed out") << int(TransferResult::TimedOut) << 2 << false << "111117"
                                    << int(QMessageBox::Critical);
    QTest::newRow("register error") << int(TransferResult::Failed) << 1 << false << "error"
                                    << int(QMessageBox::Critical);
    QTest::newRow("refused") << int(TransferResult::Refused) << 2 << false << "error" << int(QMessageBox::Critical);
    // Busy shows the run's own text as a failure does, but with the milder Information icon.
    QTest::newRow("busy") << int(TransferResult::Busy) << 2 << false << "error" << int(QMessageBox::Information);
    // This row and the next differ in oneBlock alone: without it the whole list of failures is
    // shown as a warning, with it just the text of the one block, as an error.
    QTest::newRow("partly stored, pages") << int(TransferResult::PartlyStored) << 1 << false << "pages"
                                          << int(QMessageBox::Warning);
    QTest::newRow("partly stored, one block") << int(TransferResult::PartlyStored) << 1 << true << "block"
                                              << int(QMessageBox::Critical);
    // Asked for, or already told by the link.
    QTest::newRow("stopped") << int(TransferResult::Stopped) << 1 << false << QString() << 0;
    QTest::newRow("port not opened") << int(TransferResult::PortNotOpened) << 1 << false << QString() << 0;
    QTest::newRow("port lost") << int(TransferResult::PortLost) << 2 << false << QString() << 0;
    QTest::newRow("declined") << int(TransferResult::Declined) << 2 << false << QString() << 0;
}

void TstTransferOutcome::everyOutcome()
{
    QFETCH(int, outcome);
    QFETCH(int, stage);
    QFETCH(bool, oneBlock);
    QFETCH(QString, said);
    QFETCH(int, icon);
    // Made before the call, so that the boxes it raises end up in rec.asked.
    MsgRecorder rec;
    const QString blockText = "Cashier 7: name too long";
    TransferResult r;
    r.outcome = TransferResult::Outcome(outcome);
    r.stage = TransferDirection(stage);
    r.error = "the run's own text";
    // A partly stored result also needs its list of failures. Its error becomes the text made from
    // that list, which differs from the bare blockText expected in the one-block case.
    if (r.outcome == TransferResult::PartlyStored) {
        r.storeFailures = {{2, 3, blockText}};
        r.error = StoreFailuresText(r.storeFailures);
    }
    QWidget window;
    OutcomeTexts texts;
    texts.done = 111128;
    texts.oneBlock = oneBlock;
    ShowTransferOutcome(&window, r, texts);
    // A silent outcome must raise no box at all. The test has to end here, as asked[0] does not
    // exist.
    if (said.isEmpty()) {
        QVERIFY(rec.asked.isEmpty());
        return;
    }
    QString text;
    // The three words are tried first and everything else is read as a message number: "111120"
    // becomes the text of message 111120.
    if (said == "error")
        text = "the run's own text";
    else if (said == "pages")
        text = StoreFailuresText(r.storeFailures);
    else if (said == "block")
        text = blockText;
    else
        text = GetMessage(said.toInt());
    // Without this, a text missing from the catalogue would be compared as empty against empty and
    // pass.
    QVERIFY(!text.isEmpty());
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(rec.asked[0].text, text);
    QCOMPARE(int(rec.asked[0].icon), icon);
    QCOMPARE(rec.asked[0].title, GetMessage(MSG_BOX_TITLE));
}

void TstTransferOutcome::lostTextFollowsAnyOutcome_data()
{
    // The count is the outcome's own message plus the warning about lost text: 1 + 1 for done and
    // timed out, 0 + 1 for stopped, which says nothing of its own.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("messages");
    QTest::newRow("done") << int(TransferResult::Completed) << 2;
    QTest::newRow("timed out") << int(TransferResult::TimedOut) << 2;
    QTest::newRow("stopped") << int(TransferResult::Stopped) << 1;
}

// What was sent before the end reached the register with '?' all the same.
void TstTransferOutcome::lostTextFollowsAnyOutcome()
{
    QFETCH(int, outcome);
    QFETCH(int, messages);
    MsgRecorder rec;
    TransferResult r;
    r.outcome = TransferResult::Outcome(outcome);
    r.stage = TransferDirection::Send;
    r.lostText = {"Parameters 面包", "PLU 2 ขนม"};
    QWidget window;
    ShowTransferOutcome(&window, r, {MSG_TRANSFER_SUCCEEDED});
    QCOMPARE(rec.asked.size(), messages);
    // The warning comes after the outcome's message, so it is looked for at the end: index 1 after
    // a completed run, index 0 after a stopped one.
    QCOMPARE(rec.asked.last().icon, QMessageBox::Warning);
    QCOMPARE(rec.asked.last().text, AppMessage(MSG_TEXT_LOST_IN_CODE_PAGE).arg(2).arg(RegisterCodePage())
                                        + "\n\nParameters 面包\nPLU 2 ขนม");
    // The log keeps the same two notes on a single line, joined by "; ", where the box gives each
    // its own line.
    QVERIFY(mEnv->log().contains("Parameters 面包; PLU 2 ขนม"));
}

void TstTransferOutcome::lostTextNamesEachRecordOnce_data()
{
    QTest::addColumn<int>("baseCmd");
    QTest::addColumn<bool>("retried");  // the page's first frame goes unanswered
    QTest::addColumn<QString>("listed");
    QTest::newRow("record with two lossy texts") << CMD_MEMBER << false << QString::fromUtf8("Member 7 面包");
    QTest::newRow("retried page") << CMD_PLU << true << QString::fromUtf8("PLU 2 面包");
}

// However often the building of a page notes a record, the question names it
// once and counts it once, and the list after the run does not name it again.
void TstTransferOutcome::lostTextNamesEachRecordOnce()
{
    QFETCH(int, baseCmd);
    QFETCH(bool, retried);
    QFETCH(QString, listed);
    // The environment from init goes before the bench is built, so the two never exist side by
    // side.
    mEnv.reset();
    // The short reply time of the retried row keeps the wait for the unanswered frame brief; the
    // full time is set again once the register answers.
    LinkBench bench(retried ? 300 : kReplyRoomMs);
    MsgRecorder rec;
    // This code page has no Chinese characters, so the names inserted below cannot be sent
    // unchanged. The member row has two such columns, username and useraddress, yet is listed
    // once.
    SetRegisterCodePage("windows-1252");
    if (baseCmd == CMD_MEMBER)
        db::Exec("INSERT INTO member (userid, username, useraddress, tel, score, addr, sid) "
                 "VALUES ('7', ?, ?, '1', 0, 0, 0)",
                 {QString::fromUtf8("面包"), QString::fromUtf8("北京")});
    else
        db::Exec("INSERT INTO plu (id, name, depart, price, safestock, stockvalue, a0, memberprice, AveragePrice, sid) "
                 "VALUES ('2', ?, 1, 1, 0, 0, 0, 1, 0, 0)",
                 {QString::fromUtf8("面包")});
    QObject scope;
    if (retried) {
        // The register starts out silent, and the callback makes it answer again, so that a later
        // one of the three attempts succeeds. The callback refers to bench, which is declared
        // before scope and therefore outlives it.
        bench.sim.setFault(SimRegister::Fault::Silent);
        atClose(&scope, 1, [&] {
            bench.sim.setFault(SimRegister::Fault::None);
            SetReplyTimeoutMs(kReplyRoomMs);
        });
    }
    QWidget window;
    ProgressFrame frame(&window);
    ProgressFrame::Config config;
    config.baseCmd = baseCmd;
    // One page in all, and both page boxes at 1, so the frames counted below belong to the same
    // page.
    config.pageCount = [] { return 1; };
    config.send = {MSG_CONFIRM_SEND, MSG_TRANSFER_TIMEOUT, MSG_TRANSFER_SUCCEEDED, {}, {}, {}};
    config.attempts = 3;
    frame.setConfig(config);
    frame.startPageBox()->setText("1");
    frame.endPageBox()->setText("1");
    // One Yes for the confirmation and one for the question about lost text; the success message
    // that follows offers no choice.
    rec.answers = {QMessageBox::Yes, QMessageBox::Yes};
    frame.run(TransferDirection::Send);
    QCOMPARE(bench.sim.received(baseCmd).size(), retried ? 2 : 1);
    // Confirmation, question and success. If the run listed the lost record again at its end,
    // there would be a fourth.
    QCOMPARE(rec.asked.size(), 3);
    QCOMPARE(rec.asked[1].text, AppMessage(MSG_TEXT_WOULD_BE_LOST).arg(1).arg(RegisterCodePage()) + "\n\n" + listed
                                    + "\n\n" + AppMessage(MSG_SEND_ANYWAY));
    QCOMPARE(rec.asked[2].text, GetMessage(MSG_TRANSFER_SUCCEEDED));
    SetRegisterCodePage(QString());
}

void TstTransferOutcome::lostTextQuestionKeepsEveryLetter_data()
{
    AddLanguageRows();
}

// The question before a lossy send is a long box of many lines; no line of
// it loses its last letter at any width the box may take: from the width it
// takes on this screen (800 pixels wide) to the one it takes on a screen of
// 1000 pixels or more, 100 wider. Under a style whose box text cannot be
// selected, a Farsi line did.
void TstTransferOutcome::lostTextQuestionKeepsEveryLetter()
{
    QFETCH(int, lang);
    InLanguage shown(lang);
    SetRegisterCodePage("windows-1252");
    const QStringList records{QString::fromUtf8("PLU 2 面包"), QString::fromUtf8("Member 7 北京")};
    // Built after the language and the code page are set, since both go into the text.
    const QString asked = AppMessage(MSG_TEXT_WOULD_BE_LOST).arg(2).arg(RegisterCodePage()) + "\n\n"
        + records.join('\n') + "\n\n" + AppMessage(MSG_SEND_ANYWAY);
    // Kept by name, because QApplication deletes the style object that setStyle replaces.
    const QString styleBefore = QApplication::style()->name();
    QWidget window;
    for (const QString style : {"Fusion", "Windows"}) {
        QApplication::setStyle(style);
        QString shownText;
        QString loss;
        // Registered before the question opens, as that call returns only when the box is closed.
        // A failing QVERIFY in here leaves just the lambda, so the findings go out through
        // shownText and loss and are checked afterwards.
        onNextDialog([&](QDialog* box) {
            auto* label = box->findChild<QLabel*>("qt_msgbox_label");
            QVERIFY(label);
            shownText = ShownText(label);
            QVERIFY(label->wordWrap());
            const int narrowest = label->width();
            // The height for the narrowest width serves for the wider ones too, where the text
            // wraps into no more lines.
            const int height = label->heightForWidth(narrowest);
            // Both ends are tried: a label 500 wide is checked at 101 widths, 500 to 600. The loop
            // stops at the first loss, so that one is reported.
            for (int width = narrowest; width <= narrowest + 100 && loss.isEmpty(); ++width) {
                label->resize(width, height);
                loss = LetterLoss(label, asked);
            }
        });
        const bool yes = LostTextQuestion(&window)(records);
        // Put back before the checks, because a failing check leaves the function at once. The
        // answer must be no, as nothing in the handler presses Yes.
        QApplication::setStyle(styleBefore);
        QVERIFY(!yes);
        QCOMPARE(shownText, asked);
        QVERIFY2(loss.isEmpty(), qPrintable(style + ": " + loss));
    }
    SetRegisterCodePage(QString());
}

// Supplies main with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source file.
QTEST_MAIN(TstTransferOutcome)
#include "tst_transferoutcome.moc"

// The parameter editor's transfers against the simulated register through a
// pseudo-terminal: the read, the send as a read-modify-write over the image
// the register holds, the retries, refusals and time-outs, and the clock.

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "link/BlockCodes.h"
#include "link/CodePage.h"
#include "support/LinkBench.h"
#include "link/PagedTransfer.h"
#include "link/ParamBlock.h"
#include "parameters/frmPara.h"
#include "support/MsgRecorder.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

using Fault = SimRegister::Fault;

namespace {

// Room for a busy machine where a reply is expected; short where none comes.
constexpr int kTimeoutMs = 2000;
constexpr int kSilentMs = 30;
// A wait or pause only Stop can end: one that Stop failed to end would hang
// the test until Qt Test's watchdog fails it.
constexpr int kDayMs = 24 * 3600 * 1000;

int le32(const QByteArray& b, int offset)
{
    return int(quint32(quint8(b[offset])) | quint32(quint8(b[offset + 1])) << 8
               | quint32(quint8(b[offset + 2])) << 16 | quint32(quint8(b[offset + 3])) << 24);
}

// Requests and data blocks the register received, as 'R' and 'D'.
QString traffic(const SimRegister& sim)
{
    QString t;
    for (const QByteArray& f : sim.frames())
        t += f.size() > 5 && quint8(f[2]) == 0x09 ? 'D' : (quint8(f[2]) == 0x08 ? 'R' : 'C');
    return t;
}

// The register's own page: bytes the PC never writes carry marks, and a
// few fields hold the register's values.
QByteArray registerPage()
{
    QByteArray page(4096, char(0x5A));
    for (int i = 1600; i < 4096; ++i)
        page[i] = char(i % 251);
    page[0] = char(0x11);
    page[200] = char(0x42);
    const auto put32 = [&page](int offset, int v) {
        for (int k = 0; k < 4; ++k)
            page[offset + k] = char((v >> (8 * k)) & 0xFF);
    };
    put32(56, 7);        // machine number
    put32(32, 12);       // cashiers
    put32(92, 1750);     // tax 17.50 %
    put32(152, 57600);   // serial rate
    for (int i = 0; i < 42; ++i)
        page[280 + i] = ' ';
    for (int i = 0; i < 42; ++i)
        page[323 + i] = ' ';
    page.replace(280, 5, "Hello");
    page[322] = 0;
    page[365] = 0;
    for (int i = 0; i < 10; ++i)
        page[1363 + i] = 0;
    return page;
}

// Every row of `table`, its values joined, to tell whether anything changed.
QString rows(const QString& table)
{
    QSqlQuery q = db::Query("SELECT * FROM " + table);
    QStringList all;
    while (q.next()) {
        QStringList values;
        for (int c = 0; c < q.record().count(); ++c)
            values << q.value(c).toString();
        all << values.join(',');
    }
    return all.join('\n');
}

} // namespace

class TstParamTransfers : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        bench = std::make_unique<LinkBench>(kTimeoutMs);
        frmPara::SetStagePauseMs(0);
        bench->sim.setBlock(CMD_PARAMS, registerPage());
    }
    void cleanup()
    {
        bench.reset();
        frmPara::SetStagePauseMs(1000);
    }

    void readFillsTableAndWindow()
    {
        MsgRecorder msgs;
        frmPara w;
        child<QLineEdit>(w, "txtNoteHead2")->setText("typed, not saved");
        click(&w, "cmdUpload");
        QCOMPARE(msgs.lastText(), GetMessage(MSG_READ_SUCCEEDED));
        QCOMPARE(msgs.asked.last().icon, QMessageBox::Information);
        QCOMPARE(traffic(bench->sim), QString("R"));
        QCOMPARE(Sql("SELECT MachineNumber FROM params").toInt(), 7);
        QCOMPARE(child<QLineEdit>(w, "txtMachineNumber")->text(), QString("7"));
        QCOMPARE(child<QLineEdit>(w, "txtNoteHead1")->text(), QString("Hello"));
        QCOMPARE(child<QLineEdit>(w, "txtNoteHead2")->text(), QString(""));
        QCOMPARE(Sql("SELECT NoteHead2 IS NULL FROM params").toInt(), 0);
        QCOMPARE(child<QLineEdit>(w, "txtTaxDefaultValue")->text(), QString("17.5"));
        QCOMPARE(child<QComboBox>(w, "cboUART_BPS")->currentIndex(), 1);
        QCOMPARE(gTaxDefault, 17.5);
        QVERIFY(w.cmdUpload->isEnabled() && w.SSTab1->isEnabled());
    }

    void sendIsReadModifyWrite()
    {
        MsgRecorder msgs;
        frmPara::SetStagePauseMs(1000);
        frmPara w;
        child<QLineEdit>(w, "txtMachineNumber")->setText("9");
        child<QLineEdit>(w, "txtNoteHead1")->setText("Shop");
        w.show();
        // A close asked during the pause, with the port shut, is refused too.
        bool portOpen = true, stayed = false;
        atFrame(bench->sim, 1, [&] {
            QTimer::singleShot(400, [&] {
                portOpen = MSComm1().isOpen();
                w.close();
                stayed = w.isVisible();
            });
        });
        QElapsedTimer clock;
        clock.start();
        click(&w, "cmdDownload");
        QVERIFY(clock.elapsed() >= 1000);  // the pause between the read and the send
        QVERIFY(!portOpen);
        QVERIFY(stayed);
        QCOMPARE(msgs.asked.first().text, GetMessage(MSG_PORT_STILL_OPEN));
        QCOMPARE(msgs.lastText(), GetMessage(MSG_TRANSFER_SUCCEEDED));
        QCOMPARE(traffic(bench->sim), QString("RD"));
        const QByteArray sent = bench->sim.received(CMD_PARAMS).value(0);
        QCOMPARE(sent.size(), 4096);
        QCOMPARE(le32(sent, 56), 9);
        QCOMPARE(sent.mid(280, 5), QByteArray("Shop "));
        // What the PC does not write goes back as the register sent it.
        const QByteArray page = registerPage();
        QCOMPARE(sent.mid(0, 8), page.mid(0, 8));
        QCOMPARE(sent.mid(156, 124), page.mid(156, 124));
        QCOMPARE(sent.mid(1598), page.mid(1598));
        // The read of the send refreshed only the image: the saved row stays.
        QCOMPARE(Sql("SELECT MachineNumber FROM params").toInt(), 9);
        QCOMPARE(Sql("SELECT count(*) FROM params_all").toInt(), 1);
    }

    void silentRegister_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("expected");
        QTest::newRow("send") << "cmdDownload" << QString(31, 'R');
        QTest::newRow("read") << "cmdUpload" << QString(31, 'R');
    }
    void silentRegister()
    {
        QFETCH(QString, button);
        QFETCH(QString, expected);
        MsgRecorder msgs;
        frmPara w;
        bench->sim.setFault(Fault::Silent);
        SetReplyTimeoutMs(kSilentMs);
        click(&w, qPrintable(button));
        QCOMPARE(traffic(bench->sim), expected);
        QCOMPARE(msgs.asked.size(), 1);
        QCOMPARE(msgs.lastText(), GetMessage(MSG_READ_TIMEOUT));
        QCOMPARE(msgs.asked.last().icon, QMessageBox::Critical);
        QVERIFY(w.cmdDownload->isEnabled() && w.SSTab1->isEnabled());
        QVERIFY(!MSComm1().isOpen());
    }

    void blockNeverAcknowledged()
    {
        MsgRecorder msgs;
        frmPara w;
        bench->sim.setAcks(0x55, 0x0B);  // a reply the link does not handle
        // Each read gets the room a busy machine needs; only the block's
        // acknowledgement, which never comes, is waited for briefly. The
        // port is shut after every wait, and the wait after a read is the
        // block's.
        QObject scope;
        connect(&MSComm1(), &QIODevice::aboutToClose, &scope, [this] {
            const QList<QByteArray> frames = bench->sim.frames();
            const bool afterRead = !frames.isEmpty() && quint8(frames.last()[2]) == 0x08;
            SetReplyTimeoutMs(afterRead ? 300 : kTimeoutMs);
        });
        click(&w, "cmdDownload");
        QString expected;
        for (int i = 0; i < 31; ++i)
            expected += "RD";
        QCOMPARE(traffic(bench->sim), expected);
        QCOMPARE(msgs.lastText(), GetMessage(MSG_TRANSFER_TIMEOUT));
    }

    void errorReplyAtTheLastAttemptShowsItsText()
    {
        MsgRecorder msgs;
        frmPara w;
        bench->sim.setFault(Fault::Refuse, 0x03);
        click(&w, "cmdUpload");
        QCOMPARE(traffic(bench->sim), QString(31, 'R'));
        QCOMPARE(msgs.lastText(), GetMessage(111213));
        QCOMPARE(Sql("SELECT count(*) FROM params").toInt(), 0);
    }

    void sendSucceedsAtTheLastAttempt()
    {
        MsgRecorder msgs;
        frmPara w;
        bench->sim.setAcks(0x01, 0x0B);  // every block refused...
        // ...until the 30th: the port is shut after each read and each refusal.
        QObject scope;
        atClose(&scope, 60, [this] { bench->sim.setAcks(0x02, 0x0B); });
        click(&w, "cmdDownload");
        QCOMPARE(bench->sim.received(CMD_PARAMS).size(), 31);
        QCOMPARE(msgs.asked.size(), 1);
        QCOMPARE(msgs.lastText(), GetMessage(MSG_TRANSFER_SUCCEEDED));
    }

    void readSucceedsAtTheLastAttempt()
    {
        MsgRecorder msgs;
        frmPara w;
        bench->sim.setFault(Fault::Silent);
        SetReplyTimeoutMs(kSilentMs);
        QObject scope;
        atClose(&scope, 30, [this] {
            bench->sim.setFault(Fault::None);
            SetReplyTimeoutMs(kTimeoutMs);
        });
        click(&w, "cmdUpload");
        QCOMPARE(traffic(bench->sim), QString(31, 'R'));
        QCOMPARE(msgs.lastText(), GetMessage(MSG_READ_SUCCEEDED));
        QCOMPARE(child<QLineEdit>(w, "txtMachineNumber")->text(), QString("7"));
    }

    void refusedSaveSendsNothing()
    {
        MsgRecorder msgs;
        frmPara w;
        child<QLineEdit>(w, "txtCashierTotal")->clear();
        click(&w, "cmdDownload");
        QCOMPARE(msgs.asked.size(), 1);
        QCOMPARE(msgs.lastText(), GetMessage(111162));
        QVERIFY(bench->sim.frames().isEmpty());
        QVERIFY(w.cmdDownload->isEnabled() && w.SSTab1->isEnabled());
    }

    void versionRenewedBeforeTheRun()
    {
        MsgRecorder msgs;
        frmPara w;
        QVERIFY(child<QWidget>(w, "chkCopyBill")->isEnabled());
        db::Exec("UPDATE info SET ver = 401");
        click(&w, "cmdUpload");
        QCOMPARE(gRegisterVersion, 100401);
        QVERIFY(!child<QWidget>(w, "chkCopyBill")->isEnabled());
        db::Exec("UPDATE info SET ver = 'x'");
        child<QLineEdit>(w, "txtAdminPwd")->setText("1234");  // the register's held letters
        msgs.asked.clear();
        click(&w, "cmdDownload");
        QCOMPARE(msgs.asked.size(), 1);
        QCOMPARE(msgs.asked.last().icon, QMessageBox::Critical);
        QVERIFY(env().log().contains("frmPara_cmdDownload_Click"));
        QVERIFY(bench->sim.frames().size() == 1);
        QVERIFY(w.cmdDownload->isEnabled());
    }

    void windowLockedAndNotClosableDuringARun()
    {
        MsgRecorder msgs;
        frmPara w;
        w.show();
        bench->sim.setFault(Fault::Silent);
        SetReplyTimeoutMs(kSilentMs);
        // The second attempt waits until it is looked at.
        QObject scope;
        atClose(&scope, 1, [] { SetReplyTimeoutMs(kTimeoutMs); });
        bool locked = false, stayed = false;
        atFrame(bench->sim, 2, [&] {
            locked = !w.SSTab1->isEnabled() && !w.cmdModify->isEnabled() && !w.cmdExit->isEnabled()
                && !w.cmdUpdateTime->isEnabled();
            w.close();
            stayed = w.isVisible();
            bench->sim.setFault(Fault::None);
            SetReplyTimeoutMs(kTimeoutMs);
        });
        click(&w, "cmdUpload");
        QVERIFY(locked);
        QVERIFY(stayed);
        QCOMPARE(msgs.asked.first().text, GetMessage(MSG_PORT_STILL_OPEN));
        QCOMPARE(msgs.lastText(), GetMessage(MSG_READ_SUCCEEDED));
        QVERIFY(w.cmdModify->isEnabled() && w.SSTab1->isEnabled());
    }

    void sendAsksBeforeTextsLoseCharacters_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("lost");  // characters code page 1252 lacks
        QTest::addColumn<bool>("yes");
        QTest::newRow("header line, sent") << "txtNoteHead1" << QString::fromUtf8("面包店") << true;
        QTest::newRow("name on the tax page, sent") << "txtPrice3" << QString::fromUtf8("ภาษี") << true;
        QTest::newRow("header line, not sent") << "txtNoteHead1" << QString::fromUtf8("面包店") << false;
    }
    // As the item, key and offer sends do: asked before the read that begins
    // the send; No leaves the register and the window as they were.
    void sendAsksBeforeTextsLoseCharacters()
    {
        QFETCH(QString, box);
        QFETCH(QString, lost);
        QFETCH(bool, yes);
        MsgRecorder msgs;
        gLang = LANG_ENGLISH;
        SetRegisterCodePage("windows-1252");
        frmPara w;
        child<QLineEdit>(w, box)->setText(lost);
        msgs.answers = {yes ? QMessageBox::Yes : QMessageBox::No};
        click(&w, "cmdDownload");
        QCOMPARE(traffic(bench->sim), QString(yes ? "RD" : ""));
        QCOMPARE(msgs.asked.size(), yes ? 2 : 1);
        QCOMPARE(msgs.asked[0].icon, QMessageBox::Warning);
        QCOMPARE(msgs.asked[0].defaultButton, QMessageBox::No);
        QCOMPARE(msgs.asked[0].text, AppMessage(MSG_TEXT_WOULD_BE_LOST).arg(1).arg(RegisterCodePage())
                                         + "\n\nParameters " + lost + "\n\n" + AppMessage(MSG_SEND_ANYWAY));
        // Said before, not again after the send.
        if (yes)
            QCOMPARE(msgs.asked[1].text, GetMessage(MSG_TRANSFER_SUCCEEDED));
        QVERIFY(bench->env.log().contains("Parameters " + lost));
        QVERIFY(w.cmdDownload->isEnabled() && w.SSTab1->isEnabled());
        SetRegisterCodePage(QString());
    }

    void waitShowsStageAndAttempt_data()
    {
        QTest::addColumn<bool>("send");
        QTest::addColumn<int>("stage");
        QTest::newRow("read") << false << int(MSG_STAGE_READ_PARAMS);
        // A send's silent register is met in its first stage, the read.
        QTest::newRow("send") << true << int(MSG_STAGE_READ_PARAMS);
    }
    // Up to 31 attempts of 5 s: the window says what it waits for.
    void waitShowsStageAndAttempt()
    {
        QFETCH(bool, send);
        QFETCH(int, stage);
        MsgRecorder msgs;
        frmPara w;
        auto* caption = child<QLabel>(w, "lblProgress");
        bench->sim.setFault(Fault::Silent);
        SetReplyTimeoutMs(kSilentMs);
        QString atThird;
        bool readable = false;
        // The third attempt waits until it is looked at.
        QObject scope;
        atClose(&scope, 2, [] { SetReplyTimeoutMs(kTimeoutMs); });
        atFrame(bench->sim, 3, [&] {
            atThird = caption->text();
            readable = caption->isEnabled();
            bench->sim.setFault(Fault::None);
        });
        click(&w, send ? "cmdDownload" : "cmdUpload");
        QCOMPARE(atThird, GetMessage(stage) + "  (" + AppMessage(MSG_TRANSFER_ATTEMPT).arg(3).arg(31) + ")");
        QVERIFY(readable);
        QCOMPARE(msgs.lastText(), GetMessage(send ? MSG_TRANSFER_SUCCEEDED : MSG_READ_SUCCEEDED));
        // Nothing is waited for any more.
        QCOMPARE(caption->text(), QString());
    }

    void stopEndsTheRun_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("reg");      // how the register behaves
        // Stop once the register has this many frames; 0: when the reply
        // begins; -1: in the pause once the read's port is shut.
        QTest::addColumn<int>("stopAtFrame");
        QTest::addColumn<QString>("expected"); // what the register received
        QTest::addColumn<int>("caption");
        QTest::addColumn<bool>("imageRead");   // the send's read stage stored a whole image
        QTest::newRow("read, waiting") << "cmdUpload" << "silent" << 1 << "R" << int(MSG_PARAMS_READ_STOPPED)
                                       << false;
        QTest::newRow("read, the reply half arrived")
            << "cmdUpload" << "slow" << 0 << "R" << int(MSG_PARAMS_READ_STOPPED) << false;
        QTest::newRow("send, waiting for the read")
            << "cmdDownload" << "silent" << 1 << "R" << int(MSG_PARAMS_SEND_STOPPED) << false;
        QTest::newRow("send, the read half arrived")
            << "cmdDownload" << "slow" << 0 << "R" << int(MSG_PARAMS_SEND_STOPPED) << false;
        QTest::newRow("send, pausing before the block")
            << "cmdDownload" << "answers" << -1 << "R" << int(MSG_PARAMS_SEND_STOPPED) << true;
        QTest::newRow("send, waiting for the confirmation")
            << "cmdDownload" << "never confirms" << 2 << "RD" << int(MSG_PARAMS_SEND_UNCONFIRMED) << true;
    }
    // A register that does not answer was retried for minutes with every
    // button off: Stop ends the run at once during a wait or the pause,
    // stores nothing of a read it cut short, says what was left undone and
    // leaves the window ready to close or to try again.
    void stopEndsTheRun()
    {
        QFETCH(QString, button);
        QFETCH(QString, reg);
        QFETCH(int, stopAtFrame);
        QFETCH(QString, expected);
        QFETCH(int, caption);
        QFETCH(bool, imageRead);
        MsgRecorder msgs;
        frmPara::SetStagePauseMs(reg == "answers" ? kDayMs : 0);
        SetReplyTimeoutMs(kDayMs);
        db::Exec("INSERT INTO params_all (param_str) VALUES ('1,2,3')");
        frmPara w;
        w.show();
        QCoreApplication::processEvents();
        const QSize size = w.size();
        click(&w, "cmdModify");  // the row a send stores first is there already
        msgs.asked.clear();
        const QString params = rows("params");
        auto* stop = w.findChild<QPushButton*>("cmdStop");
        QVERIFY(stop);
        QVERIFY(stop->isHidden());
        if (reg == "silent")
            bench->sim.setFault(Fault::Silent);
        else if (reg == "slow")
            bench->sim.setFault(Fault::Slow, 64);  // 4101 bytes in 2 ms steps
        else if (reg == "never confirms")
            bench->sim.setAcks(0x55, 0x0B);  // a reply the link does not handle
        bool onlyStop = false;
        QSize sizeDuring;
        bool pressed = false;
        const auto pressStop = [&] {
            if (pressed)
                return;
            pressed = true;
            const bool usable = stop->isVisible() && stop->isEnabled();
            onlyStop = usable && !w.cmdExit->isEnabled() && !w.SSTab1->isEnabled();
            sizeDuring = w.size();
            click(&w, "cmdStop");
            // A Stop that cannot be pressed fails the test below, not by a hang.
            if (!usable)
                StopTransfer();
        };
        QObject scope;
        if (stopAtFrame > 0)
            atFrame(bench->sim, stopAtFrame, [&] { QTimer::singleShot(0, &scope, pressStop); });
        else if (stopAtFrame < 0)
            // Pressed once the close has returned: the pause follows it.
            connect(&MSComm1(), &QIODevice::aboutToClose, &scope, [&] { QTimer::singleShot(0, &scope, pressStop); });
        else
            connect(CommEvents::instance(), &CommEvents::commEvent, &w, pressStop);
        click(&w, qPrintable(button));
        QVERIFY(pressed);
        QVERIFY(onlyStop);
        QCOMPARE(traffic(bench->sim), expected);
        QVERIFY(msgs.asked.isEmpty());  // a stop is no failure to report
        auto* label = child<QLabel>(w, "lblProgress");
        QCOMPARE(label->text(), GetMessage(caption));
        // The window keeps its size, and the caption is whole.
        QCoreApplication::processEvents();
        QCOMPARE(sizeDuring, size);
        QCOMPARE(w.size(), size);
        QVERIFY(label->width() >= QFontMetrics(label->font()).horizontalAdvance(label->text()));
        QCOMPARE(rows("params"), params);
        QCOMPARE(rows("params_all") == "1,2,3", !imageRead);
        QVERIFY(!MSComm1().isOpen());
        QVERIFY(stop->isHidden());
        QVERIFY(w.cmdUpload->isEnabled() && w.cmdDownload->isEnabled() && w.cmdExit->isEnabled()
                && w.SSTab1->isEnabled());

        // Tried again with the register answering, the run goes through.
        disconnect(CommEvents::instance(), nullptr, &w, nullptr);
        bench->sim.setLogger({});
        bench->sim.setFault(Fault::None);
        bench->sim.setAcks(0x02, 0x0B);
        SetReplyTimeoutMs(kTimeoutMs);
        frmPara::SetStagePauseMs(0);
        click(&w, qPrintable(button));
        QCOMPARE(msgs.lastText(), GetMessage(button == "cmdUpload" ? MSG_READ_SUCCEEDED : MSG_TRANSFER_SUCCEEDED));
        QCOMPARE(child<QLabel>(w, "lblProgress")->text(), QString());
        click(&w, "cmdExit");
        QVERIFY(!w.isVisible());
    }

    void stopAgainInTheNextRun_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("next");
        QTest::newRow("read, then read") << "cmdUpload" << "cmdUpload";
        QTest::newRow("read, then send") << "cmdUpload" << "cmdDownload";
        QTest::newRow("send, then read") << "cmdDownload" << "cmdUpload";
        QTest::newRow("send, then send") << "cmdDownload" << "cmdDownload";
    }
    // Stop serves every run: after one Stop the next read or send shows it
    // enabled again, and it ends that run as soon as the first attempt.
    void stopAgainInTheNextRun()
    {
        QFETCH(QString, first);
        QFETCH(QString, next);
        MsgRecorder msgs;
        SetReplyTimeoutMs(kDayMs);
        bench->sim.setFault(Fault::Silent);
        frmPara w;
        w.show();
        auto* stop = w.findChild<QPushButton*>("cmdStop");
        QVERIFY(stop);
        QString expected;
        for (const QString& button : {first, next}) {
            bool pressable = false;
            atFrame(bench->sim, 1, [&] {
                pressable = stop->isVisible() && stop->isEnabled();
                click(&w, "cmdStop");
                // A Stop that cannot be pressed fails the test below, not by a hang.
                if (!pressable)
                    StopTransfer();
            });
            click(&w, qPrintable(button));
            QVERIFY2(pressable, qPrintable(button + " after a stop"));
            expected += 'R';
            QCOMPARE(traffic(bench->sim), expected);
            QVERIFY(msgs.asked.isEmpty());
            QCOMPARE(child<QLabel>(w, "lblProgress")->text(),
                     GetMessage(button == "cmdUpload" ? MSG_PARAMS_READ_STOPPED : MSG_PARAMS_SEND_STOPPED));
            QVERIFY(stop->isHidden());
            QVERIFY(!MSComm1().isOpen());
            QVERIFY(w.cmdUpload->isEnabled() && w.cmdDownload->isEnabled() && w.cmdExit->isEnabled());
        }
        bench->sim.setLogger({});
    }

    void stopWithTheReply_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("reply");       // Stop in the round that handles this reply
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("message");     // 0: none, the caption says it stopped
        QTest::newRow("read") << "cmdUpload" << 1 << "R" << int(MSG_READ_SUCCEEDED);
        QTest::newRow("send, the register's block") << "cmdDownload" << 1 << "R" << 0;
        QTest::newRow("send, the confirmation") << "cmdDownload" << 2 << "RD" << int(MSG_TRANSFER_SUCCEEDED);
    }
    // Stop pressed as the reply is handled ends the run after that request:
    // a read that arrived whole counts and fills the window, a block the
    // register confirmed is sent, and the send's read goes no further.
    void stopWithTheReply()
    {
        QFETCH(QString, button);
        QFETCH(int, reply);
        QFETCH(QString, expected);
        QFETCH(int, message);
        MsgRecorder msgs;
        frmPara w;
        int replies = 0;
        // After the link's own handler: the reply is handled in this round.
        connect(&MSComm1(), &QSerialPort::readyRead, &w, [&] {
            if (gDone && gErr.isEmpty() && ++replies == reply)
                click(&w, "cmdStop");
        });
        click(&w, qPrintable(button));
        QCOMPARE(replies, reply);
        QCOMPARE(traffic(bench->sim), expected);
        if (message) {
            QCOMPARE(msgs.asked.size(), 1);
            QCOMPARE(msgs.lastText(), GetMessage(message));
            QCOMPARE(child<QLabel>(w, "lblProgress")->text(), QString());
        } else {
            QVERIFY(msgs.asked.isEmpty());
            QCOMPARE(child<QLabel>(w, "lblProgress")->text(), GetMessage(MSG_PARAMS_SEND_STOPPED));
        }
        if (button == "cmdUpload")
            QCOMPARE(child<QLineEdit>(w, "txtMachineNumber")->text(), QString("7"));
    }

    void clock_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("silent");
        QTest::addColumn<int>("frames");
        QTest::addColumn<int>("message");  // 0: only the question
        QTest::newRow("no") << false << false << 0 << 0;
        QTest::newRow("set") << true << false << 1 << 111415;
        QTest::newRow("no reply") << true << true << 1 << int(MSG_TRANSFER_TIMEOUT);
    }
    void clock()
    {
        QFETCH(bool, yes);
        QFETCH(bool, silent);
        QFETCH(int, frames);
        QFETCH(int, message);
        MsgRecorder msgs;
        msgs.answers << (yes ? QMessageBox::Yes : QMessageBox::No);
        if (silent) {
            bench->sim.setFault(Fault::Silent);
            SetReplyTimeoutMs(kSilentMs);
        }
        frmPara w;
        const QDateTime before = QDateTime::currentDateTime();
        click(&w, "cmdUpdateTime");
        QCOMPARE(msgs.asked.first().text, GetMessage(111414));
        QCOMPARE(msgs.asked.first().defaultButton, QMessageBox::Yes);
        QCOMPARE(bench->sim.clockFrames().size(), frames);
        QCOMPARE(msgs.asked.size(), message ? 2 : 1);
        if (message)
            QCOMPARE(msgs.lastText(), GetMessage(message));
        if (frames) {
            const QByteArray f = bench->sim.clockFrames().first();
            QCOMPARE(f.size(), 10);
            const int year = quint8(f[3]) | quint8(f[4]) << 8;
            QVERIFY(year == before.date().year() || year == before.date().year() + 1);
        }
        QVERIFY(!MSComm1().isOpen());
        QVERIFY(w.cmdUpdateTime->isEnabled());
    }

private:
    const TestEnv& env() const { return bench->env; }
    std::unique_ptr<LinkBench> bench;
};

QTEST_MAIN(TstParamTransfers)
#include "tst_paramtransfers.moc"

// Database files a user chooses (System > Select database) or backs up to,
// as they come about: left in the middle of a change, with odd files beside
// them, written by another program, of another program's layout.
#include "app/DbFileWindows.h"
#include "app/Startup.h"
#include "app/Windows.h"
#include "app/frmCommSet.h"
#include "app/frmLogin.h"
#include "app/frmMain.h"
#include "core/CodePages.h"
#include "core/Database.h"
#include "core/DbFiles.h"
#include "core/DbUpgrade.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "link/CodePage.h"
#include "platform/WindowRegistry.h"
#include "support/DbPeer.h"
#include "support/Mount.h"
#include "support/MsgRecorder.h"
#include "support/OrdinaryUser.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace {

// Chooses `path` in the database switch and presses Open.
void choose(MsgRecorder& rec, const QString& path)
{
    frmSelectDb w;
    rec.files << path;
    click(&w, "Command1");
    click(&w, "cmdSave");
}

// 5,000 items at a price of 1.00 each.
const char* const kFiveThousandItems =
    "DELETE FROM plu;"
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5000)"
    "INSERT INTO plu (id, name, price) SELECT printf('%06d', x), printf('Item %d', x), 1.0 FROM n";

// Every user of the folder is another, and a log named in a message is
// never to be moved, renamed or deleted.
bool advisesMovingTheLog(const QString& text)
{
    for (const char* word : {"move", "delete", "rename", "remov", "移", "删", "刪", "重命名", "déplac", "supprim",
                             "renomm", "chuyển", "xóa", "đổi tên", "منتقل", "حذف", "ย้าย", "ลบ"}) {
        if (text.contains(QString::fromUtf8(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Opens the other end of a named pipe for writing until `done`, so an open
// that blocked on it comes back and the test fails instead of hanging.
class PipeUnblocker {
public:
    explicit PipeUnblocker(const QString& fifo)
        : mThread([this, name = QFile::encodeName(fifo)] {
              QElapsedTimer since;
              since.start();
              while (!mDone) {
                  if (since.elapsed() > 3000) {
                      const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                      if (fd >= 0)
                          ::close(fd);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              }
          })
    {
    }
    ~PipeUnblocker()
    {
        mDone = true;
        mThread.join();
    }

private:
    std::atomic<bool> mDone{false};
    std::thread mThread;
};

} // namespace

class TstDbFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterAllWindows(); }
    void ownUnfinishedChange_data();
    void ownUnfinishedChange();
    void anotherDatabasesLogGivesNoCopy();
    void recoveredCopyThatCannotBeWritten();
    void logMessagesNeverAdviseMovingIt();
    void chosenFileLeftovers_data();
    void chosenFileLeftovers();
    void leftoverUnderTheRealName();
    void oddCompanions_data();
    void oddCompanions();
    void judgeChosenFile_data();
    void judgeChosenFile();
    void fileInUse_data();
    void fileInUse();
    void fileWrittenDuringTheLook();
    void inspectionIsImmutable();
    void chosenFileNotWritable_data();
    void chosenFileNotWritable();
    void settingsTableOfAnotherLayout_data();
    void settingsTableOfAnotherLayout();
    void unknownStoredCodePage_data();
    void unknownStoredCodePage();
    void backupOntoACompanionReachedAnotherWay_data();
    void backupOntoACompanionReachedAnotherWay();
    void backupFreeSpaceCountsEveryPage();
};

void TstDbFiles::chosenFileLeftovers_data()
{
    QTest::addColumn<QString>("leftover");  // what lies beside the chosen file
    QTest::addColumn<QString>("suffix");    // of the log the refusal names; empty: accepted
    QTest::newRow("write-ahead log of another file") << "foreign wal" << "-wal";
    QTest::newRow("write-ahead log of another page size and tables") << "alien wal" << "-wal";
    QTest::newRow("hot journal of another file") << "hot journal" << "-journal";
    QTest::newRow("shared memory alone") << "shm" << "";
    QTest::newRow("empty write-ahead log") << "empty wal" << "";
}

// A chosen file is only looked at until it is accepted: a log that another
// copy left beside it is named and refused, and no byte of any file moves.
void TstDbFiles::chosenFileLeftovers()
{
    QFETCH(QString, leftover);
    QFETCH(QString, suffix);
    TestEnv env;
    MsgRecorder rec;
    db::Exec("INSERT INTO depart (id, name) VALUES (9, 'home')");
    QVERIFY(QDir().mkpath(env.file("chosen")));
    QVERIFY(QDir().mkpath(env.file("other")));
    const QString chosen = env.copyDatabase("chosen/shop.db");
    const QString other = env.file("other/shop.db");
    const bool wal = leftover != "hot journal";
    if (wal)
        QCOMPARE(peer(chosen, "PRAGMA journal_mode = WAL"), QString("wal"));
    QCOMPARE(peer(chosen, "INSERT INTO plu (id, name) VALUES ('111', 'Own item')"), QString());

    // The other copy, written by a program that never closed it.
    if (leftover == "alien wal") {
        QVERIFY(peerLeaves(other, "PRAGMA page_size = 1024; PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;"
                                  "CREATE TABLE foreign_items (code, name);"
                                  "INSERT INTO foreign_items VALUES (222, 'Foreign item')"));
    } else {
        env.copyDatabase("other/shop.db");
        if (wal) {
            QCOMPARE(peer(other, "PRAGMA journal_mode = WAL"), QString("wal"));
            QVERIFY(peerLeaves(other, "PRAGMA wal_autocheckpoint = 0;"
                                      "INSERT INTO plu (id, name) VALUES ('222', 'Foreign item')"));
        } else {
            QCOMPARE(peer(other, "INSERT INTO plu (id, name) VALUES ('222', 'Foreign item')"), QString());
            // More than the cache holds: the open transaction spills into
            // the file, and its journal is hot.
            QVERIFY(peerLeaves(other, "PRAGMA cache_size = 10; BEGIN;"
                                      "WITH RECURSIVE n(x) AS (SELECT 1000 UNION ALL SELECT x + 1 FROM n WHERE x < 1400)"
                                      "INSERT INTO plu (id, name) SELECT x, printf('%0500d', x) FROM n"));
        }
    }
    if (leftover == "shm") {
        QVERIFY(QFile::copy(other + "-shm", chosen + "-shm"));
    } else if (leftover == "empty wal") {
        QFile empty(chosen + "-wal");
        QVERIFY(empty.open(QIODevice::WriteOnly));
    } else {
        QVERIFY(QFile::copy(other + suffix, chosen + suffix));
        QVERIFY(QFileInfo(chosen + suffix).size() > 0);
    }
    const QStringList files{chosen,           chosen + "-wal",    chosen + "-journal",
                            chosen + "-shm",  env.file("qev.db"), env.file("qev.db-wal")};
    const auto before = hashes(files);

    frmSelectDb w;
    rec.files << chosen;
    click(&w, "Command1");
    click(&w, "cmdSave");
    if (!suffix.isEmpty()) {
        // Refused, with the offer of a copy, which No declines.
        QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" + GetMessage(MSG_DB_LEFTOVER).arg(chosen, chosen + suffix) +
                                     "\n\n" + GetMessage(MSG_DB_OFFER_RECOVERY).arg(chosen));
        QCOMPARE(rec.asked.last().buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(rec.asked.last().defaultButton, QMessageBox::No);
        QCOMPARE(hashes(files), before);
        QCOMPARE(gDbPath, env.file("qev.db"));
        QCOMPARE(dbLocks(env.dir()), 2);
        QCOMPARE(Sql("SELECT name FROM depart WHERE id = 9").toString(), QString("home"));
        // Moved away, the same file is taken.
        QVERIFY(QFile::remove(chosen + suffix));
        click(&w, "cmdSave");
    }
    QCOMPARE(gDbPath, chosen);
    QCOMPARE(Sql("SELECT name FROM plu WHERE id = '111'").toString(), QString("Own item"));
    QCOMPARE(Sql("SELECT count(*) FROM plu WHERE id = '222'").toInt(), 0);
}

void TstDbFiles::chosenFileNotWritable_data()
{
    QTest::addColumn<bool>("folder");  // the folder cannot be written, else the file
    QTest::newRow("read-only file") << false;
    QTest::newRow("read-only folder") << true;
}

// Every store into such a file would fail: refused at the switch, saying
// which of the two cannot be written.
void TstDbFiles::chosenFileNotWritable()
{
    QFETCH(bool, folder);
    TestEnv env;
    MsgRecorder rec;
    db::Exec("INSERT INTO depart (id, name) VALUES (9, 'home')");
    QVERIFY(QDir().mkpath(env.file("cd")));
    const QString chosen = env.copyDatabase("cd/shop.db");
    const QString locked = folder ? env.file("cd") : chosen;
    const QFile::Permissions writable = QFile::permissions(locked);
    QVERIFY(QFile::setPermissions(locked, writable & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup |
                                                       QFile::WriteOther)));
    auto restore = qScopeGuard([&] { QFile::setPermissions(locked, writable); });
    const QStringList files{chosen, chosen + "-journal", env.file("qev.db"), env.file("qev.db-wal")};
    const auto before = hashes(files);
    {
        OrdinaryUser user;
        if (!user.active())
            QSKIP("Root's capabilities cannot be set aside here, and root may write any file.");
        frmSelectDb w;
        rec.files << chosen;
        click(&w, "Command1");
        click(&w, "cmdSave");
    }
    const QString why = folder ? GetMessage(MSG_DB_FOLDER_READ_ONLY).arg(chosen, QFileInfo(chosen).canonicalPath())
                               : GetMessage(MSG_DB_FILE_READ_ONLY).arg(chosen);
    QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" + why);
    QCOMPARE(gDbPath, env.file("qev.db"));
    QCOMPARE(hashes(files), before);
    QCOMPARE(Sql("SELECT name FROM depart WHERE id = 9").toString(), QString("home"));
    QVERIFY(env.log().contains("frmSelectDb_cmdSave_Click"));
}

void TstDbFiles::ownUnfinishedChange_data()
{
    QTest::addColumn<QString>("change");  // what the killed program was writing
    // More than its cache holds: the open transaction spills into the file,
    // and its journal is hot.
    QTest::newRow("5,000 items replaced by 3,000")
        << "PRAGMA cache_size = 10; BEGIN; DELETE FROM plu;"
           "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000)"
           "INSERT INTO plu (id, name, price) SELECT printf('N%05d', x), printf('%0200d', x), 2.0 FROM n";
    QTest::newRow("every price raised, 3,000 of 5,000 done")
        << "PRAGMA cache_size = 10; BEGIN; UPDATE plu SET price = 1.1, name = printf('%0200d', rowid) WHERE rowid <= 3000";
}

// A file whose own writer was killed in the middle of a change: refused with
// every byte kept, and with the user's Yes a copy takes the change back out
// of the log; the file and its log stay as they were.
void TstDbFiles::ownUnfinishedChange()
{
    QFETCH(QString, change);
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("shop");
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = env.copyDatabase("shop/shop.db");
    const QString journal = chosen + "-journal";
    QCOMPARE(peer(chosen, kFiveThousandItems), QString());
    QVERIFY(peerLeaves(chosen, change));
    QVERIFY(QFileInfo(journal).size() > 0);
    const auto before = hashes({chosen, journal});

    rec.answers << QMessageBox::No;
    choose(rec, chosen);
    QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" + GetMessage(MSG_DB_LEFTOVER).arg(chosen, journal) + "\n\n" +
                                 GetMessage(MSG_DB_OFFER_RECOVERY).arg(chosen));
    QCOMPARE(gDbPath, env.file("qev.db"));
    QCOMPARE(hashes({chosen, journal}), before);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"shop.db", "shop.db-journal"}));

    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    const QString recovered = folder + "/shop (recovered).db";
    QCOMPARE(rec.lastText(), RecoveredNotice(recovered));
    QCOMPARE(gDbPath, recovered);
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 5000);
    QCOMPARE(Sql("SELECT count(*) FROM plu WHERE price = 1.0 AND name = 'Item ' || CAST(id AS INTEGER)").toInt(), 5000);
    QCOMPARE(Sql("PRAGMA integrity_check").toString(), QString("ok"));
    QCOMPARE(hashes({chosen, journal}), before);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"shop (recovered).db", "shop.db", "shop.db-journal"}));

    // Again: a name nothing has yet.
    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    QCOMPARE(gDbPath, folder + "/shop (recovered 2).db");
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 5000);
    QCOMPARE(hashes({chosen, journal}), before);
}

// Another database's hot journal beside the chosen file: the copy it makes
// is not a whole database of this layout, and nothing is left behind.
void TstDbFiles::anotherDatabasesLogGivesNoCopy()
{
    TestEnv env;
    MsgRecorder rec;
    QVERIFY(QDir().mkpath(env.file("shop")));
    QVERIFY(QDir().mkpath(env.file("other")));
    const QString chosen = env.copyDatabase("shop/shop.db");
    const QString other = env.file("other/stock.db");
    QVERIFY(peerLeaves(other, "PRAGMA page_size = 1024; CREATE TABLE foreign_items (code, name);"
                              "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000)"
                              "INSERT INTO foreign_items SELECT x, printf('%0300d', x) FROM n"));
    QVERIFY(peerLeaves(other, "PRAGMA cache_size = 10; BEGIN; UPDATE foreign_items SET name = 'changed'"));
    QVERIFY(QFileInfo(other + "-journal").size() > 0);
    QVERIFY(QFile::copy(other + "-journal", chosen + "-journal"));
    const auto before = folderState(env.file("shop"));

    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    QCOMPARE(rec.lastText(),
             GetMessage(111464) + "\n" + GetMessage(MSG_DB_NOT_RECOVERED).arg(chosen, chosen + "-journal"));
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    QCOMPARE(folderState(env.file("shop")), before);
    QCOMPARE(gDbPath, env.file("qev.db"));
}

// A folder that cannot take the copy: said with the system's reason, and
// nothing is left behind.
void TstDbFiles::recoveredCopyThatCannotBeWritten()
{
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("shop");
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = env.copyDatabase("shop/shop.db");
    QVERIFY(peerLeaves(chosen, "PRAGMA cache_size = 10; BEGIN;"
                               "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000)"
                               "INSERT INTO plu (id, name) SELECT x, printf('%0300d', x) FROM n"));
    const auto before = folderState(folder);
    const QFile::Permissions writable = QFile::permissions(folder);
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup));
    auto restore = qScopeGuard([&] { QFile::setPermissions(folder, writable); });
    {
        OrdinaryUser user;
        if (!user.active())
            QSKIP("Root's capabilities cannot be set aside here, and root may write any folder.");
        rec.answers << QMessageBox::Yes;
        choose(rec, chosen);
    }
    QCOMPARE(rec.lastText(), GetMessage(MSG_DB_RECOVERY_FAILED).arg(chosen, QString::fromLocal8Bit(std::strerror(EACCES))));
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    QCOMPARE(gDbPath, env.file("qev.db"));
    restore.dismiss();
    QVERIFY(QFile::setPermissions(folder, writable));
    QCOMPARE(folderState(folder), before);
}

// A log beside a file may hold the rest of the file's own change: no text
// about it, in any language, says to move, rename or delete it.
void TstDbFiles::logMessagesNeverAdviseMovingIt()
{
    TestEnv env;
    for (int lang = 1; lang <= 7; ++lang) {
        for (int msg : {MSG_DB_LEFTOVER, MSG_DB_OFFER_RECOVERY, MSG_DB_NOT_RECOVERED, MSG_DB_RECOVERY_FAILED,
                        MSG_DB_RECOVERY_NO_SPACE}) {
            const QString text = GetMessage(msg, lang);
            QVERIFY2(!text.isEmpty(), qPrintable(QString("%1 in language %2").arg(msg).arg(lang)));
            QVERIFY2(!advisesMovingTheLog(text), qPrintable(text));
        }
    }
}

// A link in another folder to a file whose real folder holds another copy's
// write-ahead log: SQLite names the log after the real file, and so does the
// refusal; the other copy's item never reaches the open database.
void TstDbFiles::leftoverUnderTheRealName()
{
    TestEnv env;
    MsgRecorder rec;
    QVERIFY(QDir().mkpath(env.file("real")));
    QVERIFY(QDir().mkpath(env.file("links")));
    QVERIFY(QDir().mkpath(env.file("other")));
    const QString real = env.copyDatabase("real/shop.db");
    const QString other = env.copyDatabase("other/shop.db");
    const QString link = env.file("links/shop.db");
    QVERIFY(QFile::link(real, link));
    QCOMPARE(peer(other, "PRAGMA journal_mode = WAL"), QString("wal"));
    QVERIFY(peerLeaves(other, "PRAGMA wal_autocheckpoint = 0; INSERT INTO plu (id, name) VALUES ('222', 'Foreign item')"));
    QVERIFY(QFile::copy(other + "-wal", real + "-wal"));
    const auto before = hashes({real, real + "-wal"});

    choose(rec, link);
    QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" + GetMessage(MSG_DB_LEFTOVER).arg(link, real + "-wal") +
                                 "\n\n" + GetMessage(MSG_DB_OFFER_RECOVERY).arg(link));
    QCOMPARE(gDbPath, env.file("qev.db"));
    QCOMPARE(Sql("SELECT count(*) FROM plu WHERE id = '222'").toInt(), 0);
    QCOMPARE(hashes({real, real + "-wal"}), before);
    QCOMPARE(QDir(env.file("links")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({"shop.db"}));
}

void TstDbFiles::oddCompanions_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("what");  // what lies there under that name
    QTest::addColumn<int>("why");       // the message saying what it is
    QTest::newRow("-journal a named pipe") << "-journal" << "pipe" << MSG_COMPANION_PIPE;
    QTest::newRow("-journal a link to nothing") << "-journal" << "dangling link" << MSG_COMPANION_LINK_TO_NOTHING;
    QTest::newRow("empty -journal with mode 000") << "-journal" << "mode 000" << MSG_COMPANION_NOT_WRITABLE;
    QTest::newRow("empty -journal of another user") << "-journal" << "another user's" << MSG_COMPANION_NOT_WRITABLE;
    QTest::newRow("empty -wal of another user") << "-wal" << "another user's" << MSG_COMPANION_NOT_WRITABLE;
    QTest::newRow("-wal a link to a device") << "-wal" << "device link" << MSG_COMPANION_DEVICE;
    QTest::newRow("-shm a folder") << "-shm" << "folder" << MSG_COMPANION_FOLDER;
    QTest::newRow("-shm a named pipe") << "-shm" << "pipe" << MSG_COMPANION_PIPE;
    QTest::newRow("-shm a link to a device") << "-shm" << "device link" << MSG_COMPANION_DEVICE;
}

// Whatever lies under a log's name that SQLite could not use as one is
// refused at once, naming it and why: nothing blocks on it, nothing is
// created beside the file, and the open database stays.
void TstDbFiles::oddCompanions()
{
    QFETCH(QString, suffix);
    QFETCH(QString, what);
    QFETCH(int, why);
    TestEnv env;
    MsgRecorder rec;
    QVERIFY(QDir().mkpath(env.file("cd")));
    const QString chosen = env.copyDatabase("cd/shop.db");
    const QString companion = chosen + suffix;
    const QByteArray name = QFile::encodeName(companion);
    if (what == "pipe") {
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    } else if (what == "dangling link") {
        QVERIFY(QFile::link(env.file("gone/shop.db-journal"), companion));
    } else if (what == "device link") {
        QVERIFY(QFile::link("/dev/null", companion));
    } else if (what == "folder") {
        QVERIFY(QDir().mkpath(companion));
    } else {
        QFile empty(companion);
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        if (what == "mode 000") {
            QCOMPARE(::chmod(name.constData(), 0), 0);
        } else if (::chown(name.constData(), 65534, 65534) != 0) {
            QSKIP("Only root gives a file to another user.");
        }
    }
    const QStringList before = QDir(env.file("cd")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const bool ownedElsewhere = what == "mode 000" || what == "another user's";
    {
        PipeUnblocker unblock(companion);
        OrdinaryUser user;
        if (ownedElsewhere && !user.active())
            QSKIP("Root's capabilities cannot be set aside here, and root may write any file.");
        QElapsedTimer took;
        took.start();
        choose(rec, chosen);
        // A blocked open would have waited for the pipe's other end.
        QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));
    }
    QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" +
                                 GetMessage(MSG_DB_ODD_COMPANION).arg(chosen, companion, GetMessage(why)));
    QCOMPARE(QDir(env.file("cd")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QCOMPARE(gDbPath, env.file("qev.db"));
    QVERIFY(env.log().contains("frmSelectDb_cmdSave_Click"));
}

void TstDbFiles::judgeChosenFile_data()
{
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<QString>("companions");  // suffix:kind:size:writable, comma-separated
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<int>("verdict");  // DatabaseRefused::Why, -1 accepted
    QTest::addColumn<QString>("named");  // the companion the refusal names
    QTest::newRow("nothing beside it") << false << "" << true << true << -1 << "";
    QTest::newRow("empty logs and shared memory") << false << "-journal:0:0:1,-wal:0:0:1,-shm:0:32768:1" << true << true
                                                  << -1 << "";
    QTest::newRow("in use, with its live log") << true << "-journal:0:4096:1" << true << true
                                               << int(DatabaseRefused::InUse) << "";
    QTest::newRow("a log to play") << false << "-wal:0:4096:1" << true << true << int(DatabaseRefused::Leftover)
                                   << "-wal";
    QTest::newRow("a log before an odd shared memory") << false << "-shm:2:0:0,-journal:0:512:0" << true << true
                                                       << int(DatabaseRefused::Leftover) << "-journal";
    QTest::newRow("a pipe") << false << "-journal:2:0:0" << true << true << int(DatabaseRefused::OddCompanion)
                            << "-journal";
    QTest::newRow("an empty log it may not write") << false << "-wal:0:0:0" << true << true
                                                   << int(DatabaseRefused::OddCompanion) << "-wal";
    QTest::newRow("shared memory it may not write") << false << "-shm:0:32768:0" << true << true
                                                    << int(DatabaseRefused::OddCompanion) << "-shm";
    QTest::newRow("odd companion before a read-only file") << false << "-shm:1:0:0" << false << true
                                                           << int(DatabaseRefused::OddCompanion) << "-shm";
    QTest::newRow("read-only file") << false << "" << false << false << int(DatabaseRefused::FileReadOnly) << "";
    QTest::newRow("read-only folder") << false << "-shm:0:0:1" << true << false
                                      << int(DatabaseRefused::FolderReadOnly) << "";
}

// The decision alone, from the facts a switch gathers.
void TstDbFiles::judgeChosenFile()
{
    QFETCH(bool, inUse);
    QFETCH(QString, companions);
    QFETCH(bool, fileWritable);
    QFETCH(bool, folderWritable);
    QFETCH(int, verdict);
    QFETCH(QString, named);
    ChosenFileFacts facts;
    facts.inUse = inUse;
    facts.fileWritable = fileWritable;
    facts.folderWritable = folderWritable;
    facts.folder = "/shop";
    for (const QString& c : companions.split(',', Qt::SkipEmptyParts)) {
        const QStringList f = c.split(':');
        CompanionFacts companion;
        companion.path = "/shop/shop.db" + f[0];
        companion.kind = CompanionFacts::Kind(f[1].toInt());
        companion.size = f[2].toLongLong();
        companion.writable = f[3] == "1";
        companion.log = f[0] != "-shm";
        facts.companions << companion;
    }
    const std::optional<DatabaseRefused> refused = JudgeChosenFile(facts);
    QCOMPARE(refused ? int(refused->why) : -1, verdict);
    if (!named.isEmpty())
        QCOMPARE(refused->file, "/shop/shop.db" + named);
}

void TstDbFiles::fileInUse_data()
{
    QTest::addColumn<QString>("mode");  // the journal mode the other program writes in
    QTest::addColumn<QString>("work");  // what it holds open
    QTest::newRow("in the middle of a big change") << "delete"
                                                   << "PRAGMA cache_size = 10; BEGIN IMMEDIATE;"
                                                      "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                                                      "WHERE x < 3000) INSERT INTO plu (id, name) "
                                                      "SELECT printf('N%05d', x), printf('%0200d', x) FROM n";
    QTest::newRow("write-ahead log, between its changes") << "wal"
                                                          << "PRAGMA wal_autocheckpoint = 0;"
                                                             "INSERT INTO plu (id, name) VALUES ('333', 'Peer item')";
}

// A file that another program has open for writing is refused as in use,
// never as damaged and never as a leftover log; once that program has
// closed it, it is taken.
void TstDbFiles::fileInUse()
{
    QFETCH(QString, mode);
    QFETCH(QString, work);
    TestEnv env;
    MsgRecorder rec;
    QVERIFY(QDir().mkpath(env.file("shared")));
    const QString chosen = env.copyDatabase("shared/shop.db");
    QCOMPARE(peer(chosen, "PRAGMA journal_mode = " + mode), mode);
    {
        PeerAtWork writer(chosen, work, "--hold");
        QVERIFY(writer.ready());
        QVERIFY(QFileInfo(chosen + (mode == "wal" ? "-wal" : "-journal")).size() > 0);
        choose(rec, chosen);
        QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" + GetMessage(MSG_DB_IN_USE).arg(chosen));
        QCOMPARE(gDbPath, env.file("qev.db"));
        QVERIFY(writer.finish());
    }
    const int boxes = rec.asked.size();
    choose(rec, chosen);
    QCOMPARE(rec.asked.size(), boxes);
    QCOMPARE(gDbPath, chosen);
}

// Another program writes the file again and again while it is chosen: each
// try is refused as in use or taken, and a healthy file is never called
// damaged, whatever half of a change the look came upon.
void TstDbFiles::fileWrittenDuringTheLook()
{
    TestEnv env;
    MsgRecorder rec;
    QVERIFY(QDir().mkpath(env.file("busy")));
    const QString chosen = env.copyDatabase("busy/shop.db");
    QCOMPARE(peer(chosen, kFiveThousandItems), QString());
    PeerAtWork writer(chosen, "PRAGMA cache_size = 10; UPDATE plu SET price = price + 1", "--loop");
    QVERIFY(writer.ready());
    const QString own = env.file("qev.db");
    int inUse = 0;
    for (int i = 0; i < 20; ++i) {
        const int boxes = rec.asked.size();
        choose(rec, chosen);
        if (rec.asked.size() == boxes) {
            // Taken between two of its changes.
            QCOMPARE(gDbPath, chosen);
            SwitchDatabase(own);
            continue;
        }
        QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" + GetMessage(MSG_DB_IN_USE).arg(chosen));
        ++inUse;
    }
    QVERIFY(inUse > 0);
    QVERIFY(writer.finish());
}

// Looking changes nothing: a file in write-ahead-log mode of a newer program,
// with nothing beside it, is refused and its folder holds it alone (a
// read-only open that is not immutable would make its -wal and -shm).
void TstDbFiles::inspectionIsImmutable()
{
    TestEnv env;
    MsgRecorder rec;
    QVERIFY(QDir().mkpath(env.file("newer")));
    const QString chosen = env.copyDatabase("newer/shop.db");
    QCOMPARE(peer(chosen, "PRAGMA journal_mode = WAL"), QString("wal"));
    QCOMPARE(peer(chosen, QString("PRAGMA user_version = %1").arg(db::CurrentSchemaVersion() + 1)), QString());
    const QStringList alone{"shop.db"};
    QCOMPARE(QDir(env.file("newer")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), alone);
    const auto before = hashes({chosen});
    choose(rec, chosen);
    QCOMPARE(rec.lastText(), AppMessage(MSG_DATABASE_NEWER) + "\n" +
                                 GetMessage(MSG_DB_VERSION)
                                     .arg(chosen)
                                     .arg(db::CurrentSchemaVersion() + 1)
                                     .arg(db::CurrentSchemaVersion()));
    QCOMPARE(QDir(env.file("newer")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), alone);
    QCOMPARE(hashes({chosen}), before);
}

void TstDbFiles::settingsTableOfAnotherLayout_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<int>("reason");
    QTest::newRow("settings without its key on name")
        << "DROP TABLE settings; CREATE TABLE settings (name TEXT, value TEXT);"
           "INSERT INTO settings VALUES ('RegisterCodePage', '936'), ('DefaultManagerPwd', '470213')"
        << MSG_DB_LACKS_KEY;
    QTest::newRow("no settings table") << "DROP TABLE settings" << MSG_DB_LACKS_TABLE;
    QTest::newRow("a view named settings")
        << "DROP TABLE settings; CREATE VIEW settings AS SELECT 'RegisterCodePage' AS name, '936' AS value"
        << MSG_DB_LACKS_TABLE;
}

// Another program's file whose settings table cannot take a value by name
// is refused by the layout check, at the switch and at start, naming the
// table, instead of failing at the first value it stores.
void TstDbFiles::settingsTableOfAnotherLayout()
{
    QFETCH(QString, sql);
    QFETCH(int, reason);
    TestEnv env;
    MsgRecorder rec;
    const QString chosen = env.copyDatabase("other.db");
    QCOMPARE(peer(chosen, "BEGIN; " + sql + "; COMMIT"), QString());
    const QString why = GetMessage(reason).arg(chosen, "settings", "name");
    choose(rec, chosen);
    QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" + why);
    QCOMPARE(gDbPath, env.file("qev.db"));

    db::Close();
    QCOMPARE(peer(env.file("qev.db"), "BEGIN; " + sql + "; COMMIT"), QString());
    rec.asked.clear();
    std::unique_ptr<frmMain> w(Main([](frmLogin&) { QFAIL("no login with a file of another layout"); }));
    QVERIFY(!w);
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(rec.asked[0].text, "Data file path is failed, please check file install path!\n" +
                                    GetMessage(reason).arg(env.file("qev.db"), "settings", "name"));
}

void TstDbFiles::unknownStoredCodePage_data()
{
    QTest::addColumn<QString>("stored");  // an SQL expression
    QTest::addColumn<QString>("shown");   // as the message quotes it
    const QString ellipsis(QChar(0x2026));
    QTest::newRow("65001") << "'65001'" << "65001";
    QTest::newRow("utf-8") << "'utf-8'" << "utf-8";
    QTest::newRow("abc") << "'abc'" << "abc";
    QTest::newRow("-1") << "'-1'" << "-1";
    QTest::newRow("1 MB of text") << "replace(hex(zeroblob(524288)), '0', 'x')" << QString(40, 'x') + ellipsis;
}

// A stored code page the program does not know is said, with the one used
// for now, and kept until the user saves Communication settings: in the own
// file at start and in a chosen file at the switch.
void TstDbFiles::unknownStoredCodePage()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    TestEnv env;
    MsgRecorder rec;
    const int lang = LANG_ENGLISH;
    const int first = FirstCodePage(QLocale::system(), lang);
    const QString chosen = env.copyDatabase("chosen.db");
    const QString update = "UPDATE settings SET value = " + stored + " WHERE name = 'RegisterCodePage'";
    QCOMPARE(peer(chosen, update), QString());
    db::Exec(update);
    const QString value = Sql("SELECT " + stored).toString();
    db::Close();
    SetRegisterCodePage("windows-1258");

    std::unique_ptr<frmMain> w(Main([&](frmLogin& l) {
        child<QComboBox>(&l, "cboLanguage")->setCurrentIndex(lang);
        child<QComboBox>(&l, "cboModel")->setCurrentIndex(2);
        click(&l, "cmdOK");
    }));
    QVERIFY(w);
    w->hide();
    const QString notice = GetMessage(MSG_CODE_PAGE_STORED_UNKNOWN).arg(shown, CodePageLabel(first));
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(rec.lastText(), notice);
    QCOMPARE(rec.asked.last().icon, QMessageBox::Warning);
    QCOMPARE(RegisterCodePage(), CodePageName(first));
    QCOMPARE(StoredRegisterCodePageText(), value);
    QVERIFY(env.log().contains("CodePage_ApplyRegisterCodePage"));

    // Saving Communication settings stores the code page shown.
    {
        frmCommSet comm;
        QCOMPARE(child<QComboBox>(&comm, "cboCodePage")->currentData().toInt(), first);
        click(&comm, "cmdSave");
    }
    QCOMPARE(StoredRegisterCodePageText(), QString::number(first));

    // The chosen file's value is said at the switch and kept.
    SetRegisterCodePage("windows-1258");
    choose(rec, chosen);
    QCOMPARE(gDbPath, chosen);
    QCOMPARE(rec.lastText(), notice);
    QCOMPARE(RegisterCodePage(), CodePageName(first));
    QCOMPARE(StoredRegisterCodePageText(), value);
}

void TstDbFiles::backupOntoACompanionReachedAnotherWay_data()
{
    QTest::addColumn<bool>("bindMount");  // else a symbolic link to the folder
    QTest::newRow("folder mounted at another path") << true;
    QTest::newRow("link to the folder") << false;
}

// SQLite deletes or rewrites the open file's logs: a backup onto one is
// refused whatever path leads to its folder.
void TstDbFiles::backupOntoACompanionReachedAnotherWay()
{
    QFETCH(bool, bindMount);
    TestEnv env;
    MsgRecorder rec;
    const QString other = env.file("elsewhere");
    std::unique_ptr<Mount> mount;
    if (bindMount) {
        mount = Mount::folder(env.dir(), other);
        if (!mount->mounted())
            QSKIP("Only root mounts a folder at another path.");
    } else {
        QVERIFY(QFile::link(env.dir(), other));
    }
    db::Exec("INSERT INTO depart (id, name) VALUES (9, 'home')");
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const QString target = other + "/qev.db" + suffix;
        QVERIFY2(IsOpenDatabaseFile(target), suffix);
        QVERIFY_THROWS_EXCEPTION(QevError, BackupDatabase(target));
        frmBackupDb w;
        rec.files << target;
        click(&w, "Command1");
        QCOMPARE(w.txtFileName->text(), QString());
    }
    // Another file in that folder is no companion.
    QVERIFY(!IsOpenDatabaseCompanion(other + "/backup.db-journal"));
    QCOMPARE(peer(env.file("qev.db"), "SELECT name FROM depart WHERE id = 9"), QString("home"));
}

// The free-space check counts every page of the copy: a disk one page short
// is refused before anything is written, with both sizes.
void TstDbFiles::backupFreeSpaceCountsEveryPage()
{
    TestEnv env;
    MsgRecorder rec;
    const qint64 pageSize = Sql("PRAGMA page_size").toLongLong();
    const qint64 needed = Sql("PRAGMA page_count").toLongLong() * pageSize;
    const QString folder = env.file("small");
    const auto disk = Mount::memoryDisk(folder, needed - pageSize);
    if (!disk->mounted())
        QSKIP("Only root mounts a disk of a given size.");
    struct statvfs room;
    QCOMPARE(::statvfs(QFile::encodeName(folder).constData(), &room), 0);
    const qint64 available = qint64(room.f_bavail) * qint64(room.f_frsize);
    if (available != needed - pageSize)
        QSKIP("The memory disk does not offer exactly its size.");
    frmBackupDb w;
    rec.files << folder + "/backup.db";
    click(&w, "Command1");
    click(&w, "cmdSave");
    QCOMPARE(rec.lastText(), GetMessage(111463) + "\n" + NoSpaceReason(BackupNoSpace(needed, available, folder)));
    QVERIFY(rec.lastText().contains(SizeText(needed)));
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

QTEST_MAIN(TstDbFiles)
#include "tst_dbfiles.moc"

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
#include "core/ConfinedVfs.h"
#include "core/Database.h"
#include "core/DbFiles.h"
#include "core/DbUpgrade.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Regional.h"
#include "core/Settings.h"
#include "link/CodePage.h"
#include "platform/SheetReader.h"
#include "platform/XlsxWriter.h"
#include "platform/WindowRegistry.h"
#include "support/DbPeer.h"
#include "support/FolderWatch.h"
#include "support/Mount.h"
#include "support/MsgRecorder.h"
#include "support/SelectDb.h"
#include "support/OrdinaryUser.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QtEndian>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

namespace {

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

// Tells whether anything opened a named pipe for reading while it lives,
// and gives such an open its other end at once, so an open that would
// block comes back and the test fails instead of hanging. A writer's open
// that does not wait succeeds only while the pipe has a reader, one
// blocked in its open too.
class PipeUnblocker {
public:
    explicit PipeUnblocker(const QString& fifo)
        : mThread([this, name = QFile::encodeName(fifo)] {
              while (!mDone) {
                  struct stat st;
                  if (::stat(name.constData(), &st) == 0 && S_ISFIFO(st.st_mode)) {
                      const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
                      if (fd >= 0) {
                          mOpened = true;
                          ::close(fd);
                      }
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~PipeUnblocker()
    {
        mDone = true;
        mThread.join();
    }
    bool opened() const { return mOpened; }

private:
    std::atomic<bool> mDone{false};
    std::atomic<bool> mOpened{false};
    std::thread mThread;
};

// A change over the chosen file and another file attached to it, its writer
// killed as SQLite deletes the super-journal: both files hold the change
// and each journal names the super-journal. Returns the super-journal.
QString twoFileCrash(const QString& chosen, const QString& other)
{
    const QString sql = QString("PRAGMA cache_size = 10; ATTACH '%1' AS other; BEGIN;"
                                "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 500)"
                                "INSERT INTO plu (id, name) SELECT printf('N%05d', x), printf('%0200d', x) FROM n;"
                                "INSERT INTO other.plu (id, name) VALUES ('1', 'Other item'); COMMIT")
                            .arg(other);
    QProcess p;
    p.start(QStringLiteral(QEV_DBPEER), {chosen, sql, "--die-at-super-journal"});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    const QFileInfo file(chosen);
    const QStringList found = file.dir().entryList({file.fileName() + "-mj*"}, QDir::Files);
    return found.size() == 1 ? file.dir().filePath(found.first()) : QString();
}

const QByteArray kJournalMagic("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8);

// Rewrites the super-journal's name at the end of `journal` as SQLite would
// have written `name` there.
bool pointSuperJournalAt(const QString& journal, const QByteArray& name)
{
    QFile f(journal);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    if (!bytes.endsWith(kJournalMagic))
        return false;
    const uchar* end = reinterpret_cast<const uchar*>(bytes.constData()) + bytes.size();
    const quint32 length = qFromBigEndian<quint32>(end - 16);
    bytes.truncate(bytes.size() - 16 - int(length));
    quint32 sum = 0;
    for (char c : name)
        sum += quint32(qint32(c));
    bytes += name;
    uchar tail[8];
    qToBigEndian<quint32>(quint32(name.size()), tail);
    qToBigEndian<quint32>(sum, tail + 4);
    bytes += QByteArray(reinterpret_cast<const char*>(tail), 8) + kJournalMagic;
    return f.resize(0) && f.seek(0) && f.write(bytes) == bytes.size();
}

// What a file is and holds, without reading a pipe or a file of gigabytes.
// A file outside the shop's folder for a log to name: a letter in the
// user's documents, a named pipe there, or the open qev.db. Empty when it
// could not be made.
QString victimFile(const TestEnv& env, const QString& kind)
{
    if (kind == "qev.db")
        return env.file("qev.db");
    if (kind == "pipe") {
        const QString pipe = env.file("documents/pipe");
        return ::mkfifo(QFile::encodeName(pipe).constData(), 0644) == 0 ? pipe : QString();
    }
    const QString letter = env.file("documents/letter.txt");
    QFile f(letter);
    return f.open(QIODevice::WriteOnly) && f.write("Dear customer, ...\n") > 0 ? letter : QString();
}

QString fileState(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return "absent";
    QString state = QString("mode %1 inode %2 size %3 modified %4.%5")
                        .arg(st.st_mode)
                        .arg(st.st_ino)
                        .arg(st.st_size)
                        .arg(st.st_mtim.tv_sec)
                        .arg(st.st_mtim.tv_nsec);
    if (S_ISREG(st.st_mode) && st.st_size < (64 << 20))
        state += " " + hashes({path}).value(path);
    return state;
}

// The hot journal of another database, made at `file` by a writer killed in
// the middle of a change; empty when it could not be made. A copy of a
// chosen file made with it is no whole database of this layout.
QString anotherDatabasesJournal(const QString& file)
{
    const bool made = QDir().mkpath(QFileInfo(file).path()) &&
                      peerLeaves(file, "PRAGMA page_size = 1024; CREATE TABLE foreign_items (code, name);"
                                       "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000)"
                                       "INSERT INTO foreign_items SELECT x, printf('%0300d', x) FROM n") &&
                      peerLeaves(file, "PRAGMA cache_size = 10; BEGIN; UPDATE foreign_items SET name = 'changed'");
    return made && QFileInfo(file + "-journal").size() > 0 ? file + "-journal" : QString();
}

// Waits until a change made now on the disk of `file` gets a later change
// time than the one `file` shows: the kernel's clock for these times moves
// in steps of a few milliseconds.
bool waitForChangeTimePast(const QString& file)
{
    struct stat seen;
    if (::stat(QFile::encodeName(file).constData(), &seen) != 0)
        return false;
    const QByteArray probe = QFile::encodeName(QFileInfo(file).dir().filePath(".clock-probe"));
    for (;;) {
        const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        struct stat now;
        const bool stamped = fd >= 0 && ::write(fd, "x", 1) == 1 && ::fstat(fd, &now) == 0;
        if (fd >= 0)
            ::close(fd);
        if (!stamped)
            return false;
        if (now.st_ctim.tv_sec > seen.st_ctim.tv_sec ||
            (now.st_ctim.tv_sec == seen.st_ctim.tv_sec && now.st_ctim.tv_nsec > seen.st_ctim.tv_nsec))
            return ::unlink(probe.constData()) == 0;
    }
}

// The journal header's claim of the file's size in pages before the change.
bool setInitialPages(const QString& journal, quint32 pages)
{
    QFile f(journal);
    uchar bytes[4];
    qToBigEndian<quint32>(pages, bytes);
    return f.open(QIODevice::ReadWrite) && f.seek(16) && f.write(reinterpret_cast<const char*>(bytes), 4) == 4;
}

} // namespace

class TstDbFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterAllWindows(); }
    void ownUnfinishedChange_data();
    void ownUnfinishedChange();
    void anotherDatabasesLogGivesNoCopy();
    void journalNamingASuperJournal_data();
    void journalNamingASuperJournal();
    void copyReachesNothingOutsideItsFolder_data();
    void copyReachesNothingOutsideItsFolder();
    void journalClaimingMorePages_data();
    void journalClaimingMorePages();
    void changedBetweenOfferAndYes_data();
    void changedBetweenOfferAndYes();
    void logSQLiteWouldNotPlay_data();
    void logSQLiteWouldNotPlay();
    void recoveredCopyRefused_data();
    void recoveredCopyRefused();
    void recoveredCopyThatCannotBeWritten();
    void logMessagesNeverAdviseMovingIt();
    void chosenFileLeftovers_data();
    void chosenFileLeftovers();
    void leftoverUnderTheRealName();
    void oddCompanions_data();
    void oddCompanions();
    void companionRepointedMeanwhile_data();
    void companionRepointedMeanwhile();
    void workbookRepointedMeanwhile();
    void judgeChosenFile_data();
    void judgeChosenFile();
    void fileInUse_data();
    void fileInUse();
    void fileWrittenDuringTheLook();
    void fileChosenWithoutProc_data();
    void fileChosenWithoutProc();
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
    void backupWithoutProcSaysWhy();
    void freeSpaceSizesInTheInterfaceLanguage_data();
    void freeSpaceSizesInTheInterfaceLanguage();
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
    const QString chosen = env.copyDatabase("shop/shop.db");
    const QString journal = anotherDatabasesJournal(env.file("other/stock.db"));
    QVERIFY(!journal.isEmpty());
    QVERIFY(QFile::copy(journal, chosen + "-journal"));
    const auto before = folderState(env.file("shop"));

    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    QCOMPARE(rec.lastText(),
             GetMessage(111464) + "\n" + GetMessage(MSG_DB_NOT_RECOVERED).arg(chosen, chosen + "-journal"));
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    QCOMPARE(folderState(env.file("shop")), before);
    QCOMPARE(gDbPath, env.file("qev.db"));
}

void TstDbFiles::journalNamingASuperJournal_data()
{
    QTest::addColumn<QString>("victim");  // the file the journal names as its super-journal
    QTest::newRow("the super-journal its writer left") << "left";
    QTest::newRow("a letter in the user's documents") << "letter";
    QTest::newRow("the chosen file itself") << "chosen";
    QTest::newRow("its own journal") << "journal";
    QTest::newRow("the open qev.db by its full path") << "qev.db";
    QTest::newRow("qev.db by its bare name, in the working folder") << "bare qev.db";
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a file of 1.5 GB") << "big";
}

// A journal of a change over several files (which this program never makes)
// names a super-journal that SQLite, playing it, opens, reads whole and
// deletes wherever it is: refused at Yes before anything is copied, naming
// the log; the named file keeps every byte, and nothing is left.
void TstDbFiles::journalNamingASuperJournal()
{
    QFETCH(QString, victim);
    TestEnv env;
    MsgRecorder rec;
    for (const char* folder : {"shop", "other", "documents"})
        QVERIFY(QDir().mkpath(env.file(folder)));
    const QString chosen = env.copyDatabase("shop/shop.db");
    const QString journal = chosen + "-journal";
    const QString superJournal = twoFileCrash(chosen, env.copyDatabase("other/stock.db"));
    QVERIFY(!superJournal.isEmpty());
    QVERIFY(QFileInfo(journal).size() > 0);

    QString named;
    if (victim == "left") {
        named = superJournal;
    } else if (victim == "chosen") {
        named = chosen;
    } else if (victim == "journal") {
        named = journal;
    } else if (victim == "big") {
        named = env.file("documents/big");
        QFile big(named);
        QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(qint64(1536) << 20));
    } else {
        named = victimFile(env, victim == "bare qev.db" ? "qev.db" : victim);
        QVERIFY(!named.isEmpty());
    }
    QVERIFY(pointSuperJournalAt(journal, victim == "bare qev.db" ? QByteArray("qev.db") : QFile::encodeName(named)));
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 0);
    const QString cwd = QDir::currentPath();
    auto back = qScopeGuard([&] { QDir::setCurrent(cwd); });
    if (victim == "bare qev.db")
        QVERIFY(QDir::setCurrent(env.dir()));
    const QString victimBefore = fileState(named);
    const auto shopBefore = folderState(env.file("shop"));
    const QStringList own{env.file("qev.db"), env.file("qev.db-wal")};
    const auto ownBefore = hashes(own);

    std::optional<PipeUnblocker> unblock;
    if (victim == "pipe")
        unblock.emplace(named);
    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    QVERIFY(!unblock || !unblock->opened());
    unblock.reset();
    QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" + GetMessage(MSG_DB_SUPER_JOURNAL).arg(chosen, journal));
    QCOMPARE(fileState(named), victimBefore);
    QCOMPARE(folderState(env.file("shop")), shopBefore);
    QCOMPARE(hashes(own), ownBefore);
    QCOMPARE(gDbPath, env.file("qev.db"));
    QCOMPARE(dbLocks(env.dir()), 2);
    QCOMPARE(Sql("SELECT count(*) FROM plu WHERE id = 'N00001'").toInt(), 0);
}

void TstDbFiles::copyReachesNothingOutsideItsFolder_data()
{
    QTest::addColumn<QString>("victim");
    QTest::newRow("a letter in another folder") << "letter";
    QTest::newRow("the open qev.db") << "qev.db";
    QTest::newRow("a named pipe") << "pipe";
    QTest::newRow("a way up out of the folder") << "up";
}

// The copy's connection, whatever its log names, opens, finds and deletes
// nothing outside its folder: SQLite plays the copy as if the super-journal
// were gone (the change over both files counts as done, and the copy holds
// its 500 items), and the file named keeps every byte.
void TstDbFiles::copyReachesNothingOutsideItsFolder()
{
    QFETCH(QString, victim);
    TestEnv env;
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 0);
    for (const char* folder : {"shop", "other", "documents", "private"})
        QVERIFY(QDir().mkpath(env.file(folder)));
    const QString chosen = env.copyDatabase("shop/shop.db");
    QVERIFY(!twoFileCrash(chosen, env.copyDatabase("other/stock.db")).isEmpty());
    const QString copy = env.file("private/copy.db");
    QVERIFY(QFile::copy(chosen, copy));
    QVERIFY(QFile::copy(chosen + "-journal", copy + "-journal"));
    const QString named = victimFile(env, victim);
    QVERIFY(!named.isEmpty());
    QVERIFY(pointSuperJournalAt(copy + "-journal", QFile::encodeName(victim == "up" ? env.file("private/../documents/letter.txt") : named)));
    const QString before = fileState(named);
    const QStringList outside{env.dir(), env.file("documents"), env.file("shop")};
    QMap<QString, QStringList> entries;
    for (const QString& folder : outside)
        entries[folder] = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    std::optional<PipeUnblocker> unblock;
    if (victim == "pipe")
        unblock.emplace(named);
    {
        const ConfinedVfs confined(env.file("private"));
        QSqlDatabase conn = db::OpenSide("confined", copy, confined.name());
        QSqlQuery q(conn);
        // Had SQLite found the file the log names, it would have taken the
        // change back out of the copy.
        QVERIFY(q.exec("SELECT count(*) FROM plu WHERE id LIKE 'N%'") && q.next());
        QCOMPARE(q.value(0).toInt(), 500);
        // Its temporary files too are made in the folder.
        QVERIFY(q.exec("PRAGMA temp_store = FILE"));
        QVERIFY(q.exec("CREATE TEMP TABLE items (name)"));
        QVERIFY(q.exec("PRAGMA temp.cache_size = 5"));
        QVERIFY(q.exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000)"
                       "INSERT INTO items SELECT printf('%0300d', x) FROM n"));
        QStringList temporary;
        for (const QString& fd : QDir("/proc/self/fd").entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            char target[4096];
            const ssize_t n = ::readlink(QFile::encodeName("/proc/self/fd/" + fd).constData(), target, sizeof target);
            const QString file = QFile::decodeName(QByteArray(target, n > 0 ? int(n) : 0));
            if (file.contains("etilqs_") || file.contains("/.temp-"))
                temporary << file;
        }
        QVERIFY(!temporary.isEmpty());
        for (const QString& file : temporary)
            QVERIFY2(file.startsWith(env.file("private") + "/"), qPrintable(file));
        q.finish();
        conn.close();
    }
    QSqlDatabase::removeDatabase("confined");
    QVERIFY(!unblock || !unblock->opened());
    unblock.reset();
    QCOMPARE(fileState(named), before);
    for (const QString& folder : outside)
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries[folder]);
    QCOMPARE(dbLocks(env.dir()), 2);
}

void TstDbFiles::journalClaimingMorePages_data()
{
    QTest::addColumn<int>("pageSize");  // 0: the file's own
    QTest::addColumn<qint64>("extra");  // pages claimed past what the file and the records hold; -1: as written
    QTest::newRow("as its writer wrote it") << 0 << qint64(-1);
    QTest::newRow("one page more than file and records hold") << 0 << qint64(1);
    QTest::newRow("2^31-1 pages") << 0 << qint64(0x7fffffff);
    // With pages of 1 KiB, the 8 bytes each record holds beside its page add
    // up to pages of their own: records of a page's size alone would seem to
    // hold more.
    QTest::newRow("1 KiB pages, exactly as many as file and records hold") << 1024 << qint64(0);
    QTest::newRow("1 KiB pages, one page more than file and records hold") << 1024 << qint64(1);
}

// A copy is never bigger than the file and its log together can give: each
// page past the file's end must come from a record of the journal, a record
// being its page, its page number and its checksum.
void TstDbFiles::journalClaimingMorePages()
{
    QFETCH(int, pageSize);
    QFETCH(qint64, extra);
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("shop");
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = env.copyDatabase("shop/shop.db");
    const QString journal = chosen + "-journal";
    if (pageSize > 0)
        QCOMPARE(peer(chosen, QString("PRAGMA page_size = %1; VACUUM; PRAGMA page_size").arg(pageSize)),
                 QString::number(pageSize));
    // Items of long names: 3,000 of them changed fill many pages.
    QCOMPARE(peer(chosen, QString(kFiveThousandItems) + "; UPDATE plu SET name = printf('%0200d', rowid)"), QString());
    QVERIFY(peerLeaves(chosen, "PRAGMA cache_size = 10; BEGIN; UPDATE plu SET price = 1.1 WHERE rowid <= 3000"));
    const qint64 page = pageSize > 0 ? pageSize : Sql("PRAGMA page_size").toLongLong();
    const qint64 records = QFileInfo(journal).size() / (page + 8);
    const qint64 holds = (QFileInfo(chosen).size() + page - 1) / page + records;
    if (pageSize > 0) {
        QVERIFY2(records >= 500, qPrintable(QString::number(records)));
        QVERIFY(QFileInfo(journal).size() / page > records);
    }
    if (extra == 0x7fffffff)
        QVERIFY(setInitialPages(journal, 0x7fffffff));
    else if (extra >= 0)
        QVERIFY(setInitialPages(journal, quint32(holds + extra)));
    const auto before = folderState(folder);

    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    if (extra <= 0) {
        QCOMPARE(rec.lastText(), RecoveredNotice(folder + "/shop (recovered).db"));
        QCOMPARE(gDbPath, folder + "/shop (recovered).db");
        QCOMPARE(Sql("SELECT count(*) FROM plu WHERE price = 1.0").toInt(), 5000);
        return;
    }
    QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" + GetMessage(MSG_DB_NOT_RECOVERED).arg(chosen, journal));
    QCOMPARE(folderState(folder), before);
    QCOMPARE(gDbPath, env.file("qev.db"));
}

void TstDbFiles::changedBetweenOfferAndYes_data()
{
    QTest::addColumn<QString>("change");  // what takes the journal's or the file's place while the question is open
    QTest::addColumn<int>("said");        // the refusal's message
    QTest::newRow("a named pipe for the log") << "pipe" << int(MSG_DB_LOG_CHANGED);
    QTest::newRow("a link to a device for the log") << "device" << int(MSG_DB_LOG_CHANGED);
    QTest::newRow("another journal of the same size") << "other log" << int(MSG_DB_LOG_CHANGED);
    // Another file in its place would take the log judged beside the first.
    QTest::newRow("a copy of the file moved over it") << "copy" << int(MSG_DB_FILE_CHANGED);
    QTest::newRow("another shop's file moved over it") << "other file" << int(MSG_DB_FILE_CHANGED);
    QTest::newRow("a link to a copy of the file") << "link" << int(MSG_DB_FILE_CHANGED);
    // A restore from a backup keeps the file's size and times (cp -p):
    // written into the file itself, or made beside it and moved over it.
    QTest::newRow("a copy keeping its times written into the file") << "restore in place" << int(MSG_DB_FILE_CHANGED);
    QTest::newRow("a copy keeping its times moved over it") << "restore moved" << int(MSG_DB_FILE_CHANGED);
}

// The file and its log are looked at again when the user answers Yes: one
// that is not what was judged at the offer is said to have changed since,
// and nothing is copied or left.
void TstDbFiles::changedBetweenOfferAndYes()
{
    QFETCH(QString, change);
    QFETCH(int, said);
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("shop");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir().mkpath(env.file("kept")));
    const QString chosen = env.copyDatabase("shop/shop.db");
    const QString journal = chosen + "-journal";
    const QString otherFile = env.copyDatabase("kept/other.db");
    QVERIFY(peerLeaves(chosen, "PRAGMA cache_size = 10; BEGIN;"
                               "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000)"
                               "INSERT INTO plu (id, name) SELECT x, printf('%0300d', x) FROM n"));
    const auto journalBefore = hashes({journal});
    struct stat judged;
    QCOMPARE(::stat(QFile::encodeName(chosen).constData(), &judged), 0);
    // Whatever is made beside the file once it changed, if only for a moment.
    FolderWatch watch;
    bool changed = false;
    MsgBox::SetResponder([&](const MsgBoxRequest& r) {
        rec.asked.append(r);
        if (r.buttons != (QMessageBox::Yes | QMessageBox::No))
            return QMessageBox::Ok;
        const QString keptLog = env.file("kept/shop.db-journal");
        const QString keptFile = env.file("kept/shop.db");
        if (change.startsWith("restore")) {
            // The file as a backup held it, one byte apart, with the file's
            // times; the restore comes once the clock has moved on.
            const QString backup = env.file("kept/backup.db");
            QFile f(backup);
            changed = QFile::copy(chosen, backup) && f.open(QIODevice::ReadWrite) && f.seek(f.size() - 1);
            const QByteArray last = changed ? f.read(1) : QByteArray();
            changed = last.size() == 1 && f.seek(f.size() - 1) && f.write(QByteArray(1, char(last[0] ^ 1))) == 1;
            f.close();
            changed = changed && QProcess::execute("touch", {"-r", chosen, backup}) == 0 &&
                      waitForChangeTimePast(chosen);
            if (change == "restore in place")
                changed = changed && QProcess::execute("cp", {"-p", backup, chosen}) == 0;
            else
                changed = changed && QProcess::execute("cp", {"-p", backup, keptFile}) == 0 &&
                          ::rename(QFile::encodeName(keptFile).constData(), QFile::encodeName(chosen).constData()) == 0;
        } else if (change == "other log") {
            QFile::copy(journal, keptLog);
            QFile f(keptLog);
            if (f.open(QIODevice::ReadWrite) && f.seek(QFileInfo(keptLog).size() - 1))
                f.write("x");
            f.close();
            ::rename(QFile::encodeName(keptLog).constData(), QFile::encodeName(journal).constData());
        } else if (change == "pipe" || change == "device") {
            QFile::rename(journal, keptLog);
            if (change == "pipe")
                ::mkfifo(QFile::encodeName(journal).constData(), 0644);
            else
                QFile::link("/dev/zero", journal);
        } else if (change == "link") {
            QFile::copy(chosen, keptFile);
            QFile::remove(chosen);
            QFile::link(keptFile, chosen);
        } else {
            if (change == "copy")
                QFile::copy(chosen, keptFile);
            else
                QFile::rename(otherFile, keptFile);
            ::rename(QFile::encodeName(keptFile).constData(), QFile::encodeName(chosen).constData());
        }
        watch.watch(folder);
        return QMessageBox::Yes;
    });
    PipeUnblocker unblock(journal);
    choose(rec, chosen);
    QVERIFY(!unblock.opened());
    QCOMPARE(rec.asked.size(), 2);
    const QString reason =
        said == MSG_DB_FILE_CHANGED ? GetMessage(said).arg(chosen) : GetMessage(said).arg(chosen, journal);
    QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" + reason);
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    // No private folder, no copy: nothing was made.
    QVERIFY(watch.watching());
    QVERIFY(!watch.seen());
    if (change.startsWith("restore")) {
        // Of the file's stamp, only its change time and perhaps its inode tell.
        QVERIFY(changed);
        struct stat restored;
        QCOMPARE(::stat(QFile::encodeName(chosen).constData(), &restored), 0);
        QCOMPARE(restored.st_size, judged.st_size);
        QCOMPARE(restored.st_mtim.tv_sec, judged.st_mtim.tv_sec);
        QCOMPARE(restored.st_mtim.tv_nsec, judged.st_mtim.tv_nsec);
        QCOMPARE(restored.st_ino == judged.st_ino, change == "restore in place");
    }
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList({"shop.db", "shop.db-journal"}));
    if (said == MSG_DB_FILE_CHANGED)
        QCOMPARE(hashes({journal}), journalBefore);
    QCOMPARE(gDbPath, env.file("qev.db"));
}

void TstDbFiles::logSQLiteWouldNotPlay_data()
{
    QTest::addColumn<QString>("log");
    QTest::newRow("a journal kept as a zeroed header") << "persistent journal";
    QTest::newRow("a write-ahead log of random bytes") << "random wal";
    QTest::newRow("a write-ahead log whose header's checksum fails") << "broken wal";
}

// A log SQLite would not play is no leftover: the file is judged as if it
// were absent and taken, and nothing of such a log reaches it.
void TstDbFiles::logSQLiteWouldNotPlay()
{
    QFETCH(QString, log);
    TestEnv env;
    MsgRecorder rec;
    QVERIFY(QDir().mkpath(env.file("shop")));
    QVERIFY(QDir().mkpath(env.file("other")));
    const QString chosen = env.copyDatabase("shop/shop.db");
    QString companion = chosen + "-wal";
    if (log == "persistent journal") {
        companion = chosen + "-journal";
        QCOMPARE(peer(chosen, "PRAGMA journal_mode = PERSIST; INSERT INTO plu (id, name) VALUES ('111', 'Own item')"),
                 QString("persist"));
        QFile f(companion);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.size() > 0);
        QCOMPARE(f.read(1), QByteArray(1, '\0'));
    } else {
        QCOMPARE(peer(chosen, "INSERT INTO plu (id, name) VALUES ('111', 'Own item')"), QString());
        const QString other = env.copyDatabase("other/shop.db");
        QCOMPARE(peer(other, "PRAGMA journal_mode = WAL"), QString("wal"));
        QVERIFY(peerLeaves(other, "PRAGMA wal_autocheckpoint = 0; INSERT INTO plu (id, name) VALUES ('222', 'Foreign item')"));
        QVERIFY(QFile::copy(other + "-wal", companion));
        QFile f(companion);
        QVERIFY(f.open(QIODevice::ReadWrite));
        if (log == "random wal") {
            QByteArray noise(8192, '\0');
            for (char& c : noise)
                c = char(QRandomGenerator::global()->generate());
            QVERIFY(f.resize(0) && f.write(noise) == noise.size());
        } else {
            // A salt byte: the header's checksum no longer matches.
            QVERIFY(f.seek(16));
            const char b = f.read(1).at(0);
            QVERIFY(f.seek(16) && f.write(QByteArray(1, char(b ^ 0x5a))) == 1);
        }
    }
    QVERIFY(QFileInfo(companion).size() > 0);
    choose(rec, chosen);
    QCOMPARE(rec.lastText(), QString());
    QCOMPARE(gDbPath, chosen);
    QCOMPARE(Sql("SELECT name FROM plu WHERE id = '111'").toString(), QString("Own item"));
    QCOMPARE(Sql("SELECT count(*) FROM plu WHERE id = '222'").toInt(), 0);
    QCOMPARE(Sql("PRAGMA integrity_check").toString(), QString("ok"));
}

void TstDbFiles::recoveredCopyRefused_data()
{
    QTest::addColumn<QString>("sql");  // what the file is before its writer was killed
    QTest::addColumn<int>("what");     // the message that says what happened
    QTest::addColumn<int>("why");      // the message that says why, 0: the upgrade's own
    QTest::newRow("an older file whose upgrade fails")
        << "PRAGMA user_version = 0; DROP TABLE catalogue_stamp; DROP INDEX plu_depart_id;"
           "DELETE FROM msglist WHERE msgid >= 111700; DROP TABLE IF EXISTS settings;"
           // A catalogue table that cannot take the shipped texts.
           "CREATE UNIQUE INDEX one_new_text ON msglist (msgid > 0) WHERE msgid IN (111710, 111711)"
        << int(MSG_DATABASE_UPGRADE_FAILED) << 0;
    QTest::newRow("a file lacking one of the program's tables") << "DROP TABLE member" << 111464
                                                                 << int(MSG_DB_NOT_RECOVERED);
    QTest::newRow("a file of a newer version")
        << QString("PRAGMA user_version = %1").arg(db::CurrentSchemaVersion() + 1) << int(MSG_DATABASE_NEWER)
        << int(MSG_DB_VERSION);
}

// A copy made whole that the program still cannot take is refused as the
// file itself would be, and nothing is added to the folder.
void TstDbFiles::recoveredCopyRefused()
{
    QFETCH(QString, sql);
    QFETCH(int, what);
    QFETCH(int, why);
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("shop");
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = env.copyDatabase("shop/shop.db");
    const QString journal = chosen + "-journal";
    QCOMPARE(peer(chosen, "BEGIN; " + sql + "; COMMIT"), QString());
    QVERIFY(peerLeaves(chosen, "PRAGMA cache_size = 10; BEGIN;"
                               "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000)"
                               "INSERT INTO plu (id, name) SELECT x, printf('%0300d', x) FROM n"));
    QVERIFY(QFileInfo(journal).size() > 0);
    const auto before = folderState(folder);

    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    QString reason;
    if (why == MSG_DB_NOT_RECOVERED)
        reason = GetMessage(why).arg(chosen, journal);
    else if (why == MSG_DB_VERSION)
        reason = GetMessage(why).arg(chosen).arg(db::CurrentSchemaVersion() + 1).arg(db::CurrentSchemaVersion());
    const QString said = (what == 111464 ? GetMessage(what) : AppMessage(what)) + "\n";
    QVERIFY2(reason.isEmpty() ? rec.lastText().startsWith(said) : rec.lastText() == said + reason,
             qPrintable(rec.lastText()));
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    QCOMPARE(folderState(folder), before);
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
                        MSG_DB_SUPER_JOURNAL, MSG_DB_LOG_CHANGED, MSG_DB_FILE_CHANGED, MSG_DB_RECOVERY_NO_SPACE,
                        MSG_DB_RECOVERY_PATH_TOO_LONG}) {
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
    QTest::newRow("-shm a link to the open database's -shm") << "-shm" << "open -shm link" << MSG_COMPANION_OPEN_DATABASE;
    QTest::newRow("-shm a hard link to the open database's -shm") << "-shm" << "open -shm hard link"
                                                                  << MSG_COMPANION_OPEN_DATABASE;
    QTest::newRow("-journal a link to the open qev.db") << "-journal" << "open file link" << MSG_COMPANION_OPEN_DATABASE;
}

// Whatever lies under a log's name that SQLite could not use as one is
// refused at once, naming it and why: nothing blocks on it, nothing is
// created beside the file, and the open database stays with its locks.
void TstDbFiles::oddCompanions()
{
    QFETCH(QString, suffix);
    QFETCH(QString, what);
    QFETCH(int, why);
    TestEnv env;
    MsgRecorder rec;
    // The open database's -wal and -shm come with its first read.
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 0);
    QCOMPARE(dbLocks(env.dir()), 2);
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
    } else if (what == "open -shm link") {
        QVERIFY(QFile::link(env.file("qev.db-shm"), companion));
    } else if (what == "open -shm hard link") {
        QCOMPARE(::link(QFile::encodeName(env.file("qev.db-shm")).constData(), name.constData()), 0);
    } else if (what == "open file link") {
        QVERIFY(QFile::link(env.file("qev.db"), companion));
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
        choose(rec, chosen);
        QVERIFY(!unblock.opened());
    }
    QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" +
                                 GetMessage(MSG_DB_ODD_COMPANION).arg(chosen, companion, GetMessage(why)));
    QCOMPARE(QDir(env.file("cd")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
    QCOMPARE(gDbPath, env.file("qev.db"));
    // No descriptor of the program's own closed on a file of the open database.
    QCOMPARE(dbLocks(env.dir()), 2);
    QVERIFY(env.log().contains("frmSelectDb_cmdSave_Click"));
}

void TstDbFiles::companionRepointedMeanwhile_data()
{
    QTest::addColumn<QString>("suffix");  // the companion that is re-pointed
    QTest::addColumn<QString>("open");    // the open database's file it is re-pointed to in turns
    QTest::newRow("-journal between a journal and qev.db") << "-journal" << "qev.db";
    QTest::newRow("-journal between a journal and qev.db-shm") << "-journal" << "qev.db-shm";
    QTest::newRow("-shm between a file and qev.db-shm") << "-shm" << "qev.db-shm";
}

// Another local process re-points a companion of the chosen file thousands
// of times a second between a file of its own and a file of the open
// database. Whatever the name leads to when the program looks at it and
// when it reads it or probes its locks, no descriptor of the program's own
// reaches the open database: closing one would drop SQLite's locks, and
// another program could then change the open file under it.
void TstDbFiles::companionRepointedMeanwhile()
{
    QFETCH(QString, suffix);
    QFETCH(QString, open);
    TestEnv env;
    MsgRecorder rec;
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 0);
    QCOMPARE(dbLocks(env.dir()), 2);
    QVERIFY(QDir().mkpath(env.file("shop")));
    const QString chosen = env.copyDatabase("shop/shop.db");
    // Another database's journal: the copy Yes asks for is refused, so no
    // try ends with another file open.
    const QString journal = anotherDatabasesJournal(env.file("other/stock.db"));
    QVERIFY(!journal.isEmpty());
    QString own = journal;
    if (suffix == "-shm") {
        QVERIFY(QFile::copy(journal, chosen + "-journal"));
        own = env.file("other/shared-memory");
        QFile empty(own);
        QVERIFY(empty.open(QIODevice::WriteOnly));
    }
    PeerAtWork flipper(QStringLiteral(QEV_LINKFLIPPER), {chosen + suffix, own, env.file(open)});
    QVERIFY(flipper.ready());
    // A re-pointing falls between the look and the open only now and then:
    // the file is chosen again and again.
    for (int i = 1; i <= 300; ++i) {
        rec.answers = {QMessageBox::Yes};
        choose(rec, chosen);
        QCOMPARE(gDbPath, env.file("qev.db"));
        QVERIFY2(dbLocks(env.dir()) == 2, qPrintable(QString("try %1: %2 of 2 files locked, after: %3")
                                                          .arg(i)
                                                          .arg(dbLocks(env.dir()))
                                                          .arg(rec.lastText())));
    }
    QVERIFY(flipper.finish());
    // It did re-point the link all the while.
    const QString flips = flipper.output();
    QVERIFY2(flips.toLongLong() >= 1000, qPrintable(flips));
    QVERIFY(env.log().contains("frmSelectDb_cmdSave_Click"));
}

// The PLU import's workbook is a link that another process re-points
// between a real workbook and the open database: the workbook is read
// through the descriptor its name was checked with, never opened again by
// its name, so the open database's locks stay.
void TstDbFiles::workbookRepointedMeanwhile()
{
    TestEnv env;
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 0);
    QCOMPARE(dbLocks(env.dir()), 2);
    const QString book = env.file("items.xlsx");
    {
        XlsxWriter w(book);
        w.addSheet("PLU");
        w.writeText(0, 0, "code");
        w.close();
    }
    const QString link = env.file("import.xlsx");
    PeerAtWork flipper(QStringLiteral(QEV_LINKFLIPPER), {link, book, env.file("qev.db")});
    QVERIFY(flipper.ready());
    int read = 0;
    for (int i = 1; i <= 300; ++i) {
        try {
            read += ReadFirstSheet(link).text(0, 0) == "code" ? 1 : 0;
        } catch (const SheetError&) {
            // The name led to the database when it was checked.
        }
        QVERIFY2(dbLocks(env.dir()) == 2,
                 qPrintable(QString("try %1: %2 of 2 files locked").arg(i).arg(dbLocks(env.dir()))));
    }
    QVERIFY(flipper.finish());
    QVERIFY(read > 0);
}

void TstDbFiles::judgeChosenFile_data()
{
    QTest::addColumn<int>("locks");  // LockLook: another process's locks on the file
    QTest::addColumn<QString>("companions");  // suffix:kind:size:writable[:inert], comma-separated
    QTest::addColumn<bool>("fileWritable");
    QTest::addColumn<bool>("folderWritable");
    QTest::addColumn<int>("verdict");  // DatabaseRefused::Why, -1 accepted
    QTest::addColumn<QString>("named");  // the companion the refusal names
    const int free = int(LockLook::Free), locked = int(LockLook::Locked), unseen = int(LockLook::CannotLook);
    QTest::newRow("nothing beside it") << free << "" << true << true << -1 << "";
    QTest::newRow("empty logs and shared memory") << free << "-journal:0:0:1,-wal:0:0:1,-shm:0:32768:1" << true << true
                                                  << -1 << "";
    QTest::newRow("in use, with its live log") << locked << "-journal:0:4096:1" << true << true
                                               << int(DatabaseRefused::InUse) << "";
    // Where the program cannot look, the file is never taken as free, nor
    // its log as left over.
    QTest::newRow("no look at its locks") << unseen << "" << true << true << int(DatabaseRefused::CannotTell) << "";
    QTest::newRow("no look at its locks, a log beside it") << unseen << "-journal:0:4096:1" << true << true
                                                           << int(DatabaseRefused::CannotTell) << "";
    QTest::newRow("a log to play") << free << "-wal:0:4096:1" << true << true << int(DatabaseRefused::Leftover)
                                   << "-wal";
    QTest::newRow("a log before an odd shared memory") << free << "-shm:2:0:0,-journal:0:512:0" << true << true
                                                       << int(DatabaseRefused::Leftover) << "-journal";
    QTest::newRow("a pipe") << free << "-journal:2:0:0" << true << true << int(DatabaseRefused::OddCompanion)
                            << "-journal";
    QTest::newRow("a log SQLite would not play") << free << "-journal:0:4096:1:1,-wal:0:4096:1:1" << true << true
                                                 << -1 << "";
    QTest::newRow("a log SQLite would not play, not writable") << free << "-journal:0:4096:0:1" << true << true
                                                               << int(DatabaseRefused::OddCompanion) << "-journal";
    QTest::newRow("an empty log it may not write") << free << "-wal:0:0:0" << true << true
                                                   << int(DatabaseRefused::OddCompanion) << "-wal";
    QTest::newRow("shared memory it may not write") << free << "-shm:0:32768:0" << true << true
                                                    << int(DatabaseRefused::OddCompanion) << "-shm";
    QTest::newRow("odd companion before a read-only file") << free << "-shm:1:0:0" << false << true
                                                           << int(DatabaseRefused::OddCompanion) << "-shm";
    QTest::newRow("read-only file") << free << "" << false << false << int(DatabaseRefused::FileReadOnly) << "";
    QTest::newRow("read-only folder") << free << "-shm:0:0:1" << true << false
                                      << int(DatabaseRefused::FolderReadOnly) << "";
}

// The decision alone, from the facts a switch gathers.
void TstDbFiles::judgeChosenFile()
{
    QFETCH(int, locks);
    QFETCH(QString, companions);
    QFETCH(bool, fileWritable);
    QFETCH(bool, folderWritable);
    QFETCH(int, verdict);
    QFETCH(QString, named);
    ChosenFileFacts facts;
    facts.locks = LockLook(locks);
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
        companion.inert = f.value(4) == "1";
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

void TstDbFiles::fileChosenWithoutProc_data()
{
    QTest::addColumn<bool>("hidden");    // /proc hidden from the program, else as the system has it
    QTest::addColumn<QString>("writer");  // what another program does with the file
    QTest::addColumn<QString>("said");    // what the program says: "in use", "cannot tell", "offer", "" (taken)
    QTest::newRow("a writer in the middle of a change, /proc hidden") << true << "change" << "cannot tell";
    QTest::newRow("a writer in write-ahead-log mode between its changes, /proc hidden") << true << "wal"
                                                                                         << "cannot tell";
    QTest::newRow("a killed writer's unfinished change, /proc hidden") << true << "killed" << "cannot tell";
    QTest::newRow("no writer, /proc hidden") << true << "" << "cannot tell";
    // With /proc the program looks, as ever.
    QTest::newRow("a writer in the middle of a change") << false << "change" << "in use";
    QTest::newRow("a killed writer's unfinished change") << false << "killed" << "offer";
    QTest::newRow("no writer") << false << "" << "";
}

// Where the program cannot look for another program's locks (no /proc to
// open the file through, as in a sandbox or a chroot), it says that it
// cannot tell whether another program writes the file, and neither takes
// the file as free nor calls its log a leftover; nothing of it changes.
void TstDbFiles::fileChosenWithoutProc()
{
    QFETCH(bool, hidden);
    QFETCH(QString, writer);
    QFETCH(QString, said);
    TestEnv env;
    const int lang = gLang;
    gLang = LANG_ENGLISH;
    auto restore = qScopeGuard([lang] { gLang = lang; });
    for (const char* folder : {"program", "shared"})
        QVERIFY(QDir().mkpath(env.file(folder)));
    const QString program = env.copyDatabase("program/qev.db");
    const QString chosen = env.copyDatabase("shared/shop.db");
    std::optional<PeerAtWork> peerAtWork;
    if (writer == "change") {
        peerAtWork.emplace(chosen,
                           "PRAGMA cache_size = 10; BEGIN IMMEDIATE;"
                           "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 3000)"
                           "INSERT INTO plu (id, name) SELECT printf('N%05d', x), printf('%0200d', x) FROM n",
                           "--hold");
        QVERIFY(QFileInfo(chosen + "-journal").size() > 0);
    } else if (writer == "wal") {
        QCOMPARE(peer(chosen, "PRAGMA journal_mode = WAL"), QString("wal"));
        peerAtWork.emplace(chosen, "PRAGMA wal_autocheckpoint = 0; INSERT INTO plu (id, name) VALUES ('333', 'Peer item')",
                           "--hold");
        QVERIFY(QFileInfo(chosen + "-wal").size() > 0);
    } else if (writer == "killed") {
        QVERIFY(peerLeaves(chosen, "PRAGMA cache_size = 10; BEGIN;"
                                   "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 2000)"
                                   "INSERT INTO plu (id, name) SELECT x, printf('%0300d', x) FROM n"));
    }
    if (peerAtWork)
        QVERIFY(peerAtWork->ready());
    const QStringList files{chosen, chosen + "-journal", chosen + "-wal", chosen + "-shm"};
    const auto before = hashes(files);
    const auto entriesBefore = folderState(env.file("shared"));

    QProcess chooser;
    chooser.start(QStringLiteral(QEV_CHOOSER), {env.file("program"), chosen, hidden ? "hidden" : "present"});
    QVERIFY(chooser.waitForFinished(60000));
    const QString error = QString::fromLocal8Bit(chooser.readAllStandardError());
    if (chooser.exitCode() == 77)
        QSKIP(qPrintable("No mount namespace can be made here to hide /proc: " + error));
    QCOMPARE(chooser.exitCode(), 0);
    const QJsonObject out = QJsonDocument::fromJson(chooser.readAllStandardOutput()).object();
    QStringList asked;
    for (const QJsonValue& text : out.value("asked").toArray())
        asked << text.toString();
    const QString file = ShownPath(chosen, LANG_ENGLISH);
    QString expected;
    if (said == "cannot tell")
        expected = GetMessage(MSG_DB_CANNOT_TELL).arg(file, ShownPath("/proc", LANG_ENGLISH));
    else if (said == "in use")
        expected = GetMessage(MSG_DB_IN_USE).arg(file);
    else if (said == "offer")
        expected = GetMessage(MSG_DB_LEFTOVER).arg(file, ShownPath(chosen + "-journal", LANG_ENGLISH)) + "\n\n" +
                   GetMessage(MSG_DB_OFFER_RECOVERY).arg(file);
    QCOMPARE(asked, expected.isEmpty() ? QStringList() : QStringList{GetMessage(111464) + "\n" + expected});
    QCOMPARE(out.value("open").toString(), said.isEmpty() ? chosen : program);
    if (!said.isEmpty()) {
        QCOMPARE(hashes(files), before);
        QCOMPARE(folderState(env.file("shared")), entriesBefore);
    }
    if (peerAtWork)
        QVERIFY(peerAtWork->finish());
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
    // The first version that has the table: the upgrade would not make it.
    QTest::newRow("no settings table in a file of its first version")
        << QString("DROP TABLE settings; PRAGMA user_version = %1").arg(db::SettingsTableVersion)
        << MSG_DB_LACKS_TABLE;
    QTest::newRow("a view named settings")
        << "DROP TABLE settings; CREATE VIEW settings AS SELECT 'RegisterCodePage' AS name, '936' AS value"
        << MSG_DB_LACKS_TABLE;
}

// Another program's file whose settings table cannot take a value by name
// is refused by the layout check, at the switch and at start, naming the
// table, instead of failing at the first value it stores; the shop's own
// file is left as it was.
void TstDbFiles::settingsTableOfAnotherLayout()
{
    QFETCH(QString, sql);
    QFETCH(int, reason);
    TestEnv env;
    MsgRecorder rec;
    const QString chosen = env.copyDatabase("other.db");
    QCOMPARE(peer(chosen, "BEGIN; " + sql + "; COMMIT"), QString());
    // The lack of a key names the column too.
    auto said = [&](const QString& file) {
        const QString text = GetMessage(reason);
        return reason == MSG_DB_LACKS_KEY ? text.arg(file, "settings", "name") : text.arg(file, "settings");
    };
    const QString why = said(chosen);
    QVERIFY(why.contains(chosen) && why.contains("settings"));
    choose(rec, chosen);
    QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" + why);
    QCOMPARE(gDbPath, env.file("qev.db"));

    // Read while a file is open: the texts are in it.
    const QString own = said(env.file("qev.db"));
    QVERIFY(own.contains(env.file("qev.db")));
    db::Close();
    QCOMPARE(peer(env.file("qev.db"), "BEGIN; " + sql + "; COMMIT"), QString());
    const auto before = hashes({env.file("qev.db")});
    rec.asked.clear();
    std::unique_ptr<frmMain> w(Main([](frmLogin&) { QFAIL("no login with a file of another layout"); }));
    QVERIFY(!w);
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(rec.asked[0].text, "Data file path is failed, please check file install path!\n" + own);
    QCOMPARE(hashes({env.file("qev.db")}), before);
}

void TstDbFiles::unknownStoredCodePage_data()
{
    QTest::addColumn<QString>("stored");    // an SQL expression
    QTest::addColumn<QString>("shown");     // as the message quotes it
    QTest::addColumn<QString>("variable");  // QEV_CODEPAGE
    QTest::addColumn<QString>("used");      // as the message names it; empty: the first choice's
    const QString ellipsis(QChar(0x2026));
    QTest::newRow("65001") << "'65001'" << "65001" << "" << "";
    QTest::newRow("utf-8") << "'utf-8'" << "utf-8" << "" << "";
    QTest::newRow("abc") << "'abc'" << "abc" << "" << "";
    QTest::newRow("-1") << "'-1'" << "-1" << "" << "";
    QTest::newRow("1 MB of text") << "replace(hex(zeroblob(524288)), '0', 'x')" << QString(40, 'x') + ellipsis << ""
                                  << "";
    QTest::newRow("abc under QEV_CODEPAGE=1258") << "'abc'" << "abc" << "1258" << QString("1258 \u2013 Vietnamese");
}

// A stored code page the program does not know is said, with the one used
// for now, and kept until the user saves Communication settings: in the own
// file at start and in a chosen file at the switch.
void TstDbFiles::unknownStoredCodePage()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, variable);
    QFETCH(QString, used);
    TestEnv env;
    MsgRecorder rec;
    const int lang = LANG_ENGLISH;
    const int first = FirstCodePage(QLocale::system(), lang);
    // The code page in use is said, not the one the file would get.
    const int inUse = variable.isEmpty() ? first : variable.toInt();
    QVERIFY(inUse != first || variable.isEmpty());
    qputenv(kCodePageVariable, variable.toUtf8());
    const auto unset = qScopeGuard([] {
        qunsetenv(kCodePageVariable);
        UseCodePageVariable(QString());
    });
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
    if (used.isEmpty())
        used = CodePageLabel(first);
    const QString notice = GetMessage(MSG_CODE_PAGE_STORED_UNKNOWN).arg(shown, used);
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(rec.lastText(), notice);
    QCOMPARE(rec.asked.last().icon, QMessageBox::Warning);
    QCOMPARE(RegisterCodePage(), CodePageName(inUse));
    QCOMPARE(StoredRegisterCodePageText(), value);
    QVERIFY(env.log().contains("CodePage_ApplyRegisterCodePage"));

    // Saving Communication settings stores the code page shown, the one in
    // use.
    {
        frmCommSet comm;
        QCOMPARE(child<QComboBox>(&comm, "cboCodePage")->currentData().toInt(), inUse);
        click(&comm, "cmdSave");
    }
    QCOMPARE(StoredRegisterCodePageText(), QString::number(inUse));

    // The chosen file's value is said at the switch and kept.
    SetRegisterCodePage("windows-1258");
    choose(rec, chosen);
    QCOMPARE(gDbPath, chosen);
    QCOMPARE(rec.lastText(), notice);
    QCOMPARE(RegisterCodePage(), CodePageName(inUse));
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

// The backup reaches its private folder only through /proc: without it the
// window says so, and nothing is written.
void TstDbFiles::backupWithoutProcSaysWhy()
{
    TestEnv env;
    MsgRecorder rec;
    db::Exec("INSERT INTO depart (id, name) VALUES (9, 'backed up')");
    const QString folder = env.file("backups");
    QVERIFY(QDir().mkpath(folder));
    frmBackupDb w;
    rec.files << folder + "/backup.db";
    click(&w, "Command1");
    {
        HiddenProc hidden;
        if (!hidden.hidden())
            QSKIP("Only root hides /proc from a thread.");
        click(&w, "cmdSave");
    }
    const QString why = GetMessage(MSG_NO_PROC_FOR_PRIVATE_FOLDER).arg(ShownPath(folder, CatalogueLanguage()));
    QCOMPARE(rec.lastText(), GetMessage(111463) + "\n" + why);
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // With /proc the same backup is made.
    click(&w, "cmdSave");
    QCOMPARE(rec.lastText(), GetMessage(111268));
    QCOMPARE(peer(folder + "/backup.db", "SELECT name FROM depart WHERE id = 9"), QString("backed up"));
}

void TstDbFiles::freeSpaceSizesInTheInterfaceLanguage_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<qint64>("neededBytes");
    QTest::addColumn<qint64>("availableBytes");
    QTest::addColumn<QString>("needed");     // as the message says it
    QTest::addColumn<QString>("available");
    QTest::newRow("English") << LANG_ENGLISH << Q_INT64_C(64016000000) << Q_INT64_C(64005000000) << "59.62 GB"
                             << "59.61 GB";
    QTest::newRow("Vietnamese") << LANG_VIETNAM << Q_INT64_C(64016000000) << Q_INT64_C(64005000000) << "59,62 GB"
                                << "59,61 GB";
    QTest::newRow("Farsi") << LANG_FARSI << Q_INT64_C(64016000000) << Q_INT64_C(64005000000) << "۵۹٫۶۲ GB"
                           << "۵۹٫۶۱ GB";
    QTest::newRow("French") << LANG_FRENCH << Q_INT64_C(64016000000) << Q_INT64_C(64005000000) << "59,62 Go"
                            << "59,61 Go";
    // Sizes that round alike are told apart by their bytes, in the same way.
    QTest::newRow("Vietnamese, alike") << LANG_VIETNAM << Q_INT64_C(64016000000) << Q_INT64_C(64015000000)
                                       << "59,62 GB (64.016.000.000 B)" << "59,62 GB (64.015.000.000 B)";
}

// With a C system locale, which names no way of writing numbers, the sizes
// are written as the interface language writes them.
void TstDbFiles::freeSpaceSizesInTheInterfaceLanguage()
{
    QFETCH(int, lang);
    QFETCH(qint64, neededBytes);
    QFETCH(qint64, availableBytes);
    QFETCH(QString, needed);
    QFETCH(QString, available);
    if (QLocale::system().language() != QLocale::C)
        QSKIP("The system locale is not C.");
    TestEnv env;
    gLang = lang;
    const QString folder = env.file("backups");
    QCOMPARE(NoSpaceReason(BackupNoSpace(neededBytes, availableBytes, folder)),
             GetMessage(MSG_BACKUP_NO_SPACE).arg(needed, ShownPath(folder, lang), available));
}

QTEST_MAIN(TstDbFiles)
#include "tst_dbfiles.moc"

// How a recovered copy is made: its private folder beside the chosen file
// and the folders killed recoveries left there, a file mostly holes, a disk
// too small or one that fills meanwhile, the copy's name, another file
// system; and a file written in short transactions while it is chosen.
#include "app/DbFileWindows.h"
#include "app/Windows.h"
#include "core/Database.h"
#include "core/DbFiles.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/MsgIds.h"
#include "core/RecoveryCopy.h"
#include "support/DbPeer.h"
#include "support/Mount.h"
#include "support/MsgRecorder.h"
#include "support/SelectDb.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <poll.h>
#include <sqlite3.h>
#include <sys/fanotify.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

#ifndef QEV_RECOVERER
#error "QEV_RECOVERER names the recovering peer program"
#endif

namespace {

// The shop's file as its writer left it when killed in the middle of a
// change bigger than its cache: the journal beside it is hot.
bool leaveUnfinishedChange(const QString& file)
{
    return peer(file, kFiveThousandItems).isEmpty() &&
           peerLeaves(file, "PRAGMA cache_size = 10; BEGIN;"
                            "UPDATE plu SET price = 1.1, name = printf('%0200d', rowid) WHERE rowid <= 3000") &&
           QFileInfo(file + "-journal").size() > 0;
}

// The change taken back out: what the open database holds.
bool holdsTheFiveThousandItems()
{
    return Sql("SELECT count(*) FROM plu WHERE price = 1.0 AND name = 'Item ' || CAST(id AS INTEGER)").toInt() == 5000 &&
           Sql("SELECT count(*) FROM plu").toInt() == 5000;
}

QStringList entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

qint64 freeBytes(const QString& folder)
{
    struct statvfs disk;
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return -1;
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}

// Bytes a file takes on its disk.
qint64 allocated(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_blocks) * 512 : -1;
}

// While it lives, the kernel holds an open of a file on the mount at `disk`
// whose path ends in `name` (the one after `pass` such opens) until `act`
// has run in a thread of its own (root only). `act` opens no file on that
// mount: the kernel would hold that open too, and nothing would answer.
class OpenHold {
public:
    OpenHold(const QString& disk, const QString& name, int pass, std::function<bool()> act)
        : mName(QFile::encodeName(name)), mPass(pass), mAct(std::move(act))
    {
        mFan = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY | O_LARGEFILE | O_CLOEXEC);
        if (mFan < 0 ||
            ::fanotify_mark(mFan, FAN_MARK_ADD | FAN_MARK_MOUNT, FAN_OPEN_PERM, AT_FDCWD,
                            QFile::encodeName(disk).constData()) != 0)
            return;
        mActive = true;
        mThread = std::thread([this] {
            alignas(fanotify_event_metadata) char buffer[4096];
            while (!mDone) {
                pollfd p{mFan, POLLIN, 0};
                if (::poll(&p, 1, 20) <= 0)
                    continue;
                const ssize_t n = ::read(mFan, buffer, sizeof buffer);
                auto* e = reinterpret_cast<fanotify_event_metadata*>(buffer);
                for (ssize_t left = n; FAN_EVENT_OK(e, left); e = FAN_EVENT_NEXT(e, left)) {
                    char path[4096];
                    const ssize_t length =
                        ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(e->fd)).constData(), path,
                                   sizeof path - 1);
                    if (!mActed && length > 0 && QByteArray(path, int(length)).endsWith(mName) && mSeen++ == mPass)
                        mActed = mAct();
                    fanotify_response answer{e->fd, FAN_ALLOW};
                    if (::write(mFan, &answer, sizeof answer) < 0) {
                    }
                    ::close(e->fd);
                }
            }
        });
    }
    ~OpenHold()
    {
        mDone = true;
        if (mThread.joinable())
            mThread.join();
        if (mFan >= 0)
            ::close(mFan);
    }
    bool active() const { return mActive; }
    bool acted() const { return mActed; }

private:
    QByteArray mName;
    int mPass;
    int mSeen = 0;
    std::function<bool()> mAct;
    int mFan = -1;
    bool mActive = false;
    std::atomic<bool> mActed{false};
    std::atomic<bool> mDone{false};
    std::thread mThread;
};

// While it lives, the open of `trigger` on the memory disk at `disk` (the
// one after `pass` opens of it) finds that disk full but for `room` bytes:
// another file has taken the rest (root only).
class DiskFiller {
public:
    DiskFiller(const QString& disk, const QString& trigger, qint64 room, int pass = 0)
        : mFiller(QFile::encodeName(disk + "/.filler")),
          mFillerFd(::open(mFiller.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600))
    {
        mHold.emplace(disk, trigger, pass, [this, disk = QFile::encodeName(disk), room] {
            struct statvfs free;
            if (mFillerFd < 0 || ::statvfs(disk.constData(), &free) != 0)
                return false;
            const off_t take = off_t(free.f_bavail) * off_t(free.f_frsize) - room;
            return take > 0 && ::fallocate(mFillerFd, 0, 0, take) == 0;
        });
    }
    ~DiskFiller()
    {
        mHold.reset();
        if (mFillerFd >= 0) {
            ::close(mFillerFd);
            ::unlink(mFiller.constData());
        }
    }
    bool active() const { return mFillerFd >= 0 && mHold->active(); }
    bool filled() const { return mHold->acted(); }

private:
    QByteArray mFiller;
    int mFillerFd;
    std::optional<OpenHold> mHold;
};

} // namespace

class TstRecoveryCopy : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterAllWindows(); }
    void holesStayHoles();
    void diskTooSmallIsRefusedAtOnce();
    void diskFillingDuringTheCopy_data();
    void diskFillingDuringTheCopy();
    void changedWhileItIsCopied_data();
    void changedWhileItIsCopied();
    void foldersOfKilledRecoveries();
    void cleanerNeverTakesAFolderBeingMade();
    void logsUnderTheRecoveredName_data();
    void logsUnderTheRecoveredName();
    void folderOnAnotherFileSystem();
    void fileWrittenWithPauses_data();
    void fileWrittenWithPauses();
};

// A 4 GiB file of which 0.6 MB is data is copied as that data: on a memory
// disk of 64 MB the copy, and a recovery of a shop file that size, fit.
void TstRecoveryCopy::holesStayHoles()
{
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("disk");
    const auto disk = Mount::memoryDisk(folder, 64 << 20);
    if (!disk->mounted())
        QSKIP("Only root mounts a disk of a given size.");
    constexpr qint64 kFourGiB = qint64(4) << 30;

    // The copy alone: three runs of data, the rest holes.
    const QString sparse = folder + "/sparse.bin";
    const QByteArray a(600 * 1024, 'a'), b(4096, 'b');
    {
        QFile f(sparse);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(a) == a.size());
        QVERIFY(f.seek(kFourGiB / 2) && f.write(b) == b.size());
        QVERIFY(f.seek(kFourGiB - 1) && f.write("c", 1) == 1);
    }
    const QString copy = folder + "/copy.bin";
    QVERIFY_THROWS_NO_EXCEPTION(CopyKeepingHoles(sparse, copy));
    QCOMPARE(QFileInfo(copy).size(), kFourGiB);
    QVERIFY2(allocated(copy) <= allocated(sparse), qPrintable(QString::number(allocated(copy))));
    {
        QFile f(copy);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.read(a.size()), a);
        QVERIFY(f.seek(kFourGiB / 4));
        QCOMPARE(f.read(4096), QByteArray(4096, '\0'));
        QVERIFY(f.seek(kFourGiB / 2));
        QCOMPARE(f.read(b.size()), b);
        QVERIFY(f.seek(kFourGiB - 1));
        QCOMPARE(f.read(2), QByteArray("c"));
    }
    QVERIFY(QFile::remove(sparse) && QFile::remove(copy));

    // A shop file grown to 4 GiB by a hole, left in the middle of a change.
    const QString chosen = env.copyDatabase("disk/shop.db");
    QVERIFY(leaveUnfinishedChange(chosen));
    QCOMPARE(::truncate(QFile::encodeName(chosen).constData(), kFourGiB), 0);
    const qint64 used = allocated(chosen);
    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    const QString recovered = folder + "/shop (recovered).db";
    QCOMPARE(rec.lastText(), RecoveredNotice(recovered));
    QCOMPARE(gDbPath, recovered);
    QVERIFY(holdsTheFiveThousandItems());
    QCOMPARE(QFileInfo(chosen).size(), kFourGiB);
    QCOMPARE(allocated(chosen), used);
}

// A copy the disk cannot take is refused before anything is written,
// naming what it needs and what is free.
void TstRecoveryCopy::diskTooSmallIsRefusedAtOnce()
{
    TestEnv env;
    MsgRecorder rec;
    QVERIFY(QDir().mkpath(env.file("staging")));
    const QString staged = env.copyDatabase("staging/shop.db");
    QVERIFY(leaveUnfinishedChange(staged));
    const auto page = [](qint64 bytes) { return (bytes + 4095) / 4096 * 4096; };
    const qint64 file = page(QFileInfo(staged).size());
    const qint64 log = page(QFileInfo(staged + "-journal").size());
    // The file and its log fit, and half again what their copy needs: the
    // log copied, then played into the copy.
    const qint64 needed = file + 2 * log;
    const QString folder = env.file("disk");
    const auto disk = Mount::memoryDisk(folder, file + log + needed / 2 / 4096 * 4096);
    if (!disk->mounted())
        QSKIP("Only root mounts a disk of a given size.");
    const QString chosen = folder + "/shop.db";
    QVERIFY(QFile::copy(staged, chosen));
    QVERIFY(QFile::copy(staged + "-journal", chosen + "-journal"));
    const qint64 available = freeBytes(folder);
    QVERIFY(available < needed);
    const auto before = folderState(folder);

    rec.answers << QMessageBox::Yes;
    QElapsedTimer took;
    took.start();
    choose(rec, chosen);
    QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(rec.lastText(),
             GetMessage(MSG_DB_RECOVERY_NO_SPACE).arg(chosen, SizeText(needed), SizeText(available)));
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    QCOMPARE(gDbPath, env.file("qev.db"));
    QCOMPARE(freeBytes(folder), available);
    QCOMPARE(folderState(folder), before);
}

void TstRecoveryCopy::diskFillingDuringTheCopy_data()
{
    QTest::addColumn<QString>("log");      // what the writer left: -journal or -wal
    QTest::addColumn<QString>("trigger");  // the file whose opening fills the disk
    QTest::addColumn<int>("pass");         // opens of it before that one
    QTest::addColumn<qint64>("room");      // left on the disk; below 0: all of the log but that
    QTest::addColumn<QString>("reason");   // the failure said
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    QTest::newRow("as the file is copied") << "-journal" << "/copy.db" << 0 << qint64(64 * 1024) << noSpace;
    // Its one write falls short near its end: the rest of it, left out,
    // would be a hole in the log.
    QTest::newRow("as the log is copied, its last write short")
        << "-journal" << "/copy.db-journal" << 0 << qint64(-8192) << noSpace;
    // The copy step makes copy.db; SQLite's open of it is the next. The
    // write-ahead log's pages make the file bigger.
    QTest::newRow("as SQLite opens the copy, before it makes its shared memory")
        << "-wal" << "/copy.db" << 1 << qint64(0) << noSpace;
    QTest::newRow("as SQLite writes the log's pages into the copy")
        << "-wal" << "/copy.db" << 1 << qint64(256 * 1024) << QString::fromUtf8(sqlite3_errstr(SQLITE_FULL));
}

// Another program takes the last of the disk after the free-space check,
// as the copy is made or its log played into it: the failure is said as the
// system or SQLite gave it, never as a log of another file, nothing is left
// behind, and a second try with room recovers.
void TstRecoveryCopy::diskFillingDuringTheCopy()
{
    QFETCH(QString, log);
    QFETCH(QString, trigger);
    QFETCH(int, pass);
    QFETCH(qint64, room);
    QFETCH(QString, reason);
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("disk");
    const auto disk = Mount::memoryDisk(folder, 32 << 20);
    if (!disk->mounted())
        QSKIP("Only root mounts a disk of a given size.");
    const QString chosen = env.copyDatabase("disk/shop.db");
    if (log == "-wal") {
        QCOMPARE(peer(chosen, "PRAGMA journal_mode = WAL"), QString("wal"));
        QVERIFY(peerLeaves(chosen, QString("PRAGMA wal_autocheckpoint = 0;") + kFiveThousandItems +
                                       "; UPDATE plu SET price = 1.1, name = printf('%0200d', rowid)"
                                       " WHERE rowid <= 3000"));
        QVERIFY(QFileInfo(chosen + log).size() > QFileInfo(chosen).size());
    } else {
        QVERIFY(leaveUnfinishedChange(chosen));
    }
    const qint64 logSize = QFileInfo(chosen + log).size();
    QVERIFY(logSize > -2 * room);
    const auto before = folderState(folder);
    {
        DiskFiller filler(folder, trigger, room < 0 ? logSize + room : room, pass);
        if (!filler.active())
            QSKIP("The kernel offers no permission events here.");
        rec.answers << QMessageBox::Yes;
        choose(rec, chosen);
        QVERIFY(filler.filled());
    }
    QCOMPARE(rec.lastText(), GetMessage(MSG_DB_RECOVERY_FAILED).arg(chosen, reason));
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    QCOMPARE(gDbPath, env.file("qev.db"));
    QCOMPARE(folderState(folder), before);

    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    QCOMPARE(rec.lastText(), RecoveredNotice(folder + "/shop (recovered).db"));
    // The writer's change undone, or taken in whole where it committed.
    QCOMPARE(Sql("SELECT count(*) FROM plu WHERE price = 1.0").toInt(), log == "-wal" ? 2000 : 5000);
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 5000);
}

void TstRecoveryCopy::changedWhileItIsCopied_data()
{
    QTest::addColumn<QString>("trigger");  // the part of the copy being made when the change comes
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("said");         // the refusal's message
    QTest::newRow("the log written as it is copied") << "/copy.db-journal" << "log written" << int(MSG_DB_LOG_CHANGED);
    QTest::newRow("another log moved over it as the file is copied")
        << "/copy.db" << "log moved" << int(MSG_DB_LOG_CHANGED);
    QTest::newRow("the file written as it is copied") << "/copy.db" << "file written" << int(MSG_DB_FILE_CHANGED);
}

// The file and its log are looked at again once they are copied: another
// program that changed either meanwhile (after the look at Yes) leaves a
// copy of no one moment, refused as changed, and nothing is left.
void TstRecoveryCopy::changedWhileItIsCopied()
{
    QFETCH(QString, trigger);
    QFETCH(QString, change);
    QFETCH(int, said);
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("disk");
    const auto disk = Mount::memoryDisk(folder, 32 << 20);
    if (!disk->mounted())
        QSKIP("Only root mounts a disk of a given size.");
    const QString chosen = env.copyDatabase("disk/shop.db");
    const QString journal = chosen + "-journal";
    QVERIFY(leaveUnfinishedChange(chosen));
    // Another journal of the same size, to take the log's place.
    const QString other = folder + "/other.db-journal";
    if (change == "log moved") {
        QVERIFY(QFile::copy(journal, other));
        QFile f(other);
        QVERIFY(f.open(QIODevice::ReadWrite) && f.seek(f.size() / 2) && f.write(QByteArray(4096, 'x')) == 4096);
    }
    // Opened now: the hold answers no open of its own.
    const QString written = change == "file written" ? chosen : journal;
    const int fd = ::open(QFile::encodeName(written).constData(), O_WRONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    const off_t at = off_t(QFileInfo(written).size() / 2 / 4096 * 4096);
    {
        OpenHold hold(folder, trigger, 0, [&] {
            if (change == "log moved")
                return ::rename(QFile::encodeName(other).constData(), QFile::encodeName(journal).constData()) == 0;
            const QByteArray bytes(4096, change == "file written" ? '\0' : 'x');
            return ::pwrite(fd, bytes.constData(), size_t(bytes.size()), at) == bytes.size();
        });
        if (!hold.active())
            QSKIP("The kernel offers no permission events here.");
        rec.answers << QMessageBox::Yes;
        choose(rec, chosen);
        QVERIFY(hold.acted());
    }
    ::close(fd);
    const QString reason =
        said == MSG_DB_FILE_CHANGED ? GetMessage(said).arg(chosen) : GetMessage(said).arg(chosen, journal);
    QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" + reason);
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    QCOMPARE(gDbPath, env.file("qev.db"));
    QCOMPARE(entries(folder), QStringList({"shop.db", "shop.db-journal"}));
}

// A recovery removes the private folders beside the file whose maker was
// killed, never one whose maker still works there, and nothing a link
// under such a name leads to.
void TstRecoveryCopy::foldersOfKilledRecoveries()
{
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("shop");
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = env.copyDatabase("shop/shop.db");
    QVERIFY(leaveUnfinishedChange(chosen));
    QProcess killed, working;
    for (QProcess* p : {&killed, &working}) {
        p->start(QStringLiteral(QEV_RECOVERER), {folder, chosen});
        QVERIFY(p->waitForReadyRead(30000));
    }
    const QString killedFolder = QString::fromLocal8Bit(killed.readLine().trimmed());
    const QString workingFolder = QString::fromLocal8Bit(working.readLine().trimmed());
    killed.kill();
    QVERIFY(killed.waitForFinished(30000));
    QVERIFY(QFileInfo(killedFolder + "/copy.db").size() > 0);
    const QString outside = env.file("outside");
    QVERIFY(QDir().mkpath(outside));
    {
        QFile keep(outside + "/keep.db");
        QVERIFY(keep.open(QIODevice::WriteOnly) && keep.write("kept") == 4);
    }
    QVERIFY(QFile::link(outside, folder + "/.qev-recover-link"));

    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    QCOMPARE(gDbPath, folder + "/shop (recovered).db");
    QVERIFY(holdsTheFiveThousandItems());
    QVERIFY(!QFileInfo::exists(killedFolder));
    QVERIFY(QFileInfo(workingFolder + "/copy.db").size() > 0);
    QVERIFY(QFileInfo(folder + "/.qev-recover-link").isSymLink());
    QCOMPARE(entries(outside), QStringList({"keep.db"}));

    // Its maker done, that folder goes too.
    working.closeWriteChannel();
    QVERIFY(working.waitForFinished(30000));
    QCOMPARE(working.exitCode(), 0);
    QCOMPARE(entries(folder), QStringList({".qev-recover-link", "shop (recovered).db", "shop.db", "shop.db-journal"}));
}

// Another program makes private folders one after another while this one
// removes abandoned ones the whole time: no folder is taken from its maker
// between its making and its lock.
void TstRecoveryCopy::cleanerNeverTakesAFolderBeingMade()
{
    TestEnv env;
    const QString folder = env.file("shop");
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + "/shop.db";
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(QByteArray(4096, 'x')) == 4096);
    }
    QProcess maker;
    maker.start(QStringLiteral(QEV_RECOVERER), {folder, file, "5000"});
    QVERIFY(maker.waitForStarted(30000));
    while (!maker.waitForFinished(0))
        RemoveAbandonedRecoveryFolders(folder);
    QCOMPARE(QString::fromLocal8Bit(maker.readAllStandardError()), QString());
    QCOMPARE(maker.exitCode(), 0);
    QCOMPARE(entries(folder), QStringList({"shop.db"}));
}

void TstRecoveryCopy::logsUnderTheRecoveredName_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("-journal") << "-journal";
    QTest::newRow("-wal") << "-wal";
    QTest::newRow("-shm") << "-shm";
}

// A name whose logs lie there without it is taken: the copy gets the next
// name, and those files stay as they are.
void TstRecoveryCopy::logsUnderTheRecoveredName()
{
    QFETCH(QString, suffix);
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("shop");
    QVERIFY(QDir().mkpath(folder));
    const QString chosen = env.copyDatabase("shop/shop.db");
    QVERIFY(leaveUnfinishedChange(chosen));
    const QString stray = folder + "/shop (recovered).db" + suffix;
    {
        QFile f(stray);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.write(QByteArray(4096, 'x')) == 4096);
    }
    const auto before = hashes({chosen, chosen + "-journal", stray});
    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    QCOMPARE(gDbPath, folder + "/shop (recovered 2).db");
    QVERIFY(holdsTheFiveThousandItems());
    QCOMPARE(hashes({chosen, chosen + "-journal", stray}), before);
    QVERIFY(!QFileInfo::exists(folder + "/shop (recovered).db"));
}

// The chosen file on another file system than the system's temporary
// folder: the copy is made beside it and linked there.
void TstRecoveryCopy::folderOnAnotherFileSystem()
{
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("disk");
    const auto disk = Mount::memoryDisk(folder, 16 << 20);
    if (!disk->mounted())
        QSKIP("Only root mounts a disk of a given size.");
    struct stat here, temporary;
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &here), 0);
    QCOMPARE(::stat(QFile::encodeName(QDir::tempPath()).constData(), &temporary), 0);
    QVERIFY(here.st_dev != temporary.st_dev);
    const QString chosen = env.copyDatabase("disk/shop.db");
    QVERIFY(leaveUnfinishedChange(chosen));
    rec.answers << QMessageBox::Yes;
    choose(rec, chosen);
    const QString recovered = folder + "/shop (recovered).db";
    QCOMPARE(rec.lastText(), RecoveredNotice(recovered));
    QCOMPARE(gDbPath, recovered);
    QVERIFY(holdsTheFiveThousandItems());
    QCOMPARE(entries(folder), QStringList({"shop (recovered).db", "shop.db", "shop.db-journal"}));
}

void TstRecoveryCopy::fileWrittenWithPauses_data()
{
    QTest::addColumn<QString>("work");  // one of the other program's transactions
    QTest::newRow("prices raised") << "PRAGMA synchronous = OFF; UPDATE plu SET price = price + 1 WHERE rowid % 500 = 0";
    // A few rows deleted and added again, each under its own row number but
    // with a name of another length: pages split and merge while the file
    // mostly keeps its size, so its size alone does not show the change.
    QTest::newRow("rows deleted and added")
        << "PRAGMA synchronous = OFF; BEGIN;"
           "CREATE TEMP TABLE moved AS SELECT rowid AS r, id, CASE WHEN length(name) > 50"
           " THEN 'Item ' || CAST(id AS INTEGER) ELSE printf('%0100d', id) END AS name, price FROM plu"
           " WHERE rowid IN (WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 20)"
           " SELECT abs(random()) % 50000 + 1 FROM k);"
           "DELETE FROM plu WHERE rowid IN (SELECT r FROM moved);"
           "INSERT INTO plu (rowid, id, name, price) SELECT * FROM moved; DROP TABLE moved; COMMIT";
}

// Another program writes the file in short transactions, holding no lock in
// the pauses between them: whenever the look came upon a change, the file
// is refused as in use, never called damaged.
void TstRecoveryCopy::fileWrittenWithPauses()
{
    QFETCH(QString, work);
    TestEnv env;
    MsgRecorder rec;
    QVERIFY(QDir().mkpath(env.file("busy")));
    const QString chosen = env.copyDatabase("busy/shop.db");
    // Big enough that a look takes longer than a pause.
    QCOMPARE(peer(chosen, "DELETE FROM plu;"
                          "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 50000)"
                          "INSERT INTO plu (id, name, price) SELECT printf('%06d', x), printf('Item %d', x), 1.0 FROM n"),
             QString());
    PeerAtWork writer(chosen, work, "--pause");
    QVERIFY(writer.ready());
    const QString own = env.file("qev.db");
    const QString inUse = GetMessage(111464) + "\n" + GetMessage(MSG_DB_IN_USE).arg(chosen);
    int refused = 0;
    for (int i = 0; i < 100; ++i) {
        // Each try at another moment of the other program's round.
        QTest::qSleep(i % 7);
        const int boxes = rec.asked.size();
        choose(rec, chosen);
        if (rec.asked.size() == boxes) {
            // Taken in a pause.
            QCOMPARE(gDbPath, chosen);
            SwitchDatabase(own);
            continue;
        }
        QCOMPARE(rec.lastText(), inUse);
        ++refused;
    }
    QVERIFY(refused > 0);
    QVERIFY(writer.finish());
}

QTEST_MAIN(TstRecoveryCopy)
#include "tst_recoverycopy.moc"

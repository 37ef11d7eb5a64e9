// What another local account can do to a backup, an export or a recovered
// copy made in a folder it may write too: a sticky folder as /tmp, or one
// shared with a group. The program runs as the shop's account, the other
// account in a process of its own that acts the moment a name appears
// there. And what a backup or an export leaves when it fails: nothing.
#include "core/Database.h"
#include "core/DbFiles.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/MsgIds.h"
#include "core/Regional.h"
#include "items/PluSheet.h"
#include "platform/DocumentOpener.h"
#include "platform/SheetReader.h"
#include "support/DbPeer.h"
#include "support/Mount.h"
#include "support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#ifndef QEV_INTRUDER
#error "QEV_INTRUDER names the other account's program"
#endif
#ifndef QEV_SHOPUSER
#error "QEV_SHOPUSER names the program run by the shop's account"
#endif

namespace {

// Accounts that need no entry in /etc/passwd: the shop's user and another,
// both in one group.
constexpr uid_t kShopUser = 47101;
constexpr uid_t kOtherUser = 47102;
constexpr gid_t kTeam = 47100;

const char kNotes[] = "the shop's own notes, for no one else\n";
constexpr int kItems = 2000;

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool own(const QString& path, uid_t uid, gid_t gid, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::chown(name.constData(), uid, gid) == 0 && ::chmod(name.constData(), mode) == 0;
}

// The folders of one run: the program's folder and a private one of the
// shop's user, and the folder shared with the other account.
struct Stage {
    QTemporaryDir base;
    QString program, shared, notes;

    bool make(bool sticky)
    {
        program = base.filePath("program");
        shared = base.filePath("shared");
        notes = base.filePath("private/notes.txt");
        QFile notesFile(notes);
        const bool made = base.isValid() && QDir().mkpath(program) && QDir().mkpath(shared) &&
                          QDir().mkpath(QFileInfo(notes).path()) && notesFile.open(QIODevice::WriteOnly) &&
                          notesFile.write(kNotes) == qint64(sizeof kNotes - 1);
        notesFile.close();
        const QString db = program + "/qev.db";
        if (!made || !QFile::copy(QEV_BUILT_DB, db))
            return false;
        // A marker to find in the backup, and items enough for a sheet that
        // takes a moment to write.
        if (!peer(db, QString("INSERT INTO depart (id, name) VALUES (9, 'shared'); DELETE FROM plu;"
                              "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1)"
                              "INSERT INTO plu (id, name, price) SELECT printf('%06d', x), 'Item ' || x, 1.5 FROM n")
                          .arg(kItems))
                 .isEmpty())
            return false;
        return own(base.path(), 0, 0, 0755) && own(program, kShopUser, kTeam, 0700) &&
               own(db, kShopUser, kTeam, 0600) && own(QFileInfo(notes).path(), kShopUser, kTeam, 0700) &&
               own(notes, kShopUser, kTeam, 0600) &&
               (sticky ? own(shared, 0, 0, 01777) : own(shared, kShopUser, kTeam, 0770));
    }

    // What the shop's user has in the shared folder, but for `kept`.
    QStringList leftOver(const QStringList& kept) const
    {
        QStringList left;
        for (const QString& name : QDir(shared).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                          QDir::NoDotAndDotDot)) {
            struct stat st;
            if (::lstat(QFile::encodeName(shared + '/' + name).constData(), &st) == 0 && st.st_uid == kShopUser &&
                !kept.contains(name))
                left << name;
        }
        return left;
    }
};

// The program and the other account share one processor: the other
// account, of higher priority, then acts on what it sees before the program
// goes on, as a watcher that wins every race would. Run in the child before
// it starts.
void onTheProgramsProcessor()
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0)
        return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &allowed)) {
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(cpu, &one);
            ::sched_setaffinity(0, sizeof one, &one);
            return;
        }
    }
}

// The other account at work in the shared folder while it lives.
class Intruder {
public:
    Intruder(const Stage& stage, const QString& act)
    {
        // On the program's processor with real-time priority, it runs the
        // moment a name appears, before the program takes another step,
        // however busy the machine.
        mProcess.setChildProcessModifier([] {
            const sched_param priority{10};
            ::sched_setscheduler(0, SCHED_FIFO, &priority);
            onTheProgramsProcessor();
        });
        mProcess.start(QStringLiteral(QEV_INTRUDER), {QString::number(kOtherUser), QString::number(kTeam),
                                                      stage.shared, act, stage.notes});
        mReady = mProcess.waitForReadyRead(30000) && mProcess.readLine().trimmed() == "ready";
        mPrompt = ::sched_getscheduler(pid_t(mProcess.processId())) == SCHED_FIFO;
    }
    ~Intruder()
    {
        if (mProcess.state() != QProcess::NotRunning) {
            mProcess.kill();
            mProcess.waitForFinished();
        }
    }
    bool ready() const { return mReady; }
    bool prompt() const { return mPrompt; }
    // Stops it and says what it did.
    QStringList deeds()
    {
        mProcess.closeWriteChannel();
        if (!mProcess.waitForFinished(30000))
            return {"did not stop"};
        return QString::fromUtf8(mProcess.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }

private:
    QProcess mProcess;
    bool mReady = false;
    bool mPrompt = false;
};

// The program as the shop's user: "done <path>" or "failed <reason>", or
// empty when it never came back (it is killed then).
QString runAsShopUser(const Stage& stage, const QString& umask, const QString& work, const QString& where,
                      bool noProc = false)
{
    QProcess p;
    QStringList arguments{QString::number(kShopUser), QString::number(kTeam), umask, stage.program, work, where};
    if (noProc)
        arguments << "--no-proc";
    p.setChildProcessModifier(onTheProgramsProcessor);
    p.start(QStringLiteral(QEV_SHOPUSER), arguments);
    // A watchdog, not a measure: a backup of this file takes milliseconds,
    // one that waits on another's pipe never ends.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    if (p.exitCode() == 77)
        return "skip " + QString::fromLocal8Bit(p.readAllStandardError());
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() + QString::fromLocal8Bit(p.readAllStandardError());
}

// The file that came to stand under `name`: there, or where the other
// account moved it aside.
QString placed(const QString& path)
{
    struct stat st;
    if (::lstat(QFile::encodeName(path + ".seen").constData(), &st) == 0)
        return path + ".seen";
    return path;
}

void addRows()
{
    QTest::addColumn<bool>("sticky");
    QTest::addColumn<QString>("act");
    for (const bool sticky : {true, false}) {
        const char* folder = sticky ? "sticky folder" : "group folder";
        QTest::addRow("%s, pipes beside what appears", folder) << sticky << "pipes";
        QTest::addRow("%s, links in place of what appears", folder) << sticky << "links";
        QTest::addRow("%s, the private folder swapped", folder) << sticky << "swap";
    }
}

// The other account did what the row says where the folder lets it, and
// nothing where it does not: in a sticky folder no one renames what is
// another's.
bool attempted(bool sticky, const QString& act, const QStringList& deeds)
{
    const QString deed = act == "pipes" ? "pipe " : act == "links" ? "link " : "swap ";
    const bool done = std::any_of(deeds.begin(), deeds.end(), [&](const QString& d) { return d.startsWith(deed); });
    return sticky && act != "pipes" ? !done : done;
}

bool secondAccount()
{
    return ::geteuid() == 0;
}

// What the program said as the shop's user ("done <path>", "failed
// <reason>") while the other account was at work, and what that did.
struct Attack {
    QString outcome;
    QStringList deeds;
    bool prompt = true;  // false: the other account cannot win the races here
};

// Runs `work` on `where` as the shop's user while the other account does
// `act`: the program returned, the other account did what the folder lets
// it, and the user's other files are untouched.
void underAttack(const Stage& stage, bool sticky, const QString& act, const QString& umask, const QString& work,
                 const QString& where, Attack& attack)
{
    Intruder other(stage, act);
    QVERIFY(other.ready());
    attack.prompt = other.prompt();
    if (!attack.prompt)
        return;
    attack.outcome = runAsShopUser(stage, umask, work, where);
    attack.deeds = other.deeds();
    QVERIFY2(!attack.outcome.isEmpty(),
             qPrintable("The program never returned; the other account did: " + attack.deeds.join(", ")));
    QVERIFY2(attempted(sticky, act, attack.deeds), qPrintable(attack.deeds.join(", ")));
    QCOMPARE(contentOf(stage.notes), QByteArray(kNotes));
}

// A file of the shop's user's own, not a link, with the bits `mode`.
void shopUsersFile(const QString& path, mode_t mode)
{
    struct stat st;
    QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
    QVERIFY(S_ISREG(st.st_mode));
    QCOMPARE(st.st_uid, kShopUser);
    QCOMPARE(st.st_mode & 07777, mode);
}

} // namespace

class TstSharedFolders : public QObject {
    Q_OBJECT

private slots:
    void backup_data();
    void backup();
    void exportSheet_data();
    void exportSheet();
    void recoveredCopy_data();
    void recoveredCopy();
    void withoutProc_data();
    void withoutProc();
    void exportTakesAFreeName();
    void exportFailureLeavesNothing_data();
    void exportFailureLeavesNothing();
    void backupOnAFullDiskLeavesNothing();
    void exportOnAnExfatStick();
};

void TstSharedFolders::backup_data()
{
    addRows();
}

// Whatever the other account puts beside or in place of what the backup
// makes, the backup returns, whole, under the chosen name, and nothing of
// its work is left; the user's other files are untouched.
void TstSharedFolders::backup()
{
    QFETCH(bool, sticky);
    QFETCH(QString, act);
    if (!secondAccount())
        QSKIP("Only root can run a process as a second account.");
    Stage stage;
    QVERIFY(stage.make(sticky));
    const QString target = stage.shared + "/backup.db";
    Attack attack;
    underAttack(stage, sticky, act, "022", "backup", target, attack);
    if (QTest::currentTestFailed())
        return;
    if (!attack.prompt)
        QSKIP("The other account's process cannot be given real-time priority here.");
    QCOMPARE(attack.outcome, "done " + target);
    const QString backup = placed(target);
    shopUsersFile(backup, 0600);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(peer(backup, "SELECT name FROM depart WHERE id = 9"), QString("shared"));
    QCOMPARE(stage.leftOver({"backup.db", "backup.db.seen"}), QStringList());
}

void TstSharedFolders::exportSheet_data()
{
    addRows();
}

// The export makes a new file whatever the other account does: it never
// writes through a link, into a pipe or into a file that was there before,
// and the file ends with the bits a new document gets.
void TstSharedFolders::exportSheet()
{
    QFETCH(bool, sticky);
    QFETCH(QString, act);
    if (!secondAccount())
        QSKIP("Only root can run a process as a second account.");
    Stage stage;
    QVERIFY(stage.make(sticky));
    Attack attack;
    underAttack(stage, sticky, act, "027", "export", stage.shared, attack);
    if (QTest::currentTestFailed())
        return;
    if (!attack.prompt)
        QSKIP("The other account's process cannot be given real-time priority here.");
    QVERIFY2(attack.outcome.startsWith("done " + stage.shared + "/PLU_"), qPrintable(attack.outcome));
    const QString path = attack.outcome.mid(5);
    const QString sheet = placed(path);
    shopUsersFile(sheet, 0640);
    if (QTest::currentTestFailed())
        return;
    const SheetData read = ReadFirstSheet(sheet);
    QCOMPARE(read.rowCount(), kItems + 1);
    QCOMPARE(read.text(kItems, 1), QString("Item %1").arg(kItems));
    const QString name = QFileInfo(path).fileName();
    QCOMPARE(stage.leftOver({name, name + ".seen"}), QStringList());
}

void TstSharedFolders::recoveredCopy_data()
{
    addRows();
}

// A shop's file left in the middle of a change in the shared folder: its
// recovered copy is made in the program's private folder there and reached
// by its descriptor, whatever the other account puts beside it or under the
// folder's name. Where the other account puts a link under the finished
// copy's name (a folder without the sticky bit lets it move the copy aside),
// the link is refused as no database and the file it leads to is untouched.
void TstSharedFolders::recoveredCopy()
{
    QFETCH(bool, sticky);
    QFETCH(QString, act);
    if (!secondAccount())
        QSKIP("Only root can run a process as a second account.");
    Stage stage;
    QVERIFY(stage.make(sticky));
    const QString shop = stage.shared + "/shop.db";
    QVERIFY(QFile::copy(QEV_BUILT_DB, shop));
    // Its writer killed in a change bigger than its cache: the journal is hot.
    QVERIFY(peer(shop, "DELETE FROM plu; WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5000)"
                       "INSERT INTO plu (id, name, price) SELECT printf('%06d', x), 'Item ' || x, 1.0 FROM n")
                .isEmpty());
    QVERIFY(peerLeaves(shop, "PRAGMA cache_size = 10; BEGIN; UPDATE plu SET price = 1.1 WHERE rowid <= 3000"));
    QVERIFY(QFileInfo(shop + "-journal").size() > 0);
    QVERIFY(own(shop, kShopUser, kTeam, 0600) && own(shop + "-journal", kShopUser, kTeam, 0600));
    const QString target = stage.shared + "/shop (recovered).db";
    Attack attack;
    underAttack(stage, sticky, act, "022", "recover", shop, attack);
    if (QTest::currentTestFailed())
        return;
    if (!attack.prompt)
        QSKIP("The other account's process cannot be given real-time priority here.");
    if (!sticky && act == "links") {
        QVERIFY2(attack.outcome.startsWith("failed "), qPrintable(attack.outcome));
        QVERIFY(!QFileInfo(target).isSymLink());
    } else {
        QCOMPARE(attack.outcome, "done " + target);
    }
    const QString copy = placed(target);
    shopUsersFile(copy, 0600);
    if (QTest::currentTestFailed())
        return;
    // The change taken back out.
    QCOMPARE(peer(copy, "SELECT count(*) FROM plu WHERE price = 1.1"), QString("0"));
    QCOMPARE(stage.leftOver({"shop.db", "shop.db-journal", QFileInfo(target).fileName(),
                             QFileInfo(target).fileName() + ".seen"}),
             QStringList());
}

void TstSharedFolders::withoutProc_data()
{
    QTest::addColumn<QString>("work");
    QTest::newRow("backup") << "backup";
    QTest::newRow("export") << "export";
}

// The private folder is reached through /proc/self/fd: without /proc the
// work is refused, saying why, rather than done the unsafe way.
void TstSharedFolders::withoutProc()
{
    QFETCH(QString, work);
    if (!secondAccount())
        QSKIP("Only root can run a process as a second account.");
    TestEnv env;
    Stage stage;
    QVERIFY(stage.make(false));
    const QString where = work == "backup" ? stage.shared + "/backup.db" : stage.shared;
    const QString outcome = runAsShopUser(stage, "022", work, where, true);
    if (outcome.startsWith("skip "))
        QSKIP(qPrintable("No mount namespace can be made here to hide /proc: " + outcome.mid(5)));
    const QString why = GetMessage(MSG_NO_PROC_FOR_PRIVATE_FOLDER).arg(ShownPath(stage.shared, CatalogueLanguage()));
    QCOMPARE(outcome, "failed " + why);
    QCOMPARE(stage.leftOver({}), QStringList());
}

// Names taken meanwhile, by a file, a folder or a link to nowhere, are
// passed over: the export takes the next free one and replaces nothing.
void TstSharedFolders::exportTakesAFreeName()
{
    TestEnv env;
    const QString folder = env.file("Documents");
    const QDateTime before = QDateTime::currentDateTime();
    QStringList taken;
    const QString path = WriteExportFile("PLU", ".xlsx", [&](const QString& made) {
        for (QDateTime at = before; at <= QDateTime::currentDateTime().addSecs(1); at = at.addSecs(1)) {
            const QString first = folder + '/' + ExportFileName("PLU", ".xlsx", at, 1);
            const QString second = folder + '/' + ExportFileName("PLU", ".xlsx", at, 2);
            QFile file(first);
            if (file.open(QIODevice::WriteOnly))
                file.write("another's");
            QDir().mkdir(second);
            QFile::link(folder + "/nowhere", folder + '/' + ExportFileName("PLU", ".xlsx", at, 3));
            taken << QFileInfo(first).fileName();
        }
        QFile file(made);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write("the export") != 10)
            throw QevError(75, file.errorString());
    });
    QVERIFY2(path.endsWith("_4.xlsx"), qPrintable(path));
    QCOMPARE(contentOf(path), QByteArray("the export"));
    for (const QString& name : taken)
        QCOMPARE(contentOf(folder + '/' + name), QByteArray("another's"));
    QVERIFY(!QFileInfo::exists(folder + "/nowhere"));
}

void TstSharedFolders::exportFailureLeavesNothing_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("the disk fills") << "full";
    QTest::newRow("every name taken") << "taken";
    QTest::newRow("the writer gives up") << "thrown";
}

// An export that fails says why and leaves nothing of its own in the
// folder: no file, no private folder.
void TstSharedFolders::exportFailureLeavesNothing()
{
    QFETCH(QString, failure);
    TestEnv env;
    QString folder = env.file("Documents");
    std::unique_ptr<Mount> disk;
    if (failure == "full") {
        folder = env.file("small");
        disk = Mount::memoryDisk(folder, 64 << 10);
        if (!disk->mounted())
            QSKIP("Only root mounts a disk of a given size.");
        SetExportFolder(folder);
        db::Exec("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5000)"
                 "INSERT INTO plu (id, name, price) SELECT printf('%06d', x), 'Item ' || x, 1.5 FROM n");
    }
    QVERIFY(QDir().mkpath(folder));
    QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QString said;
    const QDateTime start = QDateTime::currentDateTime();
    try {
        if (failure == "full") {
            ExportPluWorkbook(gLang, {});
        } else {
            WriteExportFile("PLU", ".xlsx", [&](const QString& made) {
                if (failure == "thrown")
                    throw QevError(75, "given up");
                // Every name this export may take, taken by another program
                // before it is done.
                for (QDateTime at = start; at <= QDateTime::currentDateTime().addSecs(1); at = at.addSecs(1)) {
                    for (int n = 1; n <= 1000; ++n) {
                        QFile file(folder + '/' + ExportFileName("PLU", ".xlsx", at, n));
                        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                            before << QFileInfo(file).fileName();
                    }
                }
                QFile file(made);
                if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
                    throw QevError(75, file.errorString());
            });
        }
        QFAIL("The export did not fail.");
    } catch (const QevError& e) {
        said = e.description();
    }
    if (failure == "thrown") {
        QCOMPARE(said, QString("given up"));
    } else if (failure == "taken") {
        // Said with the folder and the first and last names of the export's
        // own second.
        bool named = false;
        for (QDateTime at = start; at <= QDateTime::currentDateTime(); at = at.addSecs(1)) {
            named = named || said == GetMessage(MSG_EXPORT_NAMES_TAKEN)
                                         .arg(ShownPath(folder, CatalogueLanguage()),
                                              LeftToRightRun(ExportFileName("PLU", ".xlsx", at, 1)),
                                              LeftToRightRun(ExportFileName("PLU", ".xlsx", at, 1000)));
        }
        QVERIFY2(named, qPrintable(said));
    } else {
        // Named as the file would have been, never by the private folder.
        QVERIFY2(said.startsWith("Cannot write " + folder + "/PLU_") && said.contains("ZIP_ERRNO"), qPrintable(said));
    }
    QStringList after = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    before.sort();
    after.sort();
    QCOMPARE(after, before);
}

// A disk that takes the copy's pages but fills before the copy stands on
// its own fails the backup, and nothing of it is left.
void TstSharedFolders::backupOnAFullDiskLeavesNothing()
{
    TestEnv env;
    const qint64 needed = Sql("PRAGMA page_count").toLongLong() * Sql("PRAGMA page_size").toLongLong();
    const QString folder = env.file("small");
    const auto disk = Mount::memoryDisk(folder, needed);
    if (!disk->mounted())
        QSKIP("Only root mounts a disk of a given size.");
    try {
        BackupDatabase(folder + "/backup.db");
        QFAIL("The backup did not fail.");
    } catch (const QevError& e) {
        // Past the free-space check, the disk filled as the copy was made.
        QVERIFY2(!dynamic_cast<const BackupNoSpace*>(&e), qPrintable(e.description()));
    }
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList());
    QVERIFY(db::IsOpen());
}

// On a stick whose file system cannot rename without replacing, the export
// still takes a name of its own and is whole there.
void TstSharedFolders::exportOnAnExfatStick()
{
    TestEnv env;
    const QString folder = env.file("stick");
    ExfatStick stick(env.file("stick.img"), folder, 64 << 20);
    if (!stick.mounted())
        QSKIP(qPrintable(stick.why()));
    SetExportFolder(folder);
    db::Exec("INSERT INTO plu (id, name, price) VALUES ('000001', 'On the stick', 2.5)");
    const QString first = ExportPluWorkbook(gLang, {});
    const QString second = ExportPluWorkbook(gLang, {});
    QVERIFY(first != second);
    for (const QString& path : {first, second}) {
        const SheetData read = ReadFirstSheet(path);
        QCOMPARE(read.rowCount(), 2);
        QCOMPARE(read.text(1, 1), QString("On the stick"));
    }
    QStringList expected{QFileInfo(first).fileName(), QFileInfo(second).fileName()};
    expected.sort();
    QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), expected);
}

QTEST_GUILESS_MAIN(TstSharedFolders)
#include "tst_sharedfolders.moc"

#include "core/DbFiles.h"

#include "core/AppPaths.h"
#include "core/ConfinedVfs.h"
#include "core/Database.h"
#include "core/DbUpgrade.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/PrivateFolder.h"
#include "core/RecoveryCopy.h"
#include "core/Regional.h"
#include "core/RegularFile.h"
#include "core/Settings.h"
#include "core/SqliteLogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>

#include <cerrno>
#include <exception>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// The program's own file keeps one sync per commit instead of the rollback
// journal's four: a block stored from the register is as safe at commit.
// Where the folder cannot take the -wal and -shm files the file simply
// stays in its journal mode.
void useWriteAheadLog()
{
    try {
        db::Query("PRAGMA journal_mode = WAL");
    } catch (const QevError&) {
    }
}

// Runs `work` on a connection of its own to `path` (immutable, or for
// writing, through the SQLite VFS `vfs` when one is named), closes it and
// removes its name whatever happens. Throws what opening or `work` threw.
template <typename Work>
void onSideConnection(const QString& path, bool immutable, const QString& vfs, Work work)
{
    const QString name = "probe_" + QUuid::createUuid().toString(QUuid::Id128);
    std::exception_ptr failure;
    {
        try {
            QSqlDatabase conn = immutable ? db::OpenImmutable(name, path) : db::OpenSide(name, path, vfs);
            try {
                work(conn);
            } catch (...) {
                failure = std::current_exception();
            }
            conn.close();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (failure)
        std::rethrow_exception(failure);
}

DatabaseRefused refusal(DatabaseRefused::Why why, const QString& description, const QString& file)
{
    DatabaseRefused e(why, description);
    e.file = file;
    return e;
}

// As the kernel judges this process when it opens the file, root included:
// permission bits, access lists, a read-only mount, an immutable file.
bool mayWrite(const QString& path, int mode = W_OK)
{
    return ::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), mode, AT_EACCESS) == 0;
}

// SQLite's lock bytes in a database file: pending, reserved and the shared
// range. A writer holds some of them for as long as it writes.
constexpr off_t kLockBytes = 0x40000000;
constexpr off_t kLockByteCount = 512;

FileStamp stampOf(const struct stat& st)
{
    FileStamp s;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

FileStamp stampOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? stampOf(st) : FileStamp();
}

// Whether another process holds a lock on bytes [start, start + count) of
// the regular file at `path` (count 0: to its end). Never opens a file of
// the open database, whatever its name: closing the descriptor would drop
// SQLite's locks on it.
LockLook lockLook(const QString& path, off_t start, off_t count)
{
    bool withoutProc = false;
    const int fd = OpenRegularDescriptor(path, OpenDatabaseIdentities(), nullptr, &withoutProc);
    if (fd < 0)
        return withoutProc ? LockLook::CannotLook : LockLook::Free;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = start;
    lock.l_len = count;
    const bool locked = ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
    ::close(fd);
    return locked ? LockLook::Locked : LockLook::Free;
}

// The names SQLite gives the logs of the file at `path`: after its real
// name (links followed), as SQLite names them, then after the name given.
QStringList logBases(const QString& path)
{
    const QFileInfo file(path);
    QStringList names;
    const QString real = file.canonicalFilePath();
    if (!real.isEmpty())
        names << real;
    if (!names.contains(file.absoluteFilePath()))
        names << file.absoluteFilePath();
    return names;
}

// The open database's file or companion that `path` is on disk, if any.
bool isOpenDatabaseFileAt(const struct stat& target)
{
    return OpenDatabaseIdentities().contains(target.st_dev, target.st_ino);
}

std::optional<CompanionFacts> companionAt(const QString& path, bool log)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::lstat(name.constData(), &st) != 0)
        return std::nullopt;
    CompanionFacts c;
    c.path = path;
    c.log = log;
    if (S_ISLNK(st.st_mode) && ::stat(name.constData(), &st) != 0) {
        c.kind = CompanionFacts::LinkToNothing;
        return c;
    }
    if (isOpenDatabaseFileAt(st))
        c.kind = CompanionFacts::OpenDatabaseFile;
    else if (S_ISREG(st.st_mode))
        c.kind = CompanionFacts::Regular;
    else if (S_ISDIR(st.st_mode))
        c.kind = CompanionFacts::Folder;
    else if (S_ISFIFO(st.st_mode))
        c.kind = CompanionFacts::Pipe;
    else if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        c.kind = CompanionFacts::Device;
    else if (S_ISSOCK(st.st_mode))
        c.kind = CompanionFacts::Socket;
    else
        c.kind = CompanionFacts::Unknown;
    c.size = st.st_size;
    c.stamp = stampOf(st);
    c.writable = c.kind == CompanionFacts::Regular && mayWrite(path, R_OK | W_OK);
    if (log && c.kind == CompanionFacts::Regular && c.size > 0)
        c.inert = !ReadLogHeader(path, path.endsWith("-wal"), OpenDatabaseIdentities()).played;
    return c;
}

// Another program writes the file: it holds SQLite's locks on it, or on its
// shared memory while it has the file open in write-ahead-log mode. A look
// that could not be made is no sign that the file is free.
LockLook writerLook(const QString& path)
{
    const QString file = logBases(path).first();
    const LockLook onFile = lockLook(file, kLockBytes, kLockByteCount);
    const LockLook onShm = lockLook(file + "-shm", 0, 0);
    if (onFile == LockLook::Locked || onShm == LockLook::Locked)
        return LockLook::Locked;
    return onFile == LockLook::CannotLook || onShm == LockLook::CannotLook ? LockLook::CannotLook : LockLook::Free;
}

// The path SQLite would not take on its way to the file at `path`, as the
// program hands it: as given to the file's own connections, and cleaned in
// the URIs of its looks at it.
SqlitePathLength sqlitePathOf(const QString& path)
{
    const SqlitePathLength given = SqlitePathOf(path);
    const QString clean = QFileInfo(path).absoluteFilePath();
    if (given.tooLong() || clean == path)
        return given;
    return SqlitePathOf(clean);
}

// The refusal of a file another program writes, or may write unseen.
std::optional<DatabaseRefused> writerRefusal(LockLook locks)
{
    if (locks == LockLook::Locked)
        return DatabaseRefused(DatabaseRefused::InUse, "Another program is writing the database file.");
    if (locks == LockLook::CannotLook)
        return DatabaseRefused(DatabaseRefused::CannotTell,
                               "Without /proc the program cannot look for other programs' locks on the database file.");
    return std::nullopt;
}

// What keeps the program from the file whatever lies beside it: a path
// SQLite would not open it by, or another program writing it.
std::optional<DatabaseRefused> unreachable(const ChosenFileFacts& facts)
{
    if (facts.sqlitePath.tooLong()) {
        DatabaseRefused e(DatabaseRefused::PathTooLong,
                          QString("SQLite would not open the database file: on its way it comes to %1, of %2 bytes; "
                                  "it takes at most %3.")
                              .arg(facts.sqlitePath.path)
                              .arg(facts.sqlitePath.length)
                              .arg(facts.sqlitePath.limit));
        e.file = facts.sqlitePath.path;
        e.length = facts.sqlitePath.length;
        e.limit = facts.sqlitePath.limit;
        return e;
    }
    return writerRefusal(facts.locks);
}

// A log SQLite would play into the file.
bool playable(const CompanionFacts& c)
{
    return c.log && c.kind == CompanionFacts::Regular && c.size > 0 && !c.inert;
}

// The same files, unchanged, under the same names.
bool sameCompanions(const QVector<CompanionFacts>& now, const QVector<CompanionFacts>& judged)
{
    if (now.size() != judged.size())
        return false;
    for (int i = 0; i < now.size(); ++i) {
        const CompanionFacts& a = now[i];
        const CompanionFacts& b = judged[i];
        if (a.path != b.path || a.kind != b.kind || a.stamp != b.stamp)
            return false;
    }
    return true;
}

// A journal SQLite would play into `file`: one that names a super-journal
// (a change over several files, which this program never makes) would have
// SQLite open, read whole and delete that file wherever it is, and one that
// claims more pages than the file and its records hold would grow the copy
// by pages nothing fills. `named` is the log the refusal names.
void refuseUnsafeJournal(const QString& file, const QString& journal, const QString& named)
{
    const LogHeader header = ReadLogHeader(journal, false, OpenDatabaseIdentities());
    if (!header.played)
        return;
    if (header.namesSuperJournal)
        throw refusal(DatabaseRefused::SuperJournal, "The log names a super-journal: " + named, named);
    if (ClaimsMorePagesThanItHolds(header, QFileInfo(file).size(), QFileInfo(journal).size()))
        throw refusal(DatabaseRefused::NotRecovered,
                      QString("The log claims %1 pages, more than the file and its records hold: %2")
                          .arg(header.initialPages)
                          .arg(named),
                      named);
}

// A path as the messages show it, in their language.
QString shownPath(const QString& path)
{
    return ShownPath(path, CatalogueLanguage());
}

// True when both paths lead to one file or folder on disk.
bool sameFileOnDisk(const QString& a, const QString& b)
{
    struct stat x, y;
    return ::stat(QFile::encodeName(a).constData(), &x) == 0 && ::stat(QFile::encodeName(b).constData(), &y) == 0 &&
           x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

void syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        if (fd >= 0)
            ::close(fd);
        throw QevError(75, why);
    }
    ::close(fd);
}

// What an odd companion is, said in the refusal.
int companionMessage(int kind)
{
    switch (kind) {
    case CompanionFacts::Regular: return MSG_COMPANION_NOT_WRITABLE;
    case CompanionFacts::Folder: return MSG_COMPANION_FOLDER;
    case CompanionFacts::Pipe: return MSG_COMPANION_PIPE;
    case CompanionFacts::Device: return MSG_COMPANION_DEVICE;
    case CompanionFacts::LinkToNothing: return MSG_COMPANION_LINK_TO_NOTHING;
    case CompanionFacts::OpenDatabaseFile: return MSG_COMPANION_OPEN_DATABASE;
    default: return MSG_COMPANION_SPECIAL;
    }
}

// The first name for a recovered copy of `chosen` that nothing has yet, its
// logs' names included.
QString freeRecoveredName(const QString& chosen)
{
    for (int n = 1;; ++n) {
        const QString name = RecoveredName(chosen, n);
        bool taken = false;
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            struct stat st;
            taken = taken || ::lstat(QFile::encodeName(name + suffix).constData(), &st) == 0;
        }
        if (!taken)
            return name;
    }
}

// Removes a file SQLite made and its logs.
void removeWithLogs(const QByteArray& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        ::unlink((path + suffix).constData());
}

// What the program stores by name needs the settings table's key on it; a
// file older than the table gets it from the upgrade.
void refuseUnusableSettings(const QSqlDatabase& conn)
{
    switch (SettingsTableOf(conn)) {
    case SettingsTable::Usable:
        return;
    case SettingsTable::Missing:
        if (db::SchemaVersion(conn) < db::SettingsTableVersion)
            return;
        [[fallthrough]];
    case SettingsTable::NotATable:
        throw DatabaseRefused(DatabaseRefused::MissingTable, "The database file lacks table settings.", "settings");
    case SettingsTable::NoKey:
        throw DatabaseRefused(DatabaseRefused::MissingKey, "Table settings of the database file has no key on name.",
                              "settings", "name");
    }
}

// SQLite's word that the bytes it read are no database it can take: damaged,
// not a database, of a format or schema it cannot read. Any other failure
// (the disk, memory, a lock) says nothing of the file.
bool saysNotWhole(int sqliteCode)
{
    switch (sqliteCode & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
    case SQLITE_ERROR:  // "unsupported file format", a schema naming what this SQLite lacks
        return true;
    default:
        return false;
    }
}

// A failure on the recovered copy that says nothing of its content, in the
// words of the system call that failed under SQLite, else of SQLite.
QevError failureOnTheCopy(const db::DbError& e)
{
    if (e.systemError != 0)
        return QevError(e.number(), QString::fromLocal8Bit(std::strerror(e.systemError)));
    return QevError(e.number(), e.sqliteText.isEmpty() ? e.description() : e.sqliteText);
}

// A file this program can take: whole, of its layout, not of a newer one.
void refuseOtherLayouts(QSqlDatabase& conn)
{
    CheckDatabaseLayout(conn);
    const int version = db::SchemaVersion(conn);
    if (version > db::CurrentSchemaVersion())
        throw db::NewerFileError(version, db::CurrentSchemaVersion());
}

} // namespace

void OpenProgramDatabase(const QString& fileName, QString* reason)
{
    gDbFileName = fileName;
    gDbPath = ProgramFile(fileName);
    db::Open(gDbPath);
    try {
        // A settings table of another layout is said as such before the
        // upgrade would fail on it; a newer file is said as newer. A file
        // that fails either is left byte for byte as it was.
        if (db::SchemaVersion(db::Connection()) <= db::CurrentSchemaVersion())
            refuseUnusableSettings(db::Connection());
        db::UpgradeDatabase(db::Connection());
    } catch (const QevError& e) {
        // The texts that say why are in the file.
        if (reason)
            *reason = RefusalReason(gDbPath, e);
        db::Close();
        throw;
    } catch (...) {
        db::Close();
        throw;
    }
    useWriteAheadLog();
}

void CheckDatabaseLayout(const QSqlDatabase& conn)
{
    // A damaged index passes quick_check; a later delete through it would
    // miss a row and leave a code twice.
    QSqlQuery check(conn);
    if (!check.exec("PRAGMA integrity_check(1)") || !check.next()) {
        // A check that could not run says nothing of the file, unless
        // SQLite found it damaged on the way.
        const db::DbError e = db::ErrorOf(check.lastError(), conn);
        if (e.sqliteCode != 0 && !saysNotWhole(e.sqliteCode))
            throw e;
        throw DatabaseRefused(DatabaseRefused::Damaged, "The database file is damaged: " + e.description());
    }
    if (check.value(0).toString() != "ok")
        throw DatabaseRefused(DatabaseRefused::Damaged, "The database file is damaged: " + check.value(0).toString());
    QStringList tables;
    for (const QString& t : conn.tables(QSql::Tables))
        tables << t.toLower();
    for (const QString& wanted : db::RequiredTables()) {
        if (!tables.contains(wanted))
            throw DatabaseRefused(DatabaseRefused::MissingTable, "The database file lacks table " + wanted + ".",
                                  wanted);
    }
    refuseUnusableSettings(conn);
    const auto& base = db::BaseColumns();
    for (auto it = base.begin(); it != base.end(); ++it) {
        if (!tables.contains(it.key()))
            continue;
        QStringList have;
        QSqlQuery q(conn);
        q.prepare("SELECT lower(name) FROM pragma_table_info(?)");
        q.addBindValue(it.key());
        if (!q.exec())
            throw db::ErrorOf(q.lastError(), conn);
        while (q.next())
            have << q.value(0).toString();
        for (const QString& column : it.value()) {
            if (!have.contains(column))
                throw DatabaseRefused(DatabaseRefused::MissingColumn,
                                      QString("Table %1 of the database file lacks column %2.").arg(it.key(), column),
                                      it.key(), column);
        }
    }
}

QString RefusalReason(const QString& path, const QevError& error)
{
    const QString file = shownPath(path);
    if (const auto* e = dynamic_cast<const DatabaseRefused*>(&error)) {
        switch (e->why) {
        case DatabaseRefused::Damaged:
            return GetMessage(MSG_DB_DAMAGED).arg(file);
        case DatabaseRefused::MissingTable:
            return GetMessage(MSG_DB_LACKS_TABLE).arg(file, e->table);
        case DatabaseRefused::MissingColumn:
            return GetMessage(MSG_DB_LACKS_COLUMN).arg(file, e->table, e->column);
        case DatabaseRefused::MissingKey:
            return GetMessage(MSG_DB_LACKS_KEY).arg(file, e->table, e->column);
        case DatabaseRefused::Leftover:
            return GetMessage(MSG_DB_LEFTOVER).arg(file, shownPath(e->file));
        case DatabaseRefused::InUse:
            return GetMessage(MSG_DB_IN_USE).arg(file);
        case DatabaseRefused::CannotTell:
            return GetMessage(MSG_DB_CANNOT_TELL).arg(file, shownPath("/proc"));
        case DatabaseRefused::PathTooLong: {
            const QLocale locale = FormatLocale(CatalogueLanguage());
            return GetMessage(MSG_DB_PATH_TOO_LONG)
                .arg(file, shownPath(e->file), locale.toString(e->length), locale.toString(e->limit));
        }
        case DatabaseRefused::OddCompanion:
            return GetMessage(MSG_DB_ODD_COMPANION).arg(file, shownPath(e->file), GetMessage(companionMessage(e->companion)));
        case DatabaseRefused::NotRecovered:
            return GetMessage(MSG_DB_NOT_RECOVERED).arg(file, shownPath(e->file));
        case DatabaseRefused::SuperJournal:
            return GetMessage(MSG_DB_SUPER_JOURNAL).arg(file, shownPath(e->file));
        case DatabaseRefused::LogChanged:
            return GetMessage(MSG_DB_LOG_CHANGED).arg(file, shownPath(e->file));
        case DatabaseRefused::FileChanged:
            return GetMessage(MSG_DB_FILE_CHANGED).arg(file);
        case DatabaseRefused::FileReadOnly:
            return GetMessage(MSG_DB_FILE_READ_ONLY).arg(file);
        case DatabaseRefused::FolderReadOnly:
            return GetMessage(MSG_DB_FOLDER_READ_ONLY).arg(file, shownPath(e->file));
        }
    }
    if (const auto* e = dynamic_cast<const UnusableValue*>(&error))
        return GetMessage(e->empty ? MSG_DB_VALUE_EMPTY : MSG_DB_VALUE_NOT_NUMBER).arg(file, e->table, e->column);
    if (const auto* e = dynamic_cast<const db::NewerFileError*>(&error))
        return GetMessage(MSG_DB_VERSION).arg(file).arg(e->fileVersion()).arg(e->knownVersion());
    if (const auto* e = dynamic_cast<const db::UpgradeError*>(&error))
        return GetMessage(MSG_DB_NOT_CHANGED).arg(file, e->cause());
    return GetMessage(MSG_DB_UNREADABLE).arg(file);
}

QString RecoveryOffer(const QString& path)
{
    return GetMessage(MSG_DB_OFFER_RECOVERY).arg(shownPath(path));
}

QString RecoveredNotice(const QString& copy)
{
    return GetMessage(MSG_DB_RECOVERED).arg(shownPath(copy));
}

QString SizeText(qint64 bytes)
{
    return FormatLocale(CatalogueLanguage()).formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat);
}

namespace {

// A size needed and the free space, as a shortfall message shows them: two
// sizes that round alike are told apart by their bytes.
std::pair<QString, QString> shortfallSizes(qint64 needed, qint64 available)
{
    QString neededText = SizeText(needed);
    QString availableText = SizeText(available);
    if (neededText == availableText) {
        const QLocale locale = FormatLocale(CatalogueLanguage());
        neededText += " (" + locale.toString(needed) + " B)";
        availableText += " (" + locale.toString(available) + " B)";
    }
    return {neededText, availableText};
}

} // namespace

QString RecoveryFailedReason(const QString& path, const QevError& error)
{
    if (const auto* space = dynamic_cast<const RecoveryNoSpace*>(&error)) {
        const auto sizes = shortfallSizes(space->needed, space->available);
        return GetMessage(MSG_DB_RECOVERY_NO_SPACE).arg(shownPath(path), sizes.first, sizes.second);
    }
    if (const auto* tooLong = dynamic_cast<const RecoveryPathTooLong*>(&error)) {
        const QLocale locale = FormatLocale(CatalogueLanguage());
        return GetMessage(MSG_DB_RECOVERY_PATH_TOO_LONG)
            .arg(shownPath(path), shownPath(tooLong->path), locale.toString(tooLong->length),
                 locale.toString(tooLong->limit));
    }
    return GetMessage(MSG_DB_RECOVERY_FAILED).arg(shownPath(path), error.description());
}

QString NoSpaceReason(const BackupNoSpace& error)
{
    const auto sizes = shortfallSizes(error.needed, error.available);
    return GetMessage(MSG_BACKUP_NO_SPACE).arg(sizes.first, shownPath(error.folder), sizes.second);
}

ChosenFileFacts GatherChosenFileFacts(const QString& path)
{
    const auto companions = [&path] {
        QVector<CompanionFacts> found;
        for (const QString& base : logBases(path)) {
            for (const char* suffix : {"-journal", "-wal", "-shm"}) {
                if (auto c = companionAt(base + suffix, qstrcmp(suffix, "-shm") != 0))
                    found << *c;
            }
        }
        return found;
    };
    ChosenFileFacts facts;
    facts.sqlitePath = sqlitePathOf(path);
    facts.stamp = stampOf(path);
    facts.companions = companions();
    // A writer that ended its transaction between the look at the logs and
    // the look at its locks left a log behind only for that moment: the
    // logs a second look finds changed are a writer's, not a leftover.
    facts.locks = writerLook(path);
    if (!sameCompanions(companions(), facts.companions))
        facts.locks = LockLook::Locked;
    const QFileInfo file(path);
    facts.fileWritable = mayWrite(file.absoluteFilePath());
    // SQLite creates its journal or write-ahead log beside the file, in the
    // folder it finds the file in.
    facts.folder = QFileInfo(logBases(path).first()).absolutePath();
    facts.folderWritable = mayWrite(facts.folder, W_OK | X_OK);
    return facts;
}

std::optional<DatabaseRefused> JudgeChosenFile(const ChosenFileFacts& facts)
{
    if (auto refused = unreachable(facts))
        return refused;
    for (const CompanionFacts& c : facts.companions) {
        if (playable(c)) {
            DatabaseRefused e = refusal(DatabaseRefused::Leftover, "A log lies beside the database file: " + c.path,
                                        c.path);
            e.companions = facts.companions;
            e.stamp = facts.stamp;
            return e;
        }
    }
    for (const CompanionFacts& c : facts.companions) {
        if (c.kind != CompanionFacts::Regular || !c.writable) {
            DatabaseRefused e = refusal(DatabaseRefused::OddCompanion,
                                        QString("Beside the database file lies %1, which is no file the program may "
                                                "write (kind %2).")
                                            .arg(c.path)
                                            .arg(c.kind),
                                        c.path);
            e.companion = c.kind;
            return e;
        }
    }
    if (!facts.fileWritable)
        return DatabaseRefused(DatabaseRefused::FileReadOnly, "The database file cannot be written.");
    if (!facts.folderWritable)
        return refusal(DatabaseRefused::FolderReadOnly,
                       "The folder of the database file cannot be written: " + facts.folder, facts.folder);
    return std::nullopt;
}

bool HasRequiredTables(const QString& path)
{
    const QStringList tables = db::TablesOf(path);
    int found = 0;
    for (const QString& wanted : db::RequiredTables()) {
        for (const QString& t : tables) {
            if (t.toLower() == wanted) {
                ++found;
                break;
            }
        }
    }
    return found == db::RequiredTables().size();
}

void SwitchDatabase(const QString& path)
{
    // The open file again simply reconnects: its logs are its own.
    if (!IsOpenDatabase(path)) {
        // A log or shared memory of the open file is no database, and a
        // descriptor of it closed here would drop SQLite's locks on it.
        if (IsOpenDatabaseFile(path))
            throw db::DbError(0, "The chosen file is a companion of the open database: " + path);
        // Nothing else is judged, let alone opened: a pipe or a device would
        // block the open.
        if (!QFileInfo(path).isFile())
            throw db::DbError(53, "File not found: " + path);
        if (auto refused = JudgeChosenFile(GatherChosenFileFacts(path)))
            throw *refused;
        // A writer between its transactions holds no lock: a change during
        // the look is the sign, and what the look then saw was half of it.
        const FileStamp before = stampOf(path);
        std::exception_ptr refused;
        try {
            onSideConnection(path, true, {}, refuseOtherLayouts);
        } catch (const QevError&) {
            refused = std::current_exception();
        }
        if (stampOf(path) != before)
            throw DatabaseRefused(DatabaseRefused::InUse, "Another program changed the database file meanwhile.");
        if (auto writer = writerRefusal(writerLook(path)))
            throw *writer;
        if (refused)
            std::rethrow_exception(refused);
        // Accepted: only now is the file opened for writing.
        onSideConnection(path, false, {}, [](QSqlDatabase& conn) { db::UpgradeDatabase(conn); });
    }
    const QString oldPath = gDbPath;
    try {
        db::Open(path, true);
    } catch (...) {
        db::Open(oldPath, true);
        throw;
    }
    gDbPath = path;
    gDbFileName = QFileInfo(path).fileName();
    emit SettingsEvents::instance()->databaseChanged(gDbFileName);
}

QString SwitchToRecoveredCopy(const QString& path, const FileStamp& judgedFile, const QVector<CompanionFacts>& judged)
{
    const ChosenFileFacts facts = GatherChosenFileFacts(path);
    if (auto refused = unreachable(facts))
        throw *refused;
    // Another file moved to its path would take the judged log.
    if (facts.stamp != judgedFile)
        throw DatabaseRefused(DatabaseRefused::FileChanged, "The database file changed since it was judged.");
    // The logs SQLite would play, under the first name that has any.
    QString base;
    QStringList logs;
    for (const CompanionFacts& c : facts.companions) {
        if (!playable(c))
            continue;
        const QString suffix = c.path.endsWith("-wal") ? "-wal" : "-journal";
        const QString of = c.path.left(c.path.size() - suffix.size());
        if (base.isEmpty())
            base = of;
        if (of == base)
            logs << suffix;
    }
    // What was judged is what is copied: a log swapped for a pipe or another
    // file meanwhile was never judged.
    QString judgedLog;
    for (const CompanionFacts& c : judged) {
        if (judgedLog.isEmpty() && playable(c))
            judgedLog = c.path;
    }
    if (!sameCompanions(facts.companions, judged))
        throw refusal(DatabaseRefused::LogChanged, "The log changed since it was judged: " + judgedLog, judgedLog);
    if (logs.isEmpty())
        throw db::DbError(0, "No log lies beside the database file.");
    if (logs.contains("-journal"))
        refuseUnsafeJournal(base, base + "-journal", base + "-journal");
    // A copy SQLite could not open under its name is not begun.
    CheckRecoveredNameLength(freeRecoveredName(path));

    // The copy is made where it will stay, so that it lands in one step.
    const QFileInfo given(path);
    const QString folder = given.absolutePath();
    // Folders that killed recoveries left here go first: they hold space.
    RemoveAbandonedRecoveryFolders(folder);
    QStringList logFiles;
    for (const QString& suffix : logs)
        logFiles << base + suffix;
    CheckRecoverySpace(base, logFiles, folder, OpenDatabaseIdentities());
    // The folder is reached by its descriptor: in a folder others may write,
    // another account may rename it and put a folder of its own (a link or
    // a pipe in it) under its name.
    RecoveryFolder work(folder);
    const QString copy = work.copyPath();
    CopyKeepingHoles(base, copy, OpenDatabaseIdentities());
    for (const QString& suffix : logs)
        CopyKeepingHoles(base + suffix, copy + suffix, OpenDatabaseIdentities());

    const QString log = base + logs.first();
    // Changed while it was copied, the copy may hold another file or log.
    const ChosenFileFacts copied = GatherChosenFileFacts(path);
    if (copied.stamp != judgedFile)
        throw DatabaseRefused(DatabaseRefused::FileChanged, "The database file changed while it was copied.");
    if (!sameCompanions(copied.companions, judged))
        throw refusal(DatabaseRefused::LogChanged, "The log changed while it was copied: " + log, log);
    if (logs.contains("-journal"))
        refuseUnsafeJournal(copy, copy + "-journal", base + "-journal");

    try {
        // SQLite finishes or undoes the change as it opens the copy; what it
        // made must be whole and of this layout, and stand without a log.
        // Whatever the log says, SQLite reaches no file outside the folder.
        const ConfinedVfs confined(work.descriptorPath(), ConfinedVfs::AsGiven);
        onSideConnection(copy, false, confined.name(), [](QSqlDatabase& conn) {
            refuseOtherLayouts(conn);
            QSqlQuery mode(conn);
            if (!mode.exec("PRAGMA journal_mode = DELETE") || !mode.next())
                throw db::ErrorOf(mode.lastError(), conn);
            if (mode.value(0).toString() != "delete")
                throw DatabaseRefused(DatabaseRefused::NotRecovered,
                                      "The copy kept its log in journal mode " + mode.value(0).toString());
        });
    } catch (const db::NewerFileError&) {
        throw;
    } catch (const DatabaseRefused& e) {
        throw refusal(DatabaseRefused::NotRecovered, "The recovered copy is refused: " + e.description(), log);
    } catch (const db::DbError& e) {
        // Only what SQLite found in the copy's bytes makes it no whole
        // database; a disk that filled or memory that ran out is said as
        // itself.
        if (saysNotWhole(e.sqliteCode))
            throw refusal(DatabaseRefused::NotRecovered, "The recovered copy is refused: " + e.description(), log);
        throw failureOnTheCopy(e);
    }
    for (const char* suffix : {"-journal", "-wal"}) {
        if (QFileInfo(copy + suffix).size() > 0)
            throw refusal(DatabaseRefused::NotRecovered, "The recovered copy kept a log.", log);
    }
    syncFile(copy);

    // A file that appears under the name meanwhile is never replaced: the
    // copy takes the next free name, if SQLite can still open that one.
    QString target;
    while (target.isEmpty()) {
        const QString name = freeRecoveredName(path);
        CheckRecoveredNameLength(name);
        if (PlaceUnderNewName(work.fd(), RecoveryFolder::copyName(), work.parentFd(),
                              QFile::encodeName(QFileInfo(name).fileName()).constData()))
            target = name;
    }
    // The new name reaches the disk with its folder.
    ::fsync(work.parentFd());
    try {
        SwitchDatabase(target);
    } catch (...) {
        removeWithLogs(QFile::encodeName(target));
        throw;
    }
    return target;
}

bool IsOpenDatabase(const QString& target)
{
    const QFileInfo open(gDbPath);
    const QFileInfo other(target);
    if (other.exists())
        return sameFileOnDisk(gDbPath, target);
    return QDir::cleanPath(open.absoluteFilePath()) == QDir::cleanPath(other.absoluteFilePath());
}

bool IsOpenDatabaseCompanion(const QString& target)
{
    // SQLite names the logs after the file as the program opened it and
    // after its real name; a folder may be reached by several paths (a link,
    // a bind mount), so folders count as the same when they are on disk.
    const QFileInfo other(target);
    for (const QString& base : logBases(gDbPath)) {
        const QFileInfo open(base);
        if (!sameFileOnDisk(open.absolutePath(), other.absolutePath()))
            continue;
        for (const char* suffix : {"-journal", "-wal", "-shm"}) {
            if (other.fileName() == open.fileName() + suffix)
                return true;
        }
    }
    return false;
}

FileIdentities OpenDatabaseIdentities()
{
    FileIdentities files;
    if (gDbPath.isEmpty())
        return files;
    for (const QString& base : logBases(gDbPath)) {
        for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
            struct stat own;
            if (::stat(QFile::encodeName(base + suffix).constData(), &own) == 0)
                files.add(own.st_dev, own.st_ino);
        }
    }
    return files;
}

bool IsOpenDatabaseFile(const QString& path)
{
    if (gDbPath.isEmpty() || path.isEmpty())
        return false;
    if (IsOpenDatabase(path) || IsOpenDatabaseCompanion(path))
        return true;
    // The same file under another name: a hard or symbolic link.
    struct stat target;
    return ::stat(QFile::encodeName(path).constData(), &target) == 0 && isOpenDatabaseFileAt(target);
}

void BackupDatabase(const QString& target)
{
    if (IsOpenDatabase(target))
        throw QevError(70, "The backup file is the open database.");
    // SQLite deletes or rewrites these files behind the program's back.
    if (IsOpenDatabaseCompanion(target))
        throw QevError(70, "The backup file is named like a journal of the open database.");
    if (IsOpenDatabaseFile(target))
        throw QevError(70, "The backup file is the open database under another name.");
    sqlite3* source = db::Handle(db::Connection());
    if (!source)
        throw QevError(-1, "The database connection is closed.");

    const QFileInfo info(target);
    // A disk that fills half-way through a big copy is found out only after
    // a long wait: what the copy needs is known before it starts.
    struct statvfs disk;
    if (::statvfs(QFile::encodeName(info.absolutePath()).constData(), &disk) == 0) {
        const qint64 needed =
            db::Scalar("PRAGMA page_count").toLongLong() * db::Scalar("PRAGMA page_size").toLongLong();
        const quint64 available = quint64(disk.f_bavail) * quint64(disk.f_frsize);
        if (quint64(needed) > available)
            throw BackupNoSpace(needed, qint64(available), info.absolutePath());
    }

    // The copy is made in a private folder in the target's folder and
    // renamed over the target once whole, so a failed copy damages neither
    // file. Nothing another account puts in the target's folder (a pipe or a
    // link beside the copy, a folder of its own under the private folder's
    // name) is reached: the folder is reached by its descriptor, and SQLite
    // opens nothing outside it.
    PrivateFolder work(info.absolutePath());
    const QString copy = work.descriptorPath() + "/c";
    // Owner-only, as the backup has always been made.
    const int made = ::openat(work.fd(), "c", O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (made < 0)
        throw QevError(75, QString::fromLocal8Bit(std::strerror(errno)));
    ::close(made);

    const ConfinedVfs confined(work.descriptorPath(), ConfinedVfs::AsGiven);
    QString error;
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(copy).constData(), &dest, SQLITE_OPEN_READWRITE,
                             confined.name().toUtf8().constData());
    if (rc == SQLITE_OK) {
        // The online backup takes a consistent copy of the file as the
        // connection sees it, the write-ahead log included.
        sqlite3_backup* b = sqlite3_backup_init(dest, "main", source, "main");
        if (!b) {
            rc = sqlite3_errcode(dest);
        } else {
            rc = sqlite3_backup_step(b, -1);
            const int done = sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE)
                rc = done;
        }
        // The copy stands on its own: no write-ahead log beside it.
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(dest, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK)
        error = QString::fromUtf8(dest ? sqlite3_errmsg(dest) : sqlite3_errstr(rc));
    if (sqlite3_close(dest) != SQLITE_OK && error.isEmpty())
        error = "The backup file could not be closed.";
    // A copy that failed (a full disk) goes with its folder.
    if (!error.isEmpty())
        throw QevError(75, error);

    // SQLite synced the copy at its commit; the rename replaces an existing
    // file in one step, and never writes through a link at the name.
    if (::renameat(work.fd(), "c", work.parentFd(), QFile::encodeName(info.fileName()).constData()) != 0)
        throw QevError(75, QString::fromLocal8Bit(std::strerror(errno)));
    ::fsync(work.parentFd());
}

void InitData()
{
    static const char* const tables[] = {"bundle", "cashier", "depart", "fiscal", "flashcash",
                                         "hotkey", "member", "plu", "plurecord", "promotion"};
    db::Transaction t;
    for (const char* table : tables)
        db::Exec(QString("DELETE FROM %1").arg(table));
    t.commit();
}

#include "core/DbFiles.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/DbUpgrade.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Regional.h"
#include "core/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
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
// writing), closes it and removes its name whatever happens. Throws what
// opening or `work` threw.
template <typename Work>
void onSideConnection(const QString& path, bool immutable, Work work)
{
    const QString name = "probe_" + QUuid::createUuid().toString(QUuid::Id128);
    std::exception_ptr failure;
    {
        try {
            QSqlDatabase conn = immutable ? db::OpenImmutable(name, path) : db::OpenSide(name, path);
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

// Every write to the file would fail, and SQLite creates its journal or
// write-ahead log beside the file, in the folder it finds the file in.
void refuseUnwritable(const QString& path)
{
    const QFileInfo file(path);
    if (!mayWrite(file.absoluteFilePath()))
        throw DatabaseRefused(DatabaseRefused::FileReadOnly, "The database file cannot be written.");
    const QString real = file.canonicalFilePath();
    const QString folder = QFileInfo(real.isEmpty() ? file.absoluteFilePath() : real).absolutePath();
    if (!mayWrite(folder, W_OK | X_OK))
        throw refusal(DatabaseRefused::FolderReadOnly, "The folder of the database file cannot be written: " + folder,
                      folder);
}

// A path as the messages show it, kept in its order inside right-to-left
// text.
QString shownPath(const QString& path)
{
    const QString native = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    return LanguageLocale(gLang).textDirection() == Qt::RightToLeft ? LeftToRightRun(native) : native;
}

// Removes a file SQLite made and its logs.
void removeWithLogs(const QByteArray& path)
{
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        ::unlink((path + suffix).constData());
}

} // namespace

BackupNoSpace::BackupNoSpace(qint64 needed, qint64 available, const QString& folder)
    : QevError(61, QString("The backup needs %1 bytes; the disk of %2 has %3 bytes free.")
                       .arg(needed)
                       .arg(folder)
                       .arg(available)),
      needed(needed),
      available(available),
      folder(folder)
{
}

void OpenProgramDatabase(const QString& fileName)
{
    gDbFileName = fileName;
    gDbPath = ProgramFile(fileName);
    db::Open(gDbPath);
    try {
        // Upgrade first: a file that fails is left byte for byte as it was.
        db::UpgradeDatabase(db::Connection());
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
    if (!check.exec("PRAGMA integrity_check(1)") || !check.next() || check.value(0).toString() != "ok")
        throw DatabaseRefused(DatabaseRefused::Damaged,
                              "The database file is damaged: " +
                                  (check.isActive() ? check.value(0).toString() : check.lastError().text()));
    QStringList tables;
    for (const QString& t : conn.tables(QSql::Tables))
        tables << t.toLower();
    for (const QString& wanted : db::RequiredTables()) {
        if (!tables.contains(wanted))
            throw DatabaseRefused(DatabaseRefused::MissingTable, "The database file lacks table " + wanted + ".",
                                  wanted);
    }
    const auto& base = db::BaseColumns();
    for (auto it = base.begin(); it != base.end(); ++it) {
        if (!tables.contains(it.key()))
            continue;
        QStringList have;
        QSqlQuery q(conn);
        q.prepare("SELECT lower(name) FROM pragma_table_info(?)");
        q.addBindValue(it.key());
        if (!q.exec())
            throw db::DbError(-1, q.lastError().text());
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
        case DatabaseRefused::Leftover:
            return GetMessage(MSG_DB_LEFTOVER).arg(file, shownPath(e->file));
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

QString SizeText(qint64 bytes)
{
    return FormatLocale(gLang).formattedDataSize(bytes, 2, QLocale::DataSizeTraditionalFormat);
}

QString NoSpaceReason(const BackupNoSpace& error)
{
    QString needed = SizeText(error.needed);
    QString available = SizeText(error.available);
    // Two sizes that round alike are told apart by their bytes.
    if (needed == available) {
        const QLocale locale = FormatLocale(gLang);
        needed += " (" + locale.toString(error.needed) + " B)";
        available += " (" + locale.toString(error.available) + " B)";
    }
    return GetMessage(MSG_BACKUP_NO_SPACE).arg(needed, shownPath(error.folder), available);
}

QString LeftoverLog(const QString& path)
{
    // SQLite names the logs after the file as it finds it, links followed.
    QStringList names{QFileInfo(path).absoluteFilePath()};
    const QString real = QFileInfo(path).canonicalFilePath();
    if (!real.isEmpty() && !names.contains(real))
        names << real;
    for (const QString& name : names) {
        for (const char* suffix : {"-wal", "-journal"}) {
            // Looked at, never opened: an empty log holds nothing to play.
            const QFileInfo log(name + suffix);
            if (log.exists() && log.size() > 0)
                return log.absoluteFilePath();
        }
    }
    return {};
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
        const QString leftover = LeftoverLog(path);
        if (!leftover.isEmpty())
            throw refusal(DatabaseRefused::Leftover, "A log that another program left lies beside the file: " + leftover,
                          leftover);
        onSideConnection(path, true, [](QSqlDatabase& conn) {
            CheckDatabaseLayout(conn);
            const int version = db::SchemaVersion(conn);
            if (version > db::CurrentSchemaVersion())
                throw db::NewerFileError(version, db::CurrentSchemaVersion());
        });
        refuseUnwritable(path);
        // Accepted: only now is the file opened for writing.
        onSideConnection(path, false, [](QSqlDatabase& conn) { db::UpgradeDatabase(conn); });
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

bool IsOpenDatabase(const QString& target)
{
    const QFileInfo open(gDbPath);
    const QFileInfo other(target);
    if (other.exists())
        return open.canonicalFilePath() == other.canonicalFilePath();
    return QDir::cleanPath(open.absoluteFilePath()) == QDir::cleanPath(other.absoluteFilePath());
}

bool IsOpenDatabaseCompanion(const QString& target)
{
    // Compare within the real folder of each, letter case as the disk has it.
    const QFileInfo open(gDbPath);
    const QFileInfo other(target);
    const QString openDir = QFileInfo(open.absolutePath()).canonicalFilePath();
    const QString otherDir = QFileInfo(other.absolutePath()).canonicalFilePath();
    if (openDir.isEmpty() || openDir != otherDir)
        return false;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        if (other.fileName() == open.fileName() + suffix)
            return true;
    }
    return false;
}

bool IsOpenDatabaseFile(const QString& path)
{
    if (gDbPath.isEmpty() || path.isEmpty())
        return false;
    if (IsOpenDatabase(path) || IsOpenDatabaseCompanion(path))
        return true;
    // The same file under another name: a hard or symbolic link.
    struct stat target;
    if (::stat(QFile::encodeName(path).constData(), &target) != 0)
        return false;
    for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
        struct stat own;
        if (::stat(QFile::encodeName(gDbPath + suffix).constData(), &own) == 0 && own.st_dev == target.st_dev &&
            own.st_ino == target.st_ino)
            return true;
    }
    return false;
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

    // A temporary file beside the target, renamed over it once whole, so a
    // failed copy damages neither file.
    QTemporaryFile tmp(QDir(info.absolutePath()).filePath(".qev-backup-XXXXXX"));
    tmp.setAutoRemove(true);
    if (!tmp.open())
        throw QevError(75, tmp.errorString());
    tmp.close();
    const QByteArray tmpName = QFile::encodeName(tmp.fileName());

    QString error;
    sqlite3* dest = nullptr;
    int rc = sqlite3_open_v2(tmpName.constData(), &dest, SQLITE_OPEN_READWRITE, nullptr);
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
    if (!error.isEmpty()) {
        // A copy that failed (a full disk) may leave its journal behind.
        removeWithLogs(tmpName);
        throw QevError(75, error);
    }

    // SQLite synced the copy at its commit; the rename replaces an existing
    // file in one step.
    if (::rename(tmpName.constData(), QFile::encodeName(info.absoluteFilePath()).constData()) != 0)
        throw QevError(75, QString::fromLocal8Bit(std::strerror(errno)));
    tmp.setAutoRemove(false);
    const int dirFd = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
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

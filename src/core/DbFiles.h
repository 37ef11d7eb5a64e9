#pragma once
#include "core/Database.h"

#include <QSqlDatabase>
#include <QString>

// Work on whole database files: open the program's own, switch to another,
// back up the open one, empty the data tables. Failures throw QevError.

// Opens `fileName` in the program's folder as the shared connection, in
// write-ahead-log mode, and brings it up to date (db::UpgradeDatabase).
// Throws db::NewerFileError for a file of a newer program, QevError when it
// cannot be opened or upgraded; the connection is then closed.
void OpenProgramDatabase(const QString& fileName = "qev.db");

// A database file the program will not take, and why.
class DatabaseRefused : public db::DbError {
public:
    enum Why {
        Damaged,
        MissingTable,
        MissingColumn,
        Leftover,        // a log another program left beside it (`file`)
        FileReadOnly,    // the file cannot be written
        FolderReadOnly,  // its folder (`file`) cannot be written
    };
    DatabaseRefused(Why why, const QString& description, const QString& table = {}, const QString& column = {})
        : db::DbError(why == Damaged ? -1 : 0, description), why(why), table(table), column(column)
    {
    }
    Why why;
    QString table;
    QString column;
    QString file;
};

// A backup that cannot fit on the target's disk: refused before anything is
// written.
class BackupNoSpace : public QevError {
public:
    BackupNoSpace(qint64 needed, qint64 available, const QString& folder);
    qint64 needed;
    qint64 available;
    QString folder;
};

// Refuses (throws DatabaseRefused) a file that is damaged (integrity check),
// lacks a required table or lacks a column the program reads.
void CheckDatabaseLayout(const QSqlDatabase& conn);

// Why the file at `path` was refused with `error` (thrown by the functions
// here, or a settings reader's UnusableValue), naming the file, in the
// interface language.
QString RefusalReason(const QString& path, const QevError& error);
// Why a backup could not start, naming both sizes, in the interface language.
QString NoSpaceReason(const BackupNoSpace& error);
// A number of bytes as the interface language writes a size ("61.04 GB").
QString SizeText(qint64 bytes);

// The log beside the database file at `path` that SQLite would play into it
// when it opens it (a non-empty -wal or -journal), or an empty text. The
// bytes cannot tell the file's own log from one another copy left there.
QString LeftoverLog(const QString& path);

// True when the file is a readable database holding every required table
// (names compared without letter case). Throws when it cannot be read.
bool HasRequiredTables(const QString& path);

// Switches the shared connection to `path`. Refuses (throws) a file that has
// a leftover log beside it, cannot be written (the file or its folder), is
// not a database, is damaged, is not of this program's layout, was written
// by a newer program (db::NewerFileError) or cannot be upgraded; the open
// database then stays open and the chosen file as it was. The file is only
// looked at read-only and immutable until it passed every check.
void SwitchDatabase(const QString& path);

// True when `target` names the open database file (same file on disk).
bool IsOpenDatabase(const QString& target);
// True when `target` is named like the open file's journal, -wal or -shm.
bool IsOpenDatabaseCompanion(const QString& target);
// True when `path` is the open database file or one of its companions, by
// name or as the same file on disk (a link to it included). Nothing but
// SQLite may open these: closing any other descriptor of the file would
// drop every lock SQLite holds on it.
bool IsOpenDatabaseFile(const QString& path);
// Copies the open database to `target` through SQLite's online backup into a
// temporary file in the target's folder, renamed over the target once
// whole, so a failed copy damages neither file and leaves nothing behind.
// Refuses the open file and its companions, and (BackupNoSpace) a copy
// bigger than the free space of the target's disk.
void BackupDatabase(const QString& target);

// Empties the ten data tables in one transaction.
void InitData();

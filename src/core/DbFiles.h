#pragma once
#include "core/Database.h"
#include "core/RegularFile.h"
#include "core/SqlitePath.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <optional>

// Work on whole database files: open the program's own, switch to another,
// back up the open one, empty the data tables. Failures throw QevError.

// Opens `fileName` in the program's folder as the shared connection, in
// write-ahead-log mode, and brings it up to date (db::UpgradeDatabase).
// Throws db::NewerFileError for a file of a newer program, QevError when it
// cannot be opened or upgraded; the connection is then closed, and `reason`,
// when given, holds RefusalReason of the error, read while the file was open.
void OpenProgramDatabase(const QString& fileName = "qev.db", QString* reason = nullptr);

// Which file a name leads to, and when it last changed: a file that shows
// the same stamp twice was not written in between.
struct FileStamp {
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;  // -1: no file
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;
    bool operator==(const FileStamp& o) const
    {
        return device == o.device && inode == o.inode && size == o.size && modifiedNs == o.modifiedNs &&
               changedNs == o.changedNs;
    }
    bool operator!=(const FileStamp& o) const { return !(*this == o); }
};

// What lies beside a chosen file under one of the names SQLite gives its
// logs, looked at without opening it.
struct CompanionFacts {
    enum Kind { Regular, Folder, Pipe, Device, Socket, LinkToNothing, OpenDatabaseFile, Unknown };
    QString path;  // absolute
    Kind kind = Regular;
    qint64 size = 0;
    bool writable = false;  // the kernel's answer for this process
    bool log = false;       // -journal or -wal: SQLite would play what it holds into the file
    bool inert = false;     // a log SQLite would not play: a journal whose header is zeros, a -wal without a valid header
    FileStamp stamp;        // to tell later whether it is still the one judged
};

// A database file the program will not take, and why.
class DatabaseRefused : public db::DbError {
public:
    enum Why {
        Damaged,
        MissingTable,
        MissingColumn,
        MissingKey,      // `table` has no key on `column`
        Leftover,        // a log beside it (`file`): its own unfinished change or another copy's
        FileReadOnly,    // the file cannot be written
        FolderReadOnly,  // its folder (`file`) cannot be written
        InUse,           // another program is writing it
        OddCompanion,    // `file` beside it is no file the program may write (`companion` says why)
        NotRecovered,    // the copy made with the log `file` is damaged or of another layout
        SuperJournal,    // the log `file` names a super-journal: playing it reaches files elsewhere
        LogChanged,      // the log `file` changed between its judgement and the copy
        FileChanged,     // the chosen file itself changed, or another took its place, since its judgement
        CannotTell,      // the program cannot look for another program's locks on it
        PathTooLong,     // SQLite would not open it: on its way it comes to `file`, `length` bytes past `limit`
    };
    DatabaseRefused(Why why, const QString& description, const QString& table = {}, const QString& column = {})
        : db::DbError(why == Damaged ? -1 : 0, description), why(why), table(table), column(column)
    {
    }
    Why why;
    QString table;
    QString column;
    QString file;
    int companion = 0;  // CompanionFacts::Kind of an odd companion
    qint64 length = 0;  // PathTooLong
    int limit = 0;
    QVector<CompanionFacts> companions;  // Leftover: every companion as it was judged
    FileStamp stamp;                     // Leftover: the chosen file as it was judged
};

// What a look for another process's locks on a file found. The kernel is
// asked through a descriptor of the file, which the program opens only
// through /proc: without it, it cannot look.
enum class LockLook { Free, Locked, CannotLook };

// The facts a switch judges a chosen file by, gathered once before anything
// opens it for writing.
struct ChosenFileFacts {
    SqlitePathLength sqlitePath;         // the path SQLite would not take on its way, if any
    FileStamp stamp;                     // the file itself (links followed)
    LockLook locks = LockLook::Free;     // SQLite's locks of another process on it or its -shm
    QVector<CompanionFacts> companions;  // those present: by the real name first, then by the name given
    bool fileWritable = true;
    QString folder;                      // the real folder
    bool folderWritable = true;
};

// Gathers the facts; opens nothing but the file and its -shm, to ask the
// kernel about their locks, and its logs, to read their headers: regular
// files only, never a pipe or a device, and never a file of the open
// database (compared by identity first), whose locks a descriptor closed
// here would drop.
ChosenFileFacts GatherChosenFileFacts(const QString& path);
// The refusal the facts call for, or none: a path SQLite would not open the
// file by, then in use, or no telling whether it is (never taken as free),
// then a log SQLite would play (the refusal carries the file and every
// companion as judged), then an odd companion, then a file or folder that
// cannot be written. A log SQLite would not play counts as absent, though
// it must still be a regular file the program may write.
std::optional<DatabaseRefused> JudgeChosenFile(const ChosenFileFacts& facts);

// A backup that cannot fit on the target's disk: refused before anything is
// written.
class BackupNoSpace : public NoSpaceError {
public:
    BackupNoSpace(qint64 needed, qint64 available, const QString& folder)
        : NoSpaceError("The backup", needed, available, folder)
    {
    }
};

// Refuses (throws DatabaseRefused) a file that is damaged (integrity check),
// lacks a required table or lacks a column the program reads.
void CheckDatabaseLayout(const QSqlDatabase& conn);

// Why the file at `path` was refused with `error` (thrown by the functions
// here, or a settings reader's UnusableValue), naming the file, in the
// interface language.
QString RefusalReason(const QString& path, const QevError& error);
// The question offering a recovered copy of `path`, the word that the copy
// was made and is open, and why it could not be made (the system's reason,
// or both sizes of a shortfall; not for a refusal of the copy itself, which
// RefusalReason says).
QString RecoveryOffer(const QString& path);
QString RecoveredNotice(const QString& copy);
QString RecoveryFailedReason(const QString& path, const QevError& error);
// Why a backup could not start, naming both sizes, in the interface language.
QString NoSpaceReason(const BackupNoSpace& error);
// A number of bytes as the interface language writes a size ("61.04 GB").
QString SizeText(qint64 bytes);

// True when the file is a readable database holding every required table
// (names compared without letter case). Throws when it cannot be read.
bool HasRequiredTables(const QString& path);

// Switches the shared connection to `path`. Refuses (throws) a file whose
// path SQLite would not open it by, that another program is writing, or may
// be writing where the program cannot look for its locks, has a log or an
// odd companion beside it, cannot be written (the file or its folder), is
// not a database, is damaged,
// is not of this program's layout, was written by a newer program
// (db::NewerFileError) or cannot be upgraded; the open database then stays
// open and the chosen file as it was. The file is only looked at read-only
// and immutable until it passed every check.
void SwitchDatabase(const QString& path);

// Finishes or undoes, in a copy, the change that the log beside `path`
// holds: the file and its log are copied together into a private folder,
// opened there, checked whole and of this layout, and written beside `path`
// as a new file ("shop (recovered).db"), to which the program then switches.
// Returns the new file. `path` and its log are never changed. A file SQLite
// would not open by `path` (PathTooLong), one another program writes, or
// may write unseen, is refused first, as at the switch. `judgedFile`
// and `judged` are the file and its companions as the refusal (Leftover)
// that offered the copy saw them: the file changed since, or another in its
// place, is refused (FileChanged), and so is any companion changed since
// (LogChanged), at the start and again once they are copied. A journal
// naming a super-journal (SuperJournal) or claiming more pages than the file
// and its records hold is refused before anything is copied, and SQLite
// reaches no file outside the private folder while it plays the log. A copy
// that is damaged or of another layout is refused (NotRecovered), one the
// disk cannot take is refused before anything is written (RecoveryNoSpace),
// as is one whose name SQLite would not open, its path too long
// (RecoveryPathTooLong); any other failure on the copy (a disk that fills,
// memory, a lock) throws QevError with the system's or SQLite's reason, and
// nothing is left behind; private folders that killed recoveries left beside
// `path` are removed first. The copy keeps the file's permission bits and
// replaces no file under its name, on file systems without hard links
// (exFAT, FAT) too.
QString SwitchToRecoveredCopy(const QString& path, const FileStamp& judgedFile,
                              const QVector<CompanionFacts>& judged);

// True when `target` names the open database file (same file on disk).
bool IsOpenDatabase(const QString& target);
// True when `target` is named like the open file's journal, -wal or -shm in
// its folder, the folders compared as the same folder on disk.
bool IsOpenDatabaseCompanion(const QString& target);
// The open database's file and those of its companions that exist, by what
// they are on disk: what no descriptor of the program's own may open.
FileIdentities OpenDatabaseIdentities();
// True when `path` is the open database file or one of its companions, by
// name or as the same file on disk (a link to it included). Nothing but
// SQLite may open these: closing any other descriptor of the file would
// drop every lock SQLite holds on it.
bool IsOpenDatabaseFile(const QString& path);
// Copies the open database to `target` through SQLite's online backup into a
// private folder in the target's folder (PrivateFolder, reached by its
// descriptor), renamed over the target once whole, so a failed copy
// damages neither file and leaves nothing behind, and nothing another
// account puts in that folder is opened. Refuses the open file and its
// companions, (BackupNoSpace) a copy bigger than the free space of the
// target's disk, and (NoDescriptorPath) any copy where there is no /proc.
void BackupDatabase(const QString& target);

// Empties the ten data tables in one transaction.
void InitData();

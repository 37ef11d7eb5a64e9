#pragma once
#include "core/Database.h"

#include <QLocale>
#include <QMap>
#include <QSqlDatabase>
#include <QStringList>

// The database file's schema version (PRAGMA user_version) and the upgrade
// that brings an older file up to date. The program carries its schema, views
// and text catalogues (db/ built into the program as resources), so an
// installed program needs nothing beside its executable to upgrade a file.
namespace db {

// A file written by a newer version of the program: refused, never changed.
class NewerFileError : public DbError {
public:
    NewerFileError(int fileVersion, int knownVersion);
    int fileVersion() const { return mFileVersion; }
    int knownVersion() const { return mKnownVersion; }

private:
    int mFileVersion;
    int mKnownVersion;
};

// An upgrade that failed and was rolled back: the file is as it was.
class UpgradeError : public DbError {
public:
    UpgradeError(int number, const QString& description, const QString& cause)
        : DbError(number, description), mCause(cause)
    {
    }
    // What the database said when the step failed.
    const QString& cause() const { return mCause; }

private:
    QString mCause;
};

// The version from which every file holds table settings.
constexpr int SettingsTableVersion = 4;

// The version this program writes: the number of the last upgrade step.
int CurrentSchemaVersion();
int SchemaVersion(const QSqlDatabase& conn);

// True when the file on `conn` is older than this program, its catalogue
// stamp differs from the shipped one, or its views differ from the shipped
// views (compared whatever the stamp says).
bool NeedsUpgrade(const QSqlDatabase& conn);

// Brings the file on `conn` up to date in one transaction: the steps above
// its version, every view of the file replaced by the shipped ones, msglist and buttontext made the shipped
// catalogue, the version and catalogue stamp written. Rows of data tables are
// never touched. Does nothing when the file is up to date. Throws
// NewerFileError for a newer file and UpgradeError when a step fails; the file is
// then left as it was (the transaction is rolled back). A file older than
// the register code page setting gets the one `system` and its stored
// interface language give.
void UpgradeDatabase(QSqlDatabase conn, const QLocale& system = QLocale::system());

// Builds a new database file at `path` (which must not exist): the base
// schema, the seed rows, then the same upgrade an older file gets.
void CreateDatabase(const QString& path);

// Columns (lower case) of each table (lower case) of the base schema: every
// file of this program, whatever its version, has at least these.
const QMap<QString, QStringList>& BaseColumns();

} // namespace db

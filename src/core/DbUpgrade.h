#pragma once
#include "core/Database.h"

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
    using DbError::DbError;
};

// An upgrade that failed and was rolled back: the file is as it was.
class UpgradeError : public DbError {
public:
    using DbError::DbError;
};

// The version this program writes: the number of the last upgrade step.
int CurrentSchemaVersion();
int SchemaVersion(const QSqlDatabase& conn);

// True when the file on `conn` is older than this program, or its views or
// text catalogues differ from the ones shipped with it.
bool NeedsUpgrade(const QSqlDatabase& conn);

// Brings the file on `conn` up to date in one transaction: the steps above
// its version, the views replaced, msglist and buttontext made the shipped
// catalogue, the version and catalogue stamp written. Rows of data tables are
// never touched. Does nothing when the file is up to date. Throws
// NewerFileError for a newer file and UpgradeError when a step fails; the file is
// then left as it was (the transaction is rolled back).
void UpgradeDatabase(QSqlDatabase conn);

// Builds a new database file at `path` (which must not exist): the base
// schema, the seed rows, then the same upgrade an older file gets.
void CreateDatabase(const QString& path);

// Columns (lower case) of each table (lower case) of the base schema: every
// file of this program, whatever its version, has at least these.
const QMap<QString, QStringList>& BaseColumns();

} // namespace db

#pragma once
#include "core/Errors.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct sqlite3;

// The one shared connection (gConn) and the operations every window uses.
// Every failing statement throws DbError; values are always bound.
namespace db {

class DbError : public QevError {
public:
    using QevError::QevError;
};

// The tables a file must hold to be taken as a database of this program.
const QStringList& RequiredTables();

// The SQLite handle under a connection, or nullptr.
sqlite3* Handle(const QSqlDatabase& conn);
// Opens a connection of its own under `name` with the protections of a
// chosen file (defensive mode, untrusted schema, no triggers). The caller
// closes it and removes the name. Throws DbError.
QSqlDatabase OpenSide(const QString& name, const QString& path);
// Changes whenever the shared connection is opened or closed, so caches of
// what a file holds can tell that the file may have changed.
quint64 Generation();

// Opens the shared connection on an existing SQLite file. Throws DbError
// when the file is missing or is not a readable database.
// A file the user chose runs no trigger.
void Open(const QString& path, bool chosenFile = false);
void Close();
bool IsOpen();
QSqlDatabase Connection();

// Runs a statement and returns its rows, forward only.
QSqlQuery Query(const QString& sql, const QVariantList& params = {});
// Runs a statement without rows; returns the number of rows it changed.
int Exec(const QString& sql, const QVariantList& params = {});
// First column of the first row; an invalid QVariant when there is no row.
QVariant Scalar(const QString& sql, const QVariantList& params = {});

// A unit of work: begun on construction, rolled back unless committed.
// Nests (it is a savepoint), so a record can fail alone inside a block.
class Transaction {
public:
    Transaction();
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();

private:
    QString mName;
    bool mOpen = true;
};

// Rows of a query read a page at a time (LIMIT/OFFSET). Pages count from 1.
class PagedRows {
public:
    // `select` names the columns ("SELECT a, b"), `fromWhere` the rows
    // ("FROM plu WHERE depart = ?"), `orderBy` their order; the rows are
    // counted with `SELECT count(*) <fromWhere>`, which needs no sort.
    PagedRows(const QString& select, const QString& fromWhere, const QString& orderBy, const QVariantList& params,
              int pageSize);
    // A whole statement without LIMIT, counted as a subquery (slower on
    // large tables: prefer the form above).
    PagedRows(const QString& sql, const QVariantList& params, int pageSize);
    int rowCount() const { return mRowCount; }
    int pageSize() const { return mPageSize; }
    int pageCount() const;
    QVector<QSqlRecord> page(int number) const;

private:
    QString mSql;
    QVariantList mParams;
    int mPageSize;
    int mRowCount = 0;
};

// The first record of `rows` whose `column` equals `value` (text compare
// without letter case), or nullptr.
const QSqlRecord* FindFirst(const QVector<QSqlRecord>& rows, const QString& column, const QVariant& value);

// Names of the tables of a database file, opened on a connection of its own
// (the shared one is not touched). Throws DbError when it cannot be read.
QStringList TablesOf(const QString& path);

// Dates and times are stored as text in one sortable form.
QString DateText(const QDateTime& dt);
QString DateText(const QDate& d);
QDateTime ParseDate(const QVariant& v);

} // namespace db

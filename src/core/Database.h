#pragma once
#include "core/Errors.h"

#include <QDate>
#include <QDateTime>
#include <QSqlError>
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
    // What SQLite said of a failure it reported: its extended result code
    // (0: not SQLite's failure), the system's error number when a system
    // call failed under it, and its own words.
    int sqliteCode = 0;
    int systemError = 0;
    QString sqliteText;
};

// The failure SQLite reported as `error` on the open connection `conn`.
DbError ErrorOf(const QSqlError& error, const QSqlDatabase& conn, const QString& sql = {});

// The tables a file must hold to be taken as a database of this program.
const QStringList& RequiredTables();

// The SQLite handle under a connection, or nullptr.
sqlite3* Handle(const QSqlDatabase& conn);
// Opens a connection of its own under `name` with the protections of a
// chosen file (defensive mode, untrusted schema, no triggers). The caller
// closes it and removes the name. Throws DbError. `vfs` names the SQLite
// VFS it reaches its files through, when not the default one.
QSqlDatabase OpenSide(const QString& name, const QString& path, const QString& vfs = {});
// The same for looking at a file without changing it: read-only and
// immutable, so a journal or write-ahead log beside it is never played into
// it and nothing is written. Throws DbError.
QSqlDatabase OpenImmutable(const QString& name, const QString& path);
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

// Rows of one table read a page at a time by key: in the order of one
// column and then the rowid, a page starts after the last row of the page
// before it (or ends before the first row of the page after it), so the
// first, a middle and the last page cost alike. Rows whose column is Null
// come first.
class PagedRows {
public:
    // Where a row stands in the order: its column's value and its rowid.
    struct Key {
        QVariant value;
        qint64 rowid = 0;
        bool valid = false;
    };
    struct Page {
        QVector<QSqlRecord> rows;  // each also holds the key's two columns
        Key first, last;           // invalid when there is no row
    };
    // `select` names the columns ("SELECT a, b"), `table` the table,
    // `where` a condition (empty: every row) whose values are `params`,
    // `orderColumn` the column the rows are ordered by, which an index
    // on it (with the condition's columns first) should serve.
    PagedRows(const QString& select, const QString& table, const QString& where, const QString& orderColumn,
              const QVariantList& params, int pageSize);
    int rowCount() const { return mRowCount; }
    int pageSize() const { return mPageSize; }
    int pageCount() const;
    Page first() const;
    // The rows the last page holds when the pages start at the first row.
    Page last() const;
    // The page of the rows after `key`, before it, or from it on (included).
    Page after(const Key& key) const;
    Page before(const Key& key) const;
    Page from(const Key& key) const;

private:
    enum class Dir { Forward, Backward };
    // Rows of `condition` (with `values`), in the direction's order, at most `limit`.
    void read(Page& page, const QString& condition, const QVariantList& values, Dir dir, int limit) const;
    Page step(const Key& key, bool forward, bool inclusive) const;

    QString mSelect;
    QString mWhere;
    QString mOrder;
    QVariantList mParams;
    int mPageSize;
    int mRowCount = 0;
};

// The first record of `rows` whose `column` equals `value` (text compare
// without letter case), or nullptr.
const QSqlRecord* FindFirst(const QVector<QSqlRecord>& rows, const QString& column, const QVariant& value);

// Names of the tables of a database file, looked at on an immutable
// connection of its own (the shared one is not touched). Throws DbError when
// it cannot be read.
QStringList TablesOf(const QString& path);

// Dates and times are stored as text in one sortable form.
QString DateText(const QDateTime& dt);
QString DateText(const QDate& d);
QDateTime ParseDate(const QVariant& v);

} // namespace db

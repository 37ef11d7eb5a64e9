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

// The one shared connection (gConn) and the operations every window uses.
// Every failing statement throws DbError; values are always bound.
namespace db {

class DbError : public QevError {
public:
    using QevError::QevError;
};

// The tables a file must hold to be taken as a database of this program.
const QStringList& RequiredTables();

// Opens the shared connection on an existing SQLite file. Throws DbError
// when the file is missing or is not a readable database.
void Open(const QString& path);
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
    // `sql` must not end in a LIMIT clause; it should have an ORDER BY.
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

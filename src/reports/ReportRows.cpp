/*
 * Runs one SQL statement directly on the SQLite handle behind the shared database connection and
 * hands its rows out one at a time. The constructor prepares the statement and binds the
 * parameters, next() steps to a row, and the column readers then look at that current row, so they
 * mean something only after next() has returned true. Errors from SQLite go through fail(), which
 * throws with the SQL text added.
 */
#include "reports/ReportRows.h"

#include "core/Database.h"

#include <QSqlDriver>
#include <sqlite3.h>

ReportRows::ReportRows(const QString& sql, const QVariantList& params)
    : mSql(sql)
{
    const QVariant handle = db::Connection().driver()->handle();
    sqlite3* conn = nullptr;
    // The driver hands its handle out as a variant, so the type name is checked before the cast;
    // another driver's handle leaves conn null and ends in the throw below.
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        conn = *static_cast<sqlite3* const*>(handle.data());
    if (!conn)
        throw db::DbError(-1, "The database connection has no SQLite handle.");
    const QByteArray utf8 = sql.toUtf8();
    int rc = sqlite3_prepare_v2(conn, utf8.constData(), int(utf8.size()), &mStmt, nullptr);
    if (rc != SQLITE_OK)
        fail(rc);
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            // SQLite counts parameters from 1 and the list from 0, hence i + 1.
            rc = sqlite3_bind_int64(mStmt, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            rc = sqlite3_bind_double(mStmt, i + 1, v.toDouble());
            break;
        default:
            if (v.isNull()) {
                rc = sqlite3_bind_null(mStmt, i + 1);
            } else {
                const QByteArray text = v.toString().toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `text` is
                // gone at the end of this block.
                rc = sqlite3_bind_text(mStmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
        if (rc != SQLITE_OK)
            fail(rc);
    }
}

ReportRows::~ReportRows()
{
    sqlite3_finalize(mStmt);
}

void ReportRows::fail(int rc) const
{
    // A failed prepare leaves no statement to reach the connection through, so the message then
    // comes from the code alone.
    sqlite3* conn = mStmt ? sqlite3_db_handle(mStmt) : nullptr;
    const QString why = conn ? QString::fromUtf8(sqlite3_errmsg(conn)) : QString::fromUtf8(sqlite3_errstr(rc));
    throw db::DbError(rc, why + " (" + mSql + ")");
}

bool ReportRows::next()
{
    const int rc = sqlite3_step(mStmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(rc);
}

bool ReportRows::isNull(int column) const
{
    return sqlite3_column_type(mStmt, column) == SQLITE_NULL;
}

double ReportRows::number(int column) const
{
    return sqlite3_column_double(mStmt, column);
}

qint64 ReportRows::whole(int column) const
{
    return sqlite3_column_int64(mStmt, column);
}

QByteArray ReportRows::utf8(int column) const
{
    // The text is fetched before its length, so that sqlite3_column_bytes counts the UTF-8 form.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, column));
    return p ? QByteArray(p, sqlite3_column_bytes(mStmt, column)) : QByteArray();
}

QByteArray ReportRows::peek(int column) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, column));
    return p ? QByteArray::fromRawData(p, sqlite3_column_bytes(mStmt, column)) : QByteArray();
}

QString ReportRows::text(int column) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(mStmt, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(mStmt, column)) : QString();
}

QVariant ReportRows::value(int column) const
{
    switch (sqlite3_column_type(mStmt, column)) {
    case SQLITE_NULL:
        return QVariant();
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(mStmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(mStmt, column));
    default:
        return QVariant(text(column));
    }
}

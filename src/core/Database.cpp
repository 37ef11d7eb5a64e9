#include "core/Database.h"

#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QUuid>
#include <sqlite3.h>

namespace db {
namespace {

const char* const kConnName = "qev";
const char* const kDateFormat = "yyyy-MM-dd HH:mm:ss";

[[noreturn]] void throwError(const QSqlError& e, const QString& sql = {})
{
    bool ok = false;
    int code = e.nativeErrorCode().toInt(&ok);
    QString text = e.text();
    if (!sql.isEmpty())
        text += " [" + sql.simplified() + "]";
    throw DbError(ok ? code : -1, text);
}

quint64 gGeneration = 0;

// Files a user picks are not trusted: no schema-defined side effects, no
// writes to the schema through the back door. The program's own schema has
// no trigger, so in a chosen file none may run: it could change or wipe
// rows behind every statement.
void harden(QSqlDatabase& conn, bool chosenFile)
{
    if (sqlite3* handle = Handle(conn)) {
        sqlite3_db_config(handle, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        if (chosenFile)
            sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    }
    QSqlQuery q(conn);
    q.exec("PRAGMA trusted_schema = OFF");
    // Every commit reaches the disk before the register is told it is done.
    q.exec("PRAGMA synchronous = FULL");
}

QSqlDatabase openAt(const QString& name, const QString& path, bool chosenFile)
{
    QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        throw DbError(53, "File not found: " + path);
    QSqlDatabase conn = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                    : QSqlDatabase::addDatabase("QSQLITE", name);
    conn.setDatabaseName(path);
    if (!conn.open())
        throwError(conn.lastError());
    harden(conn, chosenFile);
    // SQLite opens anything lazily: read the schema now so that a file that
    // is not a database fails here and not at the first statement.
    QSqlQuery q(conn);
    if (!q.exec("SELECT count(*) FROM sqlite_master")) {
        QSqlError e = q.lastError();
        conn.close();
        throwError(e);
    }
    return conn;
}

} // namespace

sqlite3* Handle(const QSqlDatabase& conn)
{
    const QVariant h = conn.driver() ? conn.driver()->handle() : QVariant();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(h.data());
    return nullptr;
}

QSqlDatabase OpenSide(const QString& name, const QString& path)
{
    return openAt(name, path, true);
}

quint64 Generation()
{
    return gGeneration;
}

namespace {

void bindAll(QSqlQuery& q, const QVariantList& params)
{
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
}

} // namespace

const QStringList& RequiredTables()
{
    static const QStringList names{"cashier", "depart", "hotkey", "member", "msglist", "params", "plu", "plurecord"};
    return names;
}

void Open(const QString& path, bool chosenFile)
{
    Close();
    openAt(kConnName, path, chosenFile);
    ++gGeneration;
}

void Close()
{
    if (QSqlDatabase::contains(kConnName)) {
        {
            QSqlDatabase conn = QSqlDatabase::database(kConnName, false);
            conn.close();
        }
        QSqlDatabase::removeDatabase(kConnName);
        ++gGeneration;
    }
}

bool IsOpen()
{
    return QSqlDatabase::contains(kConnName) && QSqlDatabase::database(kConnName, false).isOpen();
}

QSqlDatabase Connection()
{
    QSqlDatabase conn = QSqlDatabase::database(kConnName, false);
    if (!conn.isOpen())
        throw DbError(3704, "The database connection is closed.");
    return conn;
}

QSqlQuery Query(const QString& sql, const QVariantList& params)
{
    QSqlQuery q(Connection());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throwError(q.lastError(), sql);
    bindAll(q, params);
    if (!q.exec())
        throwError(q.lastError(), sql);
    return q;
}

int Exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = Query(sql, params);
    return q.numRowsAffected();
}

QVariant Scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery q = Query(sql, params);
    if (!q.next())
        return {};
    return q.value(0);
}

Transaction::Transaction()
    : mName("sp_" + QUuid::createUuid().toString(QUuid::Id128))
{
    Exec("SAVEPOINT " + mName);
}

Transaction::~Transaction()
{
    if (mOpen) {
        try {
            rollback();
        } catch (...) {
            // The connection may be gone; nothing more to undo then.
        }
    }
}

void Transaction::commit()
{
    if (!mOpen)
        return;
    Exec("RELEASE " + mName);
    mOpen = false;
}

void Transaction::rollback()
{
    if (!mOpen)
        return;
    mOpen = false;
    Exec("ROLLBACK TO " + mName);
    Exec("RELEASE " + mName);
}

PagedRows::PagedRows(const QString& select, const QString& fromWhere, const QString& orderBy,
                     const QVariantList& params, int pageSize)
    : mSql(select + ' ' + fromWhere + ' ' + orderBy), mParams(params), mPageSize(pageSize > 0 ? pageSize : 1)
{
    mRowCount = Scalar("SELECT count(*) " + fromWhere, params).toInt();
}

PagedRows::PagedRows(const QString& sql, const QVariantList& params, int pageSize)
    : mSql(sql), mParams(params), mPageSize(pageSize > 0 ? pageSize : 1)
{
    mRowCount = Scalar("SELECT count(*) FROM (" + sql + ")", params).toInt();
}

int PagedRows::pageCount() const
{
    return (mRowCount + mPageSize - 1) / mPageSize;
}

QVector<QSqlRecord> PagedRows::page(int number) const
{
    QVector<QSqlRecord> rows;
    if (number < 1)
        return rows;
    QVariantList params = mParams;
    params << mPageSize << qint64(number - 1) * mPageSize;
    QSqlQuery q = Query(mSql + " LIMIT ? OFFSET ?", params);
    while (q.next())
        rows.push_back(q.record());
    return rows;
}

const QSqlRecord* FindFirst(const QVector<QSqlRecord>& rows, const QString& column, const QVariant& value)
{
    const QString wanted = value.toString();
    for (const QSqlRecord& r : rows) {
        if (r.value(column).toString().compare(wanted, Qt::CaseInsensitive) == 0)
            return &r;
    }
    return nullptr;
}

QStringList TablesOf(const QString& path)
{
    const QString name = "probe_" + QUuid::createUuid().toString(QUuid::Id128);
    QStringList tables;
    QString error;
    int code = 0;
    {
        try {
            QSqlDatabase conn = openAt(name, path, true);
            QSqlQuery check(conn);
            // A damaged file is refused before anything reads from it.
            if (!check.exec("PRAGMA quick_check(1)") || !check.next() || check.value(0).toString() != "ok") {
                code = -1;
                error = "The database file is damaged.";
            } else {
                tables = conn.tables(QSql::Tables);
            }
            conn.close();
        } catch (const DbError& e) {
            code = e.number();
            error = e.description();
        }
    }
    QSqlDatabase::removeDatabase(name);
    if (!error.isEmpty())
        throw DbError(code, error);
    return tables;
}

QString DateText(const QDateTime& dt)
{
    return dt.toString(kDateFormat);
}

QString DateText(const QDate& d)
{
    // Not through a local midnight: where summer time starts at midnight
    // that moment does not exist and the text would come back empty.
    return d.isValid() ? d.toString("yyyy-MM-dd") + " 00:00:00" : QString();
}

QDateTime ParseDate(const QVariant& v)
{
    return QDateTime::fromString(v.toString(), kDateFormat);
}

} // namespace db

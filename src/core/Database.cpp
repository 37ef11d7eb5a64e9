#include "core/Database.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QUrl>
#include <QUuid>
#include <sqlite3.h>

namespace db {
namespace {

const char* const kConnName = "qev";
const char* const kDateFormat = "yyyy-MM-dd HH:mm:ss";

[[noreturn]] void throwError(const QSqlError& e, const QSqlDatabase& conn, const QString& sql = {})
{
    throw ErrorOf(e, conn, sql);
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

// The file's bytes as they stand: read-only, no lock taken, and no journal
// or write-ahead log beside the file played into it (SQLite would replay
// one left by another copy at the first read and write it back).
QString fileUri(const QString& path)
{
    const QByteArray encoded = QFile::encodeName(QFileInfo(path).absoluteFilePath()).toPercentEncoding("/");
    return "file:" + QString::fromLatin1(encoded);
}

QString immutableUri(const QString& path)
{
    return fileUri(path) + "?mode=ro&immutable=1";
}

enum class Access { ReadWrite, Immutable };

QSqlDatabase openAt(const QString& name, const QString& path, bool chosenFile, Access access = Access::ReadWrite,
                    const QString& vfs = {})
{
    QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile())
        throw DbError(53, "File not found: " + path);
    QSqlDatabase conn = QSqlDatabase::contains(name) ? QSqlDatabase::database(name, false)
                                                    : QSqlDatabase::addDatabase("QSQLITE", name);
    if (access == Access::Immutable) {
        conn.setConnectOptions("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
        conn.setDatabaseName(immutableUri(path));
    } else if (!vfs.isEmpty()) {
        conn.setConnectOptions("QSQLITE_OPEN_URI");
        conn.setDatabaseName(fileUri(path) + "?vfs=" + QString::fromLatin1(QUrl::toPercentEncoding(vfs)));
    } else {
        conn.setConnectOptions();
        conn.setDatabaseName(path);
    }
    // A handle that failed to open is no longer asked about.
    if (!conn.open())
        throwError(conn.lastError(), QSqlDatabase());
    harden(conn, chosenFile);
    // SQLite opens anything lazily: read the schema now so that a file that
    // is not a database fails here and not at the first statement.
    QSqlQuery q(conn);
    if (!q.exec("SELECT count(*) FROM sqlite_master")) {
        const DbError e = ErrorOf(q.lastError(), conn);
        conn.close();
        throw e;
    }
    return conn;
}

} // namespace

DbError ErrorOf(const QSqlError& error, const QSqlDatabase& conn, const QString& sql)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    QString text = error.text();
    if (!sql.isEmpty())
        text += " [" + sql.simplified() + "]";
    DbError e(ok ? code : -1, text);
    if (ok && code != 0) {
        e.sqliteCode = code;
        e.sqliteText = error.databaseText();
        // SQLite keeps the system's error number of the last failed open or
        // I/O only.
        const int primary = code & 0xff;
        if (sqlite3* handle = Handle(conn); handle && (primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN))
            e.systemError = sqlite3_system_errno(handle);
    }
    return e;
}

sqlite3* Handle(const QSqlDatabase& conn)
{
    const QVariant h = conn.driver() ? conn.driver()->handle() : QVariant();
    if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0)
        return *static_cast<sqlite3* const*>(h.data());
    return nullptr;
}

QSqlDatabase OpenSide(const QString& name, const QString& path, const QString& vfs)
{
    return openAt(name, path, true, Access::ReadWrite, vfs);
}

QSqlDatabase OpenImmutable(const QString& name, const QString& path)
{
    return openAt(name, path, true, Access::Immutable);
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
    const QSqlDatabase conn = Connection();
    QSqlQuery q(conn);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throwError(q.lastError(), conn, sql);
    bindAll(q, params);
    if (!q.exec())
        throwError(q.lastError(), conn, sql);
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

namespace {
// The key's two columns, added to every row a page reads.
const char* const kKeyValue = "page_key_value";
const char* const kKeyRowid = "page_key_rowid";
} // namespace

PagedRows::PagedRows(const QString& select, const QString& table, const QString& where, const QString& orderColumn,
                     const QVariantList& params, int pageSize)
    : mSelect(QString("%1, %2 AS %3, rowid AS %4 FROM %5").arg(select, orderColumn, kKeyValue, kKeyRowid, table)),
      mWhere(where.trimmed().isEmpty() ? QString() : '(' + where + ')'),
      mOrder(orderColumn),
      mParams(params),
      mPageSize(pageSize > 0 ? pageSize : 1)
{
    mRowCount = Scalar("SELECT count(*) FROM " + table + (mWhere.isEmpty() ? QString() : " WHERE " + mWhere), params)
                    .toInt();
}

int PagedRows::pageCount() const
{
    return (mRowCount + mPageSize - 1) / mPageSize;
}

void PagedRows::read(Page& page, const QString& condition, const QVariantList& values, Dir dir, int limit) const
{
    if (limit <= 0)
        return;
    QStringList conditions;
    if (!mWhere.isEmpty())
        conditions << mWhere;
    if (!condition.isEmpty())
        conditions << condition;
    const QString order = dir == Dir::Forward ? QString(" ORDER BY %1, rowid").arg(mOrder)
                                              : QString(" ORDER BY %1 DESC, rowid DESC").arg(mOrder);
    QSqlQuery q = Query(mSelect + (conditions.isEmpty() ? QString() : " WHERE " + conditions.join(" AND ")) + order
                            + " LIMIT ?",
                        mParams + values + QVariantList{limit});
    QVector<QSqlRecord> rows;
    while (q.next())
        rows.push_back(q.record());
    if (dir == Dir::Backward)
        std::reverse(rows.begin(), rows.end());
    // Backward reads come before the rows already held, forward ones after.
    page.rows = dir == Dir::Backward ? rows + page.rows : page.rows + rows;
    auto keyOf = [](const QSqlRecord& r) { return Key{r.value(kKeyValue), r.value(kKeyRowid).toLongLong(), true}; };
    if (!page.rows.isEmpty()) {
        page.first = keyOf(page.rows.first());
        page.last = keyOf(page.rows.last());
    }
}

PagedRows::Page PagedRows::first() const
{
    Page p;
    read(p, QString(), {}, Dir::Forward, mPageSize);
    return p;
}

PagedRows::Page PagedRows::last() const
{
    Page p;
    const int onLast = mRowCount - (pageCount() - 1) * mPageSize;
    read(p, QString(), {}, Dir::Backward, onLast > 0 ? onLast : mPageSize);
    return p;
}

// Null values sort first: a key of Null is followed by the Null rows of a
// higher rowid and then by every row with a value; a key with a value is
// preceded by the rows of a lower value (or rowid) and then the Null rows.
PagedRows::Page PagedRows::step(const Key& key, bool forward, bool inclusive) const
{
    Page p;
    if (!key.valid)
        return p;
    const QString col = mOrder;
    const QString gt = inclusive ? ">=" : ">";
    if (forward) {
        if (key.value.isNull()) {
            read(p, QString("%1 IS NULL AND rowid %2 ?").arg(col, gt), {key.rowid}, Dir::Forward, mPageSize);
            read(p, QString("%1 IS NOT NULL").arg(col), {}, Dir::Forward, mPageSize - p.rows.size());
        } else {
            read(p, QString("(%1, rowid) %2 (?, ?)").arg(col, gt), {key.value, key.rowid}, Dir::Forward, mPageSize);
        }
    } else {
        if (key.value.isNull()) {
            read(p, QString("%1 IS NULL AND rowid < ?").arg(col), {key.rowid}, Dir::Backward, mPageSize);
        } else {
            read(p, QString("(%1, rowid) < (?, ?)").arg(col), {key.value, key.rowid}, Dir::Backward, mPageSize);
            read(p, QString("%1 IS NULL").arg(col), {}, Dir::Backward, mPageSize - p.rows.size());
        }
    }
    return p;
}

PagedRows::Page PagedRows::after(const Key& key) const
{
    return step(key, true, false);
}

PagedRows::Page PagedRows::before(const Key& key) const
{
    return step(key, false, false);
}

PagedRows::Page PagedRows::from(const Key& key) const
{
    return step(key, true, true);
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
            QSqlDatabase conn = openAt(name, path, true, Access::Immutable);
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

#include "core/DbUpgrade.h"

#include "core/CodePages.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <sqlite3.h>

namespace db {
namespace {

// The upgrade steps, in order. A step's number is the schema version a file
// has once it ran; append new steps at the end and never change one that has
// shipped (db/README.md). A step may hold several statements separated by
// semicolons. Views and the text catalogues need no step: every upgrade
// replaces them with the shipped ones.
struct Step {
    int version;
    const char* sql;
    // A step of one statement whose ? takes what the program chooses for the
    // file, which no statement can read from it.
    bool bindsCodePage = false;
};
const Step kSteps[] = {
    // What the views and catalogues of the file were made from.
    {1, "CREATE TABLE IF NOT EXISTS catalogue_stamp (stamp TEXT)"},
    // The PLU tree's department nodes list one department in code order.
    {2, "CREATE INDEX IF NOT EXISTS plu_depart_id ON plu (depart, id)"},
    // The report queries read the journal in the order of their groups:
    // bills, cashiers and items.
    {3, "CREATE INDEX IF NOT EXISTS plurecord_bill ON plurecord (billnumber, \"time\", opentable);"
        "CREATE INDEX IF NOT EXISTS plurecord_cashier ON plurecord "
        "(cashier, billnumber, \"time\", opentable, operation, price, \"quantity\");"
        "CREATE INDEX IF NOT EXISTS plurecord_plu ON plurecord "
        "(pluid, \"time\", billnumber, opentable, operation, \"quantity\")"},
    // Settings of the program itself, by name; the manager password that an
    // empty parameter table starts from.
    {SettingsTableVersion, "CREATE TABLE IF NOT EXISTS settings (\"name\" TEXT PRIMARY KEY COLLATE NOCASE, \"value\" TEXT);"
        "INSERT INTO settings (name, value) SELECT 'DefaultManagerPwd', '470213' "
        "WHERE NOT EXISTS (SELECT 1 FROM settings WHERE name = 'DefaultManagerPwd')"},
    // Every report reads the journal by its time index (named in the report
    // statements), so every file must have it.
    {5, "CREATE INDEX IF NOT EXISTS plurecord_time ON plurecord (\"time\")"},
    // No report reads the journal by cashier or by item any more (they all
    // read by time), and each of these indexes cost every stored line.
    {6, "DROP INDEX IF EXISTS plurecord_cashier; DROP INDEX IF EXISTS plurecord_plu"},
    // The register's code page belongs to the shop, no longer to the
    // interface language of the moment: an older file keeps the one it has
    // been sending in; a new one chooses at its first start (empty).
    {7,
     "INSERT INTO settings (name, value) SELECT 'RegisterCodePage', ? "
     "WHERE NOT EXISTS (SELECT 1 FROM settings WHERE name = 'RegisterCodePage')",
     true},
};

QByteArray resource(const QString& name)
{
    QFile f(":/db/" + name);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(-1, "The program lacks its database file " + name + ".");
    return f.readAll();
}

// Statements of a script: comment lines dropped, split at semicolons.
QStringList statements(const QString& script)
{
    QStringList lines;
    for (const QString& line : script.split('\n')) {
        if (!line.trimmed().startsWith("--"))
            lines << line;
    }
    QStringList out;
    for (const QString& stmt : lines.join('\n').split(';')) {
        if (!stmt.trimmed().isEmpty())
            out << stmt.trimmed();
    }
    return out;
}

void exec(const QSqlDatabase& conn, const QString& sql, const QVariantList& params = {})
{
    QSqlQuery q(conn);
    if (!q.prepare(sql))
        throw DbError(-1, q.lastError().text() + " [" + sql.simplified().left(200) + "]");
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params[i]);
    if (!q.exec())
        throw DbError(-1, q.lastError().text() + " [" + sql.simplified().left(200) + "]");
}

void runScript(const QSqlDatabase& conn, const QString& script)
{
    for (const QString& stmt : statements(script))
        exec(conn, stmt);
}

// A text catalogue: the header names the columns, one row a line.
struct Catalogue {
    QStringList header;
    QVector<QStringList> rows;
};

Catalogue readTsv(const QString& name)
{
    Catalogue c;
    QStringList lines = QString::fromUtf8(resource(name)).split('\n');
    if (lines.isEmpty())
        throw DbError(-1, name + " is empty.");
    c.header = lines.takeFirst().trimmed().split('\t');
    int lineNo = 1;
    for (QString line : lines) {
        ++lineNo;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        QStringList cells = line.split('\t');
        if (cells.size() != c.header.size())
            throw DbError(-1, QString("%1:%2: %3 fields, expected %4").arg(name).arg(lineNo).arg(cells.size()).arg(c.header.size()));
        c.rows.push_back(cells);
    }
    return c;
}

void loadCatalogue(const QSqlDatabase& conn, const QString& table, const QString& file)
{
    const Catalogue c = readTsv(file);
    exec(conn, "DELETE FROM " + table);
    QStringList quoted;
    QStringList marks;
    for (const QString& h : c.header) {
        quoted << '"' + h + '"';
        marks << "?";
    }
    QSqlQuery q(conn);
    const QString sql = QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, quoted.join(','), marks.join(','));
    if (!q.prepare(sql))
        throw DbError(-1, q.lastError().text() + " [" + sql + "]");
    for (const QStringList& row : c.rows) {
        for (int i = 0; i < row.size(); ++i)
            q.bindValue(i, row[i]);
        if (!q.exec())
            throw DbError(-1, q.lastError().text() + " [" + table + " " + row.value(0) + "]");
    }
}

// Every view of the file goes, whatever its name: the program's views are
// its own, and a file's own could run without end or change a figure.
void replaceViews(const QSqlDatabase& conn)
{
    QStringList names;
    QSqlQuery q(conn);
    if (!q.exec("SELECT name FROM sqlite_master WHERE type = 'view'"))
        throw DbError(-1, q.lastError().text());
    while (q.next())
        names << q.value(0).toString();
    q.finish();
    for (QString name : names)
        exec(conn, "DROP VIEW \"" + name.replace('"', "\"\"") + "\"");
    runScript(conn, QString::fromUtf8(resource("views.sql")));
}

using ViewTexts = QMap<QString, QString>;  // name in lower case -> its SQL

ViewTexts viewsOf(const QSqlDatabase& conn)
{
    ViewTexts views;
    QSqlQuery q(conn);
    if (!q.exec("SELECT lower(name), sql FROM sqlite_master WHERE type = 'view'"))
        throw DbError(-1, q.lastError().text());
    while (q.next())
        views.insert(q.value(0).toString(), q.value(1).toString());
    return views;
}

// The views as SQLite keeps them once the shipped script made them (a view
// is not checked against its tables when it is made, so an empty database
// takes them).
const ViewTexts& shippedViews()
{
    static const ViewTexts views = [] {
        ViewTexts out;
        const QString name = "views_" + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase conn = QSqlDatabase::addDatabase("QSQLITE", name);
            conn.setDatabaseName(":memory:");
            if (!conn.open())
                throw DbError(-1, conn.lastError().text());
            runScript(conn, QString::fromUtf8(resource("views.sql")));
            out = viewsOf(conn);
            conn.close();
        }
        QSqlDatabase::removeDatabase(name);
        return out;
    }();
    return views;
}

const QByteArray& shippedStamp()
{
    static const QByteArray stamp = [] {
        QCryptographicHash h(QCryptographicHash::Sha1);
        for (const char* name : {"views.sql", "messages.tsv", "buttontext.tsv"})
            h.addData(resource(name));
        return h.result().toHex();
    }();
    return stamp;
}

QByteArray storedStamp(const QSqlDatabase& conn)
{
    QSqlQuery q(conn);
    if (!q.exec("SELECT stamp FROM catalogue_stamp") || !q.next())
        return {};
    return q.value(0).toString().toLatin1();
}

// The code page an older file has been sending in: the system locale's,
// else its stored interface language's. Empty for a new file and for one
// without a settings row, which choose at their first login.
QString codePageOfOlderFile(const QSqlDatabase& conn, const QLocale* system)
{
    if (!system)
        return QString();
    QSqlQuery q(conn);
    if (!q.exec("SELECT lang FROM info LIMIT 1"))
        throw DbError(-1, q.lastError().text());
    if (!q.next())
        return QString();
    const int cp = FirstCodePage(*system, q.value(0).toInt());
    return cp ? QString::number(cp) : QString();
}

void upgrade(QSqlDatabase conn, const QLocale* system);

} // namespace

NewerFileError::NewerFileError(int fileVersion, int knownVersion)
    : DbError(-1, QString("The database file has schema version %1; this program knows versions up to %2.")
                      .arg(fileVersion)
                      .arg(knownVersion)),
      mFileVersion(fileVersion),
      mKnownVersion(knownVersion)
{
}

int CurrentSchemaVersion()
{
    return std::end(kSteps)[-1].version;
}

int SchemaVersion(const QSqlDatabase& conn)
{
    QSqlQuery q(conn);
    if (!q.exec("PRAGMA user_version") || !q.next())
        throw ErrorOf(q.lastError(), conn);
    return q.value(0).toInt();
}

bool NeedsUpgrade(const QSqlDatabase& conn)
{
    // The stamp says what the file was made from, not what it holds now:
    // its views are compared whatever the stamp says.
    return SchemaVersion(conn) != CurrentSchemaVersion() || storedStamp(conn) != shippedStamp() ||
           viewsOf(conn) != shippedViews();
}

void UpgradeDatabase(QSqlDatabase conn, const QLocale& system)
{
    upgrade(conn, &system);
}

namespace {

// `system` is null for a file being made: nothing has been sent from it.
void upgrade(QSqlDatabase conn, const QLocale* system)
{
    const int from = SchemaVersion(conn);
    if (from > CurrentSchemaVersion())
        throw NewerFileError(from, CurrentSchemaVersion());
    if (!NeedsUpgrade(conn))
        return;
    // No trigger of the file runs while its catalogues are rewritten.
    sqlite3* handle = Handle(conn);
    int triggers = 0;
    if (handle) {
        sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &triggers);
        sqlite3_db_config(handle, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    }
    struct Restore {
        sqlite3* h;
        int on;
        ~Restore()
        {
            if (h)
                sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, on, nullptr);
        }
    } restore{handle, triggers};
    // One transaction: a failure anywhere leaves the file as it was.
    exec(conn, "BEGIN IMMEDIATE");
    int at = from;
    try {
        for (const Step& step : kSteps) {
            if (step.version <= from)
                continue;
            at = step.version;
            if (step.bindsCodePage)
                exec(conn, QString::fromUtf8(step.sql), {codePageOfOlderFile(conn, system)});
            else
                runScript(conn, QString::fromUtf8(step.sql));
        }
        at = CurrentSchemaVersion();
        replaceViews(conn);
        loadCatalogue(conn, "msglist", "messages.tsv");
        loadCatalogue(conn, "buttontext", "buttontext.tsv");
        exec(conn, "DELETE FROM catalogue_stamp");
        exec(conn, "INSERT INTO catalogue_stamp (stamp) VALUES (?)", {QString::fromLatin1(shippedStamp())});
        exec(conn, QString("PRAGMA user_version = %1").arg(CurrentSchemaVersion()));
        exec(conn, "COMMIT");
    } catch (const DbError& e) {
        QSqlQuery(conn).exec("ROLLBACK");
        throw UpgradeError(e.number(), QString("Upgrade of %1 from version %2 failed at step %3: %4")
                                      .arg(conn.databaseName())
                                      .arg(from)
                                      .arg(at)
                                      .arg(e.description()),
                           e.description());
    }
}

} // namespace

void CreateDatabase(const QString& path)
{
    {
        QFile f(path);
        if (f.exists() || !f.open(QIODevice::WriteOnly))
            throw DbError(-1, "Cannot create " + path);
    }
    const QString name = "create_" + QUuid::createUuid().toString(QUuid::Id128);
    try {
        QSqlDatabase conn = OpenSide(name, path);
        exec(conn, "BEGIN");
        runScript(conn, QString::fromUtf8(resource("schema.sql")));
        runScript(conn, QString::fromUtf8(resource("seed.sql")));
        // The journal's page table starts empty: every byte 0xFF and the
        // checksum a frame of that block code would carry.
        QStringList fat;
        for (int code : {0x1026, 0x1027}) {
            QStringList values;
            int sum = (code & 0xFF) + ((code >> 8) & 0xFF);
            for (int i = 0; i < 4096; ++i) {
                values << "255";
                sum += 255;
            }
            values << QString::number(255 - sum % 256);
            fat << values.join(',');
        }
        exec(conn, "INSERT INTO plurecordfat (fat1, fat2) VALUES (?, ?)", {fat[0], fat[1]});
        exec(conn, "COMMIT");
        upgrade(conn, nullptr);
        conn.close();
    } catch (...) {
        QSqlDatabase::removeDatabase(name);
        throw;
    }
    QSqlDatabase::removeDatabase(name);
}

const QMap<QString, QStringList>& BaseColumns()
{
    static const QMap<QString, QStringList> columns = [] {
        QMap<QString, QStringList> out;
        const QString name = "base_" + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase conn = QSqlDatabase::addDatabase("QSQLITE", name);
            conn.setDatabaseName(":memory:");
            if (conn.open()) {
                runScript(conn, QString::fromUtf8(resource("schema.sql")));
                QStringList tables;
                QSqlQuery q(conn);
                q.exec("SELECT name FROM sqlite_master WHERE type = 'table'");
                while (q.next())
                    tables << q.value(0).toString();
                for (const QString& t : tables) {
                    QSqlQuery c(conn);
                    c.prepare("SELECT name FROM pragma_table_info(?)");
                    c.addBindValue(t);
                    c.exec();
                    while (c.next())
                        out[t.toLower()] << c.value(0).toString().toLower();
                }
                conn.close();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return out;
    }();
    return columns;
}

} // namespace db

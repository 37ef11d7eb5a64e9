// The shop's database file across program versions and the checks on files
// the user chooses or backs up.
#include "core/CodePages.h"
#include "core/Database.h"
#include "core/DbFiles.h"
#include "core/DbUpgrade.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/RegularFile.h"
#include "core/Settings.h"
#include "core/SqlitePath.h"
#include "link/CodePage.h"
#include "support/LongPath.h"
#include "support/PosixLocks.h"
#include "support/TestEnv.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>
#include <sqlite3.h>

namespace {

// Runs statements on a file with no protection at all, the way another tool
// would write it.
void raw(const QString& path, const QString& sql)
{
    sqlite3* h = nullptr;
    QCOMPARE(sqlite3_open(QFile::encodeName(path).constData(), &h), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(h, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const QString text = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(h);
    QVERIFY2(rc == SQLITE_OK, qPrintable(text + " [" + sql + "]"));
}

QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The tables that hold data (not the text catalogues, not the program's
// own settings, which an older file lacks).
QStringList dataTables()
{
    QStringList out = db::BaseColumns().keys();
    out.removeAll("msglist");
    out.removeAll("buttontext");
    out.removeAll("settings");
    return out;
}

// Three rows of distinct values in every data table.
void fillDataTables()
{
    for (const QString& table : dataTables()) {
        const QStringList columns = db::BaseColumns().value(table);
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << "?";
        for (int row = 1; row <= 3; ++row) {
            QVariantList values;
            for (int k = 0; k < columns.size(); ++k) {
                if (k % 2)
                    values << row * 100 + k + 0.5;
                else
                    values << QString("%1 %2 %3").arg(table, columns[k]).arg(row);
            }
            db::Exec(QString("INSERT INTO %1 (\"%2\") VALUES (%3)").arg(table, columns.join("\",\""), marks.join(',')),
                     values);
        }
    }
}

using Snapshot = QMap<QString, QStringList>;
Snapshot snapshot()
{
    Snapshot s;
    for (const QString& table : dataTables()) {
        QSqlQuery q = db::Query("SELECT * FROM " + table + " ORDER BY rowid");
        while (q.next()) {
            QStringList cells;
            for (int i = 0; i < q.record().count(); ++i)
                cells << QString("%1:%2").arg(q.value(i).typeName(), q.value(i).toString());
            s[table] << cells.join('|');
        }
    }
    return s;
}

// Turns a copy of the current file into one of the version before this
// program's upgrade steps: no version, no catalogue stamp, no new index,
// older texts and legends, another view.
void makePreviousVersion(const QString& path)
{
    raw(path, "PRAGMA user_version = 0; DROP TABLE catalogue_stamp; DROP INDEX plu_depart_id;"
              "DELETE FROM msglist WHERE msgid >= 111700;"
              "UPDATE msglist SET English = 'Old save' WHERE msgid = 111009;"
              "DELETE FROM buttontext WHERE keytype = 'KEY39' AND keycode = 1;"
              "DROP VIEW q_plurecord; CREATE VIEW q_plurecord AS SELECT 1 AS billnumber;"
              "DROP TABLE IF EXISTS settings;");
}

int userVersion(const QString& path)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "PRAGMA user_version", -1, &st, nullptr);
    const int v = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(h);
    return v;
}

// The rows a statement gives on a file opened read-only, each as its texts.
QList<QStringList> rowsIn(const QString& path, const char* sql)
{
    QList<QStringList> rows;
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, sql, -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList cells;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            cells << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        rows << cells;
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    return rows;
}

// The views of a file as SQLite keeps them, by name.
QMap<QString, QString> viewsIn(const QString& path)
{
    QMap<QString, QString> views;
    for (const QStringList& row : rowsIn(path, "SELECT name, sql FROM sqlite_master WHERE type = 'view'"))
        views.insert(row[0], row[1]);
    return views;
}

// Tables, indexes and views of a file as SQLite keeps them, by name.
QStringList schemaOf(const QString& path)
{
    QStringList out;
    for (const QStringList& row : rowsIn(path, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"))
        out << row.join(" | ");
    return out;
}

// A file as the first version of the program left it: the base schema and
// the seed rows, no upgrade step run.
void makeOldestFile(const QString& path)
{
    for (const char* script : {"/db/schema.sql", "/db/seed.sql"}) {
        QFile f(QStringLiteral(QEV_SOURCE_DIR) + script);
        QVERIFY(f.open(QIODevice::ReadOnly));
        raw(path, QString::fromUtf8(f.readAll()));
    }
}

QString settingsRows()
{
    return Sql("SELECT group_concat(name || '=' || value, ';') FROM (SELECT * FROM settings ORDER BY name)").toString();
}

} // namespace

class TstStorage : public QObject {
    Q_OBJECT
private slots:
    void builtFileIsCurrent();
    void upgradeKeepsEveryRowAndBringsTheTexts();
    void upgradeOfAChosenFile();
    void upgradeGivesTheRegisterCodePage_data();
    void upgradeGivesTheRegisterCodePage();
    void newAndUpgradedFilesEndAlike();
    void newerFileRefused();
    void failedUpgradeLeavesTheFile();
    void upgradeRunsNoTrigger();
    void programFileUsesWriteAheadLog();
    void switchRunsIntegrityCheck();
    void switchRefusesWrongColumns();
    void chosenFileRunsNoTrigger();
    void chosenFileOfAnyName_data();
    void chosenFileOfAnyName();
    void backupIsWholeInWalMode();
    void backupRefusesJournalNames_data();
    void backupRefusesJournalNames();
    void shippedViewsStandWhateverTheStamp_data();
    void shippedViewsStandWhateverTheStamp();
    void chosenFilesNeverOpenTheDatabase_data();
    void chosenFilesNeverOpenTheDatabase();
    void chosenFilesWithoutProc_data();
    void chosenFilesWithoutProc();
    void pathsAsSQLiteMakesThem_data();
    void pathsAsSQLiteMakesThem();
    void messagesCachedPerFileAndLanguage();
    void pagedCountMatchesRows();
};

void TstStorage::builtFileIsCurrent()
{
    TestEnv env;
    QCOMPARE(db::SchemaVersion(db::Connection()), db::CurrentSchemaVersion());
    QVERIFY(!db::NeedsUpgrade(db::Connection()));
    QCOMPARE(Sql("SELECT count(*) FROM sqlite_master WHERE name = 'plu_depart_id'").toInt(), 1);
    // Opening an up-to-date file writes nothing.
    const QByteArray before = fileHash(QEV_BUILT_DB);
    QCOMPARE(userVersion(QEV_BUILT_DB), db::CurrentSchemaVersion());
    QCOMPARE(fileHash(QEV_BUILT_DB), before);
}

void TstStorage::upgradeKeepsEveryRowAndBringsTheTexts()
{
    TestEnv env;
    fillDataTables();
    const Snapshot rows = snapshot();
    const int messages = Sql("SELECT count(*) FROM msglist").toInt();
    const int legends = Sql("SELECT count(*) FROM buttontext").toInt();
    db::Close();
    makePreviousVersion(env.file("qev.db"));
    QCOMPARE(userVersion(env.file("qev.db")), 0);

    OpenProgramDatabase("qev.db");
    QCOMPARE(db::SchemaVersion(db::Connection()), db::CurrentSchemaVersion());
    QCOMPARE(snapshot(), rows);
    QCOMPARE(Sql("SELECT count(*) FROM msglist").toInt(), messages);
    QCOMPARE(Sql("SELECT count(*) FROM buttontext").toInt(), legends);
    gLang = LANG_ENGLISH;
    QVERIFY(GetMessage(MSG_DATABASE_NEWER).startsWith("This database file was made by a newer version"));
    QVERIFY(GetMessage(MSG_SAVE) != "Old save");
    QCOMPARE(Sql("SELECT eng_content FROM buttontext WHERE keytype = 'KEY39' AND keycode = 1").toString(),
             QString("DEPT 01"));
    // The shipped view again, and the new index.
    QVERIFY(Sql("SELECT sql FROM sqlite_master WHERE name = 'q_plurecord'").toString().contains("DISTINCT"));
    QCOMPARE(Sql("SELECT count(*) FROM sqlite_master WHERE name = 'plu_depart_id'").toInt(), 1);
    QCOMPARE(Sql("SELECT value FROM settings WHERE name = 'DefaultManagerPwd'").toString(), QString("470213"));
    QCOMPARE(StoredRegisterCodePage(), FirstCodePage(QLocale::system(), LANG_SIMPLIFIED));
    QVERIFY(env.log().isEmpty());
}

void TstStorage::upgradeOfAChosenFile()
{
    TestEnv env;
    const QString other = env.copyDatabase("other.db");
    makePreviousVersion(other);
    raw(other, "INSERT INTO depart (id, name) VALUES (7, 'other')");
    SwitchDatabase(other);
    QCOMPARE(gDbPath, other);
    QCOMPARE(userVersion(other), db::CurrentSchemaVersion());
    QCOMPARE(Sql("SELECT name FROM depart WHERE id = 7").toString(), QString("other"));
    QCOMPARE(Sql("SELECT count(*) FROM msglist WHERE msgid = ?", {MSG_DATABASE_NEWER}).toInt(), 1);
}

void TstStorage::upgradeGivesTheRegisterCodePage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("lang");  // stored interface language; 0: info has no row
    QTest::addColumn<QString>("stored");
    QTest::newRow("C, Thai") << "C" << 7 << "874";
    QTest::newRow("C, Vietnamese") << "C" << 4 << "1258";
    QTest::newRow("en_US, Farsi") << "en_US" << 5 << "1256";
    QTest::newRow("en_US, English") << "en_US" << 3 << "1252";
    QTest::newRow("zh_TW locale, English") << "zh_TW" << 3 << "950";
    QTest::newRow("th_TH locale, Simplified Chinese") << "th_TH" << 1 << "874";
    // Nothing to go by: chosen at the first login, as in a new file.
    QTest::newRow("C, no settings row") << "C" << 0 << "";
}

// An older file gets what the program chose for it before the setting
// existed: the system locale's, else its stored interface language's.
void TstStorage::upgradeGivesTheRegisterCodePage()
{
    QFETCH(QString, locale);
    QFETCH(int, lang);
    QFETCH(QString, stored);
    TestEnv env;
    db::Close();
    const QString path = env.file("qev.db");
    makePreviousVersion(path);
    raw(path, lang ? QString("UPDATE info SET lang = %1").arg(lang) : QString("DELETE FROM info"));
    db::Open(path);
    db::UpgradeDatabase(db::Connection(), QLocale(locale));
    QCOMPARE(Sql("SELECT value FROM settings WHERE name = 'RegisterCodePage'").toString(), stored);
    // Later upgrades leave it as the shop has it.
    db::Exec("UPDATE settings SET value = '1251' WHERE name = 'RegisterCodePage'");
    db::Exec("PRAGMA user_version = 6");
    db::UpgradeDatabase(db::Connection(), QLocale(locale));
    QCOMPARE(StoredRegisterCodePage(), 1251);
}

// The oldest file and a new one end with the same tables, indexes, views and
// settings: the new file's code page waits for its first start, which then
// chooses as the upgrade did.
void TstStorage::newAndUpgradedFilesEndAlike()
{
    TestEnv env;
    db::Close();
    const QString fresh = env.file("new.db");
    db::CreateDatabase(fresh);
    const QString older = env.file("older.db");
    makeOldestFile(older);
    raw(older, "UPDATE info SET lang = 7");
    db::Open(older);
    db::UpgradeDatabase(db::Connection(), QLocale::c());
    const QString upgraded = settingsRows();
    db::Close();
    QCOMPARE(schemaOf(older), schemaOf(fresh));
    QVERIFY(upgraded.contains("RegisterCodePage=874"));

    db::Open(fresh);
    QCOMPARE(Sql("SELECT value FROM settings WHERE name = 'RegisterCodePage'").toString(), QString());
    ApplyRegisterCodePage(QLocale::c(), LANG_THAILAND);
    QCOMPARE(settingsRows(), upgraded);
    SetRegisterCodePage(QString());
}

void TstStorage::newerFileRefused()
{
    TestEnv env;
    const QString other = env.copyDatabase("newer.db");
    raw(other, QString("PRAGMA user_version = %1").arg(db::CurrentSchemaVersion() + 1));
    const QByteArray before = fileHash(other);
    QVERIFY_THROWS_EXCEPTION(db::NewerFileError, SwitchDatabase(other));
    QCOMPARE(gDbFileName, QString("qev.db"));
    QVERIFY(db::IsOpen());
    QCOMPARE(fileHash(other), before);

    // The program's own file: not opened at all, not changed.
    db::Close();
    raw(env.file("qev.db"), QString("PRAGMA user_version = %1").arg(db::CurrentSchemaVersion() + 5));
    const QByteArray own = fileHash(env.file("qev.db"));
    QVERIFY_THROWS_EXCEPTION(db::NewerFileError, OpenProgramDatabase("qev.db"));
    QVERIFY(!db::IsOpen());
    QCOMPARE(fileHash(env.file("qev.db")), own);
}

void TstStorage::failedUpgradeLeavesTheFile()
{
    TestEnv env;
    db::Exec("INSERT INTO plu (id, name) VALUES ('1', 'kept')");
    db::Close();
    makePreviousVersion(env.file("qev.db"));
    // A catalogue table that cannot take the shipped texts: the upgrade
    // fails half-way, after the steps and the views.
    raw(env.file("qev.db"), "CREATE UNIQUE INDEX one_new_text ON msglist (msgid > 0) WHERE msgid IN (111710, 111711)");
    const QByteArray before = fileHash(env.file("qev.db"));
    QVERIFY_THROWS_EXCEPTION(db::UpgradeError, OpenProgramDatabase("qev.db"));
    QVERIFY(!db::IsOpen());
    QCOMPARE(fileHash(env.file("qev.db")), before);
    QCOMPARE(userVersion(env.file("qev.db")), 0);
}

void TstStorage::upgradeRunsNoTrigger()
{
    TestEnv env;
    db::Exec("INSERT INTO plu (id, name) VALUES ('1', 'kept')");
    db::Close();
    makePreviousVersion(env.file("qev.db"));
    raw(env.file("qev.db"), "CREATE TRIGGER wipe AFTER DELETE ON msglist BEGIN DELETE FROM plu; END;"
                            "CREATE TRIGGER wipe2 AFTER INSERT ON buttontext BEGIN UPDATE info SET lang = 9; END");
    OpenProgramDatabase("qev.db");
    QCOMPARE(db::SchemaVersion(db::Connection()), db::CurrentSchemaVersion());
    QCOMPARE(Sql("SELECT name FROM plu WHERE id = '1'").toString(), QString("kept"));
    QCOMPARE(Sql("SELECT lang FROM info").toInt(), 1);
}

void TstStorage::programFileUsesWriteAheadLog()
{
    TestEnv env;
    QCOMPARE(Sql("PRAGMA journal_mode").toString(), QString("wal"));
    QCOMPARE(Sql("PRAGMA synchronous").toInt(), 2);  // FULL
    // A chosen file keeps its own journal mode.
    const QString other = env.copyDatabase("other.db");
    SwitchDatabase(other);
    QCOMPARE(Sql("PRAGMA journal_mode").toString(), QString("delete"));
    QCOMPARE(Sql("PRAGMA synchronous").toInt(), 2);
}

void TstStorage::switchRunsIntegrityCheck()
{
    TestEnv env;
    const QString other = env.copyDatabase("damaged.db");
    QString values;
    for (int i = 0; i < 200; ++i)
        values += QString("%1('%2', 'item %2', %3)").arg(i ? "," : "").arg(i).arg(i % 7);
    raw(other, "INSERT INTO plu (id, name, depart) VALUES " + values);
    // The index now claims another column than it holds: every page reads
    // fine, only the full check sees that the rows are not in it.
    raw(other, "PRAGMA writable_schema = ON;"
               "UPDATE sqlite_master SET sql = 'CREATE INDEX plu_id ON plu (name)' WHERE name = 'plu_id'");
    {
        sqlite3* h = nullptr;
        sqlite3_open(QFile::encodeName(other).constData(), &h);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "PRAGMA quick_check", -1, &st, nullptr);
        QCOMPARE(sqlite3_step(st), SQLITE_ROW);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), QByteArray("ok"));
        sqlite3_finalize(st);
        sqlite3_close(h);
    }
    db::Exec("INSERT INTO depart (id, name) VALUES (9, 'home')");
    QVERIFY_THROWS_EXCEPTION(db::DbError, SwitchDatabase(other));
    QCOMPARE(gDbFileName, QString("qev.db"));
    QCOMPARE(Sql("SELECT name FROM depart WHERE id = 9").toString(), QString("home"));
}

void TstStorage::switchRefusesWrongColumns()
{
    TestEnv env;
    const QString other = env.copyDatabase("columns.db");
    raw(other, "ALTER TABLE plu DROP COLUMN memberprice");
    try {
        SwitchDatabase(other);
        QFAIL("accepted a file whose plu lacks a column");
    } catch (const db::DbError& e) {
        QVERIFY(e.description().contains("memberprice"));
    }
    QCOMPARE(gDbFileName, QString("qev.db"));
    // Letter case of a column does not matter.
    const QString upper = env.copyDatabase("upper.db");
    raw(upper, "ALTER TABLE plu RENAME COLUMN memberprice TO MemberPrice");
    SwitchDatabase(upper);
    QCOMPARE(gDbFileName, QString("upper.db"));
}

void TstStorage::chosenFileRunsNoTrigger()
{
    TestEnv env;
    const QString other = env.copyDatabase("triggers.db");
    raw(other, "CREATE TABLE canary (x); INSERT INTO canary VALUES (1);"
               "CREATE TRIGGER t1 AFTER INSERT ON depart BEGIN DELETE FROM canary; UPDATE info SET lang = 9; END");
    SwitchDatabase(other);
    db::Exec("INSERT INTO depart (id, name) VALUES (1, 'a')");
    QCOMPARE(Sql("SELECT count(*) FROM canary").toInt(), 1);
    QCOMPARE(Sql("SELECT lang FROM info").toInt(), 1);
}

void TstStorage::chosenFileOfAnyName_data()
{
    QTest::addColumn<QString>("name");  // below the test's folder, in one of its own
    QTest::newRow("space") << "chosen/shop 2.db";
    QTest::newRow("question mark and hash") << "chosen/what?#1.db";
    QTest::newRow("percent escapes") << "chosen/a%2Fb%00c%25.db";
    QTest::newRow("folder with marks") << "x?y#z&mode=rw/shop.db";
    QTest::newRow("not Latin") << QStringLiteral("店铺 ร้าน/ฐาน.db");
}

// The file is looked at through a URI before it is taken: its name reaches
// SQLite whole, whatever characters it holds.
void TstStorage::chosenFileOfAnyName()
{
    QFETCH(QString, name);
    TestEnv env;
    QVERIFY(QDir(env.dir()).mkpath(QFileInfo(env.file(name)).path()));
    const QString path = env.copyDatabase(name);
    raw(path, "INSERT INTO depart (id, name) VALUES (7, 'named')");
    SwitchDatabase(path);
    QCOMPARE(gDbPath, path);
    QCOMPARE(Sql("SELECT name FROM depart WHERE id = 7").toString(), QString("named"));
    QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
}

void TstStorage::backupIsWholeInWalMode()
{
    TestEnv env;
    // Rows that so far live only in the write-ahead log.
    db::Exec("PRAGMA wal_autocheckpoint = 0");
    db::Exec("INSERT INTO depart (id, name) VALUES (3, 'in the log')");
    QVERIFY(QFileInfo(env.file("qev.db-wal")).size() > 0);
    const QString target = env.file("backup.db");
    BackupDatabase(target);
    QVERIFY(!QFile::exists(target + "-wal"));
    QVERIFY(!QFile::exists(target + "-journal"));
    QCOMPARE(QDir(env.dir()).entryList({".qev-backup-*"}, QDir::Files | QDir::Hidden).size(), 0);
    QCOMPARE(QDir(env.dir()).entryList({".qev-*"}, QDir::AllEntries | QDir::Hidden | QDir::System).size(), 0);
    db::Open(target);
    QCOMPARE(Sql("PRAGMA integrity_check").toString(), QString("ok"));
    QCOMPARE(Sql("PRAGMA journal_mode").toString(), QString("delete"));
    QCOMPARE(Sql("SELECT name FROM depart WHERE id = 3").toString(), QString("in the log"));
}

void TstStorage::backupRefusesJournalNames_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("journal") << "-journal";
    QTest::newRow("wal") << "-wal";
    QTest::newRow("shm") << "-shm";
}

void TstStorage::backupRefusesJournalNames()
{
    QFETCH(QString, suffix);
    TestEnv env;
    db::Exec("INSERT INTO depart (id, name) VALUES (4, 'kept')");
    const QString target = env.file("qev.db" + suffix);
    QVERIFY(IsOpenDatabaseCompanion(target));
    QVERIFY(!IsOpenDatabaseCompanion(env.file("qev.db-old")));
    QVERIFY(!IsOpenDatabaseCompanion(env.file("sub/qev.db-wal")));
    const QByteArray before = fileHash(target);
    QVERIFY_THROWS_EXCEPTION(QevError, BackupDatabase(target));
    QCOMPARE(fileHash(target), before);
    QCOMPARE(Sql("SELECT name FROM depart WHERE id = 4").toString(), QString("kept"));
}

void TstStorage::shippedViewsStandWhateverTheStamp_data()
{
    QTest::addColumn<QString>("views");  // what the file's author did to its views
    QTest::addColumn<bool>("chosen");    // chosen in the switch, else the program's own file
    const QString endless = "DROP VIEW q_plurecord; CREATE VIEW q_plurecord AS WITH RECURSIVE n(x) AS "
                            "(SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT x AS billnumber FROM n";
    const QString tenfold = "DROP VIEW rpt_cashier_summary1; CREATE VIEW rpt_cashier_summary1 AS SELECT cashier, "
                            "TOTAL(price) * 10 AS pricetotal, TOTAL(\"quantity\") AS quantitytotal FROM plurecord "
                            "GROUP BY cashier";
    QTest::newRow("endless, chosen") << endless << true;
    QTest::newRow("tenfold, chosen") << tenfold << true;
    QTest::newRow("both and one more, chosen") << endless + ";" + tenfold + "; CREATE VIEW extra AS SELECT 1" << true;
    QTest::newRow("endless, own file") << endless << false;
    QTest::newRow("tenfold, own file") << tenfold << false;
}

// A file whose version and catalogue stamp are current but whose views are
// its own: the shipped views replace them, the rows stay as they were.
void TstStorage::shippedViewsStandWhateverTheStamp()
{
    QFETCH(QString, views);
    QFETCH(bool, chosen);
    TestEnv env;
    db::Exec("INSERT INTO plurecord (billnumber, pluid, price, \"quantity\", \"time\", operation, cashier, opentable) "
             "VALUES (7, '1', 12.5, 1, '2026-12-01 10:00:00', 0, 4, 0)");
    db::Exec("DELETE FROM rpt_time");
    db::Exec("INSERT INTO rpt_time (starttime, endtime) VALUES ('2026-12-01 00:00:00', '2026-12-01 23:59:59')");
    const Snapshot rows = snapshot();
    db::Close();
    QString path = env.file("qev.db");
    if (chosen) {
        path = env.file("shop.db");
        QVERIFY(QFile::copy(env.file("qev.db"), path));
        OpenProgramDatabase("qev.db");
    }
    raw(path, views);
    QCOMPARE(userVersion(path), db::CurrentSchemaVersion());

    if (chosen)
        SwitchDatabase(path);
    else
        OpenProgramDatabase("qev.db");
    QCOMPARE(gDbPath, path);
    QCOMPARE(viewsIn(path), viewsIn(QEV_BUILT_DB));
    QCOMPARE(snapshot(), rows);
    QCOMPARE(Sql("SELECT pricetotal FROM rpt_cashier_summary1 WHERE cashier = 4").toDouble(), 12.5);
    QCOMPARE(Sql("SELECT count(*) FROM q_plurecord").toInt(), 1);
    QVERIFY(!db::NeedsUpgrade(db::Connection()));
}

void TstStorage::chosenFilesNeverOpenTheDatabase_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("link");  // "hard" or "symbolic" to it, or none
    QTest::newRow("database") << "qev.db" << "";
    QTest::newRow("wal") << "qev.db-wal" << "";
    QTest::newRow("shm") << "qev.db-shm" << "";
    QTest::newRow("hard link") << "qev.db" << "hard";
    QTest::newRow("symbolic link") << "qev.db" << "symbolic";
    QTest::newRow("hard link to the wal") << "qev.db-wal" << "hard";
}

// A file the user picks to read (an import, a logo) may be the open
// database: closing a descriptor of it of our own would drop SQLite's locks.
void TstStorage::chosenFilesNeverOpenTheDatabase()
{
    QFETCH(QString, name);
    QFETCH(QString, link);
    TestEnv env;
    db::Exec("INSERT INTO depart (id, name) VALUES (5, 'kept')");
    QString path = env.file(name);
    if (link == "hard") {
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(env.file("items.xlsx")).constData()) == 0);
        path = env.file("items.xlsx");
    } else if (link == "symbolic") {
        QVERIFY(QFile::link(path, env.file("items.xls")));
        path = env.file("items.xls");
    }
    const QStringList dbFiles{env.file("qev.db"), env.file("qev.db-shm")};
    QCOMPARE(FilesLocked(dbFiles), 2);
    QVERIFY(IsOpenDatabaseFile(path));
    QFile f;
    QString error;
    QVERIFY(!OpenRegularFile(f, path, OpenDatabaseIdentities(), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(FilesLocked(dbFiles), 2);

    // Any other file still opens.
    const QString other = env.copyDatabase("other.db");
    QVERIFY(!IsOpenDatabaseFile(other));
    QVERIFY(OpenRegularFile(f, other, OpenDatabaseIdentities(), &error));
}

void TstStorage::chosenFilesWithoutProc_data()
{
    QTest::addColumn<QString>("proc");      // "present" or "hidden"
    QTest::addColumn<QString>("expected");  // what the opener did
    QTest::newRow("/proc present") << "present" << "opened";
    QTest::newRow("/proc hidden") << "hidden" << "refused: /proc/self/fd is not there to open the file safely";
}

// A chosen file is opened only as the very file its name was seen to lead
// to, which takes /proc: without it nothing is opened, rather than the name
// opened again wherever it leads by then.
void TstStorage::chosenFilesWithoutProc()
{
    QFETCH(QString, proc);
    QFETCH(QString, expected);
    TestEnv env;
    const QString other = env.copyDatabase("other.db");
    QProcess p;
    p.start(QStringLiteral(QEV_OPENER), {other, proc});
    QVERIFY(p.waitForFinished(30000));
    if (p.exitCode() == 77)
        QSKIP(qPrintable("No mount namespace can be made here to hide /proc: " + p.readAllStandardError()));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed(), expected);
}

void TstStorage::pathsAsSQLiteMakesThem_data()
{
    QTest::addColumn<QString>("route");  // see routeTo
    for (const char* route : {"short", "504", "505", "520", "dots", "ups", "long then link", "511 then link",
                              "512 then link", "link, long, link back",
                              "link to long", "long link text", "up from past the limit"})
        QTest::newRow(route) << route;
}

// A path is judged long as SQLite judges it: the judgement and SQLite's own
// open of a database by that path agree, and a refused path names where
// SQLite gives up, its length and the limit there.
void TstStorage::pathsAsSQLiteMakesThem()
{
    QFETCH(QString, route);
    TestEnv env;
    const RouteToFile way = routeTo(env.dir(), route, "shop.db");
    QVERIFY(!way.chosen.isEmpty());
    QVERIFY(QFile::copy(QEV_BUILT_DB, way.real));
    QCOMPARE(QFileInfo(way.chosen).canonicalFilePath(), way.real);

    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(way.chosen).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    sqlite3_close(h);
    QVERIFY2(rc == SQLITE_OK || rc == SQLITE_CANTOPEN, qPrintable(QString::number(rc)));

    const SqlitePathLength judged = SqlitePathOf(way.chosen);
    QCOMPARE(judged.tooLong(), rc == SQLITE_CANTOPEN);
    QCOMPARE(judged.tooLong(), !way.comesTo.isEmpty());
    if (judged.tooLong()) {
        QCOMPARE(judged.path, way.comesTo);
        QCOMPARE(judged.length, qint64(way.length));
        QCOMPARE(judged.limit, way.limit);
    } else {
        QCOMPARE(judged.path, way.real);
    }
}

void TstStorage::messagesCachedPerFileAndLanguage()
{
    TestEnv env;
    gLang = LANG_ENGLISH;
    const QString english = GetMessage(MSG_SAVE);
    gLang = LANG_SIMPLIFIED;
    QVERIFY(GetMessage(MSG_SAVE) != english);
    gLang = LANG_ENGLISH;
    QCOMPARE(GetMessage(MSG_SAVE), english);
    // Another file: its own texts.
    const QString other = env.copyDatabase("other.db");
    raw(other, "UPDATE msglist SET English = 'Other save' WHERE msgid = 111009;"
               "UPDATE catalogue_stamp SET stamp = stamp");
    db::Open(other);
    QCOMPARE(GetMessage(MSG_SAVE), QString("Other save"));
    // A write on the connection is seen at once.
    db::Exec("UPDATE msglist SET English = 'Changed' WHERE msgid = 111009");
    QCOMPARE(GetMessage(MSG_SAVE), QString("Changed"));
}

void TstStorage::pagedCountMatchesRows()
{
    TestEnv env;
    for (int i = 0; i < 25; ++i)
        db::Exec("INSERT INTO plu (id, name, depart) VALUES (?, ?, ?)", {QString::number(i), "n", i % 2});
    db::PagedRows rows("SELECT id", "plu", "depart = ?", "id", {1}, 5);
    QCOMPARE(rows.rowCount(), 12);
    QCOMPARE(rows.pageCount(), 3);
    QCOMPARE(rows.last().rows.size(), 2);
    QCOMPARE(rows.first().rows.first().value(0).toString(), QString("1"));
}

QTEST_GUILESS_MAIN(TstStorage)
#include "tst_storage.moc"

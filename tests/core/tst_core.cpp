/*
 * Exercises the core layer through its public functions: startup settings, messages, the error
 * log, passwords, lookups, and opening, switching and backing up the database. A test that needs
 * data builds a TestEnv on its stack, changes the seeded database with plain SQL, calls the
 * function under test, then compares its result, the g* globals or the rows left behind. Those
 * globals outlive a single test, so a test sets or loads the ones it depends on before reading
 * them. Tests that open another database file go back to qev.db by name when later steps need it.
 */
#include "core/CommRates.h"
#include "core/Database.h"
#include "core/DbFiles.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Lookups.h"
#include "core/Messages.h"
#include "core/Password.h"
#include "core/Settings.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>
#include <ctime>

// Qt Test runs each private slot as a test, in the order declared. A slot ending in _data fills a
// table for the test of the same name, which then runs once per row. There is no init or cleanup
// slot, so whatever a test needs it builds itself.
class TstCore : public QObject {
    Q_OBJECT
private slots:
    void startupSettings_data();
    void startupSettings();
    void emptyInfoFailsLogin();
    void emptyRequiredValueFailsStartup();
    void savingIntoEmptyInfoAddsOneRow();
    void registerVersion();
    void messageFallbacks_data();
    void messageFallbacks();
    void oemReplacesMainTexts();
    void errorLogEntries();
    void lookups();
    void convertPayWay();
    void clearCtrlChars();
    void passwords();
    void hashWithForeignIterationCount_data();
    void hashWithForeignIterationCount();
    void errorLogRotates();
    void passwordHashIsStandardPbkdf2_data();
    void passwordHashIsStandardPbkdf2();
    void loginStoresLanguageAndModel();
    void rates_data();
    void rates();
    void initDataEmptiesExactlyTheDataTables();
    void switchDatabase();
    void switchKeepsStartupSettings();
    void switchRefusesBadFiles_data();
    void switchRefusesBadFiles();
    void backup();
    void backupRefusesOpenDatabase();
    void pagedRows();
    void transactionRollsBack();
    void dateTexts();
};

// The setup column is SQL run on the seeded database before the settings load; the other columns
// are what must come out.
void TstCore::startupSettings_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<int>("lang");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("loginMode");
    QTest::addColumn<double>("tax");
    QTest::addColumn<int>("keyboard");
    QTest::newRow("seeded") << "" << 1 << 1 << 115200 << 0 << 0.0 << 1;
    // With no row in info the language, port and rate match the seed, but the keyboard kind comes
    // out as 2 where the seed gives 1.
    QTest::newRow("empty info") << "DELETE FROM info" << 1 << 1 << 115200 << 0 << 0.0 << 2;
    // A NULL oem is legal and gives login mode 0, unlike the columns in
    // emptyRequiredValueFailsStartup, where NULL is an error.
    QTest::newRow("stored values") << "UPDATE info SET lang=3, port=4, rate=9600, oem=NULL, keyboard=3" << 3 << 4 << 9600 << 0 << 0.0 << 3;
    // The stored flag is 1 but the login mode is 2, so the two numbers must not be mixed up.
    QTest::newRow("oem") << "UPDATE info SET oem=1" << 1 << 1 << 115200 << 2 << 0.0 << 1;
    QTest::newRow("tax") << "INSERT INTO params (TaxDefaultValue) VALUES (17.5)" << 1 << 1 << 115200 << 0 << 17.5 << 1;
}

void TstCore::startupSettings()
{
    QFETCH(QString, setup);
    TestEnv env;
    if (!setup.isEmpty())
        db::Exec(setup);
    QFETCH(int, lang);
    QFETCH(int, port);
    QFETCH(int, baud);
    QFETCH(int, loginMode);
    QFETCH(double, tax);
    QFETCH(int, keyboard);
    // Must follow the setup SQL, since the globals compared below are filled here. The keyboard
    // kind has no global in this test and is read through GetKeyboardType.
    LoadStartupSettings();
    QCOMPARE(gLang, lang);
    QCOMPARE(gPort, port);
    QCOMPARE(gBaud, baud);
    QCOMPARE(gLoginMode, loginMode);
    QCOMPARE(gTaxDefault, tax);
    QCOMPARE(GetKeyboardType(), keyboard);
    // No setup above changes ver, so these numbers are the same for each row, even the one that
    // empties info.
    QCOMPARE(gVer, 320);
    QCOMPARE(gRegisterVersion, 100320);
    QCOMPARE(gBuildDate, QString("091017"));
}

// A missing row and a row without a password both refuse login. This differs from passwords(),
// where the seeded row accepts an empty password, so "nothing stored" must not be treated as
// "empty password stored".
void TstCore::emptyInfoFailsLogin()
{
    TestEnv env;
    db::Exec("DELETE FROM info");
    QVERIFY(!LoginPasswordMatches(""));
    QVERIFY(!LoginPasswordMatches("anything"));
    // A row without a stored value refuses even the empty password.
    db::Exec("INSERT INTO info (lang) VALUES (1)");
    QVERIFY(!LoginPasswordMatches(""));
}

void TstCore::emptyRequiredValueFailsStartup()
{
    for (const char* column : {"lang", "port", "rate", "ver"}) {
        // A fresh environment for each column; otherwise the NULL from the previous pass would
        // still be there and could cause the exception on its own.
        TestEnv env;
        db::Exec(QString("UPDATE info SET %1 = NULL").arg(column));
        QVERIFY_THROWS_EXCEPTION(QevError, LoadStartupSettings());
    }
    // The keyboard kind is checked apart from the loop because its error is expected from
    // GetKeyboardType, not from LoadStartupSettings.
    TestEnv env;
    db::Exec("UPDATE info SET keyboard = NULL");
    QVERIFY_THROWS_EXCEPTION(QevError, GetKeyboardType());
}

void TstCore::savingIntoEmptyInfoAddsOneRow()
{
    TestEnv env;
    db::Exec("DELETE FROM info");
    // A spy records only signals sent after it is made, so it has to exist before the first save.
    QSignalSpy spy(SettingsEvents::instance(), &SettingsEvents::commSettingsChanged);
    SaveLanguage(3);
    QCOMPARE(gLang, 3);
    QCOMPARE(Sql("SELECT count(*) FROM info").toInt(), 1);
    // The inserted row holds just what was saved; the port stays NULL until SaveCommSetting writes
    // it.
    QVERIFY(Sql("SELECT port FROM info").isNull());
    SaveCommSetting(2, 19200);
    // The second save must update the row the first one added. A second insert would leave two
    // rows, and the settings would be split between them.
    QCOMPARE(Sql("SELECT count(*) FROM info").toInt(), 1);
    QCOMPARE(Sql("SELECT lang || ',' || port || ',' || rate FROM info").toString(), QString("3,2,19200"));
    // Covers both saves: saving the language sends no commSettingsChanged, saving the port and
    // rate sends one, with port 2 and rate 19200 joined as COM2:19200.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("COM2:19200"));
}

void TstCore::registerVersion()
{
    TestEnv env;
    QCOMPARE(RegisterVersionOf(320), 100320);
    // The version is written behind the digits 100 and not added to 100000: 320 gives 100320, but
    // 41 gives 10041 and not 100041.
    QCOMPARE(RegisterVersionOf(41), 10041);
    db::Exec("UPDATE info SET ver = 400");
    // A value that no refresh would produce, so the comparison below proves that the refresh wrote
    // the number.
    gRegisterVersion = 1;
    QVERIFY(RefreshRegisterVersion());
    QCOMPARE(gRegisterVersion, 100400);
    // Without a valid keyboard kind the number stays.
    db::Exec("UPDATE info SET ver = 330, keyboard = 7");
    // The result is true although the number is left alone: ver 330 would give 100330, yet 100400
    // remains. True therefore does not mean that the number changed.
    QVERIFY(RefreshRegisterVersion());
    QCOMPARE(gRegisterVersion, 100400);
}

// The order tried is the chosen language, English, Simplified, then a single space. The current
// column is the text stored for the chosen language.
void TstCore::messageFallbacks_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<QVariant>("current");
    QTest::addColumn<QVariant>("english");
    QTest::addColumn<QVariant>("simplified");
    QTest::addColumn<QString>("expected");
    const QVariant null;
    QTest::newRow("own text") << 4 << QVariant("Viet") << QVariant("Eng") << QVariant("Chn") << "Viet";
    QTest::newRow("blank -> English") << 4 << QVariant("   ") << QVariant("Eng") << QVariant("Chn") << "Eng";
    QTest::newRow("null -> English") << 7 << null << QVariant("Eng") << QVariant("Chn") << "Eng";
    QTest::newRow("-> Simplified") << 5 << QVariant("") << null << QVariant("Chn") << "Chn";
    QTest::newRow("all null -> space") << 6 << null << null << null << " ";
    // A blank text in the chosen language or English counts as missing, but Simplified is the last
    // text to try, so only NULL there leads to the single space.
    QTest::newRow("blank Simplified kept") << 6 << null << null << QVariant("  ") << "  ";
    // Language 3 is English itself, hence the same text in both columns. Blanks matter only for
    // deciding whether a text is there; the text is returned untrimmed.
    QTest::newRow("spaces kept around text") << 3 << QVariant(" Eng ") << QVariant(" Eng ") << QVariant("Chn") << " Eng ";
    // The "x" is not stored, because the test has no column to put it in for language 9; the
    // lookup is expected to go straight to English.
    QTest::newRow("language out of range") << 9 << QVariant("x") << QVariant("Eng") << QVariant("Chn") << "Eng";
}

void TstCore::messageFallbacks()
{
    QFETCH(int, lang);
    QFETCH(QVariant, current);
    QFETCH(QVariant, english);
    QFETCH(QVariant, simplified);
    TestEnv env;
    // Clears the id first so that the row inserted next is the only one GetMessage can find.
    db::Exec("DELETE FROM msglist WHERE msgid = 111999");
    db::Exec("INSERT INTO msglist (msgid, Simplified, English) VALUES (111999, ?, ?)", {simplified, english});
    // Language 3 is skipped because the insert has already filled English, and numbers outside 1
    // to 7 because they have no column. The column name is joined into the SQL since only values
    // can be bound with a question mark.
    if (lang >= 1 && lang <= 7 && lang != 3)
        db::Exec("UPDATE msglist SET " + MessageColumn(lang) + " = ? WHERE msgid = 111999", {current});
    QFETCH(QString, expected);
    gLang = lang;
    QCOMPARE(GetMessage(111999), expected);
    QCOMPARE(GetMessage(123), QString());  // no such row
}

// With oem set, 100000 is answered with the text of 99999 and 100001 with that of 99998, so the
// pairs run in opposite directions. Asking for 99999 directly still gives its own text.
void TstCore::oemReplacesMainTexts()
{
    TestEnv env;
    gLang = 3;
    db::Exec("DELETE FROM msglist WHERE msgid IN (99998, 99999, 100000, 100001)");
    db::Exec("INSERT INTO msglist (msgid, English) VALUES (99999, 'OEM title'), (99998, 'OEM status'),"
             " (100000, 'Title'), (100001, 'Status')");
    QCOMPARE(GetMessage(100000), QString("Title"));
    QCOMPARE(GetMessage(100001), QString("Status"));
    db::Exec("UPDATE info SET oem = 1");  // read on every call
    QCOMPARE(GetMessage(100000), QString("OEM title"));
    QCOMPARE(GetMessage(100001), QString("OEM status"));
    QCOMPARE(GetMessage(99999), QString("OEM title"));
}

void TstCore::errorLogEntries()
{
    TestEnv env;
    {
        QFile f(env.file("qev.log"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("earlier\r\n");
    }
    // The two times bracket only the first entry; the second is written after the later one was
    // taken.
    const QDateTime before = QDateTime::currentDateTime();
    WriteErrorLog("Comm_InitComm", 8002, "Invalid port number");
    const QDateTime after = QDateTime::currentDateTime();
    WriteErrorLog("Main", -7, QStringLiteral("数据库"));
    // Lines end in CR LF, the last one too, so the split leaves one empty string at the end.
    // Labels are padded to 15 characters, which is why the date text is cut at position 15.
    const QStringList lines = env.log().split("\r\n");
    // The date line is when the entry was written, to the second.
    const QDateTime written = QDateTime::fromString(lines[2].mid(15), "yyyy-MM-dd HH:mm:ss");
    QVERIFY2(written.isValid(), qPrintable(lines[2]));
    // The log keeps whole seconds, so the start time is cut down to its second. An entry written
    // at 10:00:05.800 reads 10:00:05 and would otherwise seem older than a start of 10:00:05.700.
    QVERIFY2(written >= before.addMSecs(-before.time().msec()) && written <= after, qPrintable(lines[2]));
    QCOMPARE(lines.size(), 12);  // 1 + 2 * 5 lines, then the empty tail
    QCOMPARE(lines[0], QString("earlier"));
    QCOMPARE(lines[1], QString("Location:      Comm_InitComm"));
    QVERIFY(QRegularExpression("^Date:          \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$").match(lines[2]).hasMatch());
    QCOMPARE(lines[3], QString("Error Code:    8002"));
    QCOMPARE(lines[4], QString("Error Message: Invalid port number"));
    QCOMPARE(lines[5], QString(90, '-'));
    QCOMPARE(lines[6], QString("Location:      Main"));
    QCOMPARE(lines[8], QString("Error Code:    -7"));
    QCOMPARE(lines[9], QStringLiteral("Error Message: 数据库"));
    QCOMPARE(lines[10], QString(90, '-'));
    QCOMPARE(lines[11], QString());
}

void TstCore::lookups()
{
    TestEnv env;
    db::Exec("INSERT INTO bundle (bundlenumber, bundlename) VALUES ('12', 'Lunch')");
    // Department 0 exists on purpose: converting "abc" to a number gives 0, so a lookup that
    // ignored the failed conversion would return 'Zero'.
    db::Exec("INSERT INTO depart (id, name) VALUES (5, 'Bakery'), (0, 'Zero')");
    db::Exec("INSERT INTO cashier (id, name) VALUES (3, 'Ann')");
    QCOMPARE(GetBundleName("12"), QString("Lunch"));
    QCOMPARE(GetBundleName("13"), QString());
    QCOMPARE(GetDepartName("5"), QString("Bakery"));
    QCOMPARE(GetDepartName("6"), QString());
    QCOMPARE(GetDepartName("abc"), QString());  // not department 0
    QCOMPARE(GetCashierName(3), QString("Ann"));
    QCOMPARE(GetCashierName(4), QString());
}

// The result is amount * native / foreign, with the two rates taken from the columns of the given
// pay way: 100 * 1 / 4 = 25 for way 3 and 10 * 7 / 2 = 35 for way 6. A missing row or rate gives 0
// instead of an error.
void TstCore::convertPayWay()
{
    TestEnv env;
    QCOMPARE(ConvertPayWayAmount(100, 3), 0.0);  // no params row
    db::Exec("INSERT INTO params (PayWay3NativeCurrency, PayWay3ForeignCurrency, PayWay6NativeCurrency,"
             " PayWay6ForeignCurrency, PayWay5NativeCurrency) VALUES (1, 4, 7, 2, 3)");
    QCOMPARE(ConvertPayWayAmount(100, 3), 25.0);
    QCOMPARE(ConvertPayWayAmount(10, 6), 35.0);
    QCOMPARE(ConvertPayWayAmount(10, 5), 0.0);  // no foreign rate
    QCOMPARE(ConvertPayWayAmount(10, 4), 0.0);  // no rates at all
}

void TstCore::clearCtrlChars()
{
    // Control characters are dropped and no space takes their place, so neighbours join up: tab,
    // CR and LF vanish while the real space before the "e" stays.
    QCOMPARE(ClearCtrlChars(QString("a\tb\r\nc\nd e")), QString("abcd e"));
    QCOMPARE(ClearCtrlChars(QStringLiteral("价格\t")), QStringLiteral("价格"));
}

// The counts 99999 and 1000001 lie just outside the accepted range; 100000 itself is accepted, as
// passwordHashIsStandardPbkdf2_data shows.
void TstCore::hashWithForeignIterationCount_data()
{
    QTest::addColumn<QString>("count");
    QTest::newRow("ten million") << "10000000";
    QTest::newRow("just above") << "1000001";
    QTest::newRow("just below") << "99999";
    QTest::newRow("not a number") << "many";
}

void TstCore::hashWithForeignIterationCount()
{
    // Refused like a wrong password, before any work is done, and logged.
    QFETCH(QString, count);
    TestEnv env;
    QVERIFY(!PasswordMatches("pbkdf2-sha256$" + count + "$c2FsdHNhbHRzYWx0c2FsdA==$"
                             "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=", "secret"));
    // A wrong password gives false as well, so the log entry is needed to tell that the stored
    // hash itself was refused.
    QVERIFY2(env.log().contains("PasswordMatches"), qPrintable(env.log()));
}

void TstCore::errorLogRotates()
{
    TestEnv env;
    {
        QFile f(env.file("qev.log"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // One byte over 10 MiB, 10485761 bytes, so that the next entry has to rotate the log.
        f.write(QByteArray(10 * 1024 * 1024 + 1, 'x'));
    }
    {
        QFile f(env.file("qev.log.1"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("oldest");
    }
    WriteErrorLog("Main", 1, "after");
    // The old log has moved to qev.log.1 whole, in place of "oldest", and without the new entry.
    // That entry opens the fresh log checked next.
    QCOMPARE(QFileInfo(env.file("qev.log.1")).size(), 10 * 1024 * 1024 + 1);
    QVERIFY(env.log().startsWith("Location:      Main"));
    // Under the limit the log keeps growing in place.
    WriteErrorLog("Main", 2, "again");
    // Both entries are in the current file, so the second call did not rotate again.
    QCOMPARE(env.log().count("Location:"), 2);
}

void TstCore::passwords()
{
    TestEnv env;  // a refused hash is logged: into the test's folder
    const QString hash = HashPassword("secret");
    QVERIFY(IsPasswordHash(hash));
    QVERIFY(!hash.contains("secret"));
    // The same password gives a different text each time, so a stored hash can be checked only
    // through PasswordMatches, not by hashing again and comparing.
    QVERIFY(hash != HashPassword("secret"));  // salted
    QVERIFY(PasswordMatches(hash, "secret"));
    QVERIFY(!PasswordMatches(hash, "Secret"));
    QVERIFY(!PasswordMatches(hash, ""));
    QVERIFY(PasswordMatches("", ""));
    QVERIFY(!PasswordMatches("", "x"));
    // A stored value that is not in the hash form is compared as plain text.
    QVERIFY(PasswordMatches("legacy", "legacy"));  // clear text of an older file
    // This one does have the hash form, with a count of 0, so it must be refused and not fall back
    // to the plain text comparison.
    QVERIFY(!PasswordMatches("pbkdf2-sha256$0$AA==$AA==", ""));

    QVERIFY(LoginPasswordMatches(""));  // the seed sets no password
    SetLoginPassword("1234");
    // SetLoginPassword stores the hash, not the text it was given.
    QVERIFY(IsPasswordHash(Sql("SELECT passwd FROM info").toString()));
    QVERIFY(LoginPasswordMatches("1234"));
    QVERIFY(!LoginPasswordMatches(""));
}

void TstCore::passwordHashIsStandardPbkdf2_data()
{
    // Keys of PBKDF2-HMAC-SHA256 as any standard implementation computes
    // them, so stored hashes stay readable by other tools and versions.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QByteArray>("key");
    // (Counts from the range the program accepts; the values are those of
    // Python's hashlib.pbkdf2_hmac.)
    QTest::newRow("the count written") << "passwd" << QByteArray("salt") << 120000
                                       << QByteArray::fromHex("510edc5751bd98ee550826078b4b2c12aab639e535677859e41383066c471dd5");
    QTest::newRow("the least count") << "Password" << QByteArray("NaCl") << 100000
                                     << QByteArray::fromHex("68276d5228e32832bf66694dd04dbcc9693efecb0af5ec7c189127f880e3a0b8");
}

void TstCore::passwordHashIsStandardPbkdf2()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QByteArray, key);
    // The stored form is name, count, salt and key, separated by dollar signs, the last two in
    // base64. The count is filled in first, so the two-string arg() then takes the lowest markers
    // left, %2 and %3.
    const QString stored = QString("pbkdf2-sha256$%1$%2$%3")
                               .arg(iterations)
                               .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(key.toBase64()));
    QVERIFY(IsPasswordHash(stored));
    QVERIFY(PasswordMatches(stored, password));
    QVERIFY(!PasswordMatches(stored, password + "x"));
    QVERIFY(!PasswordMatches(stored, password.toUpper()));
    // Every byte of the key counts, the first as much as the last.
    for (const int at : {0, int(key.size()) - 1}) {
        QByteArray other = key;
        // Flips a single bit, so the text keeps its form and length and nothing but the comparison
        // of the keys can refuse it.
        other[at] = char(other[at] ^ 0x01);
        const QString wrong = QString("pbkdf2-sha256$%1$%2$%3")
                                  .arg(iterations)
                                  .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(other.toBase64()));
        QVERIFY2(!PasswordMatches(wrong, password), qPrintable(QString("byte %1").arg(at)));
    }
}

void TstCore::loginStoresLanguageAndModel()
{
    TestEnv env;
    db::Exec("UPDATE info SET passwd = 'plain'");
    // The arguments are the language, the model's position in the list and the password. Position
    // 5 stands for QEV4000 and also sets the keyboard kind to 3; position 1 below gives 1200 and
    // kind 0.
    ApplyLogin(3, 5, "plain");
    QCOMPARE(gLang, 3);
    QCOMPARE(gQevType, QString("QEV4000"));
    QCOMPARE(Sql("SELECT lang || ',' || keyboard || ',' || qevtype FROM info").toString(), QString("3,3,4000"));
    // A clear-text password of an older file is stored hashed after login.
    QVERIFY(IsPasswordHash(Sql("SELECT passwd FROM info").toString()));
    // The change to a hash must not lock the user out: the same password still matches.
    QVERIFY(LoginPasswordMatches("plain"));
    ApplyLogin(1, 1, "plain");
    QCOMPARE(Sql("SELECT keyboard || ',' || qevtype FROM info").toString(), QString("0,1200"));
    // The way back from a model code to its position. Since 1 is a real position, 0 can mean that
    // the code is not known.
    QCOMPARE(ModelPositionOfCode("3000"), 4);
    QCOMPARE(ModelPositionOfCode("5000"), 0);
}

void TstCore::rates_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("back");
    QTest::newRow("115200") << 115200 << 0 << 115200;
    QTest::newRow("57600") << 57600 << 1 << 57600;
    QTest::newRow("19200") << 19200 << 2 << 19200;
    QTest::newRow("9600") << 9600 << 3 << 9600;
    // A rate outside the list takes index 0, so the round trip does not return it: 38400 becomes 0
    // and then 115200.
    QTest::newRow("38400 not listed") << 38400 << 0 << 115200;
    QTest::newRow("zero") << 0 << 0 << 115200;
}

void TstCore::rates()
{
    QFETCH(int, rate);
    QFETCH(int, index);
    QFETCH(int, back);
    QCOMPARE(RateToIndex(rate), index);
    QCOMPARE(IndexToRate(index), back);
    // The valid indexes are 0 to 3. Just outside them the answer is 0, which is no rate in the
    // list, so a caller can tell it apart.
    QCOMPARE(IndexToRate(4), 0);
    QCOMPARE(IndexToRate(-1), 0);
}

void TstCore::initDataEmptiesExactlyTheDataTables()
{
    TestEnv env;
    const QStringList data{"bundle", "cashier", "depart", "fiscal", "flashcash", "hotkey", "member", "plu", "plurecord", "promotion"};
    // Each table gets a row first, as a count of 0 afterwards would prove nothing for a table that
    // was empty to begin with.
    for (const QString& t : data)
        db::Exec("INSERT INTO " + t + " DEFAULT VALUES");
    db::Exec("INSERT INTO params DEFAULT VALUES");
    db::Exec("INSERT INTO params_all (param_str) VALUES ('1,2')");
    db::Exec("INSERT INTO rpt_time DEFAULT VALUES");
    db::Exec("INSERT INTO rpt_top25plu DEFAULT VALUES");
    // Taken before InitData, because the number of messages is whatever the seeded database holds.
    const int messages = Sql("SELECT count(*) FROM msglist").toInt();
    InitData();
    for (const QString& t : data)
        QCOMPARE(Sql("SELECT count(*) FROM " + t).toInt(), 0);
    // These tables must come through with their one row. info and plurecordfat get no insert in
    // this test and are still expected to hold one.
    for (const char* t : {"info", "params", "params_all", "plurecordfat", "rpt_time", "rpt_top25plu"})
        QCOMPARE(Sql(QString("SELECT count(*) FROM %1").arg(t)).toInt(), 1);
    QCOMPARE(Sql("SELECT count(*) FROM msglist").toInt(), messages);
    InitData();  // already empty
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 0);
}

void TstCore::switchDatabase()
{
    TestEnv env;
    const QString other = env.copyDatabase("other.db");
    {
        // Mark the other file so we can tell which one is open.
        db::Open(other);
        db::Exec("INSERT INTO depart (id, name) VALUES (1, 'other')");
        OpenProgramDatabase("qev.db");
    }
    // Made after the setup above, so opening files there is not counted, only the switch.
    QSignalSpy spy(SettingsEvents::instance(), &SettingsEvents::databaseChanged);
    SwitchDatabase(other);
    // gDbFileName holds the bare name and gDbPath the full path; a switch has to change both.
    QCOMPARE(gDbFileName, QString("other.db"));
    QCOMPARE(gDbPath, other);
    QCOMPARE(GetDepartName("1"), QString("other"));
    QCOMPARE(spy.count(), 1);
    // The open file again: accepted, simply reconnects.
    SwitchDatabase(other);
    QCOMPARE(GetDepartName("1"), QString("other"));

    // Table names in other letter case are accepted.
    const QString upper = env.copyDatabase("upper.db");
    db::Open(upper);
    // Renamed in two steps because SQLite compares table names without regard to case: a direct
    // rename to MSGLIST would clash with the existing msglist.
    db::Exec("ALTER TABLE msglist RENAME TO MsgList_tmp");
    db::Exec("ALTER TABLE MsgList_tmp RENAME TO MSGLIST");
    // Leaves upper.db, so the check below runs on a file that is not the open one.
    SwitchDatabase(other);
    QVERIFY(HasRequiredTables(upper));
}

void TstCore::switchKeepsStartupSettings()
{
    TestEnv env;
    const QString other = env.copyDatabase("other.db");
    db::Open(other);
    db::Exec("UPDATE info SET lang = 3, port = 5, rate = 9600, ver = 400");
    OpenProgramDatabase("qev.db");
    // Loaded after qev.db is open again, so the globals hold its values and not those just written
    // to other.db.
    LoadStartupSettings();
    SwitchDatabase(other);
    // The switch reads nothing from the new file ...
    QCOMPARE(gLang, 1);
    QCOMPARE(gPort, 1);
    QCOMPARE(gBaud, 115200);
    QCOMPARE(gVer, 320);
    QCOMPARE(gRegisterVersion, 100320);
    // ... until the transfers bring the version number up to date.
    QVERIFY(RefreshRegisterVersion());
    QCOMPARE(gRegisterVersion, 100400);
    // The refresh changes only gRegisterVersion. After a switch it and gVer can therefore belong
    // to different files.
    QCOMPARE(gVer, 320);
}

void TstCore::switchRefusesBadFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing table") << "missing";
    QTest::newRow("not a database") << "text";
    QTest::newRow("damaged") << "damaged";
    QTest::newRow("no such file") << "absent";
}

// A refused switch must throw and leave the open database, its name and its connection as they
// were. The kind "absent" has no branch below, so bad.db is simply not there.
void TstCore::switchRefusesBadFiles()
{
    QFETCH(QString, kind);
    TestEnv env;
    QString path = env.file("bad.db");
    if (kind == "missing") {
        path = env.copyDatabase("bad.db");
        db::Open(path);
        db::Exec("DROP TABLE msglist");
        // Back to qev.db, so the switch below starts from the program's database and not from the
        // bad file.
        OpenProgramDatabase("qev.db");
    } else if (kind == "text") {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(8192, 'x'));
    } else if (kind == "damaged") {
        path = env.copyDatabase("bad.db");
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // Keep the header, scramble the pages after it.
        for (int i = 4096; i < bytes.size(); ++i)
            bytes[i] = char(i * 7);
        // readAll left the position at the end, so without this the scrambled bytes would be
        // appended behind the intact database.
        f.seek(0);
        f.write(bytes);
    }
    // Inserted after bad.db was copied, so department 9 exists only in qev.db and finding it later
    // proves which file is open.
    db::Exec("INSERT INTO depart (id, name) VALUES (9, 'home')");
    bool refused = false;
    try {
        SwitchDatabase(path);
    } catch (const QevError&) {
        refused = true;
    }
    QVERIFY(refused);
    QCOMPARE(gDbFileName, QString("qev.db"));
    QCOMPARE(GetDepartName("9"), QString("home"));
    // A backup afterwards copies the database that is still open.
    BackupDatabase(env.file("after.db"));
    // Opened directly, so the next lookup reads the copy and not the source.
    db::Open(env.file("after.db"));
    QCOMPARE(GetDepartName("9"), QString("home"));
}

void TstCore::backup()
{
    TestEnv env;
    db::Exec("INSERT INTO depart (id, name) VALUES (2, 'kept')");
    const QString target = env.file("copy.db");
    {
        QFile f(target);  // an existing target is replaced
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    BackupDatabase(target);
    QVERIFY(db::IsOpen());
    // The backup must leave the connection usable; this reads from the source, before the copy is
    // opened below.
    QCOMPARE(GetDepartName("2"), QString("kept"));
    QVERIFY(HasRequiredTables(target));
    db::Open(target);
    QCOMPARE(GetDepartName("2"), QString("kept"));
    // The copy is the open database at this point; the failing backup has to run with qev.db as
    // its source again.
    OpenProgramDatabase("qev.db");

    // A folder that does not exist: refused, the source intact and open.
    QVERIFY_THROWS_EXCEPTION(QevError, BackupDatabase(env.file("nowhere/copy.db")));
    QVERIFY(db::IsOpen());
    QCOMPARE(GetDepartName("2"), QString("kept"));
}

void TstCore::backupRefusesOpenDatabase()
{
    TestEnv env;
    QVERIFY(IsOpenDatabase(env.file("qev.db")));
    // A different spelling of the same path; this test makes no folder named sub.
    QVERIFY(IsOpenDatabase(env.dir() + "/./sub/../qev.db"));
    QFile::link(env.file("qev.db"), env.file("alias.db"));
    QVERIFY(IsOpenDatabase(env.file("alias.db")));
    QVERIFY(!IsOpenDatabase(env.file("QEV.db")));  // another file on a case-sensitive disk
    // Noted before the attempt: writing a backup through the link would overwrite the source, and
    // the unchanged size shows that it was refused in time.
    const qint64 size = QFileInfo(env.file("qev.db")).size();
    QVERIFY_THROWS_EXCEPTION(QevError, BackupDatabase(env.file("alias.db")));
    QCOMPARE(QFileInfo(env.file("qev.db")).size(), size);
    QVERIFY(db::IsOpen());
}

void TstCore::pagedRows()
{
    TestEnv env;
    db::Transaction t;
    // The id is stored as text and sid as a number. Paging goes by sid, since as text "10" would
    // come before "2".
    for (int i = 0; i < 65; ++i)
        db::Exec("INSERT INTO plu (id, sid) VALUES (?, ?)", {QString::number(i), i});
    t.commit();
    // 30 rows to a page: 65 rows make pages of 30, 30 and 5, so 3 pages.
    db::PagedRows rows("SELECT id", "plu", {}, "sid", {}, 30);
    QCOMPARE(rows.rowCount(), 65);
    QCOMPARE(rows.pageCount(), 3);
    const db::PagedRows::Page first = rows.first();
    QCOMPARE(first.rows.size(), 30);
    const db::PagedRows::Page last = rows.last();
    QCOMPARE(last.rows.size(), 5);
    // The last page starts on a page boundary, at 60. It is the short remainder, not the last 30
    // rows.
    QCOMPARE(last.rows.first().value("id").toString(), QString("60"));
    // A page carries the keys of its first and last row, and the neighbouring page is found from
    // them. Past either end the result is an empty page, not an error.
    QVERIFY(rows.after(last.last).rows.isEmpty());
    QVERIFY(rows.before(first.first).rows.isEmpty());
    // Page 2 both ways: after the first page and before the last.
    QCOMPARE(rows.before(last.first).rows.first().value("id").toString(), QString("30"));
    const auto page = rows.after(first.last).rows;
    QVERIFY(db::FindFirst(page, "id", "45"));
    // The search covers only the rows handed in, here 30 to 59, and compares whole values: "5" is
    // on the first page and does not match 45.
    QVERIFY(!db::FindFirst(page, "id", "5"));
}

void TstCore::transactionRollsBack()
{
    TestEnv env;
    {
        db::Transaction outer;
        db::Exec("INSERT INTO depart (id) VALUES (1)");
        {
            // The inner transaction ends without commit, so its destructor undoes row 2 alone and
            // the outer one can still commit row 1.
            db::Transaction inner;
            db::Exec("INSERT INTO depart (id) VALUES (2)");
        }  // not committed: only the inner row goes
        outer.commit();
    }
    QCOMPARE(Sql("SELECT group_concat(id) FROM depart").toString(), QString("1"));
    QVERIFY_THROWS_EXCEPTION(db::DbError, db::Exec("INSERT INTO nosuchtable VALUES (1)"));
}

void TstCore::dateTexts()
{
    // A date without a time is written as midnight, and an invalid date as empty text.
    QCOMPARE(db::DateText(QDate(2026, 12, 17)), QString("2026-12-17 00:00:00"));
    QCOMPARE(db::DateText(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))), QString("2026-01-02 03:04:05"));
    QCOMPARE(db::DateText(QDate()), QString());
    // A day whose local midnight does not exist still has its text.
    qputenv("TZ", "America/Santiago");
    // tzset makes the C library read TZ again; changing the variable alone may not take effect.
    tzset();
    QCOMPARE(db::DateText(QDate(2019, 9, 8)), QString("2019-09-08 00:00:00"));
    // Put back before the next check, which compares local times.
    qunsetenv("TZ");
    tzset();
    QCOMPARE(db::ParseDate("2026-12-17 08:30:00"), QDateTime(QDate(2026, 12, 17), QTime(8, 30)));
}

// Runs with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TstCore)
#include "tst_core.moc"

#include "app/DbFileWindows.h"
#include "app/frmAbout.h"
#include "app/Startup.h"
#include "app/Windows.h"
#include "app/frmCommSet.h"
#include "app/frmLogin.h"
#include "app/frmMain.h"
#include "app/frmModifyLoginPasswd.h"
#include "core/AppPaths.h"
#include "core/CodePages.h"
#include "core/Database.h"
#include "core/DbFiles.h"
#include "core/DbUpgrade.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Password.h"
#include "core/Regional.h"
#include "core/Settings.h"
#include "items/frmDownLoad.h"
#include "items/frmImport.h"
#include "keyboards/frmDefineKey.h"
#include "link/CodePage.h"
#include "link/Comm.h"
#include "platform/EntryBox.h"
#include "platform/FileDialog.h"
#include "platform/ListingReport.h"
#include "platform/Language.h"
#include "platform/FormFont.h"
#include "platform/WindowRegistry.h"
#include "sales/PluListings.h"
#include "support/DbPeer.h"
#include "support/MsgRecorder.h"
#include "support/OrdinaryUser.h"
#include "support/PaintedText.h"
#include "support/PosixLocks.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"
#include "widgets/WindowBehaviour.h"
#include "widgets/frmPrint.h"

#include <QAbstractFileIconProvider>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QProcess>
#include <QTimer>
#include <QPushButton>
#include <QSerialPort>
#include <QGlyphRun>
#include <QTextLayout>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolBar>
#include <QVBoxLayout>
#include <QScopeGuard>
#include <QtEndian>
#include <QtTest>
#include <csignal>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

void login(frmLogin& w, int lang, int model, const QString& password)
{
    child<QComboBox>(&w, "cboLanguage")->setCurrentIndex(lang);
    child<QComboBox>(&w, "cboModel")->setCurrentIndex(model);
    child<QLineEdit>(&w, "txtPassword")->setText(password);
    click(&w, "cmdOK");
}

QAction* action(QWidget* w, const char* name)
{
    return child<QAction>(w, name);
}

// Sets a distinct English text for every main-window message, so captions
// can be told apart whatever the catalogue says.
void markEnglish(int number, const QString& text)
{
    db::Exec("DELETE FROM msglist WHERE msgid = ?", {number});
    db::Exec("INSERT INTO msglist (msgid, Simplified, English) VALUES (?, ?, ?)", {number, "zh-" + text, text});
}

// The character a password box shows for each typed one.
QChar maskCharacter(QLineEdit* box)
{
    QStyleOptionFrame opt;
    opt.initFrom(box);
    return QChar(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, &opt, box));
}

// While one lives, a write of this process past `bytes` into any file fails
// as on a full disk (the kernel's file size limit).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &mSaved);
        // The write fails instead of the signal ending the process.
        mHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = mSaved;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &mSaved);
        std::signal(SIGXFSZ, mHandler);
    }

private:
    rlimit mSaved{};
    void (*mHandler)(int) = SIG_DFL;
};

// The real file dialog that the next exec() shows: notes the folder it
// starts in, moves to `folder` as a user would, and cancels once the
// dialog has listed the folder and looked its files over (or at once when
// the locks are gone).
struct DialogVisit {
    bool shown = false;
    bool listed = false;
    bool done = false;
    bool browsed = false;
    bool ownIcons = false;
    QString startedIn;
};

void visitNextFileDialog(const QString& folder, int locks, DialogVisit* visit)
{
    auto* timer = new QTimer;
    auto since = std::make_shared<QElapsedTimer>();
    QObject::connect(timer, &QTimer::timeout, timer, [=] {
        QWidget* modal = QApplication::activeModalWidget();
        // The print dialog's "print to file" browses for its file.
        if (auto* print = qobject_cast<QPrintDialog*>(modal)) {
            if (visit->done) {
                timer->deleteLater();
                print->reject();
            } else if (!visit->browsed) {
                visit->browsed = true;
                auto* browse = print->findChild<QAbstractButton*>("fileBrowser");
                QVERIFY(browse);
                QTimer::singleShot(0, browse, [browse] { browse->click(); });
            }
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog) {
            if (visit->done)
                timer->deleteLater();
            return;
        }
        if (!visit->shown) {
            visit->shown = true;
            visit->startedIn = dialog->directory().absolutePath();
            visit->ownIcons = dialog->iconProvider() == FileDialog::NameOnlyIconProvider();
            // Every file shown, as when the user types "*": the database
            // files' icons and types are then asked for too.
            dialog->setNameFilter("*");
            dialog->setDirectory(folder);
            return;
        }
        auto* model = dialog->findChild<QFileSystemModel*>();
        if (!visit->listed && model && model->rowCount(model->index(folder)) > 0) {
            visit->listed = true;
            since->start();
        }
        if (dbLocks(folder) != locks || (visit->listed && since->elapsed() > 1500) || !model) {
            visit->done = true;
            dialog->reject();
        }
    });
    timer->start(20);
}

// Writes a file of a test's tree, making its folders.
bool writeFile(const QString& path, const QByteArray& text, bool executable = false)
{
    QFile f(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
        return false;
    f.close();
    return !executable || f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The set-up script in a tree of its own, where every package counts as
// installed and the program only says that it started.
bool setupScriptTree(const QString& root)
{
    return QDir().mkpath(root + "/scripts")
        && QFile::copy(QEV_SOURCE_DIR "/scripts/setup.sh", root + "/scripts/setup.sh")
        && writeFile(root + "/build/bin/qev", "#!/bin/sh\necho started\n", true)
        && writeFile(root + "/tools/dpkg-query", "#!/bin/sh\nprintf 'install ok installed'\n", true);
}

} // namespace

class TstApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { RegisterAllWindows(); }
    void normalStart();
    void loginRefusals_data();
    void loginRefusals();
    void loginCancelEndsWithoutWriting();
    void loginModels_data();
    void loginModels();
    void enterActsAsOk();
    void loginListsFromInfo();
    void oemStart();
    void startupFailure();
    void startupNamesUnusableValue_data();
    void startupNamesUnusableValue();
    void startupTakesUsableValues_data();
    void startupTakesUsableValues();
    void menusAndCaptions();
    void languageSwitching();
    void qtTextsFollowLanguage_data();
    void qtTextsFollowLanguage();
    void portMessageFollowsLanguage_data() { qtTextsFollowLanguage_data(); }
    void portMessageFollowsLanguage();
    void keyboardKindsKeepTheirOrder_data() { qtTextsFollowLanguage_data(); }
    void keyboardKindsKeepTheirOrder();
    void initData();
    void exitQuestion();
    void commEvents();
    void selectDatabase();
    void backupWindow();
    void dbFileBoxesKeepTheChosenPath();
    void failedBackupLeavesTheFolder_data();
    void failedBackupLeavesTheFolder();
    void fileDialogsKeepTheDatabaseLocks_data();
    void fileDialogsKeepTheDatabaseLocks();
    void nameOnlyIconsOfALinkToTheDatabase();
    void setupRunNeedsAGraphicalSession_data();
    void setupRunNeedsAGraphicalSession();
    void setupConfiguresAMovedBuildAnew_data();
    void setupConfiguresAMovedBuildAnew();
    void aboutBox();
    void commSettings();
    void registerCodePageChosenOnce_data();
    void registerCodePageChosenOnce();
    void codePageVariable_data();
    void codePageVariable();
    void codePageFollowsTheOpenFile();
    void commSettingsCodePages_data();
    void commSettingsCodePages();
    void commSettingsAskBeforeLoss();
    void passwordChange();
    void formFonts();
    void entryBoxes();
    void notesKeepEveryLetter_data();
    void notesKeepEveryLetter();
};

void TstApp::normalStart()
{
    TestEnv env;
    MsgRecorder rec;
    SetLoginPassword("pw");
    bool asked = false;
    std::unique_ptr<frmMain> w(Main([&](frmLogin& l) {
        asked = true;
        login(l, 3, 2, "pw");
    }));
    QVERIFY(asked);
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QVERIFY(w->windowState() & Qt::WindowMaximized);
    QCOMPARE(gLang, 3);
    QCOMPARE(gQevType, QString("QEV2000"));
    QCOMPARE(w->PanelText(2), QString("COM1:115200"));
    QCOMPARE(w->PanelText(3), QString("qev.db"));
    QVERIFY(!action(w.get(), "mnuAbout")->isVisible());
    QVERIFY(rec.asked.isEmpty());
    w->hide();
}

void TstApp::loginRefusals_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("message");
    QTest::newRow("no language") << 0 << 2 << "pw" << 111639;
    QTest::newRow("no model") << 3 << 0 << "pw" << 111615;
    QTest::newRow("wrong password") << 3 << 2 << "PW" << 111579;
    QTest::newRow("empty password") << 3 << 2 << "" << 111579;
}

void TstApp::loginRefusals()
{
    QFETCH(int, lang);
    QFETCH(int, model);
    QFETCH(QString, password);
    QFETCH(int, message);
    TestEnv env;
    MsgRecorder rec;
    SetLoginPassword("pw");
    const QString before = Sql("SELECT lang || qevtype || keyboard FROM info").toString();
    frmLogin w;
    w.show();
    login(w, lang, model, password);
    QVERIFY(!w.LoginSucceeded);
    QVERIFY(w.isVisible());
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(rec.asked[0].text, GetMessage(message));
    QCOMPARE(rec.asked[0].title, GetMessage(111578));
    QCOMPARE(Sql("SELECT lang || qevtype || keyboard FROM info").toString(), before);
}

void TstApp::loginCancelEndsWithoutWriting()
{
    TestEnv env;
    MsgRecorder rec;
    const QString before = Sql("SELECT lang || qevtype || keyboard FROM info").toString();
    std::unique_ptr<frmMain> w(Main([](frmLogin& l) {
        child<QComboBox>(&l, "cboLanguage")->setCurrentIndex(4);
        click(&l, "cmdCancel");
    }));
    QVERIFY(!w);
    QCOMPARE(Sql("SELECT lang || qevtype || keyboard FROM info").toString(), before);
    // Esc and the frame close cancel as well.
    frmLogin l;
    l.show();
    QTest::keyClick(&l, Qt::Key_Escape);
    QVERIFY(!l.isVisible());
    QVERIFY(!l.LoginSucceeded);
}

void TstApp::loginModels_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("code");
    QTest::addColumn<int>("keyboard");
    QTest::newRow("QEV1200") << 1 << "QEV1200" << "1200" << 0;
    QTest::newRow("QEV2000") << 2 << "QEV2000" << "2000" << 1;
    QTest::newRow("QEV1000") << 3 << "QEV1000" << "1000" << 2;
    QTest::newRow("QEV3000") << 4 << "QEV3000" << "3000" << 3;
    QTest::newRow("QEV4000") << 5 << "QEV4000" << "4000" << 3;
}

void TstApp::loginModels()
{
    QFETCH(int, position);
    QFETCH(QString, name);
    QFETCH(QString, code);
    QFETCH(int, keyboard);
    TestEnv env;
    MsgRecorder rec;
    frmLogin w;
    QCOMPARE(child<QComboBox>(&w, "cboModel")->itemText(position), name);
    w.show();
    login(w, 6, position, "");
    QVERIFY(w.LoginSucceeded);
    QVERIFY(rec.asked.isEmpty());
    QCOMPARE(gQevType, name);
    QCOMPARE(gLang, 6);
    QCOMPARE(Sql("SELECT lang FROM info").toInt(), 6);
    QCOMPARE(Sql("SELECT qevtype FROM info").toString(), code);
    QCOMPARE(GetKeyboardType(), keyboard);
}

void TstApp::enterActsAsOk()
{
    TestEnv env;
    MsgRecorder rec;
    SetLoginPassword("pw");
    {
        frmLogin w;
        w.show();
        w.activateWindow();
        child<QComboBox>(&w, "cboLanguage")->setCurrentIndex(3);
        child<QComboBox>(&w, "cboModel")->setCurrentIndex(2);
        auto* box = child<QLineEdit>(&w, "txtPassword");
        box->setFocus();
        QTest::keyClicks(box, "pw");
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(w.LoginSucceeded);
        QVERIFY(!w.isVisible());
    }
    {
        frmModifyLoginPasswd w;
        w.show();
        w.activateWindow();
        child<QLineEdit>(&w, "txtOldPasswd")->setText("pw");
        child<QLineEdit>(&w, "txtNewPasswd")->setText("new");
        auto* again = child<QLineEdit>(&w, "txtNewPasswd2");
        again->setText("new");
        again->setFocus();
        QTest::keyClick(again, Qt::Key_Enter);
        QVERIFY(!w.isVisible());
        QVERIFY(LoginPasswordMatches("new"));
    }
    {
        // Esc leaves the password as it was.
        frmModifyLoginPasswd w;
        w.show();
        w.activateWindow();
        child<QLineEdit>(&w, "txtOldPasswd")->setText("new");
        child<QLineEdit>(&w, "txtNewPasswd")->setText("other");
        child<QLineEdit>(&w, "txtNewPasswd2")->setText("other");
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(LoginPasswordMatches("new"));
    }
    QVERIFY(rec.asked.isEmpty());
}

void TstApp::loginListsFromInfo()
{
    TestEnv env;
    MsgRecorder rec;
    db::Exec("UPDATE info SET qevtype = '3000', lang = 4");
    {
        frmLogin w;
        QCOMPARE(child<QComboBox>(&w, "cboModel")->currentIndex(), 4);
        QCOMPARE(child<QComboBox>(&w, "cboLanguage")->currentIndex(), 4);
        QCOMPARE(child<QComboBox>(&w, "cboLanguage")->count(), 8);
        QCOMPARE(child<QComboBox>(&w, "cboLanguage")->itemText(1), QStringLiteral("简体中文"));
        QCOMPARE(child<QLineEdit>(&w, "txtPassword")->maxLength(), 10);
        QCOMPARE(maskCharacter(child<QLineEdit>(&w, "txtPassword")), QChar('*'));
    }
    db::Exec("UPDATE info SET qevtype = '5000', lang = 9");
    {
        frmLogin w;
        QCOMPARE(child<QComboBox>(&w, "cboModel")->currentIndex(), 0);
        QCOMPARE(child<QComboBox>(&w, "cboLanguage")->currentIndex(), 0);
    }
    db::Exec("DELETE FROM info");
    {
        frmLogin w;
        w.show();
        QCOMPARE(child<QComboBox>(&w, "cboModel")->currentIndex(), 0);
        login(w, 1, 1, "");
        QVERIFY(!w.LoginSucceeded);  // no row: every login fails
        QCOMPARE(rec.lastText(), GetMessage(111579));
    }
}

void TstApp::oemStart()
{
    TestEnv env;
    MsgRecorder rec;
    db::Exec("UPDATE info SET oem = 1, lang = 3, keyboard = 0, qevtype = '1200'");
    bool asked = false;
    std::unique_ptr<frmMain> w(Main([&](frmLogin&) { asked = true; }));
    QVERIFY(w);
    QVERIFY(!asked);
    QCOMPARE(gLang, 3);  // this run keeps the language read at the start
    QCOMPARE(gQevType, QString("QEV2000"));
    QCOMPARE(Sql("SELECT lang || ',' || keyboard || ',' || qevtype FROM info").toString(), QString("2,1,2000"));
    QVERIFY(action(w.get(), "mnuAbout")->isVisible());
    w->hide();
}

void TstApp::startupFailure()
{
    TestEnv env;
    MsgRecorder rec;
    db::Close();
    QFile::remove(env.file("qev.db"));
    std::unique_ptr<frmMain> w(Main([](frmLogin&) { QFAIL("no login without a database"); }));
    QVERIFY(!w);
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(rec.asked[0].text, QString("Data file path is failed, please check file install path!"));
    QCOMPARE(rec.asked[0].title, QString("Error Message"));
    QCOMPARE(rec.asked[0].icon, QMessageBox::Critical);
    QVERIFY(env.log().startsWith("Location:      Main\r\n"));

    // An empty setting fails the same way.
    {
        QFile::copy(QEV_BUILT_DB, env.file("qev.db"));
        QFile(env.file("qev.db")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        db::Open(env.file("qev.db"));
        db::Exec("UPDATE info SET rate = NULL");
    }
    std::unique_ptr<frmMain> w2(Main([](frmLogin&) { QFAIL("no login with a broken settings row"); }));
    QVERIFY(!w2);
    QCOMPARE(rec.asked.size(), 2);

    // The shop's file from a newer program: said so, not touched.
    db::Close();
    QFile::remove(env.file("qev.db"));
    QFile::copy(QEV_BUILT_DB, env.file("qev.db"));
    QFile(env.file("qev.db")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    db::Open(env.file("qev.db"));
    db::Exec(QString("PRAGMA user_version = %1").arg(db::CurrentSchemaVersion() + 1));
    db::Close();
    QFile own(env.file("qev.db"));
    QVERIFY(own.open(QIODevice::ReadOnly));
    const QByteArray bytes = own.readAll();
    own.close();
    std::unique_ptr<frmMain> w3(Main([](frmLogin&) { QFAIL("no login with a newer database"); }));
    QVERIFY(!w3);
    QCOMPARE(rec.asked.size(), 3);
    QCOMPARE(rec.lastText(), AppMessage(MSG_DATABASE_NEWER));
    QVERIFY(own.open(QIODevice::ReadOnly));
    QCOMPARE(own.readAll(), bytes);
    QVERIFY(env.log().contains("schema version"));
}

void TstApp::startupNamesUnusableValue_data()
{
    QTest::addColumn<QString>("sql");  // what another program wrote
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("reason");
    QTest::newRow("tax rate without a value") << "INSERT INTO params (PointEn) VALUES (2)" << "params"
                                              << "TaxDefaultValue" << int(MSG_DB_VALUE_EMPTY);
    QTest::newRow("tax rate of blanks") << "INSERT INTO params (TaxDefaultValue) VALUES ('  ')" << "params"
                                        << "TaxDefaultValue" << int(MSG_DB_VALUE_EMPTY);
    QTest::newRow("tax rate of words") << "INSERT INTO params (TaxDefaultValue) VALUES ('five')" << "params"
                                       << "TaxDefaultValue" << int(MSG_DB_VALUE_NOT_NUMBER);
    QTest::newRow("language") << "UPDATE info SET lang = NULL" << "info" << "lang" << int(MSG_DB_VALUE_EMPTY);
    QTest::newRow("port of a blank") << "UPDATE info SET port = ''" << "info" << "port" << int(MSG_DB_VALUE_EMPTY);
    QTest::newRow("rate of words") << "UPDATE info SET rate = 'fast'" << "info" << "rate"
                                   << int(MSG_DB_VALUE_NOT_NUMBER);
    QTest::newRow("version") << "UPDATE info SET ver = NULL" << "info" << "ver" << int(MSG_DB_VALUE_EMPTY);
    // Read as doubles, these would reach journal lines and summaries.
    for (const char* tax : {"'inf'", "'-inf'", "'nan'", "'1e999'", "1e999", "-1e999"})
        QTest::addRow("tax rate of %s", tax) << QString("INSERT INTO params (TaxDefaultValue) VALUES (%1)").arg(tax)
                                             << "params" << "TaxDefaultValue" << int(MSG_DB_VALUE_NOT_NUMBER);
    // Beyond what the register's field carries (21,474,836.47 in size), as
    // the parameter window refuses it.
    for (const char* tax : {"1e308", "'1e308'", "'-1e300'", "21474836.48", "-21474836.48", "'21474836.5'"})
        QTest::addRow("tax rate of %s", tax) << QString("INSERT INTO params (TaxDefaultValue) VALUES (%1)").arg(tax)
                                             << "params" << "TaxDefaultValue" << int(MSG_DB_VALUE_NOT_NUMBER);
    // Whole numbers the program's settings would wrap, and fractions it
    // would round.
    for (const char* column : {"lang", "port", "rate", "ver"}) {
        for (const char* value : {"99999999999", "1.5", "-2147483649", "1e999"})
            QTest::addRow("%s of %s", column, value)
                << QString("UPDATE info SET %1 = %2").arg(column, value) << "info" << column
                << int(MSG_DB_VALUE_NOT_NUMBER);
    }
    QTest::newRow("port 0") << "UPDATE info SET port = 0" << "info" << "port" << int(MSG_DB_VALUE_NOT_NUMBER);
    QTest::newRow("rate 0") << "UPDATE info SET rate = 0" << "info" << "rate" << int(MSG_DB_VALUE_NOT_NUMBER);
    // "100" and the version: no register version number in 32 bits.
    QTest::newRow("version of eight digits") << "UPDATE info SET ver = 10000000" << "info" << "ver"
                                             << int(MSG_DB_VALUE_NOT_NUMBER);
    QTest::newRow("version below 0") << "UPDATE info SET ver = -1" << "info" << "ver"
                                     << int(MSG_DB_VALUE_NOT_NUMBER);
}

// A value start-up cannot use keeps the start refused, and a second line
// names the file and the column, so the user looks into the file rather
// than at its path.
void TstApp::startupNamesUnusableValue()
{
    QFETCH(QString, sql);
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, reason);
    TestEnv env;
    MsgRecorder rec;
    db::Close();
    QCOMPARE(peer(env.file("qev.db"), sql), QString());
    std::unique_ptr<frmMain> w(Main([](frmLogin&) { QFAIL("no login with an unusable value"); }));
    QVERIFY(!w);
    QCOMPARE(rec.asked.size(), 1);
    const QString file = QDir::toNativeSeparators(QFileInfo(env.file("qev.db")).absoluteFilePath());
    QCOMPARE(rec.asked[0].text, "Data file path is failed, please check file install path!\n"
                                    + GetMessage(reason).arg(file, table, column));
    QCOMPARE(rec.asked[0].title, QString("Error Message"));
    QCOMPARE(rec.asked[0].icon, QMessageBox::Critical);
    QVERIFY(env.log().startsWith("Location:      Main\r\n"));
    QVERIFY(env.log().contains(table + "." + column));
}

void TstApp::startupTakesUsableValues_data()
{
    QTest::addColumn<QStringList>("sql");  // what another program wrote
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("ver");
    QTest::addColumn<double>("tax");
    QTest::newRow("largest values") << QStringList{"UPDATE info SET lang = 2147483647, port = 2147483647, "
                                                   "rate = 2147483647, ver = 9999999"}
                                    << 2147483647 << 2147483647 << 9999999 << 0.0;
    QTest::newRow("smallest values") << QStringList{"UPDATE info SET lang = -2147483648, port = 1, rate = 1, ver = 0"}
                                     << 1 << 1 << 0 << 0.0;
    // A file whose columns were declared as reals keeps 3.0 a real.
    QTest::newRow("whole reals") << QStringList{"DROP TABLE info",
                                                "CREATE TABLE info (lang REAL, port REAL, rate REAL, oem REAL, "
                                                "qevtype TEXT, keyboard REAL, ver REAL, passwd TEXT)",
                                                "INSERT INTO info VALUES (3.0, 4.0, 9600.0, 0.0, '2000', 1.0, "
                                                "321.0, 'pw')",
                                                "INSERT INTO params (TaxDefaultValue) VALUES (17.5)"}
                                 << 4 << 9600 << 321 << 17.5;
    // The largest rates the register's field carries, either sign.
    QTest::newRow("tax rate of 21474836.47") << QStringList{"INSERT INTO params (TaxDefaultValue) VALUES (21474836.47)"}
                                             << 1 << 115200 << 320 << 21474836.47;
    QTest::newRow("tax rate of '-21474836.47'")
        << QStringList{"INSERT INTO params (TaxDefaultValue) VALUES ('-21474836.47')"} << 1 << 115200 << 320
        << -21474836.47;
}

// The refusals above stop at what the program cannot use: a language the
// login does not know, a rate the port settings do not list and the largest
// values that fit start as before.
void TstApp::startupTakesUsableValues()
{
    QFETCH(QStringList, sql);
    QFETCH(int, port);
    QFETCH(int, rate);
    QFETCH(int, ver);
    QFETCH(double, tax);
    TestEnv env;
    MsgRecorder rec;
    SetLoginPassword("pw");
    db::Close();
    for (const QString& statement : sql)
        QCOMPARE(peer(env.file("qev.db"), statement), QString());
    std::unique_ptr<frmMain> w(Main([](frmLogin& l) { login(l, 3, 2, "pw"); }));
    QVERIFY(w);
    QVERIFY2(rec.asked.isEmpty(), qPrintable(rec.lastText()));
    QCOMPARE(gPort, port);
    QCOMPARE(gBaud, rate);
    QCOMPARE(gVer, ver);
    QCOMPARE(gRegisterVersion, QString("100%1").arg(ver).toInt());
    QCOMPARE(gTaxDefault, tax);
    w->hide();
}

void TstApp::menusAndCaptions()
{
    TestEnv env;
    MsgRecorder rec;
    gLang = 3;
    gVer = 320;
    gBuildDate = "091017";
    markEnglish(100000, "Back office");
    markEnglish(100001, "Ready");
    markEnglish(110045, "Records of department %1");
    markEnglish(110011, "System parameters");
    frmMain w;
    QCOMPARE(w.windowTitle(), QString("Back office    Version 320 - 091017"));
    QCOMPARE(w.PanelText(4), QString("Ready"));
    QCOMPARE(action(&w, "mnuRpt11")->text(), QString("Records of department "));
    QCOMPARE(action(&w, "mnuSysPara")->text(), QString("System parameters"));
    QCOMPARE(action(&w, "sys")->text(), QString("System parameters"));
    QCOMPARE(action(&w, "mnuSimplified")->text(), QString("Simplified Chinese"));
    QCOMPARE(action(&w, "mnuTraditional")->text(), QString("Traditional Chinese"));
    QVERIFY(action(&w, "mnuEnglish")->isChecked());
    QVERIFY(!action(&w, "mnuFrench")->isEnabled());
    // Every entry of the tree is there, with the window entries enabled only
    // when their window exists.
    for (const char* name : {"mnuM1", "mnuKey", "mnuSeller", "mnuDept", "mnuBmpDownload", "mnuM2", "mnuSetPLU",
                             "mnuImport", "mnuSaleDataView", "mnuCash", "mnuRpt10", "mnuRpt101", "mnuRpt102",
                             "mnuRpt12", "mnuRpt17", "mnuRpt13", "mnuRpt14", "mnuRpt16", "mnuRpt3", "mnuRpt4",
                             "mnuBundleInfo", "mnuMemberInfo", "mnuMemberRpt", "mnuFiscalData", "mnuPromotion",
                             "mnuKeyboard", "mnuDbBackup", "mnuSelectDb", "mnuInitData", "mnuComm",
                             "mnuChangePassword", "mnuAbout"})
        QVERIFY2(action(&w, name), name);
    QVERIFY(action(&w, "mnuSelectDb")->isEnabled());
    QVERIFY(action(&w, "mnuInitData")->isEnabled());
    QVERIFY(action(&w, "mnuChangePassword")->isEnabled());
    const QStringList keys{"sys", "cashier", "depa", "hotkey", "plu", "download", "saledata", "member", "exit"};
    QStringList toolbar;
    for (QAction* a : child<QToolBar>(&w, "Toolbar1")->actions())
        toolbar << a->data().toString();
    QCOMPARE(toolbar, keys);

    // A registered window is opened by its entry.
    int opened = 0;
    WindowRegistry::Register("frmPara", [&](QWidget*) { ++opened; });
    w.UpdateEntries();
    action(&w, "mnuSysPara")->trigger();
    action(&w, "sys")->trigger();
    QCOMPARE(opened, 2);
    // One that fails while it loads is reported, and the program goes on.
    WindowRegistry::Register("frmPara", [](QWidget*) { throw QevError(3021, "No current record."); });
    action(&w, "mnuSysPara")->trigger();
    QCOMPARE(rec.lastText(), QString("No current record."));
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    QVERIFY(env.log().contains("Location:      frmMain_frmPara"));
    WindowRegistry::Register("frmPara", {});
}

void TstApp::languageSwitching()
{
    TestEnv env;
    MsgRecorder rec;
    gLang = 9;  // out of range at start: no entry checked
    frmMain w;
    for (const char* name : {"mnuSimplified", "mnuTraditional", "mnuEnglish", "mnuVietnam", "mnuFarsi", "mnuFrench", "mnuThailand"})
        QVERIFY(!action(&w, name)->isChecked());

    action(&w, "mnuVietnam")->trigger();
    QCOMPARE(gLang, 4);
    QCOMPARE(Sql("SELECT lang FROM info").toInt(), 4);
    QVERIFY(action(&w, "mnuVietnam")->isChecked());
    QCOMPARE(action(&w, "mnuM1")->text(), GetMessage(110010));
    QCOMPARE(action(&w, "mnuSimplified")->text(), QString("Simplified Chinese"));

    action(&w, "mnuTraditional")->trigger();
    QCOMPARE(gLang, 2);
    QVERIFY(action(&w, "mnuTraditional")->isChecked());
    QVERIFY(!action(&w, "mnuVietnam")->isChecked());
    QCOMPARE(action(&w, "mnuSimplified")->text(), QStringLiteral("中文"));
    QCOMPARE(action(&w, "mnuTraditional")->text(), QStringLiteral("繁體"));
    QCOMPARE(action(&w, "mnuDbBackup")->text(), GetMessage(110052));

    // Choosing the checked language again keeps its mark and stores it again.
    db::Exec("UPDATE info SET lang = 7");
    action(&w, "mnuTraditional")->trigger();
    QVERIFY(action(&w, "mnuTraditional")->isChecked());
    QCOMPARE(Sql("SELECT lang FROM info").toInt(), 2);

    // A value outside the list stores nothing and checks nothing.
    w.SetLanguage(0);
    QCOMPARE(Sql("SELECT lang FROM info").toInt(), 2);
    QVERIFY(!action(&w, "mnuTraditional")->isChecked());
}

void TstApp::qtTextsFollowLanguage_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("yes");  // Qt's "&Yes" button in that language
    QTest::addColumn<QString>("noFile");  // the system's "No such file or directory"
    QTest::newRow("Simplified Chinese") << 1 << QStringLiteral("是(&Y)") << QStringLiteral("此文件或目录不存在");
    QTest::newRow("Traditional Chinese") << 2 << QStringLiteral("是(&Y)") << QStringLiteral("找不到該檔案或目錄");
    QTest::newRow("English") << 3 << QStringLiteral("&Yes") << QStringLiteral("No such file or directory");
    QTest::newRow("Vietnamese") << 4 << QStringLiteral("&Có") << QStringLiteral("Không có tệp hoặc thư mục như vậy");
    // Qt's own file: only "not English" is checked
    QTest::newRow("Farsi") << 5 << QString() << QStringLiteral("چنین پوشه یا پرونده‌ای وجود ندارد");
    QTest::newRow("French") << 6 << QStringLiteral("&Oui") << QStringLiteral("Aucun fichier ou dossier");
    QTest::newRow("Thai") << 7 << QStringLiteral("&ใช่") << QStringLiteral("ไม่มีไฟล์หรือไดเรกทอรีดังกล่าว");
}

namespace {

// The middle of the character at `index` of a one-line text as drawn, the
// text read in a paragraph of `direction`.
double drawnX(const QString& text, int index, Qt::LayoutDirection direction)
{
    QTextLayout layout(text, QApplication::font());
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    // The glyphs, not the cursor: Qt places a cursor beside an isolate mark
    // at the paragraph's edge.
    const QList<QGlyphRun> runs = layout.glyphRuns(index, 1);
    return runs.isEmpty() ? -1 : runs.first().boundingRect().center().x();
}

// True when `first` is drawn left of `second` in `text` (both found in it).
bool drawnBefore(const QString& text, const QString& first, const QString& second, Qt::LayoutDirection direction)
{
    const int a = text.indexOf(first);
    const int b = text.indexOf(second, a + 1);
    return a >= 0 && b > a && drawnX(text, a, direction) < drawnX(text, b, direction);
}

} // namespace

// A port that does not open: the system's text in the interface language,
// the device's path in its order also inside right-to-left text.
void TstApp::portMessageFollowsLanguage()
{
    QFETCH(int, lang);
    QFETCH(QString, noFile);
    TestEnv env;
    MsgRecorder rec;
    frmMain w;
    w.SetLanguage(lang);
    gPort = 2;
    QVERIFY(QFile::link(env.file("no-such-device"), ProgramFile("com2")));
    const QString device = PortDevice(2);
    QSerialPort port;
    port.setPortName(device);
    QVERIFY(!port.open(QIODevice::ReadWrite));
    const QString text = PortErrorText(2, port.errorString() + " (" + device + ")");
    const QString system = text.section("\n\n", 1);
    QVERIFY2(system.startsWith(noFile), qPrintable(text));
    const Qt::LayoutDirection direction = QGuiApplication::layoutDirection();
    const QString first = text.section("\n\n", 0, 0);
    QVERIFY2(drawnBefore(first, "/", "no-such-device", direction), qPrintable(first));
    QVERIFY2(drawnBefore(system, "/", "no-such-device", direction), qPrintable(system));
}

// "48 Keys" reads as written in every interface language.
void TstApp::keyboardKindsKeepTheirOrder()
{
    QFETCH(int, lang);
    TestEnv env;
    MsgRecorder rec;
    frmMain w;
    w.SetLanguage(lang);
    frmKeyboardType k;
    auto* list = child<QComboBox>(&k, "cboKeyboard");
    QCOMPARE(list->count(), 4);
    QVERIFY2(drawnBefore(list->itemText(1), "48", "Keys", list->layoutDirection()), qPrintable(list->itemText(1)));
}

// Qt's own dialog texts, the layout direction and the status-bar date
// follow the language chosen, and go back with it; the register's code
// page stays the shop's.
void TstApp::qtTextsFollowLanguage()
{
    QFETCH(int, lang);
    QFETCH(QString, yes);
    TestEnv env;
    MsgRecorder rec;
    frmMain w;
    SaveRegisterCodePage(1252);
    ApplyRegisterCodePage(QLocale::system(), LANG_ENGLISH);
    w.SetLanguage(lang);
    const QString replace = QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
    if (lang == LANG_ENGLISH) {
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
        QCOMPARE(replace, QString("%1 already exists.\nDo you want to replace it?"));
    } else {
        if (!yes.isEmpty())
            QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
        else
            QVERIFY(QCoreApplication::translate("QPlatformTheme", "&Yes") != "&Yes");
        QVERIFY2(replace.contains("%1") && !replace.contains("Do you want"), qPrintable(replace));
    }
    QCOMPARE(QGuiApplication::layoutDirection(), lang == LANG_FARSI ? Qt::RightToLeft : Qt::LeftToRight);
    QCOMPARE(w.layoutDirection(), QGuiApplication::layoutDirection());
    QCOMPARE(w.PanelText(1), InterfaceLocale(lang).toString(QDate::currentDate(), QLocale::ShortFormat));
    QCOMPARE(RegisterCodePage(), QString("windows-1252"));
    QCOMPARE(StoredRegisterCodePage(), 1252);
    QVERIFY(rec.asked.isEmpty());

    // A real box: its buttons in the language, as wide as its long title.
    MsgBox::SetResponder({});
    QString title = GetMessage(MSG_MAIN_TITLE);
    while (QFontMetrics(QApplication::font()).horizontalAdvance(title) < 700)
        title += " - " + GetMessage(111306);
    QString yesText;
    int width = 0;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QVERIFY(box);
        yesText = box->button(QMessageBox::Yes)->text();
        width = box->width();
        box->done(QMessageBox::No);
    });
    MsgBox::Ask(&w, "?", title, QMessageBox::Question, QMessageBox::No);
    QCOMPARE(yesText, QCoreApplication::translate("QPlatformTheme", "&Yes"));
    QVERIFY2(width > QFontMetrics(QApplication::font()).horizontalAdvance(title), qPrintable(QString::number(width)));

    // Back to English: Qt's texts and the direction return.
    w.SetLanguage(LANG_ENGLISH);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QString("&Yes"));
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

void TstApp::initData()
{
    TestEnv env;
    MsgRecorder rec;
    frmMain w;
    db::Exec("INSERT INTO plu (id) VALUES ('1')");
    rec.answers << QMessageBox::No;
    action(&w, "mnuInitData")->trigger();
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 1);
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(rec.asked[0].text, GetMessage(111596));
    QCOMPARE(rec.asked[0].defaultButton, QMessageBox::No);

    rec.answers << QMessageBox::Yes;
    action(&w, "mnuInitData")->trigger();
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 0);
    QCOMPARE(rec.lastText(), GetMessage(111597));

    // A failing statement rolls everything back and is reported.
    db::Exec("INSERT INTO plu (id) VALUES ('2')");
    db::Exec("CREATE TRIGGER no_member_delete BEFORE DELETE ON member BEGIN SELECT RAISE(ABORT, 'locked'); END");
    db::Exec("INSERT INTO member (userid) VALUES ('9')");
    rec.answers << QMessageBox::Yes;
    action(&w, "mnuInitData")->trigger();
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 1);
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    QVERIFY(env.log().contains("Location:      frmMain_mnuInitData_Click"));
}

void TstApp::exitQuestion()
{
    TestEnv env;
    MsgRecorder rec;
    frmMain w;
    w.show();
    rec.answers << QMessageBox::No;
    w.close();
    QVERIFY(w.isVisible());
    QCOMPARE(rec.asked[0].text, GetMessage(100003));
    QCOMPARE(rec.asked[0].title, GetMessage(100002));
    QCOMPARE(rec.asked[0].defaultButton, QMessageBox::Yes);
    rec.answers << QMessageBox::No;
    action(&w, "exit")->trigger();
    QVERIFY(w.isVisible());
    QCOMPARE(rec.asked.size(), 2);
    rec.answers << QMessageBox::Yes;
    action(&w, "exit")->trigger();
    QVERIFY(!w.isVisible());
}

void TstApp::commEvents()
{
    QCOMPARE(frmMain::CommEventName(2), QString("EvReceive"));
    QCOMPARE(frmMain::CommEventName(1004), QString("Frame Error"));
    QCOMPARE(frmMain::CommEventName(1011), QString("DCB Error"));
    QCOMPARE(frmMain::CommEventName(1005), QString("Other Error"));
    QCOMPARE(frmMain::CommEventName(0), QString("Other Error"));
}

void TstApp::selectDatabase()
{
    TestEnv env;
    MsgRecorder rec;
    frmMain main;
    const QString other = env.copyDatabase("shop2.db");
    const QString bad = env.copyDatabase("bad.db");
    db::Open(bad);
    db::Exec("DROP TABLE plurecord");
    OpenProgramDatabase("qev.db");

    frmSelectDb w;
    w.findChild<QPushButton*>("cmdSave")->click();  // nothing chosen
    QCOMPARE(rec.lastText(), GetMessage(111267));

    rec.files << env.file("missing.db");
    w.findChild<QPushButton*>("Command1")->click();
    QCOMPARE(rec.lastText(), GetMessage(MSG_FILE_NOT_FOUND));

    rec.files << bad;
    w.findChild<QPushButton*>("Command1")->click();
    QCOMPARE(w.txtFileName->text(), bad);
    w.findChild<QPushButton*>("cmdSave")->click();
    // What happened, then why, naming the file.
    QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" + GetMessage(MSG_DB_LACKS_TABLE).arg(bad, "plurecord"));
    QCOMPARE(rec.asked.last().title, AppMessage(MSG_ERROR_TITLE));
    QCOMPARE(gDbFileName, QString("qev.db"));
    QVERIFY(env.log().contains("frmSelectDb_cmdSave_Click"));

    // Right table names, a column missing: refused the same way.
    const QString columns = env.copyDatabase("columns.db");
    db::Open(columns);
    db::Exec("ALTER TABLE depart DROP COLUMN KitchenEn");
    OpenProgramDatabase("qev.db");
    rec.files << columns;
    w.findChild<QPushButton*>("Command1")->click();
    w.findChild<QPushButton*>("cmdSave")->click();
    QCOMPARE(rec.lastText(),
             GetMessage(111464) + "\n" + GetMessage(MSG_DB_LACKS_COLUMN).arg(columns, "depart", "kitchenen"));
    QCOMPARE(gDbFileName, QString("qev.db"));

    // Not a database at all, in the interface language.
    const int lang = gLang;
    gLang = LANG_THAILAND;
    const QString text = env.file("notes.db");
    {
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    }
    rec.files << text;
    w.findChild<QPushButton*>("Command1")->click();
    w.findChild<QPushButton*>("cmdSave")->click();
    QCOMPARE(rec.lastText(), GetMessage(111464) + "\n" + GetMessage(MSG_DB_UNREADABLE).arg(text));
    QVERIFY(GetMessage(MSG_DB_UNREADABLE).contains(QStringLiteral("ฐานข้อมูล")));
    gLang = lang;

    // A file of a newer program: said so, and left alone.
    const QString newer = env.copyDatabase("newer.db");
    db::Open(newer);
    db::Exec(QString("PRAGMA user_version = %1").arg(db::CurrentSchemaVersion() + 1));
    OpenProgramDatabase("qev.db");
    rec.files << newer;
    w.findChild<QPushButton*>("Command1")->click();
    w.findChild<QPushButton*>("cmdSave")->click();
    QCOMPARE(rec.lastText(), AppMessage(MSG_DATABASE_NEWER) + "\n" +
                                 GetMessage(MSG_DB_VERSION)
                                     .arg(newer)
                                     .arg(db::CurrentSchemaVersion() + 1)
                                     .arg(db::CurrentSchemaVersion()));
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    QCOMPARE(gDbFileName, QString("qev.db"));

    rec.files << other;
    w.findChild<QPushButton*>("Command1")->click();
    const int boxes = rec.asked.size();
    w.show();
    w.findChild<QPushButton*>("cmdSave")->click();
    QCOMPARE(rec.asked.size(), boxes);  // no message on success
    QVERIFY(!w.isVisible());
    QCOMPARE(gDbFileName, QString("shop2.db"));
    QCOMPARE(main.PanelText(3), QString("shop2.db"));
}

void TstApp::backupWindow()
{
    TestEnv env;
    MsgRecorder rec;
    for (int lang : {1, 3}) {
        gLang = lang;
        frmBackupDb w;
        w.txtFileName->setText("before");
        rec.files << env.file("qev.db");
        w.findChild<QPushButton*>("Command1")->click();
        QCOMPARE(w.txtFileName->text(), QString("before"));
        QCOMPARE(rec.asked.last().icon, QMessageBox::Warning);
        if (lang == 1) {
            QCOMPARE(rec.lastText(), QStringLiteral("数据库备份失败 ! 文件正在使用中! 请选择其他文件名!"));
            QCOMPARE(rec.asked.last().title, QStringLiteral("错误"));
        } else {
            QCOMPARE(rec.lastText(), QString("Database File Backup Failed ! File Are Use! Please Try Again!"));
            QCOMPARE(rec.asked.last().title, AppMessage(MSG_ERROR_TITLE));
        }
    }
    // Names SQLite gives the open file's journals: it would delete them.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        frmBackupDb w;
        rec.files << env.file(QString("qev.db") + suffix);
        w.findChild<QPushButton*>("Command1")->click();
        QCOMPARE(w.txtFileName->text(), QString());
        QCOMPARE(rec.lastText(), QString("Database File Backup Failed ! File Are Use! Please Try Again!"));
    }
    frmBackupDb w;
    w.show();
    rec.files << env.file("backup.db");
    w.findChild<QPushButton*>("Command1")->click();
    QCOMPARE(w.txtFileName->text(), env.file("backup.db"));
    w.findChild<QPushButton*>("cmdSave")->click();
    QCOMPARE(rec.lastText(), GetMessage(111268));
    QVERIFY(!w.isVisible());
    QVERIFY(HasRequiredTables(env.file("backup.db")));
    QVERIFY(db::IsOpen());

    frmBackupDb failing;
    failing.show();
    failing.txtFileName->setText(env.file("no/such/folder.db"));
    failing.findChild<QPushButton*>("cmdSave")->click();
    QCOMPARE(rec.lastText(), GetMessage(111463));
    QVERIFY(failing.isVisible());
    QVERIFY(db::IsOpen());
    QVERIFY(env.log().contains("frmBackupDb_cmdSave_Click"));
}

// In Farsi, a file in a folder of a Persian name: each box shows the path
// reading left to right, and the backup and the switch act on the file
// chosen, not on the text shown.
void TstApp::dbFileBoxesKeepTheChosenPath()
{
    TestEnv env;
    MsgRecorder rec;
    frmMain main;
    gLang = LANG_FARSI;
    QVERIFY(QDir(env.dir()).mkdir(QStringLiteral("پرونده‌ها")));
    const QString copy = env.file(QStringLiteral("پرونده‌ها/پشتیبان.db"));

    frmBackupDb backup;
    backup.show();
    rec.files << copy;
    click(&backup, "Command1");
    QCOMPARE(backup.txtFileName->text(), ShownPath(copy, LANG_FARSI));
    QCOMPARE(PathOfShown(backup.txtFileName->text()), copy);
    click(&backup, "cmdSave");
    QCOMPARE(rec.lastText(), GetMessage(111268));
    QVERIFY(HasRequiredTables(copy));

    frmSelectDb select;
    select.show();
    rec.files << copy;
    click(&select, "Command1");
    QVERIFY(select.txtFileName->text() != copy);
    QCOMPARE(PathOfShown(select.txtFileName->text()), copy);
    const int boxes = rec.asked.size();
    click(&select, "cmdSave");
    QCOMPARE(rec.asked.size(), boxes);
    QVERIFY(!select.isVisible());
    QCOMPARE(gDbPath, copy);
}

void TstApp::failedBackupLeavesTheFolder_data()
{
    QTest::addColumn<bool>("beyondFreeSpace");  // the open file counts more pages than the disk has room for
    QTest::newRow("bigger than the free space") << true;
    QTest::newRow("the disk fills during the copy") << false;
}

// A backup that cannot be made leaves the target folder as it was, an older
// backup there included: refused before it starts when it cannot fit,
// cleared away when a write fails.
void TstApp::failedBackupLeavesTheFolder()
{
    QFETCH(bool, beyondFreeSpace);
    TestEnv env;
    MsgRecorder rec;
    const QString folder = env.file("backups");
    QVERIFY(QDir().mkpath(folder));
    {
        QFile old(folder + "/shop.db");
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("last week's backup");
    }
    // Pages of 64 KiB, the header counting more of them than the file
    // holds: a few pages on disk, the rest a hole that reads as zeros.
    const QString big = env.copyDatabase("big.db");
    db::Open(big);
    db::Exec("PRAGMA page_size = 65536");
    db::Exec("VACUUM");
    db::Close();
    // More pages than the copy's cache holds: its journal is written too.
    quint64 pages = 1000;
    struct statvfs disk;
    QCOMPARE(::statvfs(QFile::encodeName(folder).constData(), &disk), 0);
    const quint64 room = quint64(disk.f_bavail) * disk.f_frsize / 65536;
    if (beyondFreeSpace) {
        pages = room + 1000000;
        if (pages * 65536 >= (quint64(1) << 44))
            QSKIP("The disk has more room than the largest file it can hold.");
    } else if (room < pages * 2) {
        QSKIP("The disk has no room for a copy that would fail only on the way.");
    }
    {
        QFile f(big);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(28));
        const quint32 count = qToBigEndian(quint32(pages));
        QCOMPARE(f.write(reinterpret_cast<const char*>(&count), 4), qint64(4));
        QVERIFY(f.resize(qint64(pages) * 65536));
    }
    db::Open(big);
    const qint64 needed = qint64(pages) * 65536;
    QCOMPARE(Sql("PRAGMA page_count").toLongLong() * 65536, needed);
    db::Exec("INSERT INTO depart (id, name) VALUES (9, 'home')");
    const auto before = folderState(folder);
    {
        // No write gets past 256 KiB: a copy that starts anyway fails early
        // instead of filling the disk.
        FileSizeLimit limit(256 * 1024);
        frmBackupDb w;
        rec.files << folder + "/shop.db";
        click(&w, "Command1");
        click(&w, "cmdSave");
    }
    QCOMPARE(rec.asked.last().icon, QMessageBox::Critical);
    if (beyondFreeSpace) {
        // The free space moves with every other program's writes.
        const QStringList shape = (GetMessage(111463) + "\n" +
                                   GetMessage(MSG_BACKUP_NO_SPACE).arg(SizeText(needed), folder, "%3"))
                                      .split("%3");
        QCOMPARE(shape.size(), 2);
        QVERIFY2(rec.lastText().startsWith(shape[0]) && rec.lastText().endsWith(shape[1]), qPrintable(rec.lastText()));
    } else {
        QCOMPARE(rec.lastText(), GetMessage(111463));
    }
    QCOMPARE(folderState(folder), before);
    QVERIFY(db::IsOpen());
    QCOMPARE(db::Connection().databaseName(), big);
    QCOMPARE(Sql("SELECT name FROM depart WHERE id = 9").toString(), QString("home"));
}

void TstApp::fileDialogsKeepTheDatabaseLocks_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("inDocuments");  // else beside the open database
    QTest::newRow("database switch") << "frmSelectDb" << false;
    QTest::newRow("database backup") << "frmBackupDb" << false;
    QTest::newRow("PLU import") << "frmImport" << true;
    QTest::newRow("logo") << "frmDownLoad" << true;
    QTest::newRow("PDF save") << "frmPrint" << true;
    QTest::newRow("print to file") << "frmPrint setup" << true;
}

// A file dialog that opened the database files to guess their types would
// drop SQLite's locks on them; the next program to open the file would then
// take the write-ahead log as its own, and rows saved afterwards would go to
// a deleted file.
void TstApp::fileDialogsKeepTheDatabaseLocks()
{
    QFETCH(QString, window);
    QFETCH(bool, inDocuments);
    TestEnv env;
    MsgRecorder rec;
    FileDialog::SetResponder({});  // Qt's dialog itself
    QVERIFY(QDir().mkpath(env.file("Documents")));
    // A name without a suffix says nothing of the file's type: guessing it
    // would read the file, and this one is the database.
    QVERIFY(QFile::link(env.file("qev.db"), env.file("shop")));
    db::Exec("INSERT INTO depart (id, name) VALUES (31, 'before')");
    QVERIFY(QFileInfo(env.file("qev.db-wal")).size() > 0);
    QVERIFY(QFile::exists(env.file("qev.db-shm")));
    const int locks = dbLocks(env.dir());
    QCOMPARE(locks, 2);

    DialogVisit visit;
    visitNextFileDialog(env.dir(), locks, &visit);
    if (window == "frmSelectDb") {
        frmSelectDb w;
        w.show();
        click(&w, "Command1");
    } else if (window == "frmBackupDb") {
        frmBackupDb w;
        w.show();
        click(&w, "Command1");
    } else if (window == "frmImport") {
        frmImport w;
        w.show();
        click(&w, "cmdOpenFile");
    } else if (window == "frmDownLoad") {
        frmDownLoad w;
        w.show();
        click(&w, "cmdOpenFile");
    } else {
        frmPrint w(nullptr, ListingDocument(PluListReport()));
        w.show();
        child<QAction>(&w, window == "frmPrint" ? "pdf" : "setup")->trigger();
    }
    QVERIFY(visit.shown);
    QVERIFY(visit.listed);
    const QString start = inDocuments ? env.file("Documents") : env.dir();
    QCOMPARE(QFileInfo(visit.startedIn).canonicalFilePath(), QFileInfo(start).canonicalFilePath());
    QCOMPARE(dbLocks(env.dir()), locks);

    // Another program opens and closes the file; a row saved afterwards is
    // in the file the next one reads.
    QCOMPARE(peer(env.file("qev.db"), "SELECT name FROM depart WHERE id = 31"), QString("before"));
    db::Exec("INSERT INTO depart (id, name) VALUES (32, 'after')");
    QCOMPARE(peer(env.file("qev.db"), "SELECT name FROM depart WHERE id = 32"), QString("after"));
    QVERIFY(visit.ownIcons);
}

// A link to the open database under a name without a suffix is a "File"
// like any other: typing it by its content would open it, and closing that
// descriptor drops SQLite's locks.
void TstApp::nameOnlyIconsOfALinkToTheDatabase()
{
    TestEnv env;
    db::Exec("INSERT INTO depart (id, name) VALUES (31, 'before')");
    QCOMPARE(dbLocks(env.dir()), 2);
    QVERIFY(QFile::link(env.file("qev.db"), env.file("shop")));
    const QFileInfo link(env.file("shop"));
    QAbstractFileIconProvider* icons = FileDialog::NameOnlyIconProvider();
    QCOMPARE(icons->type(link), QCoreApplication::translate("QAbstractFileIconProvider", "File"));
    QVERIFY(!icons->icon(link).isNull());
    QCOMPARE(dbLocks(env.dir()), 2);
}

void TstApp::setupRunNeedsAGraphicalSession_data()
{
    QTest::addColumn<QString>("session");
    QTest::addColumn<bool>("starts");
    QTest::newRow("none") << "none" << false;
    QTest::newRow("X11") << "x11" << true;
    QTest::newRow("Wayland") << "wayland" << true;
    QTest::newRow("Wayland name, no socket") << "wayland, no socket" << false;
}

// The set-up script's "run" on a machine without a display says where the
// program is and what it needs instead of ending in Qt's abort.
void TstApp::setupRunNeedsAGraphicalSession()
{
    QFETCH(QString, session);
    QFETCH(bool, starts);
    // The script in a tree of its own, where the build tools answer at once.
    QTemporaryDir dir;
    QVERIFY(setupScriptTree(dir.path()));
    QVERIFY(writeFile(dir.filePath("tools/cmake"), "#!/bin/sh\nexit 0\n", true));
    QVERIFY(QDir().mkpath(dir.filePath("run")));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(name);
    env.insert("PATH", dir.filePath("tools") + ":" + env.value("PATH"));
    env.insert("XDG_RUNTIME_DIR", dir.filePath("run"));
    int socket = -1;
    if (session == "x11")
        env.insert("DISPLAY", ":0");
    if (session.startsWith("wayland"))
        env.insert("WAYLAND_DISPLAY", "wayland-7");
    if (session == "wayland") {
        socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(dir.filePath("run/wayland-7"));
        QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
        memcpy(address.sun_path, path.constData(), size_t(path.size()));
        QCOMPARE(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start("bash", {dir.filePath("scripts/setup.sh"), "run"});
    QVERIFY(p.waitForFinished(60000));
    if (socket >= 0)
        ::close(socket);
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    if (starts) {
        QCOMPARE(p.exitCode(), 0);
        QVERIFY2(out.contains("started"), qPrintable(out));
    } else {
        QVERIFY2(p.exitCode() != 0 && !out.contains("started"), qPrintable(out));
        QVERIFY2(out.contains("build/bin/qev") && out.contains("graphical session"), qPrintable(out));
    }
}

void TstApp::setupConfiguresAMovedBuildAnew_data()
{
    QTest::addColumn<QString>("command");
    // the tree configured in "shop" is used "here", or "moved" or "copied" to
    // "shop2", or "linked" from "shop2" (a symbolic link to it)
    QTest::addColumn<QString>("how");
    QTest::newRow("run: configured here") << "run" << "here";
    // The same folder, though its path reads otherwise.
    QTest::newRow("run: through a link to the folder") << "run" << "linked";
    QTest::newRow("run: folder moved") << "run" << "moved";
    // The old build folder still exists: it is another folder all the same.
    QTest::newRow("test: folder copied") << "test" << "copied";
}

// CMake refuses a build folder configured for another place; the set-up
// script configures it anew and keeps the shop's files in build/bin.
void TstApp::setupConfiguresAMovedBuildAnew()
{
    QFETCH(QString, command);
    QFETCH(QString, how);
    // The script over a project of its own that the real CMake configures
    // at once.
    QTemporaryDir dir;
    const QString first = dir.filePath("shop");
    QVERIFY(setupScriptTree(first));
    QVERIFY(writeFile(first + "/CMakeLists.txt",
                      "cmake_minimum_required(VERSION 3.25)\nproject(shop NONE)\nadd_custom_target(qev)\n"));
    QProcess cmake;
    cmake.start("cmake", {"-S", first, "-B", first + "/build"});
    QVERIFY(cmake.waitForFinished(60000));
    QVERIFY2(cmake.exitCode() == 0, cmake.readAllStandardError().constData());
    const QList<QPair<QString, QByteArray>> kept{{"/build/bin/qev.db", "the shop's rows"},
                                                 {"/build/bin/qev.log", "2026-12-17 09:30:15 Main 0 an old entry\n"}};
    const QDateTime stamp(QDate(2026, 1, 2), QTime(3, 4, 5));
    for (const auto& [name, text] : kept) {
        QVERIFY(writeFile(first + name, text));
        QFile f(first + name);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    QVERIFY(writeFile(first + "/build/CMakeFiles/marker", ""));

    const QString tree = how == "here" ? first : dir.filePath("shop2");
    if (how == "moved") {
        QVERIFY(QDir().rename(first, tree));
    } else if (how == "linked") {
        QVERIFY(QFile::link(first, tree));
    } else if (how == "copied") {
        QProcess cp;
        cp.start("cp", {"-a", first, tree});
        QVERIFY(cp.waitForFinished(30000));
        QCOMPARE(cp.exitCode(), 0);
    }
    const auto cacheDir = [](const QString& build) {
        QFile f(build + "/CMakeCache.txt");
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        for (const QByteArray& line : f.readAll().split('\n')) {
            if (line.startsWith("CMAKE_CACHEFILE_DIR:INTERNAL="))
                return QFileInfo(QString::fromUtf8(line.mid(29))).canonicalFilePath();
        }
        return QString();
    };

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", tree + "/tools:" + env.value("PATH"));
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess p;
    p.setProcessEnvironment(env);
    p.start("bash", {tree + "/scripts/setup.sh", command});
    QVERIFY(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QVERIFY2(p.exitCode() == 0, qPrintable(out));
    if (command == "run")
        QVERIFY2(out.contains("started"), qPrintable(out));

    // One line says so; CMake's own files were made anew, nothing else.
    const bool sameFolder = how == "here" || how == "linked";
    const QStringList said = out.split('\n').filter("configuring it anew");
    QVERIFY2(said.size() == (sameFolder ? 0 : 1), qPrintable(out));
    if (!sameFolder)
        QVERIFY2(said.first().contains(first + "/build"), qPrintable(said.first()));
    QCOMPARE(QFile::exists(tree + "/build/CMakeFiles/marker"), sameFolder);
    QCOMPARE(cacheDir(tree + "/build"), QFileInfo(tree + "/build").canonicalFilePath());
    for (const auto& [name, text] : kept) {
        QFile f(tree + name);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), text);
        QCOMPARE(f.fileTime(QFileDevice::FileModificationTime), stamp);
    }
    // A copy leaves the original as it was.
    if (how == "copied") {
        QCOMPARE(cacheDir(first + "/build"), QFileInfo(first + "/build").canonicalFilePath());
        QVERIFY(QFile::exists(first + "/build/CMakeFiles/marker"));
    }
}

void TstApp::aboutBox()
{
    TestEnv env;
    MsgRecorder rec;
    gLang = 3;
    markEnglish(110060, "About this program");
    frmAbout w;
    QCOMPARE(w.objectName(), QString("frmAbout"));
    QCOMPARE(w.windowTitle(), QString("About this program"));
    QCOMPARE(child<QLabel>(&w, "Picture1")->pixmap().size(), QSize(500, 300));
    QCOMPARE(w.minimumSize(), QSize(500, 300));
    QCOMPARE(w.maximumSize(), QSize(500, 300));
    QVERIFY(w.findChildren<QPushButton*>().isEmpty());
}

void TstApp::commSettings()
{
    TestEnv env;
    MsgRecorder rec;
    frmMain main;
    gPort = 3;
    gBaud = 19200;
    {
        // Its title is not cut, and it has no maximise button.
        InstallWindowBehaviour();
        frmCommSet w;
        w.show();
        QVERIFY(w.width() > QFontMetrics(QApplication::font()).horizontalAdvance(w.windowTitle()) + 100);
        QVERIFY(!(w.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(child<QComboBox>(&w, "cboComm")->currentIndex(), 2);
        QCOMPARE(child<QComboBox>(&w, "cboRate")->currentIndex(), 2);
        child<QComboBox>(&w, "cboComm")->setCurrentIndex(7);
        child<QComboBox>(&w, "cboRate")->setCurrentIndex(3);
        click(&w, "cmdSave");
    }
    QCOMPARE(gPort, 8);
    QCOMPARE(gBaud, 9600);
    QCOMPARE(Sql("SELECT port || ':' || rate FROM info").toString(), QString("8:9600"));
    QCOMPARE(main.PanelText(2), QString("COM8:9600"));

    gPort = 12;  // values the lists cannot show select the defaults
    gBaud = 38400;
    frmCommSet w;
    QCOMPARE(child<QComboBox>(&w, "cboComm")->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(&w, "cboRate")->currentIndex(), 0);
    click(&w, "cmdCancel");
    QCOMPARE(Sql("SELECT port FROM info").toInt(), 8);
}

void TstApp::registerCodePageChosenOnce_data()
{
    QTest::addColumn<int>("lang");  // of the first login
    for (int lang = 1; lang <= 7; ++lang)
        QTest::newRow(qPrintable(LanguageNames().at(lang - 1))) << lang;
}

// A new file takes its code page at the first start (the locale's where it
// names one, else the first login's language) and keeps it over a language
// change, another login's language and a restart.
void TstApp::registerCodePageChosenOnce()
{
    QFETCH(int, lang);
    TestEnv env;
    MsgRecorder rec;
    QCOMPARE(Sql("SELECT value FROM settings WHERE name = 'RegisterCodePage'").toString(), QString());
    const int chosen = FirstCodePage(QLocale::system(), lang);
    const int other = lang % 7 + 1;
    {
        std::unique_ptr<frmMain> w(Main([&](frmLogin& l) { login(l, lang, 2, ""); }));
        QVERIFY(w);
        QCOMPARE(StoredRegisterCodePage(), chosen);
        QCOMPARE(RegisterCodePage(), CodePageName(chosen));
        w->SetLanguage(other);
        QCOMPARE(gLang, other);
        QCOMPARE(RegisterCodePage(), CodePageName(chosen));
        w->hide();
    }
    // A new run, in another language; nothing of the last run's is left.
    db::Close();
    SetRegisterCodePage("windows-1252");
    std::unique_ptr<frmMain> w(Main([&](frmLogin& l) { login(l, other, 2, ""); }));
    QVERIFY(w);
    QCOMPARE(StoredRegisterCodePage(), chosen);
    QCOMPARE(RegisterCodePage(), CodePageName(chosen));
    QVERIFY(rec.asked.isEmpty());
    w->hide();
}

void TstApp::codePageVariable_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("codePage");  // 0: refused
    QTest::newRow("number") << "1258" << 1258;
    QTest::newRow("name") << "windows-874" << 874;
    QTest::newRow("UTF-8") << "UTF-8" << 0;
    QTest::newRow("UTF-16") << "utf-16" << 0;
    QTest::newRow("UTF-32") << "UTF-32" << 0;
    QTest::newRow("unknown") << "no-such-page" << 0;
}

// QEV_CODEPAGE rules one run and is never stored; one that names no code
// page the program knows is said once at the start, logged and not used.
void TstApp::codePageVariable()
{
    QFETCH(QString, value);
    QFETCH(int, codePage);
    TestEnv env;
    MsgRecorder rec;
    SaveRegisterCodePage(936);
    qputenv(kCodePageVariable, value.toUtf8());
    std::unique_ptr<frmMain> w(Main([&](frmLogin& l) { login(l, LANG_THAILAND, 2, ""); }));
    qunsetenv(kCodePageVariable);
    QVERIFY(w);
    QCOMPARE(StoredRegisterCodePage(), 936);
    if (codePage) {
        QVERIFY(rec.asked.isEmpty());
        QCOMPARE(RegisterCodePage(), CodePageName(codePage));
    } else {
        QCOMPARE(rec.asked.size(), 1);
        // Before the login, in the language the file was left in.
        QCOMPARE(rec.asked[0].text, GetMessage(MSG_CODE_PAGE_VARIABLE_REFUSED, LANG_SIMPLIFIED).arg(value));
        QCOMPARE(rec.asked[0].icon, QMessageBox::Warning);
        QVERIFY(env.log().contains(QString(kCodePageVariable) + "=" + value));
        QCOMPARE(RegisterCodePage(), QString("windows-936"));
    }
    // A language change keeps the run's code page too.
    w->SetLanguage(LANG_VIETNAM);
    QCOMPARE(RegisterCodePage(), CodePageName(codePage ? codePage : 936));
    QCOMPARE(rec.asked.size(), codePage ? 0 : 1);
    // The communication settings show the file's code page and, under it,
    // the one that rules this run; a choice made there waits for a run
    // without the variable.
    {
        frmCommSet settings;
        settings.show();
        auto* list = child<QComboBox>(&settings, "cboCodePage");
        auto* note = child<QLabel>(&settings, "lblCodePageVariable");
        QCOMPARE(list->currentData().toInt(), 936);
        QCOMPARE(note->isVisible(), codePage != 0);
        if (codePage) {
            QVERIFY(note->y() > list->y());
            const QString named =
                QString("%1 \u2013 %2").arg(codePage).arg(GetMessage(CodePageScriptMessage(codePage)));
            QCOMPARE(ShownText(note), GetMessage(MSG_CODE_PAGE_VARIABLE_IN_FORCE).arg(named));
            QVERIFY(ShownText(note).contains(kCodePageVariable));
            list->setCurrentIndex(list->findData(1252));
            click(&settings, "cmdSave");
            QCOMPARE(StoredRegisterCodePage(), 1252);
            QCOMPARE(RegisterCodePage(), CodePageName(codePage));
        }
    }
    w->hide();
    w.reset();
    UseCodePageVariable(QString());
    db::Close();
    std::unique_ptr<frmMain> next(Main([&](frmLogin& l) { login(l, LANG_THAILAND, 2, ""); }));
    QVERIFY(next);
    QCOMPARE(RegisterCodePage(), CodePageName(codePage ? 1252 : 936));
    frmCommSet settings;
    QVERIFY(child<QLabel>(&settings, "lblCodePageVariable")->isHidden());
    next->hide();
}

// Another database file brings its own code page, and the first one's comes
// back with it.
void TstApp::codePageFollowsTheOpenFile()
{
    TestEnv env;
    MsgRecorder rec;
    frmMain main;
    const QString other = env.copyDatabase("shop2.db");
    db::Open(other);
    SaveRegisterCodePage(1258);
    OpenProgramDatabase("qev.db");
    SaveRegisterCodePage(874);
    ApplyRegisterCodePage(QLocale::system(), gLang);
    QCOMPARE(RegisterCodePage(), QString("windows-874"));
    SwitchDatabase(other);
    QCOMPARE(RegisterCodePage(), QString("windows-1258"));
    SwitchDatabase(env.file("qev.db"));
    QCOMPARE(RegisterCodePage(), QString("windows-874"));
    QVERIFY(rec.asked.isEmpty());
}

void TstApp::commSettingsCodePages_data()
{
    QTest::addColumn<int>("codePage");
    QTest::addColumn<int>("lang");  // of the interface
    for (int cp : KnownCodePages())
        QTest::newRow(qPrintable(QString::number(cp))) << cp << cp % 7 + 1;
}

// Every code page the program knows can be chosen, named with its script in
// the interface language, and is used at once.
void TstApp::commSettingsCodePages()
{
    QFETCH(int, codePage);
    QFETCH(int, lang);
    TestEnv env;
    MsgRecorder rec;
    gLang = lang;
    db::Exec("INSERT INTO plu (id, name, sid) VALUES ('1', 'Plain 1', 0)");
    SaveRegisterCodePage(codePage == 1252 ? 1250 : 1252);
    ApplyRegisterCodePage(QLocale::system(), lang);
    frmCommSet w;
    auto* list = child<QComboBox>(&w, "cboCodePage");
    QCOMPARE(list->count(), KnownCodePages().size());
    const int at = list->findData(codePage);
    QVERIFY(at >= 0);
    QCOMPARE(list->itemText(at), QString("%1 \u2013 %2").arg(codePage).arg(GetMessage(CodePageScriptMessage(codePage))));
    QVERIFY(!GetMessage(CodePageScriptMessage(codePage)).isEmpty());
    list->setCurrentIndex(at);
    click(&w, "cmdSave");
    QVERIFY(rec.asked.isEmpty());
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(StoredRegisterCodePage(), codePage);
    // Converted in that code page itself, not in a stand-in.
    QCOMPARE(CodePageNamed(RegisterCodePage()), codePage);
    frmCommSet again;
    QCOMPARE(child<QComboBox>(&again, "cboCodePage")->currentData().toInt(), codePage);
    QCOMPARE(ShownText(child<QLabel>(&again, "lblCodePageNote")), GetMessage(MSG_CODE_PAGE_NOTE));
}

// A code page that cannot write names the database holds is asked about
// first, with how many records would lose characters; No changes nothing.
void TstApp::commSettingsAskBeforeLoss()
{
    TestEnv env;
    MsgRecorder rec;
    gLang = LANG_ENGLISH;
    db::Exec("INSERT INTO plu (id, name, depart, price, safestock, stockvalue, a0, memberprice, AveragePrice, sid) "
             "VALUES ('1', ?, 1, 1, 0, 0, 0, 1, 0, 0), ('2', 'Plain', 1, 1, 0, 0, 0, 1, 0, 1)",
             {QString::fromUtf8("ขนมปัง")});
    db::Exec("INSERT INTO member (userid, username, useraddress, tel, score, addr, sid) VALUES ('5', ?, ?, '', 0, 0, 0)",
             {QString::fromUtf8("สมชาย"), QString::fromUtf8("กรุงเทพ")});
    db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (3, ?, 1, 1, 5, 3, 1)",
             {QString::fromUtf8("ขนม")});
    SaveRegisterCodePage(874);
    ApplyRegisterCodePage(QLocale::system(), gLang);
    QCOMPARE(RecordsLosingText(874).size(), 0);
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        frmCommSet w;
        auto* list = child<QComboBox>(&w, "cboCodePage");
        QCOMPARE(list->currentData().toInt(), 874);
        list->setCurrentIndex(list->findData(1258));
        child<QComboBox>(&w, "cboComm")->setCurrentIndex(4);
        rec.answers = {answer};
        click(&w, "cmdSave");
        QCOMPARE(rec.asked.size(), 1);
        QCOMPARE(rec.asked[0].text, AppMessage(MSG_CODE_PAGE_WOULD_LOSE).arg(3).arg(list->currentText()));
        QCOMPARE(rec.asked[0].defaultButton, QMessageBox::No);
        rec.asked.clear();
        if (answer == QMessageBox::No) {
            QCOMPARE(w.result(), int(QDialog::Rejected));
            QCOMPARE(StoredRegisterCodePage(), 874);
            QCOMPARE(RegisterCodePage(), QString("windows-874"));
            QCOMPARE(Sql("SELECT port FROM info").toInt(), 1);
        } else {
            QCOMPARE(w.result(), int(QDialog::Accepted));
            QCOMPARE(StoredRegisterCodePage(), 1258);
            QCOMPARE(RegisterCodePage(), QString("windows-1258"));
            QCOMPARE(Sql("SELECT port FROM info").toInt(), 5);
        }
    }
    // Saving without a change of code page asks nothing.
    frmCommSet w;
    click(&w, "cmdSave");
    QVERIFY(rec.asked.isEmpty());
    SetRegisterCodePage(QString());
}

void TstApp::passwordChange()
{
    TestEnv env;
    MsgRecorder rec;
    auto run = [&](const QString& old, const QString& a, const QString& b) {
        auto* w = new frmModifyLoginPasswd;
        w->show();
        child<QLineEdit>(w, "txtOldPasswd")->setText(old);
        child<QLineEdit>(w, "txtNewPasswd")->setText(a);
        child<QLineEdit>(w, "txtNewPasswd2")->setText(b);
        click(w, "cmdOK");
        const bool open = w->isVisible();
        delete w;
        return open;
    };
    {
        frmModifyLoginPasswd w;
        for (const char* name : {"txtOldPasswd", "txtNewPasswd", "txtNewPasswd2"}) {
            QCOMPARE(child<QLineEdit>(&w, name)->maxLength(), 10);
            QCOMPARE(maskCharacter(child<QLineEdit>(&w, name)), QChar('*'));
        }
    }
    // The seed sets no password: the empty old password matches.
    QVERIFY(run("", "abc", "abd"));
    QCOMPARE(rec.lastText(), GetMessage(111587));
    QCOMPARE(Sql("SELECT passwd FROM info").toString(), QString());
    QVERIFY(run("", "", ""));
    QCOMPARE(rec.lastText(), GetMessage(111588));
    QVERIFY(run("x", "abc", "abc"));
    QCOMPARE(rec.lastText(), GetMessage(111586));
    const int boxes = rec.asked.size();
    QVERIFY(!run("", "abc", "abc"));
    QCOMPARE(rec.asked.size(), boxes);
    const QString stored = Sql("SELECT passwd FROM info").toString();
    QVERIFY(IsPasswordHash(stored));
    QVERIFY(PasswordMatches(stored, "abc"));
}

void TstApp::formFonts()
{
    TestEnv env;
    MsgRecorder rec;
    QFont designed = QApplication::font();
    gLang = 1;
    {
        frmCommSet w;
        QCOMPARE(child<QPushButton>(&w, "cmdSave")->font().family(), designed.family());
    }
    gLang = 2;
    {
        frmCommSet w;
        QCOMPARE(w.font().family(), QStringLiteral("新細明體"));
        QCOMPARE(child<QPushButton>(&w, "cmdSave")->font().pointSize(), 10);
        QCOMPARE(child<QComboBox>(&w, "cboRate")->font().family(), QStringLiteral("新細明體"));
    }
    gLang = 5;
    {
        frmCommSet w;
        QCOMPARE(child<QPushButton>(&w, "cmdCancel")->font().family(), QString("MS Sans Serif"));
        QCOMPARE(child<QComboBox>(&w, "cboComm")->font().pointSize(), designed.pointSize());
    }
}

void TstApp::entryBoxes()
{
    QDialog w;
    auto* first = new QLineEdit("first", &w);
    first->setObjectName("first");
    auto* second = new QLineEdit("second", &w);
    second->setObjectName("second");
    auto* ok = new QPushButton("OK", &w);
    ok->setObjectName("ok");
    ok->setDefault(true);
    int clicks = 0;
    connect(ok, &QPushButton::clicked, &w, [&] { ++clicks; });
    auto* layout = new QVBoxLayout(&w);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(ok);
    SetupEntryBoxes(&w);
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    first->setFocus();

    // Enter moves on like Tab and is not taken as the default button.
    QTest::keyClick(first, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), second);
    QCoreApplication::processEvents();
    QCOMPARE(second->selectedText(), QString("second"));
    QTest::keyClick(second, Qt::Key_Enter);
    QCOMPARE(QApplication::focusWidget(), ok);
    QCOMPARE(clicks, 0);
    QVERIFY(w.isVisible());

    // Taking the focus back selects the whole text.
    first->setCursorPosition(0);
    first->deselect();
    first->setFocus();
    QCoreApplication::processEvents();
    QCOMPARE(first->selectedText(), QString("first"));
}

void TstApp::notesKeepEveryLetter_data()
{
    AddLanguageRows();
}

// No line of a wrapped note loses its last letter, at any width: the code
// page note wraps with its window; the login's hint is as wide as the
// login, which its fonts decide, so the hint is tried at every width.
void TstApp::notesKeepEveryLetter()
{
    QFETCH(int, lang);
    TestEnv env;
    InLanguage shown(lang);
    frmCommSet settings;
    settings.show();
    QString loss = FirstLetterLoss(&settings, child<QLabel>(&settings, "lblCodePageNote"), GetMessage(MSG_CODE_PAGE_NOTE));
    QVERIFY2(loss.isEmpty(), qPrintable("code page note " + loss));
    {
        UseCodePageVariable("1258");
        frmCommSet ruled;
        UseCodePageVariable(QString());
        ruled.show();
        auto* note = child<QLabel>(&ruled, "lblCodePageVariable");
        const QString text = GetMessage(MSG_CODE_PAGE_VARIABLE_IN_FORCE)
                                 .arg(QString("1258 \u2013 %1").arg(GetMessage(CodePageScriptMessage(1258))));
        QCOMPARE(ShownText(note), text);
        loss = FirstLetterLoss(&ruled, note, text);
        QVERIFY2(loss.isEmpty(), qPrintable("code page variable note " + loss));
    }
    frmLogin login;
    login.show();
    auto* hint = child<QLabel>(&login, "lblHint");
    QCOMPARE(ShownText(hint), GetMessage(111581));
    // No blank line under it either.
    QCOMPARE(hint->height(), hint->heightForWidth(hint->width()));
    loss = FirstLetterLoss(hint, hint, GetMessage(111581));
    QVERIFY2(loss.isEmpty(), qPrintable("login hint " + loss));
}

QTEST_MAIN(TstApp)
#include "tst_app.moc"

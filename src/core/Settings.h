#pragma once
#include "core/Database.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVector>

// Readers and writers of the settings row (table info) and the start-up
// values derived from it. They trap nothing: failures throw to the caller.

struct RegisterModel {
    QString name;   // "QEV1200"
    QString code;   // stored in info.qevtype
    int keyboard;   // keyboard kind stored in info.keyboard
};
// The login's model list, in list order (list position = index + 1).
const QVector<RegisterModel>& RegisterModels();
// List position 1..5 of a stored model code, 0 when it is none of them.
int ModelPositionOfCode(const QString& code);

// Names of the login's language list, positions 1..7.
const QStringList& LanguageNames();

int GetKeyboardType();
int GetVer();
int RegisterVersionOf(int ver);
bool RefreshRegisterVersion();
void SaveLanguage(int lang);
void SaveCommSetting(int port, int rate);
QString CommStatusText();  // "COM1:115200"

// A value start-up must read is empty (no value, or only blanks), no number
// or no number the program can use (a fraction, infinity, beyond its range),
// as a file another program wrote may hold; the refusal names the table and
// column.
class UnusableValue : public db::DbError {
public:
    UnusableValue(const QString& table, const QString& column, bool empty);
    // Not empty; the log names what the column holds.
    UnusableValue(const QString& table, const QString& column, const QVariant& held);
    QString table;
    QString column;
    bool empty;
};

// The register's field of the default tax rate: two decimals in four bytes,
// so a rate of at most 21,474,836.47 in size.
constexpr int kTaxDecimals = 2;
constexpr int kTaxFieldBytes = 4;

// Start-up steps that read the database: version, language, port, rate,
// OEM flag and default tax rate into the program-wide settings.
void LoadStartupSettings();
// The OEM start's forced settings (language 2, keyboard 1, model '2000').
void ApplyOemSettings();

// The login's first choices from the settings row: model and language list
// positions (0, the prompt, when the row has none or an unknown value).
struct LoginChoices {
    int model = 0;
    int lang = 0;
};
LoginChoices StoredLoginChoices();

// The manager password an empty parameter table starts from (table
// settings, name DefaultManagerPwd).
QString DefaultManagerPassword();

// The register's code page (table settings, name RegisterCodePage): 0 while
// the file has none chosen (a new file before its first start).
int StoredRegisterCodePage();
// The stored text as it stands (empty when there is none), for saying what
// the file holds when it names no known code page.
QString StoredRegisterCodePageText();
void SaveRegisterCodePage(int codePage);

// Whether the file's settings table can take values by name as the program
// stores them (its key on name), judged without writing.
enum class SettingsTable { Usable, Missing, NotATable, NoKey };
SettingsTable SettingsTableOf(const QSqlDatabase& conn);

// The login's password check and what a successful login stores.
bool LoginPasswordMatches(const QString& typed);
// Also re-stores a password kept in the clear by an older file as a hash.
void ApplyLogin(int lang, int modelPosition, const QString& typedPassword);
void SetLoginPassword(const QString& password);

// Notifications for the main window, which core cannot reach itself.
class SettingsEvents : public QObject {
    Q_OBJECT
public:
    static SettingsEvents* instance();
signals:
    void commSettingsChanged(const QString& statusText);
    void databaseChanged(const QString& fileName);
};

#include "core/Settings.h"

#include "core/CodePages.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Numbers.h"
#include "core/Password.h"

#include <QSqlError>
#include <QSqlQuery>

#include <climits>
#include <cmath>

namespace {

const char* const kSaveSetting =
    "INSERT INTO settings (name, value) VALUES (?, ?) ON CONFLICT (name) DO UPDATE SET value = excluded.value";

bool infoHasRow()
{
    return db::Scalar("SELECT count(*) FROM info").toInt() > 0;
}

bool isEmptyValue(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

// A whole number of info that must be present and lie in [low, high]. A real
// is taken only when it is whole, and nothing is taken that the program's
// 32-bit settings would wrap: 99999999999 is no port, 1.5 no language.
int requiredInt(const QVariant& v, const char* column, qint64 low = INT_MIN, qint64 high = INT_MAX)
{
    if (isEmptyValue(v))
        throw UnusableValue("info", column, true);
    bool ok = false;
    qint64 n = 0;
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        ok = std::isfinite(d) && d == std::trunc(d) && d >= double(low) && d <= double(high);
        if (ok)
            n = qint64(d);
    } else {
        n = v.toLongLong(&ok);
    }
    if (!ok || n < low || n > high)
        throw UnusableValue("info", column, v);
    return int(n);
}

} // namespace

UnusableValue::UnusableValue(const QString& table, const QString& column, bool empty)
    : db::DbError(empty ? 94 : 13, QString(empty ? "Invalid use of Null (%1.%2)" : "Type mismatch (%1.%2)").arg(table, column)),
      table(table),
      column(column),
      empty(empty)
{
}

UnusableValue::UnusableValue(const QString& table, const QString& column, const QVariant& held)
    : db::DbError(13, QString("Type mismatch (%1.%2 = %3)").arg(table, column, held.toString().left(40))),
      table(table),
      column(column),
      empty(false)
{
}

const QVector<RegisterModel>& RegisterModels()
{
    static const QVector<RegisterModel> models{
        {"QEV1200", "1200", 0}, {"QEV2000", "2000", 1}, {"QEV1000", "1000", 2},
        {"QEV3000", "3000", 3}, {"QEV4000", "4000", 3}};
    return models;
}

int ModelPositionOfCode(const QString& code)
{
    const auto& models = RegisterModels();
    for (int i = 0; i < models.size(); ++i) {
        if (models[i].code == code.trimmed())
            return i + 1;
    }
    return 0;
}

const QStringList& LanguageNames()
{
    static const QStringList names{QStringLiteral("简体中文"), QStringLiteral("繁體中文"), "English", "Vietnamese", "Farsi", "French", "Thailand"};
    return names;
}

int GetKeyboardType()
{
    QSqlQuery q = db::Query("SELECT keyboard FROM info LIMIT 1");
    if (!q.next())
        return 2;
    return requiredInt(q.value(0), "keyboard");
}

int GetVer()
{
    QSqlQuery q = db::Query("SELECT ver FROM info LIMIT 1");
    if (!q.next())
        return 320;
    // The register version is "100" and this in 32 bits: 100 followed by a
    // sign, or by eight digits, would read as no version at all.
    return requiredInt(q.value(0), "ver", 0, 9999999);
}

int RegisterVersionOf(int ver)
{
    return ("100" + QString::number(ver)).toInt();
}

QString DefaultManagerPassword()
{
    // The upgrade gives every file the row; a file that lost it has no
    // default to offer.
    const QVariant v = db::Scalar("SELECT value FROM settings WHERE name = ?", {QStringLiteral("DefaultManagerPwd")});
    if (!v.isValid() || v.isNull())
        throw db::DbError(3021, "No current record (settings.DefaultManagerPwd)");
    return v.toString();
}

int StoredRegisterCodePage()
{
    return CodePageNamed(StoredRegisterCodePageText());
}

QString StoredRegisterCodePageText()
{
    return db::Scalar("SELECT value FROM settings WHERE name = ?", {QStringLiteral("RegisterCodePage")}).toString();
}

void SaveRegisterCodePage(int codePage)
{
    db::Exec(kSaveSetting, {QStringLiteral("RegisterCodePage"), QString::number(codePage)});
}

SettingsTable SettingsTableOf(const QSqlDatabase& conn)
{
    QSqlQuery kind(conn);
    kind.prepare("SELECT type FROM sqlite_master WHERE lower(name) = 'settings' AND type IN ('table', 'view')");
    if (!kind.exec())
        throw db::ErrorOf(kind.lastError(), conn);
    if (!kind.next())
        return SettingsTable::Missing;
    if (kind.value(0).toString() != "table")
        return SettingsTable::NotATable;
    // Preparing writes nothing: SQLite refuses an upsert whose target is no
    // key when it compiles it.
    QSqlQuery save(conn);
    return save.prepare(kSaveSetting) ? SettingsTable::Usable : SettingsTable::NoKey;
}

bool RefreshRegisterVersion()
{
    QSqlQuery q = db::Query("SELECT keyboard FROM info LIMIT 1");
    if (q.next() && !q.value(0).isNull()) {
        const int kind = q.value(0).toInt();
        if (kind >= 0 && kind <= 4)
            gRegisterVersion = RegisterVersionOf(GetVer());
    }
    return true;
}

void SaveLanguage(int lang)
{
    if (infoHasRow())
        db::Exec("UPDATE info SET lang = ?", {lang});
    else
        db::Exec("INSERT INTO info (lang) VALUES (?)", {lang});
    gLang = lang;
}

void SaveCommSetting(int port, int rate)
{
    if (infoHasRow())
        db::Exec("UPDATE info SET port = ?, rate = ?", {port, rate});
    else
        db::Exec("INSERT INTO info (port, rate) VALUES (?, ?)", {port, rate});
    gPort = port;
    gBaud = rate;
    emit SettingsEvents::instance()->commSettingsChanged(CommStatusText());
}

QString CommStatusText()
{
    return QString("COM%1:%2").arg(gPort).arg(gBaud);
}

void LoadStartupSettings()
{
    gBuildDate = "091017";
    gLoginMode = 0;
    QSqlQuery q = db::Query("SELECT lang, port, rate, oem FROM info LIMIT 1");
    if (q.next()) {
        // A language the login does not know is its "no choice"; a port or
        // rate below 1 is no port or rate anyone set.
        gLang = requiredInt(q.value(0), "lang");
        gPort = requiredInt(q.value(1), "port", 1);
        gBaud = requiredInt(q.value(2), "rate", 1);
        if (!q.value(3).isNull() && q.value(3).toInt() == 1)
            gLoginMode = 2;
    } else {
        gLang = 1;
        gPort = 1;
        gBaud = 115200;
    }
    // After the language: a refusal of the version is said in the shop's.
    gVer = GetVer();
    gRegisterVersion = RegisterVersionOf(gVer);
    QSqlQuery p = db::Query("SELECT TaxDefaultValue FROM params LIMIT 1");
    if (p.next()) {
        const QVariant tax = p.value(0);
        if (isEmptyValue(tax))
            throw UnusableValue("params", "TaxDefaultValue", true);
        bool ok = false;
        const double rate = tax.toDouble(&ok);
        // "inf" and "nan" read as doubles, and 1e999 is stored as infinity:
        // no rate a journal line or a summary can carry. Nor is a rate the
        // register's field cannot hold, which the parameter window refuses.
        if (!ok || !FitsField(std::fabs(rate), kTaxDecimals, kTaxFieldBytes))
            throw UnusableValue("params", "TaxDefaultValue", tax);
        gTaxDefault = rate;
    } else {
        gTaxDefault = 0;
    }
}

void ApplyOemSettings()
{
    db::Exec("UPDATE info SET lang = 2");
    db::Exec("UPDATE info SET keyboard = 1");
    db::Exec("UPDATE info SET qevtype = '2000'");
    gQevType = "QEV2000";
}

LoginChoices StoredLoginChoices()
{
    LoginChoices c;
    QSqlQuery q = db::Query("SELECT qevtype, lang FROM info LIMIT 1");
    if (q.next()) {
        c.model = ModelPositionOfCode(q.value(0).toString());
        const int lang = q.value(1).toInt();
        c.lang = lang >= 1 && lang <= 7 ? lang : 0;
    }
    return c;
}

bool LoginPasswordMatches(const QString& typed)
{
    // A row without a stored value refuses every password.
    QSqlQuery q = db::Query("SELECT passwd FROM info");
    while (q.next()) {
        if (!q.value(0).isNull() && PasswordMatches(q.value(0).toString(), typed))
            return true;
    }
    return false;
}

void ApplyLogin(int lang, int modelPosition, const QString& typedPassword)
{
    const RegisterModel& model = RegisterModels().at(modelPosition - 1);
    db::Transaction t;
    QSqlQuery q = db::Query("SELECT passwd FROM info");
    bool clearText = false;
    while (q.next()) {
        const QString stored = q.value(0).toString();
        clearText = clearText || (!stored.isEmpty() && !IsPasswordHash(stored) && stored == typedPassword);
    }
    if (clearText)
        db::Exec("UPDATE info SET passwd = ?", {HashPassword(typedPassword)});
    db::Exec("UPDATE info SET lang = ?", {lang});
    db::Exec("UPDATE info SET keyboard = ?", {model.keyboard});
    db::Exec("UPDATE info SET qevtype = ?", {model.code});
    t.commit();
    gLang = lang;
    gQevType = model.name;
}

void SetLoginPassword(const QString& password)
{
    db::Exec("UPDATE info SET passwd = ?", {HashPassword(password)});
}

SettingsEvents* SettingsEvents::instance()
{
    static SettingsEvents events;
    return &events;
}

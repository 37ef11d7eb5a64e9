#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

// The code page of the register's text fields. It belongs to the register,
// not to the screen: the shop's database keeps it (core/Settings), and
// changing the interface language leaves it as it is.

// The environment variable that names the code page of one run ("1258",
// "windows-1258", "GBK").
constexpr const char* kCodePageVariable = "QEV_CODEPAGE";

// Takes QEV_CODEPAGE's value for this run (empty: none). A value that names
// no code page the program knows, a Unicode encoding included, is not used:
// the text saying so is returned, once, and logged; empty otherwise.
QString UseCodePageVariable(const QString& value);
// The code page QEV_CODEPAGE gives this run, 0 for none.
int CodePageVariable();

// Uses the database's code page from now on, or QEV_CODEPAGE's. A file
// without one is given it now: the system locale's where the locale names
// one, else that of interface language `lang` (the login's). A stored value
// that names no known code page is left as it is (only saving the
// communication settings changes it) and the first choice is used for now:
// the text saying so is returned and logged; empty otherwise. Called once
// the run's language is known, again after a switch of database file and a
// change in the communication settings.
QString ApplyRegisterCodePage(const QLocale& system, int lang);

// Uses the code page of that name for the rest of the run (tests, tools);
// an empty name goes back to what a new shop would start with. A name the
// platform cannot convert falls back to the nearest one it can
// (windows-1252, then Latin-1).
void SetRegisterCodePage(const QString& name);
// The name of the code page in use.
QString RegisterCodePage();

// Another code page for a look at what it would do, while the scope lives.
class RegisterCodePageScope {
public:
    explicit RegisterCodePageScope(const QString& name);
    ~RegisterCodePageScope();
    RegisterCodePageScope(const RegisterCodePageScope&) = delete;
    RegisterCodePageScope& operator=(const RegisterCodePageScope&) = delete;

private:
    QString mBefore;
};

// Text to and from the register's bytes. Each call stands alone: a double-byte
// character cut at the end of a field is dropped, not carried into the next.
// A character the code page lacks becomes '?', and `lost` (when given) is set;
// in 1256 the Farsi yeh goes as the Arabic yeh, as the system conversion
// writes it, and is not lost.
// In 1258 a Vietnamese letter with a tone mark goes as its base letter
// followed by the combining tone mark, and is composed again when read.
QByteArray ToRegisterBytes(QStringView text, bool* lost = nullptr);
QString FromRegisterBytes(QByteArrayView bytes);

// The records of a send whose texts lost characters to the code page
// ("PLU 12 面包"), each once, in the order first met. The block builders note
// them; the transfer windows begin a watch before a send and warn after it.
void BeginLostTextWatch();
void NoteLostText(const QString& record, const QString& text = QString());
QStringList TakeLostTextRecords();

// What the byte 0xFF becomes in the register's code page.
QString RegisterFFText();

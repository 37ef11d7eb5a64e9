#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QStringView>

// The code page of the register's text fields: the Windows code page of the
// system locale where that language has one of its own (zh_CN 936, zh_TW 950,
// ja 932, vi 1258, ...); else (C, POSIX, English and the like) the one of the
// interface language; the environment variable QEV_CODEPAGE sets it outright.

// The environment variable that names the code page outright ("1258",
// "windows-1258", "GBK").
constexpr const char* kCodePageVariable = "QEV_CODEPAGE";

// "windows-936" and the like for a locale (1252 where no other fits).
QString CodePageForLocale(const QLocale& locale);
// The code page of interface language 1..7: 936, 950, 1252, 1258, 1256, 1252, 874.
QString CodePageForLanguage(int lang);
// The register's code page for this system locale, interface language and
// value of QEV_CODEPAGE (empty when unset). A bare number n means windows-n.
QString ChooseRegisterCodePage(const QLocale& system, int lang, const QString& override);

// Chooses the register's code page by name; an empty name goes back to the
// one ChooseRegisterCodePage gives for the system locale, the interface
// language gLang and QEV_CODEPAGE (called again after a language change).
// A name the platform cannot convert falls back to the nearest one it can
// (windows-1252, then Latin-1).
void SetRegisterCodePage(const QString& name);
// The name of the code page in use.
QString RegisterCodePage();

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

#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QStringView>

// The code page of the register's text fields: the Windows code page that
// matches the system locale (zh_CN 936, zh_TW 950, ja 932, ... otherwise 1252).

// "windows-936" and the like for a locale.
QString CodePageForLocale(const QLocale& locale);

// Chooses the register's code page by name; an empty name goes back to the
// system locale's. A name the platform cannot convert falls back to the
// nearest one it can (windows-1252, then Latin-1). Tests use this.
void SetRegisterCodePage(const QString& name);
// The name of the code page in use.
QString RegisterCodePage();

// Text to and from the register's bytes. Each call stands alone: a double-byte
// character cut at the end of a field is dropped, not carried into the next.
QByteArray ToRegisterBytes(QStringView text);
QString FromRegisterBytes(QByteArrayView bytes);

// What the byte 0xFF becomes in the register's code page.
QString RegisterFFText();

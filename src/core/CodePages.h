#pragma once
#include <QLocale>
#include <QString>
#include <QVector>

// The Windows code pages the register's texts may use, by number, and the
// first choice of one for a shop (the conversion itself is link's). The
// register's code page is a setting of the shop's database, chosen once.

// The code pages the program knows, in number order.
const QVector<int>& KnownCodePages();
// The message naming the script of a known code page (0 for another).
int CodePageScriptMessage(int codePage);

// The code page of the locale's language where it has one of its own
// (zh_CN 936, zh_TW 950, th 874, vi 1258, ru 1251, ...); 0 for C, English,
// French and the like.
int LocaleCodePage(const QLocale& locale);
// The code page of interface language 1..7: 936, 950, 1252, 1258, 1256,
// 1252, 874; 0 for any other value.
int LanguageCodePage(int lang);
// The code page a shop starts with: the locale's where it names one, else
// the interface language's.
int FirstCodePage(const QLocale& system, int lang);

// The known code page a name stands for ("874", "windows-874", "cp874",
// "GBK", "Big5"; letter case and outer spaces do not matter); 0 for a name
// of none of them, a Unicode encoding included.
int CodePageNamed(const QString& name);
// "windows-874".
QString CodePageName(int codePage);
// "874 – Thai", the script named in the interface language.
QString CodePageLabel(int codePage);

#pragma once
#include <QDate>
#include <QLocale>
#include <QString>
#include <QTime>

// How dates and times are written (the regional format), and the marks that
// keep numbers, dates, codes and paths in their order inside right-to-left
// text.

// The locale of interface language 1..7.
QLocale LanguageLocale(int lang);
// The locale dates and times are written with: the system's, but under C or
// POSIX (whose format is English) the interface language's, as the
// register's code page is chosen.
QLocale FormatLocale(const QLocale& system, int lang);
// The same for this system and interface language `lang`.
QLocale FormatLocale(int lang);

// The locale's short date with a four-digit year ("yyyy/M/d", "dd/MM/yyyy").
QString DateFormatOf(const QLocale& locale);
// The locale's time of day with seconds ("HH:mm:ss", "h:mm:ss AP").
QString TimeFormatOf(const QLocale& locale);
// Written in `format` (a FormatLocale); the date alone when the time is
// midnight and `dropMidnight` is set.
QString RegionalDate(const QDate& date, const QLocale& format);
QString RegionalDateTime(const QDate& date, const QTime& time, const QLocale& format, bool dropMidnight = false);
// A stored "yyyy-MM-dd HH:mm:ss" (or "yyyy-MM-dd") in `format`; a text of
// another form as it is.
QString RegionalStoredTime(const QString& stored, const QLocale& format, bool dropMidnight = false);

// `text` as one left-to-right run that right-to-left text around it cannot
// reorder (a path, a number with its sign, a date and time).
QString LeftToRightRun(const QString& text);
// Every run of digits, Latin letters and the marks between them ("-3.50",
// "2026-12-17 08:00:00", "/dev/ttyUSB0") that holds a digit or a path
// separator, made such a run. A text that already carries direction marks is
// returned as it is.
QString IsolateLeftToRightRuns(const QString& text);

// The file `path` as a message or a box in interface language `lang` shows
// it: absolute, with the system's separators, reading left to right. In a
// right-to-left language it is always one left-to-right run; elsewhere only
// when a name in it is written right to left, since a box takes its
// direction from its text's first letter. A separator after such a name
// gets a left-to-right mark before it: without one, two such names in a
// row, or such a name and a number, trade places.
QString ShownPath(const QString& path, int lang);
// The path a text of ShownPath names, or one typed around its marks: every
// direction mark taken out.
QString PathOfShown(const QString& text);

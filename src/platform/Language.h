#pragma once
#include <QLocale>

// What Qt itself shows in the interface language 1..7: its own dialog texts
// (message-box buttons, the file dialog) and the layout direction.

// The locale of interface language 1..7 (dates in the status bar).
QLocale InterfaceLocale(int lang);

// Loads Qt's translations for the language (the system's qtbase and
// qtserialport files; the program's own for Vietnamese and Thai, which Qt
// lacks), replacing those of
// the language before, and lays windows out right to left for Farsi, left
// to right otherwise. False when a translation the language needs was not
// found (the texts then stay English).
bool InstallQtTranslations(int lang);

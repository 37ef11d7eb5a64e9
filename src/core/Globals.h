#pragma once
#include <QString>

// Program-wide settings, filled by start-up.
extern QString gDbFileName;   // file name of the open database
extern QString gDbPath;       // full path of the open database
extern int gLang;             // interface language 1..7
extern int gPort;             // serial port 1..8
extern int gBaud;             // baud rate
extern QString gQevType;      // register model name of this run, e.g. "QEV2000"
extern int gVer;              // short firmware version, e.g. 320
extern int gRegisterVersion;  // "100" followed by the version, e.g. 100320
extern double gTaxDefault;    // default tax rate in percent
extern int gLoginMode;        // 0 normal start, 2 OEM start
extern QString gBuildDate;    // shown in the main window's title

constexpr int LANG_SIMPLIFIED = 1;
constexpr int LANG_TRADITIONAL = 2;
constexpr int LANG_ENGLISH = 3;
constexpr int LANG_VIETNAM = 4;
constexpr int LANG_FARSI = 5;
constexpr int LANG_FRENCH = 6;
constexpr int LANG_THAILAND = 7;

// Resets every setting to its state before start-up (tests start clean).
void ResetGlobals();

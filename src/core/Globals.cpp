/*
 * Defines the program-wide settings with their start values; ResetGlobals assigns the same values
 * again, so a changed default has to be changed in both places.
 */
#include "core/Globals.h"

QString gDbFileName;
QString gDbPath;
int gLang = 1;
int gPort = 1;
int gBaud = 115200;
QString gQevType;
int gVer = 320;
int gRegisterVersion = 100320;
double gTaxDefault = 0;
int gLoginMode = 0;
QString gBuildDate;

void ResetGlobals()
{
    gDbFileName.clear();
    gDbPath.clear();
    gLang = 1;
    gPort = 1;
    gBaud = 115200;
    gQevType.clear();
    gVer = 320;
    gRegisterVersion = 100320;
    gTaxDefault = 0;
    gLoginMode = 0;
    gBuildDate.clear();
}

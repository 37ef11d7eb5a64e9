#pragma once
#include <QString>

// The program's folder: where qev.db, qev.log and the comN port links live.
// Tests point it at a temporary folder.
QString ProgramDir();
void SetProgramDir(const QString& dir);
// A file name inside the program's folder.
QString ProgramFile(const QString& name);

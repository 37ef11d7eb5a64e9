#pragma once
#include "platform/SheetModel.h"

// The reader of the first worksheet of an .xlsx or .xls file.

// The first worksheet of an .xlsx (Office Open XML) or .xls (BIFF) file,
// told apart by content, not by the file name; only a regular file is
// opened. The .xls reader runs in a process of its own (qev-xlsread beside
// the program) with bounds on its memory and time. Throws SheetError.
SheetData ReadFirstSheet(const QString& path, const SheetLimits& limits = {});
// Tests: another reader program and wait; an empty program restores the
// reader beside the program and its wait.
void SetXlsReader(const QString& program, int waitMs);

#pragma once
// Spreadsheet files: the sheet model, the .xlsx writer and the reader of
// the first worksheet of an .xlsx or .xls file.
#include "platform/SheetModel.h"
#include "platform/SheetReader.h"
#include "platform/XlsxWriter.h"

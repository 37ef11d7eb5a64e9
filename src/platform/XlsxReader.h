#pragma once
#include "platform/SheetModel.h"

// The first worksheet of an .xlsx (Office Open XML) package at `path`,
// read with libzip and QXmlStreamReader within `limits`. Throws SheetError.
SheetData ReadXlsx(const QString& path, const SheetLimits& limits);

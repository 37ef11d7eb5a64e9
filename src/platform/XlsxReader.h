#pragma once
#include "platform/SheetModel.h"

// The first worksheet of the .xlsx (Office Open XML) package open as `fd`
// (taken over and closed; `path` names it in messages), read with libzip
// and QXmlStreamReader within `limits`. Throws SheetError.
SheetData ReadXlsx(int fd, const QString& path, const SheetLimits& limits);

#pragma once
// The database switch as a user drives it, and the shop file the recovery
// tests start from.
#include "app/DbFileWindows.h"
#include "support/MsgRecorder.h"
#include "support/WindowDriver.h"

#include <QString>

namespace {

// Chooses `path` in the database switch and presses Open.
[[maybe_unused]] void choose(MsgRecorder& rec, const QString& path)
{
    frmSelectDb w;
    rec.files << path;
    click(&w, "Command1");
    click(&w, "cmdSave");
}

// 5,000 items at a price of 1.00 each.
[[maybe_unused]] const char* const kFiveThousandItems =
    "DELETE FROM plu;"
    "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 5000)"
    "INSERT INTO plu (id, name, price) SELECT printf('%06d', x), printf('Item %d', x), 1.0 FROM n";

} // namespace

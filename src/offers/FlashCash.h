#pragma once
#include <QList>
#include <QStringList>

// The register's cash in/out totals (table flashcash) as the window lists them.

// The name of a total's type: messages for 0 to 2 and 7 to 11, the names of
// payment ways 3 to 6 from the parameter row (trimmed; empty when the row
// or the name is missing), empty for any other type.
QString GetTypeName(int type);
// One row a total, in the table's order: the type's name and the total.
QList<QStringList> FlashCashRows();
void DeleteAllFlashCash();

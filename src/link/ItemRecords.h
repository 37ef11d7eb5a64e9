#pragma once
#include <QByteArray>
#include <QString>

struct LinkContext;

// Cashiers (block 0x1011, 100 records of 40 bytes), departments (0x1014,
// 101 records of 32 bytes), keys (0x1013, 385 records of 10 bytes) and PLU
// items (0x1060 + page, 64 records of 64 bytes, slot key page * 100 + slot).

// Builders write the records into a block pre-filled with 0xFF; a row that
// does not fit its block or a value that does not fit its field is refused
// with a QevError naming the record. A key row at an address outside 0 to
// 384 has no record in the block and is left out.
void BuildCashierBlock(QByteArray& block);
void BuildDepartmentBlock(QByteArray& block);
void BuildKeyBlock(QByteArray& block);
void BuildPluPage(QByteArray& block, int page, int pointEn);

// Decoders of a received block (4096 bytes and the checksum). The cashier,
// department and key tables are emptied first; a PLU page replaces the PLUs
// of the codes it holds. Each returns the block's error text, empty on success.
QString StoreCashierBlock(const QByteArray& data, const LinkContext& context);
QString StoreDepartmentBlock(const QByteArray& data);
QString StoreKeyBlock(const QByteArray& data);
QString StorePluPage(const QByteArray& data, int page, const LinkContext& context);

#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

struct LinkContext;

// The sales journal (blocks 0x10A0 + page on 39-key registers, 0x1100 + page
// on all others; 128 lines of 32 bytes, slot key page * 1000 + slot) and its
// page table (blocks 0x1026 and 0x1027, 1024 entries of 4 bytes each).

// One entry per journal page: 2 or more when the page holds records, -1 where
// the register's entry is all 0xFF; all 0 when the program starts.
extern std::array<qint32, 2048> gPageTable;

// Sets half `half` (0 for block 0x1026, 1 for 0x1027) of gPageTable from the
// 4096 bytes of a page-table block.
void FillPageTable(int half, QByteArrayView block);

// Line amounts go out with 2 decimals whatever the price decimals are.
void BuildJournalPage(QByteArray& block, int page);
// Half 0 from plurecordfat.fat1, half 1 from fat2; nothing without a row.
void BuildPageTableBlock(QByteArray& block, int half);

// Stores a received journal page, each line replacing the line of its slot
// key. A page whose 4096 data bytes are all 0xFF holds no records: it stores
// nothing and raises gEndOfRecords.
QString StoreJournalPage(const QByteArray& data, int page, const LinkContext& context);
// Keeps a received page-table block as text in plurecordfat and fills its
// half of gPageTable.
QString GetDataPages(const QByteArray& data, int half);

#pragma once
#include <QByteArray>
#include <QString>

struct LinkContext;

// Members (0x1030 + page, 32 records of 128 bytes), bundles (0x1050 + page,
// 16 of 256 bytes) and promotions (0x1028 + page, 64 of 64 bytes); the key of
// a record is page * 100 + slot.

void BuildMemberPage(QByteArray& block, int page);
void BuildBundlePage(QByteArray& block, int page);
// Discount prices go out with `pointEn` decimals.
void BuildPromotionPage(QByteArray& block, int page, int pointEn);

// Decoders of a received page; each replaces the rows of the page's keys
// (page * 100 to page * 100 + 99) by the page's records, so a page read again
// is not stored twice. Each returns the block's error text.
QString StoreMemberPage(const QByteArray& data, int page);
QString StoreBundlePage(const QByteArray& data, int page);
QString StorePromotionPage(const QByteArray& data, int page, const LinkContext& context);

#pragma once
#include <QString>

// Keys of paged records: page * 100 + slot.

// Last slot the PC fills on a register page, by data kind.
constexpr int PLU_LAST_SLOT_KEY = 63;
constexpr int MEMBER_LAST_SLOT_KEY = 31;
constexpr int PROMOTION_LAST_SLOT_KEY = 31;
constexpr int BUNDLE_LAST_SLOT_KEY = 15;

// The key after `largestKey` (0 when `hasKey` is false): the next number, or
// the first key of the next page when its slot would pass `lastSlot`.
// Throws QevError when the key would leave the range of whole numbers.
int SlotKeyAfter(bool hasKey, qint64 largestKey, int lastSlot);

// The key of a record added to `table`: the largest `column` of the table
// by the rule above. Only the key columns plu.sid, member.sid, bundle.sid
// and promotion.address are accepted (QevError otherwise).
int NextSlotKey(const QString& table, const QString& column, int lastSlot);

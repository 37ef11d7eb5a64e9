/*
 * Works out the key for a new paged record from the largest key in its table.
 */
#include "link/SlotKeys.h"

#include "core/Database.h"

#include <limits>

int SlotKeyAfter(bool hasKey, qint64 largestKey, int lastSlot)
{
    // Added in 64 bits, so the key after the largest int is caught by the range check instead of
    // overflowing.
    qint64 key = hasKey ? largestKey + 1 : 0;
    // With lastSlot 63, key 162 is followed by 163, but 163 gives 164, whose slot 64 is too high,
    // so the result is 200.
    if (key % 100 > lastSlot)
        key = (key / 100 + 1) * 100;
    if (key < std::numeric_limits<int>::min() || key > std::numeric_limits<int>::max())
        throw QevError(6, QString("No record key is left after %1").arg(largestKey));
    return static_cast<int>(key);
}

int NextSlotKey(const QString& table, const QString& column, int lastSlot)
{
    // The statement is built from these names only, never from other text.
    static const char* const keyColumns[][2] = {
        {"plu", "sid"}, {"member", "sid"}, {"bundle", "sid"}, {"promotion", "address"}};
    for (const auto& kc : keyColumns) {
        if (table == QLatin1String(kc[0]) && column == QLatin1String(kc[1])) {
            const QVariant largest =
                db::Scalar(QString("SELECT max(%1) FROM %2").arg(QLatin1String(kc[1]), QLatin1String(kc[0])));
            // max() over an empty table is NULL, which yields key 0.
            return SlotKeyAfter(!largest.isNull(), largest.toLongLong(), lastSlot);
        }
    }
    throw QevError(5, QString("%1.%2 is not a record key column").arg(table, column));
}

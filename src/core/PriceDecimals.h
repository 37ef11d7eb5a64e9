#pragma once
#include <QString>
#include <QVariant>

// The decimals of prices on the register (params.PointEn of the first row,
// 2 when params has no row). The one reader for the editors, the import,
// the lists and the block builders: a stored value that is no whole number
// from 0 to 9 is refused everywhere alike, so nothing is accepted on screen
// that every send would then refuse, and no scaling overflows.

constexpr int kPriceDecimalsMax = 9;
constexpr int kPriceDecimalsWithoutRow = 2;

struct PriceDecimalsSetting {
    bool hasRow = false;
    bool valid = true;
    int decimals = kPriceDecimalsWithoutRow;  // valid only
    QString stored;                          // the stored value as text
};

// The decimals a stored value stands for; false for an empty value, a text
// that is no whole number, or a number outside 0..9.
bool PriceDecimalsOf(const QVariant& stored, int* decimals);
// Reads the setting; throws db::DbError only when the query fails.
PriceDecimalsSetting ReadPriceDecimals();
// The text that refuses a bad setting (the stored value quoted in it).
QString PriceDecimalsError(const PriceDecimalsSetting& s);
// The decimals; throws QevError with PriceDecimalsError's text when the
// stored value is bad.
int PriceDecimals();
// The PLU items whose prices (price, member price, average price) reach the
// register otherwise at `to` decimals than at `from`. Throws db::DbError.
int PluItemsRoundedBetween(int from, int to);

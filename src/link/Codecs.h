#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Field codecs of the register's blocks: fixed-point numbers, fixed-width
// texts in the register's code page, codes of up to 16 digits and packed
// date-times. Pure functions: no database, no port, no program-wide state
// (the texts use the code page of link/CodePage.h).

// A little-endian number field of any width, bit 7 of the last byte the sign,
// negative in two's complement or, with `onesComplement`, one's complement.
// A raw -1 (all 0xFF in two's complement) gives `noValue` unscaled; any other
// content is divided by 10^decimals.
double BytesToValue(QByteArrayView bytes, int decimals, bool onesComplement, double noValue);

// The n-byte field of `value` times 10^decimals, scaled by the one rounding
// rule of core/Numbers (halves away from zero on the value's decimal digits),
// so the register receives what the screen shows. Only the low n bytes are
// written; see ValueFitsField.
QByteArray ValueToBytes(double value, int n, int decimals, bool onesComplement);
void ValueToBytes(double value, char* out, int n, int decimals, bool onesComplement);
// True when ValueToBytes writes `value` without losing its high part (and the
// value is a finite number).
bool ValueFitsField(double value, int n, int decimals, bool onesComplement);

// An all-0xFF field is the empty text; otherwise the bytes converted and
// stripped of leading and trailing spaces (NUL characters stay).
QString BytesToText(QByteArrayView bytes);
// n bytes: the text's first n bytes in the register's code page, padded with
// spaces. A longer text is cut, even inside a double-byte character.
// `lost` as for ToRegisterBytes.
QByteArray TextToBytes(QStringView text, int n, bool* lost = nullptr);

// Packs a code of at most 16 digits and spaces, right-aligned, as 16 nibbles
// (blank 0, digit d as d + 1) into two words. False, words untouched, for a
// longer code or any other character.
bool EncodeDigitCode(QStringView code, qint32& first, qint32& second);
// The code of two 4-byte words; an all-0xFF field gives the empty code.
// A nibble 0xB to 0xE is no digit: it throws QevError, or shows as
// `notADigit` where one is given (a key definition must still show).
QString DecodeDigitCode(QByteArrayView first, QByteArrayView second, QChar notADigit = QChar());

// Without NUL characters and what 0xFF becomes, then without leading and
// trailing spaces.
QString CleanText(QString text);
// True for no bytes or only 0xFF bytes.
bool IsBlankBytes(QByteArrayView bytes);
QString ReverseText(QStringView text);

// "2009-10-17 12:5" for the packed word (minute bits 0-5, hour 6-10, day
// 11-15, month 16-19, year 20-31); month 0 or 13-15 and day 0 become 1,
// a year below 1000 becomes 2046.
QString PackedTimeToText(qint32 packed);
// The packed word of "yyyymmddhhmm"; a part that is no number counts as 0,
// and no part is held to its bits.
qint32 TextToPackedTime(QStringView text);

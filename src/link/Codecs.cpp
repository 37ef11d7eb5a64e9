/*
 * Translates between the register's fixed-width fields and the program's numbers, texts, digit
 * codes and date-times, in both directions. A number is written by scaling its magnitude to an
 * integer and then applying the sign to the bytes; ValueFitsField repeats that scaling, so a
 * caller can ask beforehand whether high bytes would be cut. Texts pass through the conversions of
 * link/CodePage, so a field must be read under the code page it was written with. Digit codes
 * fetch their words through the number reader.
 */
#include "link/Codecs.h"

#include "core/Errors.h"
#include "core/Numbers.h"
#include "link/CodePage.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

double pow10(int d)
{
    static const double table[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    if (d >= 0 && d < 10)
        return table[d];
    return std::pow(10.0, d);
}

constexpr double kTwo64 = 18446744073709551616.0;

// The scaled magnitude as the low 64 bits; `exact` false when it does not
// fit 64 bits or is not a number.
quint64 scaledMagnitude(double mag, int d, bool* exact)
{
    if (!std::isfinite(mag)) {
        if (exact)
            *exact = false;
        return 0;
    }
    double x = ScaledDigits(mag, d);
    if (!std::isfinite(x)) {  // scaling overflowed
        if (exact)
            *exact = false;
        return 0;
    }
    if (exact)
        *exact = x < kTwo64;
    // Converting a double of 2^64 or more to quint64 is undefined, so the remainder is taken
    // first; it leaves the low 64 bits.
    if (x >= kTwo64)
        x = std::fmod(x, kTwo64);
    return quint64(x);
}

bool isSpace(QChar c)
{
    return c == QLatin1Char(' ');
}

// Strips U+0020 alone, so tabs and NULs stay and also shield spaces behind them; a text of nothing
// but spaces becomes empty.
QString trimSpaces(const QString& s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

int partNumber(QStringView part)
{
    bool ok = false;
    const int n = part.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// Sums the bytes in a double, so the width is not bound to 8 bytes, but integers above 2^53 may
// lose their low digits. An empty field gives 0, not noValue.
double BytesToValue(QByteArrayView bytes, int decimals, bool onesComplement, double noValue)
{
    const qsizetype n = bytes.size();
    if (n == 0)
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    double v = 0;
    double weight = 1;
    if ((b[n - 1] & 0x80) == 0) {
        for (qsizetype i = 0; i < n; ++i, weight *= 256)
            v += b[i] * weight;
    } else {
        // Sums the inverted bytes to get the magnitude: FE FF gives s = 1, which is -2 in two's
        // complement and -1 in one's.
        double s = 0;
        for (qsizetype i = 0; i < n; ++i, weight *= 256)
            s += (255 - b[i]) * weight;
        v = onesComplement ? -s : -(s + 1);
    }
    // Tested before scaling, so the raw content decides whatever the decimals. In one's complement
    // the raw -1 is FE FF, while all 0xFF is zero.
    if (v == -1)
        return noValue;
    if (v == 0)
        return 0;  // one's complement -0 reads as plain 0
    return v / pow10(decimals);
}

void ValueToBytes(double value, char* out, int n, int decimals, bool onesComplement)
{
    const bool negative = value < 0;
    quint64 m = scaledMagnitude(std::fabs(value), decimals, nullptr);
    // The negation below yields ~m + 1, so starting one higher leaves plain ~m: for -2 in one
    // byte, m = 3 gives FC + 1 = FD, the inverse of 02.
    if (negative && onesComplement)
        m += 1;
    auto* o = reinterpret_cast<unsigned char*>(out);
    for (int i = 0; i < n; ++i)
        o[i] = i < 8 ? (m >> (8 * i)) & 0xFF : 0;
    // Without this exit the sign bit set at the end would turn a value that rounds to zero into
    // 0x80 in the last byte.
    if (!negative || (!onesComplement && m == 0))
        return;  // a negative zero in two's complement is plain zero
    unsigned carry = 1;
    for (int i = 0; i < n; ++i) {
        const unsigned v = unsigned(0xFF & ~o[i]) + carry;
        o[i] = v & 0xFF;
        carry = v >> 8;
    }
    // Keeps the field negative even when the magnitude was too large for it; n must be at least 1
    // here.
    o[n - 1] |= 0x80;
}

QByteArray ValueToBytes(double value, int n, int decimals, bool onesComplement)
{
    QByteArray bytes(n, '\0');
    ValueToBytes(value, bytes.data(), n, decimals, onesComplement);
    return bytes;
}

bool ValueFitsField(double value, int n, int decimals, bool onesComplement)
{
    if (!std::isfinite(value) || n <= 0)
        return false;
    bool exact = false;
    const quint64 m = scaledMagnitude(std::fabs(value), decimals, &exact);
    if (!exact)
        return false;
    // A 64-bit magnitude and its sign fit in nine bytes, and the shift below would be undefined
    // for such widths.
    if (n > 8)
        return true;
    // For one byte half is 128: the limits are 127 upwards, -128 in two's complement and -127 in
    // one's.
    const quint64 half = quint64(1) << (8 * n - 1);  // 2^(8n-1)
    if (value >= 0 || m == 0)
        return m <= half - 1;
    return onesComplement ? m <= half - 1 : m <= half;
}

QString BytesToText(QByteArrayView bytes)
{
    // Checked before converting, because 0xFF may be a character in the code page.
    if (IsBlankBytes(bytes))
        return {};
    return trimSpaces(FromRegisterBytes(bytes));
}

QByteArray TextToBytes(QStringView text, int n, bool* lost)
{
    QByteArray bytes(n, ' ');
    // The whole text is encoded before the cut, so lost also covers characters that do not fit in
    // n bytes.
    const QByteArray encoded = ToRegisterBytes(text, lost);
    std::memcpy(bytes.data(), encoded.constData(), std::min<qsizetype>(n, encoded.size()));
    return bytes;
}

bool EncodeDigitCode(QStringView code, qint32& first, qint32& second)
{
    if (code.size() > 16)
        return false;
    quint8 nibbles[16] = {};
    // Right-aligns the code: "12" fills nibbles 14 and 15 with 2 and 3, giving first = 0 and
    // second = 0x23.
    const qsizetype start = 16 - code.size();
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == QLatin1Char(' '))
            nibbles[start + i] = 0;
        else if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            nibbles[start + i] = quint8(c.unicode() - '0' + 1);
        else
            return false;
    }
    quint32 w1 = 0;
    quint32 w2 = 0;
    for (int i = 0; i < 8; ++i) {
        w1 = (w1 << 4) | nibbles[i];
        w2 = (w2 << 4) | nibbles[8 + i];
    }
    first = qint32(w1);
    second = qint32(w2);
    return true;
}

QString DecodeDigitCode(QByteArrayView first, QByteArrayView second, QChar notADigit)
{
    QString code;
    code.reserve(16);
    for (QByteArrayView word : {first, second}) {
        // A word of all 0xFF comes back as 0 and so as eight blanks; the casts keep the bit
        // pattern of a negative word.
        const quint32 w = quint32(qint32(qint64(BytesToValue(word, 0, false, 0))));
        for (int shift = 28; shift >= 0; shift -= 4) {
            // The highest nibble is the leftmost character. A nibble 0xF adds nothing, so the
            // digits around it close up: 2, F, 3 reads "12".
            const int nibble = (w >> shift) & 0xF;
            if (nibble == 0)
                code += QLatin1Char(' ');
            else if (nibble <= 10)
                code += QLatin1Char(char('0' + nibble - 1));
            else if (nibble != 0xF && !notADigit.isNull())
                code += notADigit;
            else if (nibble != 0xF)
                throw QevError(5, QString("Invalid digit 0x%1 in code word %2")
                                      .arg(nibble, 0, 16)
                                      .arg(w, 8, 16, QLatin1Char('0'))
                                      .toUpper());
        }
    }
    return trimSpaces(code);
}

QString CleanText(QString text)
{
    // NULs and the 0xFF text go before trimming, since either could hide spaces at the ends; both
    // are removed anywhere in the text.
    text.remove(QChar(0));
    const QString ff = RegisterFFText();
    if (!ff.isEmpty())
        text.remove(ff);
    return trimSpaces(text);
}

bool IsBlankBytes(QByteArrayView bytes)
{
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) != 0xFF)
            return false;
    }
    return true;
}

QString ReverseText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = text.size();
    while (i > 0) {
        // Keep a surrogate pair in its order.
        if (i >= 2 && text[i - 1].isLowSurrogate() && text[i - 2].isHighSurrogate()) {
            out += text[i - 2];
            out += text[i - 1];
            i -= 2;
        } else {
            out += text[--i];
        }
    }
    return out;
}

QString PackedTimeToText(qint32 packed)
{
    // Unsigned, so that a year from 2048 on, which sets the top bit, is not sign-extended by the
    // shifts. 2009-10-17 12:05 is 0x7D9A8B05. Hour and minute are shown as stored, unchecked and
    // without leading zeros.
    const quint32 w = quint32(packed);
    const int minute = w & 0x3F;
    const int hour = (w >> 6) & 0x1F;
    int day = (w >> 11) & 0x1F;
    int month = (w >> 16) & 0xF;
    int year = (w >> 20) & 0xFFF;
    if (month == 0 || month > 12)
        month = 1;
    if (day == 0)
        day = 1;
    if (year < 1000)
        year = 2046;
    return QString("%1-%2-%3 %4:%5").arg(year).arg(month).arg(day).arg(hour).arg(minute);
}

qint32 TextToPackedTime(QStringView text)
{
    const quint32 year = quint32(partNumber(text.mid(0, 4)));
    const quint32 month = quint32(partNumber(text.mid(4, 2)));
    const quint32 day = quint32(partNumber(text.mid(6, 2)));
    const quint32 hour = quint32(partNumber(text.mid(8, 2)));
    // The minute is the last two characters, wherever the text ends, not those at position 10.
    const quint32 minute = quint32(partNumber(text.size() >= 2 ? text.right(2) : text));
    // The parts are added, so one too large carries into the next field: hour 32 adds a day.
    return qint32(year * (1u << 20) + month * (1u << 16) + day * (1u << 11) + hour * (1u << 6) + minute);
}

/*
 * Checks the conversions between program values and the bytes of the register's fields: numbers,
 * digit codes, texts, packed times and the choice of code page. Tables of rows feed most tests,
 * and bytes are usually compared as hex text so that a mismatch can be read. The text tests depend
 * on one shared setting, the register's code page, which init() puts back to windows-1252, so a
 * test that needs another page must choose it before converting. Digit code and packed time tests
 * also use ValueToBytes or BytesToValue to reach the bytes, so an error in those two shows up
 * there as well.
 */
#include "core/CodePages.h"
#include "core/Errors.h"
#include "link/CodePage.h"
#include "link/Codecs.h"

#include <QLocale>
#include <QtTest>

#include <cmath>

namespace {

// Takes the bytes in the order they lie in the field, with spaces for reading only: "10 27" gives
// 0x10, then 0x27. RecordFixture.h defines the same two helpers at global scope, so including it
// here would make these calls ambiguous.
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

QString hexOf(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace

// Qt Test runs the private slots and pairs each x_data() with x() by name, so both must be renamed
// together. QFETCH finds a column by its name and needs exactly the type given to addColumn.
class TestCodecs : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so a code page chosen by one test or row
    // does not reach the next.
    void init() { SetRegisterCodePage("windows-1252"); }
    void cleanupTestCase() { SetRegisterCodePage(QString()); }

    void bytesToValue_data();
    void bytesToValue();
    void valueToBytes_data();
    void valueToBytes();
    void valueFitsField_data();
    void valueFitsField();
    void digitCode_data();
    void digitCode();
    void digitCodeDecodeOnly_data();
    void digitCodeDecodeOnly();
    void digitCodeRefused_data();
    void digitCodeRefused();
    void texts_data();
    void texts();
    void doubleByteTexts();
    void cleanTextRemovesWhatFFBecomes_data();
    void cleanTextRemovesWhatFFBecomes();
    void unmappableCharacterBecomesQuestionMark();
    void unmappableCharacterBecomesQuestionMarkInEveryCodePage_data();
    void unmappableCharacterBecomesQuestionMarkInEveryCodePage();
    void blankAndReverse();
    void packedTime_data();
    void packedTime();
    void textToPackedTimeSpills();
    void codePageForLocale_data();
    void codePageForLocale();
    void codePagesResolve_data();
    void codePagesResolve();
    void registerCodePageChoice_data();
    void registerCodePageChoice();
    void codePageNames_data();
    void codePageNames();
    void vietnameseToneMarks_data();
    void vietnameseToneMarks();
    void farsiLetters_data();
    void farsiLetters();
};

// Bytes are little-endian and signed: 10 27 00 00 is 0x2710 = 10000, and two decimals make it
// 100.00. With `ones` set a negative number is stored as the complement of its size: F5 FF FF FF
// is the complement of 10, so it reads as -10, where two's complement would give -11.
void TestCodecs::bytesToValue_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("ones");
    QTest::addColumn<double>("expected");

    const double def = -777;  // the caller's "no value"
    QTest::newRow("100.00") << hex("10 27 00 00") << 2 << false << 100.0;
    QTest::newRow("-0.10") << hex("F6 FF FF FF") << 2 << false << -0.1;
    // The default comes back as it was passed in. If it were scaled like a stored number, two
    // decimals would turn -777 into -7.77.
    QTest::newRow("all FF gives the default unscaled") << hex("FF FF FF FF") << 2 << false << def;
    QTest::newRow("one byte -128") << hex("80") << 0 << false << -128.0;
    QTest::newRow("-2") << hex("FE FF FF FF") << 0 << false << -2.0;
    QTest::newRow("5.00 percent") << hex("F4 01 00 00") << 2 << false << 5.0;
    QTest::newRow("two bytes") << hex("70 11") << 0 << false << 4464.0;
    QTest::newRow("two-byte all FF") << hex("FF FF") << 0 << false << def;
    QTest::newRow("ones -10") << hex("F5 FF FF FF") << 0 << true << -10.0;
    // All FF is the complement of 0, so in this form it is a real zero and not a missing value.
    QTest::newRow("ones all FF is 0") << hex("FF FF FF FF") << 3 << true << 0.0;
    // The integer -1 marks a missing value in either form. In two's complement that is all FF, in
    // the ones form it is FE FF FF FF.
    QTest::newRow("ones -1 is no value") << hex("FE FF FF FF") << 3 << true << def;
    // 0xFFFFFC18 is -1000 in two's complement but the complement of 999, so three decimals give
    // -0.999. The same bytes are -1.000 in a field without `ones`, as the safe stock row of
    // valueToBytes_data() shows.
    QTest::newRow("ones safe stock -0.999") << hex("18 FC FF FF") << 3 << true << -0.999;
    QTest::newRow("ones stock -1.000") << hex("17 FC FF FF") << 3 << true << -1.0;
    QTest::newRow("largest") << hex("FF FF FF 7F") << 0 << false << 2147483647.0;
    QTest::newRow("smallest") << hex("00 00 00 80") << 0 << false << -2147483648.0;
}

void TestCodecs::bytesToValue()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, decimals);
    QFETCH(bool, ones);
    QFETCH(double, expected);
    const double v = BytesToValue(bytes, decimals, ones, -777);
    QCOMPARE(v, expected);
    // QCOMPARE takes -0.0 and 0.0 as equal, so the sign bit needs its own check. The row with all
    // FF in the ones form is the one where a negative zero could arise.
    QVERIFY(!std::signbit(v) || v != 0);  // never a negative zero
}

// The value is scaled by its decimals, rounded to an integer and written in `n` little-endian
// bytes. With `ones`, -10 at three decimals is the complement of 10000: 0xFFFFD8EF, written EF D8
// FF FF.
void TestCodecs::valueToBytes_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("ones");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("100.00") << 100.0 << 4 << 2 << false << hex("10 27 00 00");
    QTest::newRow("-10 two's") << -10.0 << 4 << 2 << false << hex("18 FC FF FF");
    QTest::newRow("-10 ones") << -10.0 << 4 << 3 << true << hex("EF D8 FF FF");
    QTest::newRow("0.125 rounds away from zero") << 0.125 << 4 << 2 << false << hex("0D 00 00 00");
    QTest::newRow("-0.125 rounds away from zero") << -0.125 << 4 << 2 << false << hex("F3 FF FF FF");
    // 70000 is 0x11170 and only the low 16 bits are kept: 0x1170, which reads back as 4464.
    // ValueToBytes does not report this; ValueFitsField is the check for it.
    QTest::newRow("70000 in two bytes loses its high part") << 70000.0 << 2 << 0 << false << hex("70 11");
    // Scaled to -1, this gives the very bytes that BytesToValue takes for no value, so -0.01 does
    // not come back from a field of this kind.
    QTest::newRow("-0.01 is all FF") << -0.01 << 4 << 2 << false << hex("FF FF FF FF");
    QTest::newRow("-0.001 is zero") << -0.001 << 4 << 2 << false << hex("00 00 00 00");
    QTest::newRow("0") << 0.0 << 4 << 2 << false << hex("00 00 00 00");
    // -0.0001 scales to -0.1 and rounds to zero, yet the ones form still follows the sign and
    // writes the complement of 0. BytesToValue reads that as 0.0.
    QTest::newRow("-0.001 ones is all FF") << -0.0001 << 4 << 3 << true << hex("FF FF FF FF");
    // The one rounding rule, so the register gets what the screen shows:
    // whole-number fields take halves to the even neighbour.
    QTest::newRow("1.5 halves to even") << 1.5 << 4 << 0 << false << hex("02 00 00 00");
    // 2.5 goes down to 2 while 1.5 and 3.5 go up to 2 and 4. Rounding away from zero would give 3
    // here, so this row tells the two rules apart; 1.5 and 3.5 alone would not.
    QTest::newRow("2.5 halves to even") << 2.5 << 4 << 0 << false << hex("02 00 00 00");
    QTest::newRow("-2.5 halves to even") << -2.5 << 4 << 0 << false << hex("FE FF FF FF");
    QTest::newRow("3.5 halves to even") << 3.5 << 4 << 0 << false << hex("04 00 00 00");
    // Fields with decimals round halves away from zero: 0.005 scales to 0.5 and becomes 1. Under
    // the rule for whole numbers it would become 0.
    QTest::newRow("0.005 at 2 decimals") << 0.005 << 4 << 2 << false << hex("01 00 00 00");
    QTest::newRow("-0.005 at 2 decimals") << -0.005 << 4 << 2 << false << hex("FF FF FF FF");
    QTest::newRow("1.005 at 2 decimals") << 1.005 << 4 << 2 << false << hex("65 00 00 00");
    QTest::newRow("2.675 at 2 decimals") << 2.675 << 4 << 2 << false << hex("0C 01 00 00");
    QTest::newRow("safe stock -1.000") << -1.0 << 4 << 3 << false << hex("18 FC FF FF");
    QTest::newRow("stock -1.000") << -1.0 << 4 << 3 << true << hex("17 FC FF FF");
    QTest::newRow("12.50 with 2") << 12.5 << 4 << 2 << false << hex("E2 04 00 00");
    QTest::newRow("12.50 with 3") << 12.5 << 4 << 3 << false << hex("D4 30 00 00");
    // The double 1.005 lies a hair below 1.005; the user typed 1.005.
    QTest::newRow("1.005 on its decimal digits") << 1.005 << 4 << 2 << false << hex("65 00 00 00");
    QTest::newRow("2.675 on its decimal digits") << 2.675 << 4 << 2 << false << hex("0C 01 00 00");
    // In binary 0.29 * 100 comes out just under 29, so cutting off the fraction would store 28
    // (1C) instead of 29 (1D).
    QTest::newRow("0.29 is 29") << 0.29 << 4 << 2 << false << hex("1D 00 00 00");
    QTest::newRow("tax 5") << 5.0 << 4 << 2 << false << hex("F4 01 00 00");
    QTest::newRow("service charge 0.125") << 0.125 << 4 << 3 << false << hex("7D 00 00 00");
    QTest::newRow("year 2009") << 2009.0 << 2 << 0 << false << hex("D9 07");
    QTest::newRow("one byte -1") << -1.0 << 1 << 0 << false << hex("FF");
}

// Runs both overloads, the one that returns the bytes and the one that writes into a caller's
// buffer, and expects the same result from each.
void TestCodecs::valueToBytes()
{
    QFETCH(double, value);
    QFETCH(int, n);
    QFETCH(int, decimals);
    QFETCH(bool, ones);
    QFETCH(QByteArray, expected);
    const QByteArray bytes = ValueToBytes(value, n, decimals, ones);
    QCOMPARE(hexOf(bytes), hexOf(expected));
    char raw[8];
    // Filled with a value no row expects, so a byte the call leaves unwritten shows as 55 in the
    // comparison. The buffer must hold at least the largest `n` of the table, which is 4.
    std::memset(raw, 0x55, sizeof raw);
    ValueToBytes(value, raw, n, decimals, ones);
    QCOMPARE(QByteArray(raw, n), expected);
}

// The limits apply to the scaled integer, not to the value: a price of 99999999 with two decimals
// becomes 9999999900, far above the 2147483647 that four signed bytes hold.
void TestCodecs::valueFitsField_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("ones");
    QTest::addColumn<bool>("fits");

    QTest::newRow("price 99999999") << 99999999.0 << 4 << 2 << false << false;
    QTest::newRow("largest price") << 21474836.47 << 4 << 2 << false << true;
    QTest::newRow("one above") << 21474836.48 << 4 << 2 << false << false;
    QTest::newRow("smallest two's") << -21474836.48 << 4 << 2 << false << true;
    // The ones form has two patterns for zero and so one negative number fewer: it ends at
    // -2147483647, while two's complement reaches -2147483648.
    QTest::newRow("smallest ones") << -21474836.48 << 4 << 2 << true << false;
    QTest::newRow("ones one above smallest") << -21474836.47 << 4 << 2 << true << true;
    QTest::newRow("2 bytes 32767") << 32767.0 << 2 << 0 << false << true;
    QTest::newRow("2 bytes 32768") << 32768.0 << 2 << 0 << false << false;
    QTest::newRow("2 bytes -32768") << -32768.0 << 2 << 0 << false << true;
    QTest::newRow("2 bytes -32769") << -32769.0 << 2 << 0 << false << false;
    QTest::newRow("tiny negative rounds to 0") << -0.0001 << 4 << 2 << false << true;
    QTest::newRow("not a number") << std::nan("") << 4 << 2 << false << false;
    QTest::newRow("infinite") << HUGE_VAL << 4 << 2 << false << false;
    // The value is finite, but multiplying it by 1000 gives infinity, so testing the input alone
    // for infinity is not enough.
    QTest::newRow("scaling overflows") << 1.7e308 << 4 << 3 << false << false;
}

void TestCodecs::valueFitsField()
{
    QFETCH(double, value);
    QFETCH(int, n);
    QFETCH(int, decimals);
    QFETCH(bool, ones);
    QFETCH(bool, fits);
    QCOMPARE(ValueFitsField(value, n, decimals, ones), fits);
    // A value that fits must also survive writing and reading. Values smaller than 0.01 are left
    // out because they may fit by rounding to zero: -0.0001 is accepted but reads back as 0.
    if (fits && value != 0 && std::fabs(value) >= 0.01) {
        const double back = BytesToValue(ValueToBytes(value, n, decimals, ones), decimals, ones, -777);
        QCOMPARE(back, value);
    }
}

// Each character takes one nibble, a digit as itself plus one and a blank as 0, right-aligned over
// 16 nibbles: "123" is 0x00000234 in the second word. The first word holds the leading eight
// places. The shift by one keeps the digit 0 (nibble 1) apart from an empty place.
void TestCodecs::digitCode_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("bytes");  // first word, then second, little-endian
    QTest::addColumn<QString>("decoded");

    QTest::newRow("123") << "123" << hex("00 00 00 00 34 02 00 00") << "123";
    QTest::newRow("9") << "9" << hex("00 00 00 00 0A 00 00 00") << "9";
    QTest::newRow("0") << "0" << hex("00 00 00 00 01 00 00 00") << "0";
    QTest::newRow("16 digits") << "1234567890123456" << hex("89 67 45 23 67 45 23 A1") << "1234567890123456";
    // The blank between digits stays as nibble 0, giving 0x2304. Leading blanks encode to the same
    // zeros as unused places, so the next row decodes without them.
    QTest::newRow("inner space") << "12 3" << hex("00 00 00 00 04 23 00 00") << "12 3";
    QTest::newRow("leading blanks trimmed") << "  42" << hex("00 00 00 00 53 00 00 00") << "42";
    QTest::newRow("empty") << "" << hex("00 00 00 00 00 00 00 00") << "";
    // A leading 9 is nibble A, which sets the top bit and makes the qint32 negative: 0xA1111111.
    // Decoding has to treat the word as bits and not as a signed number.
    QTest::newRow("first word negative") << "9000000000000001" << hex("11 11 11 A1 12 11 11 11")
                                         << "9000000000000001";
}

void TestCodecs::digitCode()
{
    QFETCH(QString, code);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, decoded);
    // Both words start at a value no row produces, so an encoder that left one of them unset, say
    // for the empty code, would fail.
    qint32 first = -5;
    qint32 second = -5;
    QVERIFY(EncodeDigitCode(code, first, second));
    QCOMPARE(hexOf(ValueToBytes(first, 4, 0, false) + ValueToBytes(second, 4, 0, false)), hexOf(bytes));
    QCOMPARE(DecodeDigitCode(bytes.left(4), bytes.mid(4)), decoded);
}

// Byte patterns that can be read but that EncodeDigitCode does not write, so only the decoding is
// checked. Nibble F counts as nothing, like 0.
void TestCodecs::digitCodeDecodeOnly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("empty slot") << hex("FF FF FF FF FF FF FF FF") << "";
    QTest::newRow("F nibble dropped") << hex("0F 00 00 00 34 02 00 00") << "123";
    QTest::newRow("FF first word reads as blanks") << hex("FF FF FF FF 34 02 00 00") << "123";
}

void TestCodecs::digitCodeDecodeOnly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, decoded);
    QCOMPARE(DecodeDigitCode(bytes.left(4), bytes.mid(4)), decoded);
}

void TestCodecs::digitCodeRefused_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("17 digits") << "12345678901234567";
    QTest::newRow("letter") << "12a";
    QTest::newRow("minus") << "-12";
}

// A refused code must return false and leave both words as they were, which is why they start at 7
// and 8. The unreadable nibbles are then tried at different places in the word.
void TestCodecs::digitCodeRefused()
{
    QFETCH(QString, code);
    qint32 first = 7;
    qint32 second = 8;
    QVERIFY(!EncodeDigitCode(code, first, second));
    QCOMPARE(first, 7);
    QCOMPARE(second, 8);
    // Nibbles B to E cannot be decoded.
    for (const char* word : {"0B 00 00 00", "00 00 00 0E", "C0 00 00 00"}) {
        bool thrown = false;
        try {
            // Without a third argument an unreadable nibble raises QevError; the calls below pass
            // '?' and get a text instead.
            DecodeDigitCode(hex("00 00 00 00"), hex(word));
        } catch (const QevError&) {
            thrown = true;
        }
        QVERIFY2(thrown, word);
    }
    // Where a code must still show, each such nibble is a '?'.
    QCOMPARE(DecodeDigitCode(hex("00 00 00 00"), hex("2B 0C 00 00"), QLatin1Char('?')), QString("?1?"));
    // The replacement character stands only for unreadable nibbles: blanks are still dropped and
    // good digits still read normally.
    QCOMPARE(DecodeDigitCode(hex("00 00 00 00"), hex("34 02 00 00"), QLatin1Char('?')), QString("123"));
}

// Writing pads with spaces up to `n` bytes or cuts there. Reading trims spaces at both ends, so "
// A" keeps its indent in the field but comes back as "A".
void TestCodecs::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("n");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("ABC in 5") << "ABC" << 5 << hex("41 42 43 20 20") << "ABC";
    QTest::newRow("cut at the width") << "ABCDEFG" << 4 << hex("41 42 43 44") << "ABCD";
    QTest::newRow("leading spaces trimmed on reading") << "  A" << 4 << hex("20 20 41 20") << "A";
    QTest::newRow("empty") << "" << 3 << hex("20 20 20") << "";
    QTest::newRow("code page 1252") << QString::fromUtf8("Café") << 5 << hex("43 61 66 E9 20")
                                    << QString::fromUtf8("Café");
}

void TestCodecs::texts()
{
    QFETCH(QString, text);
    QFETCH(int, n);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);
    QCOMPARE(hexOf(TextToBytes(text, n)), hexOf(bytes));
    QCOMPARE(BytesToText(bytes), readBack);

    // All FF is the empty text; NUL characters stay until CleanText.
    QCOMPARE(BytesToText(hex("FF FF FF")), QString());
    // The spaces at both ends go and the two NULs stay, because trimming stops at the first
    // character that is not a space, counted from either end.
    const QString withNul = BytesToText(hex("20 41 00 00 20"));
    QCOMPARE(withNul, QString("A") + QChar(0) + QChar(0));
    QCOMPARE(CleanText(withNul), QString("A"));
}

// The width of a field counts bytes, not characters: two Chinese characters fill four bytes and
// leave room for two spaces in a field of six.
void TestCodecs::doubleByteTexts()
{
    SetRegisterCodePage("windows-936");
    const QString zhongwen = QString::fromUtf8("中文");
    QCOMPARE(hexOf(TextToBytes(zhongwen, 6)), hexOf(hex("D6 D0 CE C4 20 20")));
    // Cut inside the second character: the register gets the half byte.
    QCOMPARE(hexOf(TextToBytes(zhongwen, 3)), hexOf(hex("D6 D0 CE")));
    // This read must come right before the one of 41 42. It ends on the lead byte CE, and a
    // decoder that kept it would join it with 41 into one character and lose the "A".
    QCOMPARE(BytesToText(hex("D6 D0 CE")), QString::fromUtf8("中"));
    // A cut character does not leak into the next field read.
    QCOMPARE(BytesToText(hex("41 42")), QString("AB"));
    QCOMPARE(BytesToText(hex("D6 D0 CE C4 20 20")), zhongwen);
}

void TestCodecs::cleanTextRemovesWhatFFBecomes_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::newRow("1252") << "windows-1252";
    QTest::newRow("936") << "windows-936";
    QTest::newRow("950") << "windows-950";
    QTest::newRow("1251") << "windows-1251";
}

// The byte FF decodes differently by code page, for example to ÿ in 1252 and я in 1251, so what
// CleanText removes has to follow the page now set.
void TestCodecs::cleanTextRemovesWhatFFBecomes()
{
    QFETCH(QString, codePage);
    SetRegisterCodePage(codePage);
    const QString ff = BytesToText(hex("41 FF 00 42 20"));
    QVERIFY(!ff.isEmpty());
    QCOMPARE(CleanText(ff), QString("AB"));
    // Spaces are trimmed as well as the FF text removed, including the space in front of it.
    QCOMPARE(CleanText(QString(" ") + RegisterFFText() + "x "), QString("x"));
}

void TestCodecs::unmappableCharacterBecomesQuestionMark()
{
    // The '?' takes one byte of the field, so "A?B" is three bytes and one space fills the fourth.
    QCOMPARE(hexOf(TextToBytes(QString::fromUtf8("A中B"), 4)), hexOf(hex("41 3F 42 20")));
}

// The text mixes Thai, Hebrew and Chinese, so every page in the table lacks at least one of its
// characters. Those it has must keep their own bytes: 874 writes the Thai letter as A1 and 1255
// the Hebrew one as E0.
void TestCodecs::unmappableCharacterBecomesQuestionMarkInEveryCodePage_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // One '?' per missing character, whatever the converter writes for it:
    // 932 would write the pair FC FC, which also costs a byte of the field.
    const QString thaiAlefHan = QString::fromUtf8("A\u0E01\u05D0\u4E2DB");
    QTest::newRow("932") << "windows-932" << thaiAlefHan << hex("41 3F 3F 92 86 42");
    QTest::newRow("936") << "windows-936" << thaiAlefHan << hex("41 3F 3F D6 D0 42");
    QTest::newRow("950") << "windows-950" << thaiAlefHan << hex("41 3F 3F A4 A4 42");
    QTest::newRow("874") << "windows-874" << thaiAlefHan << hex("41 A1 3F 3F 42");
    QTest::newRow("1255") << "windows-1255" << thaiAlefHan << hex("41 3F E0 3F 42");
    // The emoji is two UTF-16 units but one character, so it gives one '?', not two.
    QTest::newRow("932 emoji") << "windows-932" << QString::fromUtf8("\U0001F600\u4E2D") << hex("3F 92 86");
    // A control character 1A in the text is kept, while the Chinese character beside it becomes
    // 3F. Turning every 1A in the converter's output into '?' would therefore be wrong.
    QTest::newRow("1252 control 1A kept") << "windows-1252" << QString::fromUtf8("\u001A\u4E2D") << hex("1A 3F");
}

void TestCodecs::unmappableCharacterBecomesQuestionMarkInEveryCodePage()
{
    QFETCH(QString, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    SetRegisterCodePage(codePage);
    // Starts false, so the true checked below must have been set by the call.
    bool lost = false;
    QCOMPARE(hexOf(ToRegisterBytes(text, &lost)), hexOf(bytes));
    QVERIFY(lost);
    QCOMPARE(hexOf(TextToBytes(text, bytes.size() + 1)), hexOf(bytes + ' '));
}

// An empty array counts as blank, and a single byte other than FF makes the field not blank.
// ReverseText swaps characters and not UTF-16 units; otherwise the emoji's surrogate pair would
// come out in the wrong order.
void TestCodecs::blankAndReverse()
{
    QVERIFY(IsBlankBytes(QByteArray()));
    QVERIFY(IsBlankBytes(hex("FF FF")));
    QVERIFY(!IsBlankBytes(hex("FF FE")));
    QCOMPARE(ReverseText(u"1234"), QString("4321"));
    QCOMPARE(ReverseText(u""), QString());
    QCOMPARE(ReverseText(QString::fromUtf8("a😀b")), QString::fromUtf8("b😀a"));
}

// The word holds the year from bit 20, the month from 16, the day from 11, the hour from 6 and the
// minute below. 0x7D9A8B05 splits into 2009, 10, 17, 12 and 5. The text has no leading zeros, so
// 12:05 shows as 12:5.
void TestCodecs::packedTime_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("packedFrom");  // "yyyymmddhhmm" that packs to the bytes, or empty

    // Fields out of range still give a date: month 0 and day 0 become 1, and the year 0 is shown
    // as 2046. Such a text does not lead back to the same bytes, so this row and the month 13 row
    // are only decoded.
    QTest::newRow("zero") << hex("00 00 00 00") << "2046-1-1 0:0" << "";
    QTest::newRow("2009-10-17 12:05") << hex("05 8B 9A 7D") << "2009-10-17 12:5" << "200910171205";
    QTest::newRow("2009-10-17 14:35") << hex("A3 8B 9A 7D") << "2009-10-17 14:35" << "200910171435";
    QTest::newRow("month 13 becomes 1") << ValueToBytes((2010 << 20) | (13 << 16) | (5 << 11), 4, 0, false)
                                        << "2010-1-5 0:0" << "";
    // 4095 fills all 12 bits of the year and makes the qint32 negative, so the year must be taken
    // out without its sign.
    QTest::newRow("year 4095") << ValueToBytes(qint32(quint32(4095) << 20 | (12 << 16) | (31 << 11) | (23 << 6) | 59), 4, 0, false)
                               << "4095-12-31 23:59" << "409512312359";
}

void TestCodecs::packedTime()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, packedFrom);
    // BytesToValue returns a double, which holds every 32-bit integer exactly, so no bit of the
    // word is lost on the way.
    const qint32 word = qint32(qint64(BytesToValue(bytes, 0, false, 0)));
    QCOMPARE(PackedTimeToText(word), text);
    if (!packedFrom.isEmpty())
        QCOMPARE(hexOf(ValueToBytes(TextToPackedTime(packedFrom), 4, 0, false)), hexOf(bytes));
}

// The parts are added up in place without masking: 64 minutes is bit 6, the lowest bit of the
// hour, so 11:64 packs to the same word as 12:00.
void TestCodecs::textToPackedTimeSpills()
{
    // Not limited to its bits: minute 64 carries into the hour.
    QCOMPARE(TextToPackedTime(u"200910171164"), TextToPackedTime(u"200910171200"));
    // A year of 2048 or later makes the word negative.
    QVERIFY(TextToPackedTime(u"204801010000") < 0);
    // A year that is not a number counts as 0, while the month and day after it are still packed.
    QCOMPARE(TextToPackedTime(u"20xx01010000"), qint32((1 << 16) | (1 << 11)));
}

// The language decides first, and the region or script where one language uses several pages:
// zh_CN is 936 but zh_TW is 950. 0 means that the locale gives no answer, and FirstCodePage then
// goes by the interface language.
void TestCodecs::codePageForLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("codePage");
    QTest::newRow("zh_CN") << "zh_CN" << 936;
    QTest::newRow("zh_SG") << "zh_SG" << 936;
    QTest::newRow("zh_TW") << "zh_TW" << 950;
    QTest::newRow("zh_HK") << "zh_HK" << 950;
    QTest::newRow("zh_MO") << "zh_MO" << 950;
    QTest::newRow("ja_JP") << "ja_JP" << 932;
    QTest::newRow("ko_KR") << "ko_KR" << 949;
    QTest::newRow("th_TH") << "th_TH" << 874;
    QTest::newRow("vi_VN") << "vi_VN" << 1258;
    QTest::newRow("ar_SA") << "ar_SA" << 1256;
    QTest::newRow("fa_IR") << "fa_IR" << 1256;
    QTest::newRow("ur_PK") << "ur_PK" << 1256;
    QTest::newRow("he_IL") << "he_IL" << 1255;
    QTest::newRow("el_GR") << "el_GR" << 1253;
    QTest::newRow("tr_TR") << "tr_TR" << 1254;
    QTest::newRow("az_AZ") << "az_AZ" << 1254;
    // Where the script decides.
    QTest::newRow("Serbian Cyrillic") << "sr_Cyrl_RS" << 1251;
    QTest::newRow("Serbian Latin") << "sr_Latn_RS" << 1250;
    QTest::newRow("Azerbaijani Cyrillic") << "az_Cyrl_AZ" << 1251;
    QTest::newRow("Uzbek Cyrillic") << "uz_Cyrl_UZ" << 1251;
    QTest::newRow("ru_RU") << "ru_RU" << 1251;
    QTest::newRow("uk_UA") << "uk_UA" << 1251;
    QTest::newRow("bg_BG") << "bg_BG" << 1251;
    QTest::newRow("pl_PL") << "pl_PL" << 1250;
    QTest::newRow("cs_CZ") << "cs_CZ" << 1250;
    QTest::newRow("hu_HU") << "hu_HU" << 1250;
    QTest::newRow("lt_LT") << "lt_LT" << 1257;
    QTest::newRow("lv_LV") << "lv_LV" << 1257;
    QTest::newRow("et_EE") << "et_EE" << 1257;
    // No code page of their own: the interface language decides.
    QTest::newRow("en_US") << "en_US" << 0;
    QTest::newRow("fr_FR") << "fr_FR" << 0;
    QTest::newRow("C") << "C" << 0;
}

void TestCodecs::codePageForLocale()
{
    QFETCH(QString, locale);
    QFETCH(int, codePage);
    QCOMPARE(LocaleCodePage(QLocale(locale)), codePage);
}

// Each row uses a character whose bytes point to the page. The same 中 is D6 D0, A4 A4 or 92 86 in
// 936, 950 and 932, so taking one East Asian page for another would show.
void TestCodecs::codePagesResolve_data()
{
    QTest::addColumn<QString>("codePage");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("936") << "windows-936" << QString::fromUtf8("中") << hex("D6 D0");
    QTest::newRow("950") << "windows-950" << QString::fromUtf8("中") << hex("A4 A4");
    QTest::newRow("932") << "windows-932" << QString::fromUtf8("中") << hex("92 86");
    QTest::newRow("949") << "windows-949" << QString::fromUtf8("한") << hex("C7 D1");
    QTest::newRow("874") << "windows-874" << QString::fromUtf8("ก") << hex("A1");
    QTest::newRow("1258") << "windows-1258" << QString::fromUtf8("Đ") << hex("D0");
    QTest::newRow("1256") << "windows-1256" << QString::fromUtf8("ب") << hex("C8");
    QTest::newRow("1251") << "windows-1251" << QString::fromUtf8("Ж") << hex("C6");
    QTest::newRow("1250") << "windows-1250" << QString::fromUtf8("Ł") << hex("A3");
    QTest::newRow("1252") << "windows-1252" << QString::fromUtf8("€") << hex("80");
    QTest::newRow("1253") << "windows-1253" << QString::fromUtf8("Ω") << hex("D9");
    QTest::newRow("1254") << "windows-1254" << QString::fromUtf8("ğ") << hex("F0");
    QTest::newRow("1255") << "windows-1255" << QString::fromUtf8("א") << hex("E0");
    QTest::newRow("1257") << "windows-1257" << QString::fromUtf8("ą") << hex("E0");
    // An unknown name is not an error here: a usable page is set anyway, and é is E9 in it as in
    // 1252. CodePageNamed, in contrast, answers 0 for the same name.
    QTest::newRow("unknown name falls back") << "no-such-page" << QString::fromUtf8("é") << hex("E9");
}

void TestCodecs::codePagesResolve()
{
    QFETCH(QString, codePage);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    SetRegisterCodePage(codePage);
    QVERIFY(!RegisterCodePage().isEmpty());
    // Starts true, so the call has to clear it even when nothing is lost.
    bool lost = true;
    QCOMPARE(hexOf(ToRegisterBytes(text, &lost)), hexOf(bytes));
    QVERIFY(!lost);
    QCOMPARE(FromRegisterBytes(bytes), text);
}

// The locale comes first and the interface language only fills the gap: "C" with language 4 gives
// 1258, but ru_RU with language 3 stays 1251. With neither, the result is 0.
void TestCodecs::registerCodePageChoice_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("lang");
    QTest::addColumn<int>("codePage");
    // A locale without a code page of its own: the interface language decides.
    QTest::newRow("C, Simplified Chinese") << "C" << 1 << 936;
    QTest::newRow("C, Traditional Chinese") << "C" << 2 << 950;
    QTest::newRow("C, English") << "C" << 3 << 1252;
    QTest::newRow("C, Vietnamese") << "C" << 4 << 1258;
    QTest::newRow("C, Farsi") << "C" << 5 << 1256;
    QTest::newRow("C, French") << "C" << 6 << 1252;
    QTest::newRow("C, Thai") << "C" << 7 << 874;
    QTest::newRow("en_US, Vietnamese") << "en_US" << 4 << 1258;
    QTest::newRow("fr_FR, Traditional Chinese") << "fr_FR" << 2 << 950;
    QTest::newRow("C, no language") << "C" << 0 << 0;
    // A locale with its own code page keeps it whatever the language.
    QTest::newRow("zh_CN, Thai") << "zh_CN" << 7 << 936;
    QTest::newRow("vi_VN, Simplified Chinese") << "vi_VN" << 1 << 1258;
    QTest::newRow("ru_RU, English") << "ru_RU" << 3 << 1251;
}

void TestCodecs::registerCodePageChoice()
{
    QFETCH(QString, locale);
    QFETCH(int, lang);
    QFETCH(int, codePage);
    QCOMPARE(FirstCodePage(QLocale(locale), lang), codePage);
}

// A bare number, the prefixes "windows-" and "cp" and a few names are accepted, whatever their
// letter case and with spaces around them. Everything else gives 0.
void TestCodecs::codePageNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("codePage");  // 0: refused
    QTest::newRow("number") << "1258" << 1258;
    QTest::newRow("windows name") << "windows-1258" << 1258;
    QTest::newRow("letter case and spaces") << " Windows-874 " << 874;
    QTest::newRow("cp name") << "CP950" << 950;
    QTest::newRow("GBK") << " GBK " << 936;
    QTest::newRow("Big5") << "big5" << 950;
    QTest::newRow("Japanese") << "932" << 932;
    QTest::newRow("Baltic") << "cp1257" << 1257;
    // Unicode encodings, by name and by their Windows numbers.
    QTest::newRow("UTF-8") << "UTF-8" << 0;
    QTest::newRow("utf8") << "utf8" << 0;
    QTest::newRow("UTF-16") << "UTF-16" << 0;
    QTest::newRow("UTF-16LE") << "UTF-16LE" << 0;
    QTest::newRow("UTF-32") << "UTF-32" << 0;
    QTest::newRow("65001") << "65001" << 0;
    QTest::newRow("windows-1200") << "windows-1200" << 0;
    QTest::newRow("12000") << "12000" << 0;
    // Names of no code page the register's texts can use.
    QTest::newRow("unknown name") << "no-such-page" << 0;
    QTest::newRow("Latin-1") << "ISO-8859-1" << 0;
    QTest::newRow("DOS page") << "437" << 0;
    // QString::toInt would read "+936" as 936, so a numeric conversion alone is not a sufficient
    // check.
    QTest::newRow("sign") << "+936" << 0;
    QTest::newRow("number in a word") << "936x" << 0;
    QTest::newRow("bare prefix") << "windows-" << 0;
}

// What QEV_CODEPAGE and a stored setting may name.
void TestCodecs::codePageNames()
{
    // The result is either 0 or a number found in KnownCodePages(), which is what makes the DOS
    // page 437 refused although it is a real code page.
    QFETCH(QString, name);
    QFETCH(int, codePage);
    QCOMPARE(CodePageNamed(name), codePage);
    if (codePage)
        QVERIFY(KnownCodePages().contains(codePage));
}

// 1258 stores many accented vowels as a base letter followed by a tone mark: ở is F5 (ơ) and D2
// (hook above). Such letters take two bytes of a field, while á has its own code, E1, and takes
// one.
void TestCodecs::vietnameseToneMarks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readBack");
    const QString pho = QString::fromUtf8("Phở bò tái");
    // ở = ơ + hook above, ò = o + grave: 1258 has neither as one character.
    QTest::newRow("Phở bò tái") << pho << hex("50 68 F5 D2 20 62 6F CC 20 74 E1 69") << pho;
    // Only the tone is split off. ậ becomes â (E2) and dot below (F2), because â is a letter of
    // 1258 and must not be broken down to a plain "a".
    QTest::newRow("vowel mark kept, tone split") << QString::fromUtf8("ậ Ữ") << hex("E2 F2 20 DD DE")
                                                 << QString::fromUtf8("ậ Ữ");
    // Input may come already split into letters and marks. It is written like the composed form,
    // with é as the single byte E9, and reads back composed, so the text returned can differ from
    // the one given in its code points.
    QTest::newRow("decomposed input") << QString::fromUtf8("e\u0301o\u031B\u0303") << hex("E9 F5 DE")
                                      << QString::fromUtf8("éỡ");
    QTest::newRow("đồng") << QString::fromUtf8("Đồng đ") << hex("D0 F4 CC 6E 67 20 F0")
                          << QString::fromUtf8("Đồng đ");
}

// Splitting off a tone mark must not count as a loss, since reading joins it again. `lost` starts
// true so that the call has to clear it.
void TestCodecs::vietnameseToneMarks()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);
    SetRegisterCodePage("windows-1258");
    bool lost = true;
    QCOMPARE(hexOf(ToRegisterBytes(text, &lost)), hexOf(bytes));
    QVERIFY(!lost);
    QCOMPARE(FromRegisterBytes(bytes), readBack);
    QCOMPARE(BytesToText(bytes + "  "), readBack);
    // Characters 1258 lacks altogether still become '?'.
    QCOMPARE(hexOf(ToRegisterBytes(QString::fromUtf8("ở中"), &lost)), hexOf(hex("F5 D2 3F")));
    QVERIFY(lost);
}

// A Farsi yeh changes without a report: U+06CC is sent as ED and reads back as U+064A. Comparing a
// text with what comes back from the register can therefore differ even when `lost` is false.
void TestCodecs::farsiLetters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("readBack");
    QTest::addColumn<bool>("lost");
    // 1256 has the Arabic yeh (U+064A) but not the Farsi one (U+06CC): it goes
    // as the Arabic yeh, as the system conversion writes it, and nothing
    // counts as lost.
    QTest::newRow("Farsi yeh") << QString::fromUtf8("\u067E\u0646\u06CC\u0631") << hex("81 E4 ED D1")
                               << QString::fromUtf8("\u067E\u0646\u064A\u0631") << false;
    // Keheh and gaf are letters of 1256.
    QTest::newRow("keheh and gaf") << QString::fromUtf8("\u06A9\u06CC\u06A9 \u06AF") << hex("98 ED 98 20 90")
                                   << QString::fromUtf8("\u06A9\u064A\u06A9 \u06AF") << false;
    QTest::newRow("Arabic yeh") << QString::fromUtf8("\u0639\u0644\u064A") << hex("DA E1 ED")
                                << QString::fromUtf8("\u0639\u0644\u064A") << false;
    // Farsi digits have no place in 1256: still lost, the yeh still kept.
    QTest::newRow("Farsi digit lost") << QString::fromUtf8("\u06CC\u06F2") << hex("ED 3F")
                                      << QString::fromUtf8("\u064A?") << true;
}

void TestCodecs::farsiLetters()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, readBack);
    QFETCH(bool, lost);
    SetRegisterCodePage("windows-1256");
    // Starts as the opposite of the expected answer, so both true and false must really be written
    // by the call.
    bool wasLost = !lost;
    QCOMPARE(hexOf(ToRegisterBytes(text, &wasLost)), hexOf(bytes));
    QCOMPARE(wasLost, lost);
    QCOMPARE(FromRegisterBytes(bytes), readBack);
    // Set back again, or the result of ToRegisterBytes would stand in for a flag that TextToBytes
    // failed to set.
    wasLost = !lost;
    QCOMPARE(hexOf(TextToBytes(text, bytes.size() + 1, &wasLost)), hexOf(bytes + ' '));
    QCOMPARE(wasLost, lost);
    QCOMPARE(BytesToText(bytes + "  "), readBack);
}

// Starts the tests with a QCoreApplication, so no display is needed. The .moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCodecs)
#include "tst_codecs.moc"

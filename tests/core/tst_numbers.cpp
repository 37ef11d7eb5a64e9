// The one rounding rule of amounts and the one reader of the price decimals.

#include "core/Database.h"
#include "core/Errors.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/PriceDecimals.h"
#include "support/TestEnv.h"

#include <QRegularExpression>
#include <QtTest>
#include <cmath>
#include <limits>

// Several functions round amounts: for display, for the wire, and to see whether a value fits its
// field. These tests hold them to one rule, so that an amount cannot be shown one way and sent
// another.
class TstNumbers : public QObject {
    Q_OBJECT
private slots:
    void rounding_data();
    void rounding();
    void fitsFieldAgreesWithRounding();
    void priceDecimals_data();
    void priceDecimals();
    void priceDecimalsWithoutRow();
    void countsReadRightForOne_data();
    void countsReadRightForOne();
};

// With one or more decimals a half goes away from zero; with none it goes to the even neighbour.
// The shown text carries the sign, the scaled number does not.
void TstNumbers::rounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("scaled");  // |value| * 10^decimals as the wire takes it
    // Doubles a hair below the half they stand for.
    QTest::newRow("1.005") << 1.005 << 2 << "1.01" << 101.0;
    QTest::newRow("2.675") << 2.675 << 2 << "2.68" << 268.0;
    // Close to the half but truly below it, so the allowance for inexact doubles must stay small.
    QTest::newRow("1.0049") << 1.0049 << 2 << "1.00" << 100.0;
    QTest::newRow("-1.005") << -1.005 << 2 << "-1.01" << 101.0;
    // 0.125 is exact as a double, so this is a real half: it goes up to 0.13, where rounding to
    // even would give 0.12.
    QTest::newRow("0.125 at 2") << 0.125 << 2 << "0.13" << 13.0;
    QTest::newRow("1.0005 at 3") << 1.0005 << 3 << "1.001" << 1001.0;
    // The half in the first kept digit.
    QTest::newRow("0.005 at 2") << 0.005 << 2 << "0.01" << 1.0;
    QTest::newRow("-0.005 at 2") << -0.005 << 2 << "-0.01" << 1.0;
    QTest::newRow("0.05 at 1") << 0.05 << 1 << "0.1" << 1.0;
    QTest::newRow("0.0005 at 3") << 0.0005 << 3 << "0.001" << 1.0;
    QTest::newRow("0.0049 at 2") << 0.0049 << 2 << "0.00" << 0.0;
    // Whole numbers: halves to even.
    QTest::newRow("2.5 at 0") << 2.5 << 0 << "2" << 2.0;
    QTest::newRow("1.5 at 0") << 1.5 << 0 << "2" << 2.0;
    QTest::newRow("-2.5 at 0") << -2.5 << 0 << "-2" << 2.0;
    QTest::newRow("-1.5 at 0") << -1.5 << 0 << "-2" << 2.0;
    QTest::newRow("0.5 at 0") << 0.5 << 0 << "0" << 0.0;
    // Rounds to zero and must lose its sign, or "-0" would be shown.
    QTest::newRow("-0.5 at 0") << -0.5 << 0 << "0" << 0.0;
    QTest::newRow("3.5 at 0") << 3.5 << 0 << "4" << 4.0;
    QTest::newRow("2.5000001 at 0") << 2.5000001 << 0 << "3" << 3.0;
    QTest::newRow("2.4999999 at 0") << 2.4999999 << 0 << "2" << 2.0;
    QTest::newRow("0.5000001 at 0") << 0.5000001 << 0 << "1" << 1.0;
    QTest::newRow("100000.5 at 0") << 100000.5 << 0 << "100000" << 100000.0;
    QTest::newRow("2.25 at 1") << 2.25 << 1 << "2.3" << 23.0;
    QTest::newRow("0.49999 at 0") << 0.49999 << 0 << "0" << 0.0;
    QTest::newRow("no minus zero") << -0.004 << 2 << "0.00" << 0.0;
    // Scaled this is 2147483648, one more than a signed 4-byte integer holds, so the result must
    // not pass through one.
    QTest::newRow("large") << 21474836.475 << 2 << "21474836.48" << 2147483648.0;
    QTest::newRow("9 decimals") << 0.1234567895 << 9 << "0.123456790" << 123456790.0;
}

void TstNumbers::rounding()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, shown);
    QFETCH(double, scaled);
    QCOMPARE(FormatAmount(value, decimals), shown);
    QCOMPARE(FixedNumber(QVariant(value), decimals), shown);
    QCOMPARE(ScaledDigits(std::fabs(value), decimals), scaled);
    // Rounding first and formatting after gives the same text, so an amount already rounded does
    // not shift again.
    QCOMPARE(FormatAmount(RoundDecimal(value, decimals), decimals), shown);
}

void TstNumbers::fitsFieldAgreesWithRounding()
{
    // The largest 4-byte field at 2 decimals: 21474836.47; .475 rounds past it.
    QVERIFY(FitsField(21474836.47, 2, 4));
    // Rounds down to 21474836.47, which is 2147483647 when scaled and still fits.
    QVERIFY(FitsField(21474836.474, 2, 4));
    QVERIFY(!FitsField(21474836.475, 2, 4));
    // The negative side reaches one step further, to -2147483648; the next line rounds to
    // -21474836.49 and is out.
    QVERIFY(FitsField(-21474836.48, 2, 4));
    QVERIFY(!FitsField(-21474836.485, 2, 4));
    QVERIFY(!FitsField(std::numeric_limits<double>::quiet_NaN(), 2, 4));
    QVERIFY(!FitsField(std::numeric_limits<double>::infinity(), 0, 4));
    // The rounded value decides: 2.5 becomes 2, while 127.5 becomes 128 and passes the largest
    // signed byte, 127.
    QVERIFY(FitsField(2.5, 0, 1));
    QVERIFY(!FitsField(127.5, 0, 1));  // 128
}

// Whole numbers from 0 to 9 are valid, whether stored as integer, REAL or text. The decimals
// column means nothing where valid is false.
void TstNumbers::priceDecimals_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("decimals");
    QTest::newRow("0") << QVariant(0) << true << 0;
    QTest::newRow("2") << QVariant(2) << true << 2;
    QTest::newRow("9") << QVariant(9) << true << 9;
    QTest::newRow("2.0 stored as REAL") << QVariant(2.0) << true << 2;
    QTest::newRow("'3' stored as text") << QVariant("3") << true << 3;
    QTest::newRow("10") << QVariant(10) << false << 0;
    QTest::newRow("-1") << QVariant(-1) << false << 0;
    QTest::newRow("2147483647") << QVariant(2147483647) << false << 0;
    QTest::newRow("-2147483648") << QVariant(qint64(-2147483648LL)) << false << 0;
    QTest::newRow("2147480000") << QVariant(2147480000) << false << 0;
    // The low 32 bits of 2^40 are all zero, so cutting the value down to an int would turn it into
    // a valid 0.
    QTest::newRow("2^40") << QVariant(qint64(1) << 40) << false << 0;
    QTest::newRow("2.5") << QVariant(2.5) << false << 0;
    // A NULL of type int; read with toInt it would pass for 0 decimals.
    QTest::newRow("empty") << QVariant(QMetaType::fromType<int>()) << false << 0;
    QTest::newRow("blank text") << QVariant("") << false << 0;
    QTest::newRow("letters") << QVariant("two") << false << 0;
}

void TstNumbers::priceDecimals()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, valid);
    QFETCH(int, decimals);
    TestEnv env;
    db::Exec("DELETE FROM params");
    db::Exec("INSERT INTO params (PointEn) VALUES (?)", {stored});
    const PriceDecimalsSetting s = ReadPriceDecimals();
    // A bad value still counts as a row; hasRow and valid are separate answers.
    QVERIFY(s.hasRow);
    QCOMPARE(s.valid, valid);
    if (valid) {
        QCOMPARE(s.decimals, decimals);
        QCOMPARE(PriceDecimals(), decimals);
        return;
    }
    QString error;
    // PriceDecimals throws where ReadPriceDecimals only reports. If nothing is thrown, the error
    // stays empty and the checks below fail.
    try {
        PriceDecimals();
    } catch (const QevError& e) {
        error = e.description();
    }
    QCOMPARE(error, PriceDecimalsError(s));
    // Compares just the part of the message before its first %1, which is the same whatever value
    // was stored.
    QVERIFY(error.startsWith(AppMessage(MSG_PRICE_DECIMALS_BAD).section("%1", 0, 0)));
    if (!stored.isNull() && !stored.toString().isEmpty())
        QVERIFY2(error.contains(stored.toString()), qPrintable(error));
}

void TstNumbers::priceDecimalsWithoutRow()
{
    TestEnv env;
    db::Exec("DELETE FROM params");
    const PriceDecimalsSetting s = ReadPriceDecimals();
    QVERIFY(!s.hasRow);
    // No row is not an error and means 2 decimals, whereas a row with an empty value is refused.
    QVERIFY(s.valid);
    QCOMPARE(PriceDecimals(), 2);
}

void TstNumbers::countsReadRightForOne_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<int>("message");
    QTest::addColumn<QStringList>("args");  // the count first
    // The arguments stand in the order of the message's markers, so the count is not first in each
    // row.
    const QList<QPair<int, QStringList>> messages{
        {MSG_TEXT_LOST_IN_CODE_PAGE, {"1", "windows-1252"}},
        {MSG_AND_MORE, {"1"}},
        {MSG_RECORDS_NOT_STORED, {"1", "3"}},
        {MSG_PAGE_NOT_ON_REGISTER, {"1", "2"}},
        {MSG_NO_PAGE_LEFT, {"1", "2"}},
        {MSG_TOO_MANY_DECIMALS, {"Service charge", "1"}},
        {MSG_PASSWORD_DIGITS, {"Password", "1"}},
        {MSG_PRICES_WILL_BE_ROUNDED, {"1", "1"}},
    };
    for (int lang : {3, 6}) {
        for (const auto& [message, args] : messages)
            QTest::addRow("%d in %d", message, lang) << lang << message << args;
    }
}

// "1 records", "et 1 autres": a count of one reads as one.
void TstNumbers::countsReadRightForOne()
{
    QFETCH(int, lang);
    QFETCH(int, message);
    QFETCH(QStringList, args);
    TestEnv env;
    // Set before AppMessage is called, because the message is picked by the current language.
    gLang = lang;
    QString text = AppMessage(message);
    for (const QString& a : args)
        text = text.arg(a);
    // Put back before the check, since a failing QVERIFY2 leaves the function at once and the
    // language would carry over into later tests.
    gLang = 1;
    // Looks for a 1 followed by a plural, with at most one word between them, so both "1 records"
    // and "1 decimal places" are caught.
    static const QRegularExpression plural(
        "\\b1 (\\w+ )?(records|pages|items|places|digits|decimals|enregistrements|autres|décimales|chiffres)\\b");
    QVERIFY2(!plural.match(text).hasMatch(), qPrintable(text));
}

QTEST_MAIN(TstNumbers)
#include "tst_numbers.moc"

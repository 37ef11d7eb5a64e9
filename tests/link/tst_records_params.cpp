/*
 * Checks the 4096-byte parameter page, which is put together from two tables: params holds one row
 * of named values, and params_all holds a page as a list of byte numbers. A build starts from the
 * stored image, or from 0xFF without one, and writes the row's fields over it. A read stores the
 * image and replaces the params row only when gSaveParams is set. Model and version in the globals
 * choose layout A or B, and the number given to ReadLinkContext decides which of B's last fields
 * exist. These globals must be set before the build or read that depends on them.
 */
#include "RecordFixture.h"
#include "support/TestEnv.h"

#include "core/Errors.h"
#include "core/Globals.h"
#include "link/BlockStore.h"
#include "link/CodePage.h"
#include "link/ParamBlock.h"
#include "link/Records.h"
#include "link/TransferState.h"

#include <QtTest>

#include <memory>

namespace {

// A recognisable stored image: byte k is k % 251.
QByteArray patternImage()
{
    // The values run from 0 to 250, so 0xFF never occurs and cannot be mistaken for an image byte.
    // Bytes 256 apart also differ, so a copy shifted by such a step would show.
    QByteArray b(4096, '\0');
    for (int k = 0; k < 4096; ++k)
        b[k] = char(k % 251);
    return b;
}

// extra is added as text behind the page's numbers. By default it makes a list of 4097 values, the
// same length as a page stored by a read.
void storeImage(const QByteArray& page, const QString& extra = QString(",7"))
{
    db::Exec("DELETE FROM params_all");
    db::Exec("INSERT INTO params_all (param_str) VALUES (?)", {linkrec::ByteListText(page) + extra});
}

// A full params row as the parameter editor writes it.
QVariantMap editorRow()
{
    // The map holds 78 columns, the full width of a params row as readDefaults and roundTrip count
    // it.
    QVariantMap m;
    const QStringList ints{"Language", "MachineNumber", "PassWordEn", "CashierTotal", "SaleTotal", "NoteHeadEn",
                           "NoteEndEn", "NotePrint", "TaxItem", "PortA", "PortB", "TaxPrintEn", "ModeSelect0",
                           "ModeSelect1", "ModeSelect2", "PointEn", "RoundingMethod", "RoundPosition", "PrintDensity",
                           "ServiceChargeEn", "OtherSetting"};
    // Rising numbers give the whole-number columns different values at first, so that two fields
    // changed over would be noticed. The lines below then replace those that need a value of their
    // own.
    int n = 1;
    for (const QString& c : ints)
        m[c] = n++;
    // A mode is one bit in the page, so only 0 and 1 can come back from it.
    m["ModeSelect0"] = 1;
    m["ModeSelect1"] = 0;
    m["ModeSelect2"] = 1;
    m["PointEn"] = 2;
    m["NotePrint"] = -5;
    for (int k = 3; k <= 6; ++k) {
        m[QString("PayWay%1NativeCurrency").arg(k)] = 100 + k;
        m[QString("PayWay%1ForeignCurrency").arg(k)] = 200 + k;
        m[QString("Price%1").arg(k)] = QString("Way %1").arg(k);
    }
    for (int k = 1; k <= 9; ++k) {
        m[QString("NoteHead%1").arg(k)] = QString("Header line %1").arg(k);
        m[QString("NoteEnd%1").arg(k)] = QString("Footer line %1").arg(k);
    }
    for (int k = 1; k <= 6; ++k)
        m[QString("UserNameAndAddress%1").arg(k)] = QString("Shop line %1").arg(k);
    for (int k = 1; k <= 8; ++k)
        m[QString("Taste%1").arg(k)] = QString("Taste %1").arg(k);
    m["TaxDefaultValue"] = 5.0;
    m["MemberScoreRule"] = 1.5;
    // Sent as thousandths, 125, so three decimals survive. The tax value above is sent in
    // hundredths, 5.0 as 500.
    m["ServiceChargeValue"] = 0.125;
    m["ManagerPwd"] = "1234";
    m["InStoreCode"] = "0123012301";
    m["UART_BPS"] = 57600;
    m["RegNo"] = "REG-0001";
    m["FiscalInfo"] = "Fiscal info";
    m["LocalCurrencyAbbr"] = "EU";
    m["Discount1Name"] = "Disc one";
    m["Discount2Name"] = "Disc two";
    m["ServiceCharge1Name"] = "Serv one";
    m["ServiceCharge2Name"] = "Serv two";
    return m;
}

// Deletes first, so the table ends with exactly one row. Columns missing from the map are not
// named in the INSERT.
void storeParams(const QVariantMap& m)
{
    db::Exec("DELETE FROM params");
    QStringList cols;
    QVariantList values;
    for (auto it = m.begin(); it != m.end(); ++it) {
        // Names and values are collected in the same pass over the map, which keeps each
        // placeholder beside its column. The quotes make the name an SQL identifier.
        cols << "\"" + it.key() + "\"";
        values << it.value();
    }
    db::Exec("INSERT INTO params (" + cols.join(',') + ") VALUES (" + QString("?,").repeated(cols.size()).chopped(1)
                 + ")",
             values);
}

// Gives an empty map when the table has no row, and looks at the first row only.
QVariantMap paramsRow()
{
    QVariantMap m;
    QSqlQuery q = db::Query("SELECT * FROM params");
    if (q.next()) {
        for (int i = 0; i < q.record().count(); ++i)
            m[q.record().fieldName(i)] = q.value(i);
    }
    return m;
}

// The width is the caller's, 10 for a way name or 20 for RegNo, and the text must not be longer.
// Latin-1 is enough for the plain letters used here.
QByteArray text42(const QString& s, int width)
{
    QByteArray b = s.toLatin1();
    b.append(QByteArray(width - b.size(), ' '));
    return b;
}

// The firmware goes with each build and read (ReadLinkContext), as a
// window hands it in.
void setRegister(const QString& model, int version)
{
    // The two belong together: version 100319 means layout A for one model and layout B for
    // another.
    gQevType = model;
    gRegisterVersion = version;
}

} // namespace

// Several tests change global settings, so a test that depends on the model, the version or
// gSaveParams sets it itself before the call.
class TestParamBlock : public RecordTest {
    Q_OBJECT

private slots:

    void layoutChoice_data();
    void layoutChoice();
    void keptBytes_data();
    void keptBytes();
    void fieldPlaces_data();
    void fieldPlaces();
    void moduleMask_data();
    void moduleMask();
    void doubleByteTextCutAtWidth();
    void noImageNoRow();
    void unconvertibleValuesStopTheBuild_data();
    void unconvertibleValuesStopTheBuild();
    void readWithoutSaveKeepsParams();
    void readDefaults();
    void readFields_data();
    void readFields();
    void roundTrip_data();
    void roundTrip();
    void failedStoreChangesNothing();
    void checkBaudRate_data();
    void checkBaudRate();
};

void TestParamBlock::layoutChoice_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("layoutA");
    QTest::newRow("1200 one below") << "QEV1200" << 100319 << true;
    // For QEV1200, layout A holds below 100320 and above 100400, while both limits and what lies
    // between them use layout B. Other models use B at any version tried here.
    QTest::newRow("1200 one above") << "QEV1200" << 100401 << true;
    QTest::newRow("1200 at 100320") << "QEV1200" << 100320 << false;
    QTest::newRow("1200 at 100360") << "QEV1200" << 100360 << false;
    QTest::newRow("1200 at 100400") << "QEV1200" << 100400 << false;
    QTest::newRow("2000 below") << "QEV2000" << 100319 << false;
    QTest::newRow("4000 above") << "QEV4000" << 100500 << false;
    QTest::newRow("case counts") << "qev1200" << 100319 << false;
}

void TestParamBlock::layoutChoice()
{
    QFETCH(QString, model);
    QFETCH(int, version);
    QFETCH(bool, layoutA);
    QCOMPARE(UsesParamLayoutA(model, version), layoutA);
}

void TestParamBlock::keptBytes_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("ver");
    // Pairs of first and last byte, both included. The bytes outside these ranges belong to fields
    // the build writes.
    QTest::addColumn<QList<int>>("kept");  // first, last, first, last, ...
    // In layout A the fields end at byte 1271 whatever number the context has; 322 adds nothing
    // here.
    QTest::newRow("A") << "QEV1200" << 100319 << 322
                       << QList<int>{0, 7, 16, 19, 76, 83, 132, 143, 156, 279, 671, 701, 1272, 4095};
    QTest::newRow("B 320") << "QEV2000" << 100320 << 320
                           << QList<int>{0, 7, 16, 19, 76, 83, 132, 143, 156, 279, 1373, 1403, 1512, 4095};
    // The last range starts later as B grows: 321 adds bytes 1512 to 1553, a text of 40 and a
    // currency of 2, and 322 adds four names of 11 bytes up to 1597.
    QTest::newRow("B 321") << "QEV2000" << 100321 << 321
                           << QList<int>{0, 7, 16, 19, 76, 83, 132, 143, 156, 279, 1373, 1403, 1554, 4095};
    QTest::newRow("B 322") << "QEV1200" << 100322 << 322
                           << QList<int>{0, 7, 16, 19, 76, 83, 132, 143, 156, 279, 1373, 1403, 1598, 4095};
}

void TestParamBlock::keptBytes()
{
    QFETCH(QString, model);
    QFETCH(int, version);
    QFETCH(int, ver);
    QFETCH(QList<int>, kept);
    setRegister(model, version);
    const QByteArray image = patternImage();
    storeImage(image);
    storeParams(editorRow());
    const QByteArray page = BuildBlock(CMD_PARAMS, 0, ReadLinkContext(ver));
    QCOMPARE(page.size(), 4096);
    QVector<bool> isKept(4096, false);
    for (int i = 0; i < kept.size(); i += 2) {
        for (int k = kept[i]; k <= kept[i + 1]; ++k)
            isKept[k] = true;
    }
    for (int k = 0; k < 4096; ++k) {
        if (isKept[k])
            QVERIFY2(page[k] == image[k], qPrintable(QString("byte %1 was written").arg(k)));
    }
    // With no image the kept bytes go out as 0xFF.
    db::Exec("DELETE FROM params_all");
    // Same row, no image: written bytes must not change, which proves that no field takes part of
    // its value from the old image.
    const QByteArray fresh = BuildBlock(CMD_PARAMS, 0, ReadLinkContext(ver));
    for (int k = 0; k < 4096; ++k) {
        if (isKept[k])
            QVERIFY2(quint8(fresh[k]) == 0xFF, qPrintable(QString("byte %1").arg(k)));
        else
            QVERIFY2(fresh[k] == page[k], qPrintable(QString("byte %1").arg(k)));
    }
}

void TestParamBlock::fieldPlaces_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("ver");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");

    // The percentage goes out in hundredths: 5 becomes 500, which is 0x01F4.
    QTest::newRow("tax 5 percent") << "QEV2000" << 320 << "TaxDefaultValue" << QVariant(5) << 92 << hex("F4 01 00 00");
    // This value is stored as a fraction and sent in thousandths: 0.125 becomes 125 (0x7D).
    QTest::newRow("service charge 12.5 percent") << "QEV2000" << 320 << "ServiceChargeValue" << QVariant(0.125) << 148
                                                 << hex("7D 00 00 00");
    QTest::newRow("serial rate") << "QEV2000" << 320 << "UART_BPS" << QVariant(57600) << 152 << hex("00 E1 00 00");
    QTest::newRow("negative number") << "QEV2000" << 320 << "NotePrint" << QVariant(-5) << 60 << hex("FB FF FF FF");
    QTest::newRow("B header 1 whole with NUL")
        << "QEV2000" << 320 << "NoteHead1" << QVariant(QString(42, 'H')) << 280 << QByteArray(42, 'H') + hex("00");
    // In layout B a header takes 42 bytes and a NUL, so header 9 starts at 280 + 8 * 43 = 624 and
    // footer 1 follows at 667.
    QTest::newRow("B header 9 padded") << "QEV2000" << 320 << "NoteHead9" << QVariant("Hi") << 624
                                       << text42("Hi", 42) + hex("00");
    QTest::newRow("B long header cut") << "QEV2000" << 320 << "NoteEnd1" << QVariant(QString(50, 'x')) << 667
                                       << QByteArray(42, 'x') + hex("00");
    QTest::newRow("B address 6") << "QEV2000" << 320 << "UserNameAndAddress6" << QVariant("Shop") << 1269
                                 << text42("Shop", 42) + hex("00");
    QTest::newRow("B way 6 name") << "QEV2000" << 320 << "Price6" << QVariant("Card") << 1345
                                  << text42("Card", 10) + hex("00");
    // The characters go out last first, then spaces up to six, then the NUL. The padding is added
    // after the reversal and so stays at the end.
    QTest::newRow("B manager password reversed") << "QEV2000" << 320 << "ManagerPwd" << QVariant("1234") << 1356
                                                 << hex("34 33 32 31 20 20 00");
    // The digits go out as numbers 0 to 9, not as characters, and the last digit comes first.
    QTest::newRow("B in-store code last first") << "QEV2000" << 320 << "InStoreCode" << QVariant("0123012301")
                                                << 1363 << hex("01 00 03 02 01 00 03 02 01 00");
    // The first ten digits count and the eleventh is dropped, so the bytes equal those of the
    // ten-digit code.
    QTest::newRow("B in-store code of eleven") << "QEV2000" << 320 << "InStoreCode" << QVariant("01230123019")
                                               << 1363 << hex("01 00 03 02 01 00 03 02 01 00");
    // Tastes are 11 bytes without a closing NUL; the eighth starts at 1404 + 7 * 11 = 1481 and
    // RegNo follows directly.
    QTest::newRow("B taste 8 no NUL") << "QEV2000" << 320 << "Taste8" << QVariant("Spicy") << 1481
                                      << text42("Spicy", 11);
    QTest::newRow("B reg no") << "QEV2000" << 320 << "RegNo" << QVariant("R1") << 1492 << text42("R1", 20);
    QTest::newRow("B 321 fiscal info") << "QEV2000" << 321 << "FiscalInfo" << QVariant("F") << 1512 << text42("F", 40);
    // Two bytes are all the field has, so EUR goes out as EU.
    QTest::newRow("B 321 currency") << "QEV2000" << 321 << "LocalCurrencyAbbr" << QVariant("EUR") << 1552
                                    << QByteArray("EU");
    QTest::newRow("B 322 service charge 2") << "QEV2000" << 322 << "ServiceCharge2Name" << QVariant("S2") << 1587
                                            << text42("S2", 11);
    QTest::newRow("A header 2") << "QEV1200" << 322 << "NoteHead2" << QVariant("Hi") << 313
                                << text42("Hi", 32) + hex("00");
    // Layout A splits the headers: 1 and 2 stand at 280 and 313, and 3 to 9 come after the last
    // footer. A line takes 32 bytes and a NUL, so footer 9 at 988 puts header 3 at 1021.
    QTest::newRow("A footer 9 then header 3") << "QEV1200" << 322 << "NoteEnd9" << QVariant(QString(32, 'f')) << 988
                                              << QByteArray(32, 'f') + hex("00");
    QTest::newRow("A header 3") << "QEV1200" << 322 << "NoteHead3" << QVariant("h3") << 1021
                                << text42("h3", 32) + hex("00");
    QTest::newRow("A header 9 NUL at 1251") << "QEV1200" << 322 << "NoteHead9" << QVariant("h9") << 1219
                                            << text42("h9", 32) + hex("00");
    // The text may fill all 20 bytes, since this field has no NUL of its own.
    QTest::newRow("A reg no 1252 to 1271") << "QEV1200" << 322 << "RegNo" << QVariant(QString(20, 'r')) << 1252
                                           << QByteArray(20, 'r');
    QTest::newRow("A manager password") << "QEV1200" << 322 << "ManagerPwd" << QVariant("123456") << 654
                                        << hex("36 35 34 33 32 31 00");
    QTest::newRow("A in-store code") << "QEV1200" << 322 << "InStoreCode" << QVariant("9876543210") << 661
                                     << hex("00 01 02 03 04 05 06 07 08 09");
    QTest::newRow("A taste 1") << "QEV1200" << 322 << "Taste1" << QVariant("T") << 702 << text42("T", 11);
    QTest::newRow("A way 3 name") << "QEV1200" << 322 << "Price3" << QVariant("Cash") << 610
                                  << text42("Cash", 10) + hex("00");
}

void TestParamBlock::fieldPlaces()
{
    QFETCH(QString, model);
    QFETCH(int, ver);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    // 100500 gives layout A for QEV1200. Its 100000 + ver would be 100322, which lies in the range
    // that uses layout B.
    setRegister(model, model == "QEV1200" ? 100500 : 100000 + ver);
    storeImage(patternImage());
    QVariantMap row = editorRow();
    row[column] = value;
    storeParams(row);
    const QByteArray page = BuildBlock(CMD_PARAMS, 0, ReadLinkContext(ver));
    QCOMPARE(hexOf(page.mid(offset, bytes.size())), hexOf(bytes));
}

void TestParamBlock::moduleMask_data()
{
    QTest::addColumn<QVariantList>("modes");
    QTest::addColumn<QByteArray>("bytes");
    // A set bit switches a mode off, so the mask is the reverse of the columns: ModeSelect0 is bit
    // 0, ModeSelect1 bit 1 and ModeSelect2 bit 2.
    QTest::newRow("all on") << QVariantList{1, 1, 1} << hex("00 00 00 00");
    QTest::newRow("all off") << QVariantList{0, 0, 0} << hex("07 00 00 00");
    QTest::newRow("catering off") << QVariantList{1, 0, 1} << hex("02 00 00 00");
    // An empty mode column does not stop the build, unlike the empty PortA in
    // unconvertibleValuesStopTheBuild.
    QTest::newRow("empty counts as on") << QVariantList{QVariant(), 0, QVariant()} << hex("02 00 00 00");
}

void TestParamBlock::moduleMask()
{
    QFETCH(QVariantList, modes);
    QFETCH(QByteArray, bytes);
    storeImage(patternImage());
    QVariantMap row = editorRow();
    for (int k = 0; k < 3; ++k)
        row[QString("ModeSelect%1").arg(k)] = modes[k];
    storeParams(row);
    QCOMPARE(hexOf(BuildBlock(CMD_PARAMS, 0).mid(12, 4)), hexOf(bytes));
}

void TestParamBlock::doubleByteTextCutAtWidth()
{
    SetRegisterCodePage("windows-936");
    storeImage(patternImage());
    QVariantMap row = editorRow();
    // The cut goes by bytes, not characters. A and 20 characters fill 41 bytes, so only the first
    // byte of the last character (D6) fits before the NUL at byte 42.
    row["NoteHead1"] = QString("A") + QString::fromUtf8("中").repeated(21);  // 43 bytes
    storeParams(row);
    const QByteArray page = BuildBlock(CMD_PARAMS, 0);
    // Set back before the comparison, because a failing QCOMPARE leaves the function at once and
    // the code page would stay for later tests.
    SetRegisterCodePage("windows-1252");
    QCOMPARE(hexOf(page.mid(280, 43)), hexOf(QByteArray("A") + hex("D6 D0").repeated(20) + hex("D6 00")));
}

void TestParamBlock::noImageNoRow()
{
    // With neither table filled the page is the empty one, and no error is raised for the missing
    // row.
    QVERIFY(BuildBlock(CMD_PARAMS, 0) == emptyBlock());
    const QByteArray image = patternImage();
    storeImage(image);
    // Without a params row the register gets its own page back; the stored
    // checksum never reaches the page.
    QVERIFY(BuildBlock(CMD_PARAMS, 0) == image);
}

void TestParamBlock::unconvertibleValuesStopTheBuild_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty number") << "PortA" << QVariant() << "Parameters: PortA has no value";
    QTest::newRow("empty text") << "NoteHead4" << QVariant() << "Parameters: NoteHead4 has no value";
    // A code that is too short is refused, while one that is too long is cut to ten digits.
    QTest::newRow("short in-store code") << "InStoreCode" << QVariant("012")
                                         << "Parameters: InStoreCode '012' has fewer than ten digits";
    QTest::newRow("letter in in-store code") << "InStoreCode" << QVariant("01230a2301")
                                             << "Parameters: InStoreCode '01230a2301' holds a character that is not a digit";
    // The password is refused when it is too long, where header and footer lines are simply cut.
    QTest::newRow("password too long") << "ManagerPwd" << QVariant("1234567")
                                       << "Parameters: ManagerPwd is longer than 6 characters";
    // Passed as a double because 3000000000 is above 2147483647, the largest value of the
    // four-byte signed field.
    QTest::newRow("number too large") << "MachineNumber" << QVariant(3000000000.0)
                                      << "Parameters: MachineNumber 3000000000 does not fit";
}

void TestParamBlock::unconvertibleValuesStopTheBuild()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    storeImage(patternImage());
    QVariantMap row = editorRow();
    row[column] = value;
    storeParams(row);
    try {
        BuildBlock(CMD_PARAMS, 0);
        QFAIL("the page was built");
    } catch (const QevError& e) {
        QCOMPARE(e.description(), message);
    }
}

void TestParamBlock::readWithoutSaveKeepsParams()
{
    storeParams(editorRow());
    const QVariantMap before = paramsRow();
    // With saving off, the read may change only params_all; the params row must stay as the editor
    // left it.
    gSaveParams = false;
    const QByteArray image = received(patternImage(), CMD_PARAMS);
    QCOMPARE(StoreBlock(CMD_PARAMS, 0, image), QString());
    QCOMPARE(paramsRow(), before);
    const QString text = Sql("SELECT param_str FROM params_all").toString();
    // 4096 commas separate 4097 values, the page and the one byte that received() puts behind it.
    // That byte is stored too, as the check of the last value shows.
    QCOMPARE(text.count(','), 4096);
    QCOMPARE(text, linkrec::ByteListText(image));
    QVERIFY(text.endsWith("," + QString::number(quint8(image.back()))));
    QCOMPARE(Sql("SELECT count(*) FROM params_all").toInt(), 1);
}

void TestParamBlock::readDefaults()
{
    gSaveParams = true;
    // A page of 0xFF is a register with nothing set. A field then gets its default, which need not
    // be 0: 20 for CashierTotal and 115200 for the serial rate.
    QCOMPARE(StoreBlock(CMD_PARAMS, 0, received(emptyBlock())), QString());
    const QVariantMap m = paramsRow();
    QCOMPARE(m["CashierTotal"].toInt(), 20);
    QCOMPARE(m["NotePrint"].toInt(), -5);
    QCOMPARE(m["MemberScoreRule"].toDouble(), 100.0);
    for (int k = 3; k <= 6; ++k) {
        QCOMPARE(m[QString("PayWay%1NativeCurrency").arg(k)].toInt(), 1);
        QCOMPARE(m[QString("PayWay%1ForeignCurrency").arg(k)].toInt(), 1);
    }
    QCOMPARE(m["RoundPosition"].toInt(), 2);
    QCOMPARE(m["PrintDensity"].toInt(), 8);
    QCOMPARE(m["UART_BPS"].toInt(), 115200);
    // An SQL NULL would also convert to 0, so the check for null is needed to prove that a real 0
    // was stored. The modes are 0 because the mask has all bits set, which means off.
    for (const char* zero : {"Language", "MachineNumber", "PassWordEn", "SaleTotal", "NoteHeadEn", "NoteEndEn",
                             "TaxItem", "TaxDefaultValue", "PortA", "PortB", "TaxPrintEn", "PointEn",
                             "RoundingMethod", "ServiceChargeEn", "ServiceChargeValue", "OtherSetting",
                             "ModeSelect0", "ModeSelect1", "ModeSelect2"})
        QVERIFY2(m[zero].toDouble() == 0 && !m[zero].isNull(), zero);
    // QString() equals any empty text, so this accepts an empty string as well as a NULL.
    QCOMPARE(m["NoteHead1"].toString(), QString());
    QCOMPARE(m["ManagerPwd"].toString(), QString());
    // The ten code bytes are written as decimal numbers without a check for 0xFF, so an unset code
    // reads as 255 ten times.
    QCOMPARE(m["InStoreCode"].toString(), QString("255").repeated(10));
    QCOMPARE(m.size(), 78);
}

void TestParamBlock::readFields_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("ver");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");

    // Only the value with all bits set counts as not set; -2 is an ordinary number and is kept.
    QTest::newRow("-2") << "QEV2000" << 320 << 8 << hex("FE FF FF FF") << "Language" << QVariant(-2);
    QTest::newRow("tax 5") << "QEV2000" << 320 << 92 << hex("F4 01 00 00") << "TaxDefaultValue" << QVariant(5.0);
    // 0x05 has bits 0 and 2 set, so the first and third modes read as 0 and the second as 1. The
    // three rows check the same mask, one column at a time.
    QTest::newRow("mask 05: members off") << "QEV2000" << 320 << 12 << hex("05 00 00 00") << "ModeSelect0" << QVariant(0);
    QTest::newRow("mask 05: catering on") << "QEV2000" << 320 << 12 << hex("05 00 00 00") << "ModeSelect1" << QVariant(1);
    QTest::newRow("mask 05: fiscal off") << "QEV2000" << 320 << 12 << hex("05 00 00 00") << "ModeSelect2" << QVariant(0);
    QTest::newRow("rate 57600") << "QEV2000" << 320 << 152 << hex("00 E1 00 00") << "UART_BPS" << QVariant(57600);
    // 4800 (0x12C0) is read correctly but is not an accepted rate, so the default takes its place,
    // as in CheckBaudRate.
    QTest::newRow("rate 4800") << "QEV2000" << 320 << 152 << hex("C0 12 00 00") << "UART_BPS" << QVariant(115200);
    QTest::newRow("rate 0") << "QEV2000" << 320 << 152 << hex("00 00 00 00") << "UART_BPS" << QVariant(115200);
    // The text ends up as Hi although the NUL, the spaces and the 0xFF of the empty page follow
    // it.
    QTest::newRow("text with NUL") << "QEV2000" << 320 << 280 << hex("48 69 00 20 20") << "NoteHead1" << QVariant("Hi");
    // The spaces must go as well as the order be turned: 321 and three spaces become 123 with no
    // spaces in front.
    QTest::newRow("password reversed") << "QEV2000" << 320 << 1356 << hex("33 32 31 20 20 20") << "ManagerPwd"
                                       << QVariant("123");
    QTest::newRow("in-store code") << "QEV2000" << 320 << 1363 << hex("00 01 02 03 00 01 02 03 00 01")
                                   << "InStoreCode" << QVariant("1032103210");
    // The read leaves out the last byte of this field, though a build may fill all 20. A RegNo of
    // 20 characters therefore comes back with 19; Taste1 and FiscalInfo behave the same with 10 of
    // 11 and 39 of 40.
    QTest::newRow("reg no first 19") << "QEV2000" << 320 << 1492 << QByteArray(20, 'r') << "RegNo"
                                     << QVariant(QString(19, 'r'));
    QTest::newRow("taste first 10") << "QEV2000" << 320 << 1404 << QByteArray(11, 't') << "Taste1"
                                    << QVariant(QString(10, 't'));
    QTest::newRow("B 321 fiscal info") << "QEV2000" << 321 << 1512 << QByteArray(40, 'f') << "FiscalInfo"
                                       << QVariant(QString(39, 'f'));
    // The bytes are in the page, but context 321 ends at byte 1553, so the name must read as
    // empty.
    QTest::newRow("B 321 no discount names") << "QEV2000" << 321 << 1554 << QByteArray("D1") << "Discount1Name"
                                             << QVariant("");
    QTest::newRow("B 322 discount name") << "QEV2000" << 322 << 1554 << QByteArray("D1") << "Discount1Name"
                                         << QVariant("D1");
    QTest::newRow("A 322 no fiscal info") << "QEV1200" << 322 << 1512 << QByteArray("F") << "FiscalInfo"
                                          << QVariant("");
    QTest::newRow("A header 3") << "QEV1200" << 322 << 1021 << QByteArray("h3") << "NoteHead3" << QVariant("h3");
    QTest::newRow("A reg no") << "QEV1200" << 322 << 1252 << QByteArray("reg") << "RegNo" << QVariant("reg");
    // In layout A byte 1021 starts header 3; in layout B it lies inside footer 9, which starts at
    // 1011. Header 3 stays empty, so the read used B.
    QTest::newRow("2000 reads B below 320") << "QEV2000" << 319 << 1021 << QByteArray("x") << "NoteHead3"
                                            << QVariant("");
}

void TestParamBlock::readFields()
{
    QFETCH(QString, model);
    QFETCH(int, ver);
    QFETCH(int, offset);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    setRegister(model, model == "QEV1200" ? 100500 : 100000 + ver);
    // The editor's row is there first, so an expected empty value such as NoteHead3 proves that
    // the read replaced the old text.
    storeParams(editorRow());
    gSaveParams = true;
    QByteArray page = emptyBlock();
    put(page, offset, bytes);
    QCOMPARE(StoreBlock(CMD_PARAMS, 0, received(page), ReadLinkContext(ver)), QString());
    // The read replaces the row and does not add a second one.
    QCOMPARE(Sql("SELECT count(*) FROM params").toInt(), 1);
    const QVariant got = paramsRow().value(column);
    // Compared as text, because the database may return a number in another type than the expected
    // one; 5.0 and 5 both read as 5.
    QCOMPARE(got.toString(), value.toString());
}

void TestParamBlock::roundTrip_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("ver");
    QTest::newRow("A") << "QEV1200" << 100319 << 319;
    QTest::newRow("B 320") << "QEV2000" << 100320 << 320;
    QTest::newRow("B 321") << "QEV3000" << 100321 << 321;
    QTest::newRow("B 322") << "QEV1200" << 100322 << 322;
}

void TestParamBlock::roundTrip()
{
    QFETCH(QString, model);
    QFETCH(int, version);
    QFETCH(int, ver);
    setRegister(model, version);
    QVariantMap row = editorRow();
    // What the layout and version carry comes back; the rest reads empty.
    if (model == "QEV1200" && version == 100319) {
        // Layout A has no place for these six texts. The row serves as both the input and the
        // expected result, so they are emptied before it is stored.
        for (const char* c : {"FiscalInfo", "LocalCurrencyAbbr", "Discount1Name", "Discount2Name",
                              "ServiceCharge1Name", "ServiceCharge2Name"})
            row[c] = "";
    } else if (ver < 322) {
        // The four names need 322; below 321 FiscalInfo and LocalCurrencyAbbr have no bytes
        // either.
        for (const char* c : {"Discount1Name", "Discount2Name", "ServiceCharge1Name", "ServiceCharge2Name"})
            row[c] = "";
        if (ver < 321)
            row["FiscalInfo"] = row["LocalCurrencyAbbr"] = "";
    }
    storeParams(row);
    storeImage(patternImage());
    const QByteArray page = BuildBlock(CMD_PARAMS, 0, ReadLinkContext(ver));
    // Without this the old row could satisfy the comparison even if the read stored nothing.
    db::Exec("DELETE FROM params");
    gSaveParams = true;
    QCOMPARE(StoreBlock(CMD_PARAMS, 0, received(page), ReadLinkContext(ver)), QString());
    const QVariantMap back = paramsRow();
    QCOMPARE(back.size(), 78);
    // Goes over the columns of the sent row and names the first one that differs, with both
    // values.
    for (auto it = row.begin(); it != row.end(); ++it)
        QVERIFY2(back.value(it.key()).toString() == it.value().toString(),
                 qPrintable(it.key() + ": " + back.value(it.key()).toString() + " != " + it.value().toString()));
    // The image read back is the page sent.
    QVERIFY(BuildBlock(CMD_PARAMS, 0, ReadLinkContext(ver)) == page);
}

void TestParamBlock::failedStoreChangesNothing()
{
    storeParams(editorRow());
    const QVariantMap before = paramsRow();
    storeImage(patternImage());
    const QString imageBefore = Sql("SELECT param_str FROM params_all").toString();
    // The editor's row has Language 1 and is already stored. The empty page gives Language 0, so
    // the refusal hits exactly the insert made by the read.
    refuseInsert("params", "NEW.Language = 0");
    gSaveParams = true;
    const QString text = StoreBlock(CMD_PARAMS, 0, received(emptyBlock()));
    QVERIFY2(isRecordFailure(text), qPrintable(text));
    QVERIFY(text.contains("refused by test"));
    QCOMPARE(paramsRow(), before);
    // Image and row stand or fall together: when the row is refused, params_all must still hold
    // the old image.
    QCOMPARE(Sql("SELECT param_str FROM params_all").toString(), imageBefore);
    QCOMPARE(env->log().count("GetData_GetParam"), 1);
}

void TestParamBlock::checkBaudRate_data()
{
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("checked");
    QTest::newRow("9600") << 9600 << 9600;
    QTest::newRow("19200") << 19200 << 19200;
    QTest::newRow("57600") << 57600 << 57600;
    QTest::newRow("115200") << 115200 << 115200;
    // A rate outside the four accepted ones is not rounded to a neighbour; 4800, 0 and -1 all
    // become 115200.
    QTest::newRow("4800") << 4800 << 115200;
    QTest::newRow("0") << 0 << 115200;
    QTest::newRow("-1") << -1 << 115200;
}

void TestParamBlock::checkBaudRate()
{
    QFETCH(int, rate);
    QFETCH(int, checked);
    QCOMPARE(CheckBaudRate(rate), checked);
}

// Needs no GUI either; the settings and tables are reached through globals and the database.
QTEST_GUILESS_MAIN(TestParamBlock)
#include "tst_records_params.moc"

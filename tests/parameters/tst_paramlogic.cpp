// The parameter row without a window: the masks and conversions of saving
// and loading, the checks of the boxes, the defaults of an empty table and a
// round trip of every column.

#include "core/Database.h"
#include "core/DbUpgrade.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/PriceDecimals.h"
#include "core/Settings.h"
#include "link/ParamBlock.h"
#include "parameters/ParamData.h"
#include "parameters/ParamForm.h"
#include "support/TestEnv.h"

#include <QSqlRecord>
#include <QtTest>
#include <functional>
#include <memory>

namespace {

using Change = std::function<void(ParamForm&)>;

// A form that saves: the window's opening state with the defaults of an
// empty table.
ParamForm savableForm()
{
    // FillParamForm reads the params table, so this yields the defaults only while the table has
    // no row. Callers therefore take the form before they store or insert one.
    return FillParamForm(InitialParamForm(), 1, gRegisterVersion, nullptr);
}

// Saves the form and picks out one column. A refusal comes back as the text "refused: ..." so that
// a text comparison which fails shows the message.
QVariant saved(const ParamForm& form, const QString& column, int registerVersion = 100320)
{
    // The values run parallel to ParamsColumns(), so the position of the name is the index of the
    // value. A refused save has no values, so the message must be tested before at() is reached.
    const ParamSave s = BuildParamRow(form, registerVersion);
    if (!s.message.isEmpty())
        return QVariant(QStringLiteral("refused: ") + s.message);
    return s.values.at(ParamsColumns().indexOf(column));
}

// Puts one row in the table. The load tests then change a single column with UPDATE, which would
// touch nothing in an empty table.
void storeDefaults()
{
    StoreParamRow(BuildParamRow(savableForm(), gRegisterVersion).values);
}

// Counts the entries of loading by their location line. The text must match the log to the blank,
// or the count stays 0.
int logEntries(const TestEnv& env)
{
    return env.log().count("Location:      frmPara_FillData");
}

// The control names of one mask, in the order of its bit table.
QStringList allLists(const QVector<MaskBit>& bits)
{
    QStringList names;
    for (const MaskBit& b : bits)
        names << b.control;
    return names;
}

} // namespace

// Qt runs a _data function once, before the first init() of its test, and then init(), the test
// and cleanup() for each row. So env is null while a _data function runs, and what one row stores
// is not there for the next. The two save tests also share cases, which their _data functions fill
// and their rows read by index.
class TstParamLogic : public QObject {
    Q_OBJECT
private slots:
    void init() { env = std::make_unique<TestEnv>(); }
    // Destroys the environment before the next init() builds its own. With the assignment in
    // init() alone, the new one would be constructed while the old one still existed.
    void cleanup() { env.reset(); }

    // In these masks a set bit means the option is off. For the header and footer lines the bit is
    // (line - 1) * 3 + position, with lines from 1 to 9 and positions from 0 to 2.
    void saveMasks_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("column");
        QTest::addColumn<qlonglong>("expected");
        cases.clear();
        // The row carries just the position of its change in cases, so push_back must come before
        // size() - 1 is taken.
        const auto add = [this](const char* name, const char* column, qlonglong expected, Change change) {
            cases.push_back(change);
            QTest::newRow(name) << int(cases.size() - 1) << QString(column) << expected;
        };
        // Builds a change that sets the 27 boxes of one prefix alike. The single-box cases call it
        // first, so that their result does not depend on the defaults.
        const auto lines = [](const QString& prefix, bool on) {
            return [prefix, on](ParamForm& f) {
                for (const MaskBit& b : LineBits(prefix))
                    f.setChecked(b.control, on);
            };
        };
        add("every header box ticked", "NoteHeadEn", 0, lines("chkHeadEn", true));
        // 9 lines of 3 boxes give 27 bits, and 0x7FFFFFF is 2^27 - 1.
        add("every header box unticked", "NoteHeadEn", 0x7FFFFFF, lines("chkHeadEn", false));
        add("centre of header line 3 unticked", "NoteHeadEn", 256, [lines](ParamForm& f) {
            lines("chkHeadEn", true)(f);
            f.setChecked("chkHeadEn3_2", false);
        });
        add("footer line 9 print unticked", "NoteEndEn", 1 << 24, [lines](ParamForm& f) {
            lines("chkEndEn", true)(f);
            f.setChecked("chkEndEn9_0", false);
        });
        // 16 options use 17 bit positions. Bit 3 (0x8) belongs to none of them and stays 0, so the
        // result is 0x1FFFF - 0x8 = 0x1FFF7.
        add("every printing option off", "NotePrint", 0x1FFF7, [](ParamForm& f) {
            for (const MaskBit& b : NotePrintBits())
                SetOption(f, b.control, false);
        });
        // 0x6000 is 0x2000 | 0x4000, the bits of the receipt and the item lines in double height.
        // Both boxes end up cleared, so both bits are set although the loop ticked them.
        add("every printing option on but two double heights", "NotePrint", 0x6000, [](ParamForm& f) {
            for (const MaskBit& b : NotePrintBits())
                SetOption(f, b.control, true);  // the payment lines, set last, clear the two boxes
        });
        // 0x4 is the bit of cboPrintBill. The two double heights are cleared here too, because the
        // payment lines are switched on after them.
        add("only the receipt off", "NotePrint", 0x4 | 0x6000, [](ParamForm& f) {
            for (const MaskBit& b : NotePrintBits())
                SetOption(f, b.control, b.control != "cboPrintBill");
        });
        // Seven options, bits 0 to 6: 127 with each of them off.
        add("every other option unticked", "OtherSetting", 127, [](ParamForm& f) {
            for (const MaskBit& b : OtherSettingBits())
                f.setChecked(b.control, false);
        });
        // chkZReport_1 owns bit 5 (0x20), the one bit left clear: 127 - 32 = 95.
        add("Z report copies only", "OtherSetting", 127 & ~0x20, [](ParamForm& f) {
            for (const MaskBit& b : OtherSettingBits())
                f.setChecked(b.control, b.control == "chkZReport_1");
        });
        // Position 0 of these two lists is no. cboIsPrint owns bit 0 and cboIsPrintTax bit 1, so
        // two times no gives 1 + 2 = 3.
        add("both tax lists at no", "TaxPrintEn", 3, [](ParamForm& f) {
            f.setList("cboIsPrint", 0);
            f.setList("cboIsPrintTax", 0);
        });
        add("tax printed, fiscal information not", "TaxPrintEn", 2, [](ParamForm& f) {
            f.setList("cboIsPrint", 1);
            f.setList("cboIsPrintTax", 0);
        });
    }
    // The change works on a fresh form with the defaults, so a mask shows the change together with
    // whatever defaults the change leaves alone.
    void saveMasks()
    {
        QFETCH(int, index);
        QFETCH(QString, column);
        QFETCH(qlonglong, expected);
        ParamForm f = savableForm();
        cases[index](f);
        QCOMPARE(saved(f, column).toLongLong(), expected);
    }

    // How a single control becomes a column value. Each row changes one control and leaves the
    // others at their defaults, so the save itself is not refused.
    void saveConversions_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("expected");
        QTest::addColumn<int>("registerVersion");
        cases.clear();
        // The default version 100320 is the lowest one with the short printer lists. A case for
        // the long lists has to name its version.
        const auto add = [this](const char* name, const char* column, QVariant expected, Change change,
                                int version = 100320) {
            cases.push_back(change);
            QTest::newRow(name) << int(cases.size() - 1) << QString(column) << expected << version;
        };
        // The change keeps the pointer box, not a copy of the name. That works because the rows
        // pass string literals, which outlive the data function; value is copied.
        const auto text = [](const char* box, const QString& value) {
            return [box, value](ParamForm& f) { f.texts[box] = value; };
        };
        const auto list = [](const char* name, int position) {
            return [name, position](ParamForm& f) { f.setList(name, position); };
        };
        // The box shows a percentage and the column holds a fraction: 5 / 100 = 0.05. An empty box
        // counts as 0.
        add("service charge 5 %", "ServiceChargeValue", 0.05, text("txtServiceChargeValue", "5"));
        add("service charge 12.5 %", "ServiceChargeValue", 0.125, text("txtServiceChargeValue", "12.5"));
        add("service charge empty", "ServiceChargeValue", 0.0, text("txtServiceChargeValue", ""));
        add("rate list at 3", "UART_BPS", 9600, list("cboUART_BPS", 3));
        add("rate list at 0", "UART_BPS", 115200, list("cboUART_BPS", 0));
        // The short list has no position for code 3. Positions from 3 on are therefore stored one
        // higher, 3 as 4 and 4 as 5, while the long list stores the position itself.
        add("printer 3 of the short list", "PortA", 4, list("cboPrinterA", 3));
        add("printer 4 of the short list", "PortB", 5, list("cboPrinterB", 4));
        add("printer 3 of the long list", "PortA", 3, list("cboPrinterA", 3), 100319);
        // InStoreCode holds one digit for each prefix, 29 first and 20 last. cboInStoreCode_k
        // therefore writes character 9 - k: list 9 the first one, list 0 the last.
        add("format 3 for prefix 29", "InStoreCode", "3000000000", list("cboInStoreCode_9", 3));
        add("format 3 for prefix 20", "InStoreCode", "0000000003", list("cboInStoreCode_0", 3));
        // The names of discounts and service charges lose their outer blanks. Header lines keep
        // them, since the blanks there place the text on the receipt line.
        add("discount name trimmed", "Discount1Name", "Staff", text("txtDiscount1Name", "  Staff "));
        add("service charge name trimmed", "ServiceCharge2Name", "Room", text("txtServiceCharge2Name", " Room"));
        add("header line keeps its blanks", "NoteHead4", "  Welcome  ", text("txtNoteHead4", "  Welcome  "));
        // The row holds the plain value, not SQL text, so the apostrophe must not be doubled here.
        add("apostrophe as typed", "UserNameAndAddress2", "O'Brien's", text("txtUserNameAndAddress2", "O'Brien's"));
        add("tax rate", "TaxDefaultValue", 17.5, text("txtTaxDefaultValue", "17.5"));
        add("blank tax rate", "TaxDefaultValue", 0.0, text("txtTaxDefaultValue", ""));
        // A blank native rate is saved as 0, whereas a blank foreign rate is refused, as the
        // refusals show.
        add("blank sales total", "SaleTotal", 0, text("txtSaleTotal", ""));
        add("blank native rate", "PayWay5NativeCurrency", 0, text("txtPayWay5NativeCurrency", ""));
        add("member points", "MemberScoreRule", 1.25, text("txtMemberScoreRule", "1.25"));
        add("modules always on", "ModeSelect1", 1, [](ParamForm& f) { f.checks["chkModeSelect_1"] = true; });
        add("module off", "ModeSelect2", 0, [](ParamForm& f) { f.checks["chkModeSelect_2"] = false; });
        // The position is stored as it is, even though this list has yes at 0 and no at 1.
        add("yes-first list at no", "PassWordEn", 1, list("cboPassWordEn", 1));
        // The password is a text: a conversion to a number would lose the leading 0.
        add("manager password", "ManagerPwd", "012345", text("txtAdminPwd", "012345"));
    }
    void saveConversions()
    {
        QFETCH(int, index);
        QFETCH(QString, column);
        QFETCH(QVariant, expected);
        QFETCH(int, registerVersion);
        ParamForm f = savableForm();
        cases[index](f);
        const QVariant v = saved(f, column, registerVersion);
        // QCOMPARE allows doubles a tiny relative difference, so a computed 5 / 100 need not match
        // 0.05 to the last bit. The rest is compared as text, which lets 9600 match in whatever
        // integer type it comes and keeps leading zeros and blanks significant.
        if (expected.typeId() == QMetaType::Double)
            QCOMPARE(v.toDouble(), expected.toDouble());
        else
            QCOMPARE(v.toString(), expected.toString());
    }

    // One or more boxes with bad text, then the box that must get the focus and the exact message.
    // The rows also fix the limits of each box and which check comes first.
    void refusals_data()
    {
        QTest::addColumn<QStringList>("boxes");  // box, text, box, text...
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("message");
        // init() has not run yet, so env is null and cannot supply the texts. This local
        // environment is gone again before the first row builds its own.
        const TestEnv texts;  // the catalogue of the messages expected
        const QString whole = AppMessage(MSG_WHOLE_OUT_OF_RANGE);
        const QString number = AppMessage(MSG_VALUE_OUT_OF_RANGE);
        const QString decimals = AppMessage(MSG_TOO_MANY_DECIMALS);
        // A box with nothing but blanks counts as blank and gets the message for a missing entry,
        // not the one for a number out of range.
        QTest::newRow("machine number of blanks") << QStringList{"txtMachineNumber", "   "} << "txtMachineNumber"
                                                  << GetMessage(111161);
        // Both boxes are wrong, but a save reports one message and one focus: those of the machine
        // number, which is checked before the cashier total.
        QTest::newRow("both blank, machine first")
            << QStringList{"txtMachineNumber", "", "txtCashierTotal", ""} << "txtMachineNumber" << GetMessage(111161);
        QTest::newRow("cashier total blank") << QStringList{"txtCashierTotal", " "} << "txtCashierTotal"
                                             << GetMessage(111162);
        // 2147483648 is 2^31, one more than a signed 32-bit field can hold.
        QTest::newRow("machine number beyond the field")
            << QStringList{"txtMachineNumber", "2147483648"} << "txtMachineNumber"
            << whole.arg(GetMessage(111051)).arg(0).arg(2147483647);
        QTest::newRow("cashier total pasted with a letter")
            << QStringList{"txtCashierTotal", "2x"} << "txtCashierTotal"
            << whole.arg(GetMessage(111052)).arg(0).arg(2147483647);
        QTest::newRow("manager password of letters")
            << QStringList{"txtAdminPwd", "12ab"} << "txtAdminPwd"
            << AppMessage(MSG_PASSWORD_DIGITS).arg(GetMessage(111261)).arg(6);
        // Six digits are the limit. Letters and a digit too many give the same message.
        QTest::newRow("manager password of seven digits")
            << QStringList{"txtAdminPwd", "1234567"} << "txtAdminPwd"
            << AppMessage(MSG_PASSWORD_DIGITS).arg(GetMessage(111261)).arg(6);
        QTest::newRow("member points with three decimals")
            << QStringList{"txtMemberScoreRule", "1.234"} << "txtMemberScoreRule"
            << decimals.arg(GetMessage(111398)).arg(2);
        // One decimal of a percentage is the limit. It becomes the third decimal of the stored
        // fraction, as 12.5 is stored as 0.125.
        QTest::newRow("service charge with two decimals")
            << QStringList{"txtServiceChargeValue", "12.55"} << "txtServiceChargeValue"
            << decimals.arg(GetMessage(111477)).arg(1);
        QTest::newRow("tax rate with three decimals")
            << QStringList{"txtTaxDefaultValue", "17.555"} << "txtTaxDefaultValue"
            << decimals.arg(GetMessage(111258)).arg(2);
        // The limit 21474836.47 is 2147483647 / 100: the rate counted in hundredths must fit a
        // signed 32-bit field. 21474837 would be 2147483700 hundredths.
        QTest::newRow("tax rate beyond the field")
            << QStringList{"txtTaxDefaultValue", "21474837"} << "txtTaxDefaultValue"
            << number.arg(GetMessage(111258), "0", "21474836.47");
        // A foreign rate starts at 1, a native rate at 0. The message names the payment way and
        // the box: for way n the texts are 111417 + n and 111417 + 3 * n, so way 3 uses 111420 and
        // 111426. The native box has the next number, 111433 for way 5.
        QTest::newRow("foreign rate 0")
            << QStringList{"txtPayWay3ForeignCurrency", "0"} << "txtPayWay3ForeignCurrency"
            << whole.arg(GetMessage(111420) + " - " + GetMessage(111426)).arg(1).arg(2147483647);
        QTest::newRow("foreign rate blank")
            << QStringList{"txtPayWay6ForeignCurrency", ""} << "txtPayWay6ForeignCurrency"
            << whole.arg(GetMessage(111423) + " - " + GetMessage(111435)).arg(1).arg(2147483647);
        QTest::newRow("foreign rate with decimals")
            << QStringList{"txtPayWay4ForeignCurrency", "1.5"} << "txtPayWay4ForeignCurrency"
            << whole.arg(GetMessage(111421) + " - " + GetMessage(111429)).arg(1).arg(2147483647);
        QTest::newRow("native rate of two points")
            << QStringList{"txtPayWay5NativeCurrency", "1.5.2"} << "txtPayWay5NativeCurrency"
            << whole.arg(GetMessage(111422) + " - " + GetMessage(111433)).arg(0).arg(2147483647);
    }
    // Writes the texts straight into the form, past any input limits of a window, so BuildParamRow
    // alone has to catch them.
    void refusals()
    {
        QFETCH(QStringList, boxes);
        QFETCH(QString, focus);
        QFETCH(QString, message);
        ParamForm f = savableForm();
        // The list holds pairs of box and text. The condition i + 1 < size keeps the second access
        // inside the list.
        for (int i = 0; i + 1 < boxes.size(); i += 2)
            f.texts[boxes[i]] = boxes[i + 1];
        const ParamSave s = BuildParamRow(f, gRegisterVersion);
        QCOMPARE(s.message, message);
        QCOMPARE(s.focus, focus);
        // A refused save hands over no values, so a caller cannot store half a row.
        QVERIFY(s.values.isEmpty());
    }

    // Each row stores one value in one column and names the control that shows it, what it must
    // show and how many log entries loading makes. Where a value is not accepted, the expected
    // state is the mark that loadConversions put into the control beforehand.
    void loadConversions_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("registerVersion");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QVariant>("shown");  // text, or list position
        QTest::addColumn<int>("logged");
        // An invalid QVariant is bound as SQL Null.
        const QVariant null;
        // The fraction times 100, shown without trailing digits: 0.1 becomes "10" and 0.125
        // becomes "12.5".
        QTest::newRow("service charge 0.1") << "ServiceChargeValue" << QVariant(0.1) << 100320
                                            << "txtServiceChargeValue" << QVariant("10") << 0;
        QTest::newRow("service charge 0.125") << "ServiceChargeValue" << QVariant(0.125) << 100320
                                              << "txtServiceChargeValue" << QVariant("12.5") << 0;
        QTest::newRow("service charge allowed 0") << "ServiceChargeEn" << QVariant(0) << 100320
                                                  << "cboServiceChargeEn" << QVariant(0) << 0;
        QTest::newRow("service charge allowed 1") << "ServiceChargeEn" << QVariant(1) << 100320
                                                  << "cboServiceChargeEn" << QVariant(1) << 0;
        // The list has just no and yes, so a stored value above 1 shows as yes.
        QTest::newRow("service charge allowed 2") << "ServiceChargeEn" << QVariant(2) << 100320
                                                  << "cboServiceChargeEn" << QVariant(1) << 0;
        QTest::newRow("rate 57600") << "UART_BPS" << QVariant(57600) << 100320 << "cboUART_BPS" << QVariant(1) << 0;
        QTest::newRow("rate 38400") << "UART_BPS" << QVariant(38400) << 100320 << "cboUART_BPS" << QVariant(0) << 0;
        QTest::newRow("rate 9600") << "UART_BPS" << QVariant(9600) << 100320 << "cboUART_BPS" << QVariant(3) << 0;
        QTest::newRow("printer code 4, short list") << "PortA" << QVariant(4) << 100320 << "cboPrinterA"
                                                    << QVariant(3) << 0;
        // The short list has no entry for code 3. The list stays at the mark 2, and this makes no
        // log entry.
        QTest::newRow("printer code 3, short list: unchanged")
            << "PortA" << QVariant(3) << 100320 << "cboPrinterA" << QVariant(2) << 0;
        QTest::newRow("printer code 3, long list") << "PortB" << QVariant(3) << 100319 << "cboPrinterB"
                                                   << QVariant(3) << 0;
        QTest::newRow("printer code 6, long list") << "PortB" << QVariant(6) << 100401 << "cboPrinterB"
                                                   << QVariant(6) << 0;
        QTest::newRow("tax rate 17.5") << "TaxDefaultValue" << QVariant(17.5) << 100320 << "txtTaxDefaultValue"
                                       << QVariant("17.5") << 0;
        // Kind 5 is not in the list, so the list keeps the mark 2 and the step is logged. Null is
        // treated the same way.
        QTest::newRow("tax kind 5 refused") << "TaxItem" << QVariant(5) << 100320 << "cboTaxType" << QVariant(2)
                                            << 1;
        QTest::newRow("tax kind Null refused") << "TaxItem" << null << 100320 << "cboTaxType" << QVariant(2) << 1;
        // A half goes to the even neighbour, so 2.5 becomes 2; rounding up would give 3.
        QTest::newRow("decimals 2.5 to even") << "PointEn" << QVariant("2.5") << 100320 << "cboPointEn"
                                              << QVariant(2) << 0;
        QTest::newRow("decimals Null as 0") << "PointEn" << null << 100320 << "cboPointEn" << QVariant(0) << 0;
        // 8 is the default density that the form before already shows, so the refused 12 leaves it
        // there.
        QTest::newRow("density 12 refused") << "PrintDensity" << QVariant(12) << 100320 << "cboPrintDensity"
                                            << QVariant(8) << 1;
        // Null in this column is logged and the mark "7" stays. Null in the texts, the rates and
        // PointEn is read as empty or 0 without an entry.
        QTest::newRow("machine number Null refused") << "MachineNumber" << null << 100320 << "txtMachineNumber"
                                                     << QVariant("7") << 1;
        QTest::newRow("taste Null as empty") << "Taste3" << null << 100320 << "txtTaste3" << QVariant("") << 0;
        // The number at the start of the text is taken and the rest is dropped.
        QTest::newRow("member points from text") << "MemberScoreRule" << QVariant("12.5abc") << 100320
                                                 << "txtMemberScoreRule" << QVariant("12.5") << 0;
        QTest::newRow("rate Null as 0") << "PayWay4ForeignCurrency" << null << 100320 << "txtPayWay4ForeignCurrency"
                                        << QVariant("0") << 0;
        QTest::newRow("stored English in Chinese") << "Language" << QVariant(1) << 100320 << "cboLanguage"
                                                   << QVariant(0) << 0;
        // The three modules show as ticked whatever the row says.
        QTest::newRow("module stored off") << "ModeSelect0" << QVariant(0) << 100320 << "chkModeSelect_0"
                                           << QVariant(true) << 0;
        // Null is read as a mask with its bits set, which means off, and is not logged. NoteHeadEn
        // behaves differently, see loadMasks.
        QTest::newRow("missing mask as all off") << "NoteEndEn" << null << 100320 << "chkEndEn5_1"
                                                 << QVariant(false) << 0;
        QTest::newRow("in-store Null leaves the lists") << "InStoreCode" << null << 100320 << "cboInStoreCode_4"
                                                        << QVariant(1) << 0;
        // The digit of list 0 is the tenth character. It is missing here, so that list keeps its 1
        // and makes the single entry.
        QTest::newRow("in-store of nine characters") << "InStoreCode" << QVariant("012301230") << 100320
                                                     << "cboInStoreCode_0" << QVariant(1) << 1;
        // No list finds its digit, and each of the ten logs this once.
        QTest::newRow("in-store empty") << "InStoreCode" << QVariant("") << 100320 << "cboInStoreCode_9"
                                        << QVariant(1) << 10;
        // The first character belongs to list 9, whose formats run from 0 to 3. The nine zeros
        // behind it are valid, hence one entry.
        QTest::newRow("in-store digit above 3") << "InStoreCode" << QVariant("5000000000") << 100320
                                                << "cboInStoreCode_9" << QVariant(1) << 1;
    }
    // Stores a marked row, overwrites one column behind the form's back and loads it on top of the
    // same marked form.
    void loadConversions()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(int, registerVersion);
        QFETCH(QString, control);
        QFETCH(QVariant, shown);
        QFETCH(int, logged);
        // savableForm() reads the global, so it must be set before the form is built and must
        // agree with the version passed on below.
        gRegisterVersion = registerVersion;
        // A stored row with marked values, so that a control that keeps its
        // state is seen to keep it.
        ParamForm before = savableForm();
        before.texts["txtMachineNumber"] = "7";
        before.setList("cboTaxType", 2);
        before.setList("cboPrinterA", 2);
        for (int i = 0; i < 10; ++i)
            before.setList(QString("cboInStoreCode_%1").arg(i), 1);
        StoreParamRow(BuildParamRow(before, registerVersion).values);
        // A column name cannot be bound as a parameter, so it goes into the statement in quotes.
        // The value is bound, which keeps its type and lets Null through.
        db::Exec(QString("UPDATE params SET \"%1\" = ?").arg(column), {stored});
        // Filling starts from before, not from the initial form. Otherwise a control that keeps
        // its state would show the initial state instead of the mark.
        const ParamForm f = FillParamForm(before, 1, registerVersion, nullptr);
        // The prefix of the control name tells which kind of state to compare: list position, tick
        // or text.
        if (control.startsWith("cbo"))
            QCOMPARE(f.list(control), shown.toInt());
        else if (control.startsWith("chk"))
            QCOMPARE(f.checked(control), shown.toBool());
        else
            QCOMPARE(f.text(control), shown.toString());
        QCOMPARE(logEntries(*env), logged);
    }

    // The counterpart of the save rule: character 9 - k goes to list k. List 0 reads the last
    // character, 1, and list 2 reads the character at index 7, which is 3.
    void inStoreDigitsByList()
    {
        storeDefaults();
        db::Exec("UPDATE params SET InStoreCode = '0123012301'");
        const ParamForm f = FillParamForm(InitialParamForm(), 1, gRegisterVersion, nullptr);
        const int expected[10] = {1, 0, 3, 2, 1, 0, 3, 2, 1, 0};  // cboInStoreCode_0 .. _9
        for (int i = 0; i < 10; ++i)
            QCOMPARE(f.list(QString("cboInStoreCode_%1").arg(i)), expected[i]);
    }

    // A clear bit shows the option as on. Each row lists the options expected on, and the test
    // demands that the others of the mask are off.
    void loadMasks_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("on");   // the options shown on; every other of the mask off
        QTest::addColumn<int>("logged");
        QStringList heads;
        for (const MaskBit& b : LineBits("chkHeadEn"))
            heads << b.control;
        QStringList allButOne = heads;
        allButOne.removeAll("chkHeadEn1_1");
        QTest::newRow("NoteHeadEn 0") << "NoteHeadEn" << QVariant(0) << heads << 0;
        QTest::newRow("NoteHeadEn all set") << "NoteHeadEn" << QVariant(0x7FFFFFF) << QStringList() << 0;
        QTest::newRow("NoteHeadEn 2") << "NoteHeadEn" << QVariant(2) << allButOne << 0;
        // Null or text in NoteHeadEn makes one log entry and leaves the header boxes ticked. A
        // Null in NotePrint or TaxPrintEn means everything off, without an entry.
        QTest::newRow("NoteHeadEn Null") << "NoteHeadEn" << QVariant() << heads << 1;
        QTest::newRow("NoteHeadEn text") << "NoteHeadEn" << QVariant("abc") << heads << 1;
        // In two's complement -5 has every bit set except bit 2 (0x4), the bit of the receipt.
        QTest::newRow("NotePrint -5") << "NotePrint" << QVariant(-5) << QStringList{"cboPrintBill"} << 0;
        // 0 also clears the bits of the two double heights, but cboZfSg is on and excludes them.
        // So 14 of the 16 options are on.
        QTest::newRow("NotePrint 0")
            << "NotePrint" << QVariant(0)
            << QStringList{"cboPrintLogo", "cboPrintAddress", "cboPrintBill", "cboGdQt", "cboGdHt", "cboJzQt",
                           "cboJzHt", "cboSfSg", "cboCfSg", "cboCutPortA", "cboCutPortB", "chkCopyBill", "cboZfSg",
                           "chkLoginPrint"}
            << 0;
        // Both bits of the double heights are clear while the payment lines are off. Only one of
        // the two can be on, and the item lines win over the receipt.
        QTest::newRow("NotePrint item lines double")
            << "NotePrint" << QVariant(0x1FFF7 & ~0x4000 & ~0x2000) << QStringList{"chkGoodsPrintDouble"} << 0;
        QTest::newRow("NotePrint receipt double") << "NotePrint" << QVariant(0x1FFF7 & ~0x2000)
                                                  << QStringList{"chkBillPrintDouble"} << 0;
        QTest::newRow("NotePrint Null") << "NotePrint" << QVariant() << QStringList() << 0;
        // 0x5A is 1011010 in binary. Bits 0, 2 and 5 are clear, which makes three options on.
        QTest::newRow("OtherSetting 0x5A") << "OtherSetting" << QVariant(0x5A)
                                           << QStringList{"chkKeyVoice", "chkPaperDetect", "chkZReport_1"} << 0;
        QTest::newRow("TaxPrintEn 1") << "TaxPrintEn" << QVariant(1) << QStringList{"cboIsPrintTax"} << 0;
        QTest::newRow("TaxPrintEn Null") << "TaxPrintEn" << QVariant() << QStringList() << 0;
    }
    void loadMasks()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, stored);
        QFETCH(QStringList, on);
        QFETCH(int, logged);
        // The UPDATE below needs a row to change.
        storeDefaults();
        db::Exec(QString("UPDATE params SET \"%1\" = ?").arg(column), {stored});
        const ParamForm f = FillParamForm(InitialParamForm(), 1, gRegisterVersion, nullptr);
        QStringList controls;
        // The last branch takes whatever is left, which is TaxPrintEn in the present rows. A row
        // for another mask column needs a branch of its own here.
        if (column == "NoteHeadEn")
            controls = allLists(LineBits("chkHeadEn"));
        else if (column == "NotePrint")
            controls = allLists(NotePrintBits());
        else if (column == "OtherSetting")
            controls = allLists(OtherSettingBits());
        else
            controls = allLists(TaxPrintBits());
        // Checks the options that must be off as well as those that must be on. The control name
        // is printed on a failure, since one row covers a whole mask.
        for (const QString& c : controls)
            QVERIFY2(OptionOn(f, c) == on.contains(c), qPrintable(c));
        QCOMPARE(logEntries(*env), logged);
    }

    void defaultsOfAnEmptyTable()
    {
        // 9 and -1 are marks. The rate handed back must be overwritten with 0, and the box must
        // show 0 and not the 9 of the global.
        gTaxDefault = 9;
        double tax = -1;
        const ParamForm f = FillParamForm(InitialParamForm(), 3, gRegisterVersion, &tax);
        QCOMPARE(tax, 0.0);
        // The decimals the link uses without a row: one Save changes no price.
        QCOMPARE(f.list("cboPointEn"), 2);
        // The form and the link take their default from different code. If the two drifted apart,
        // saving an untouched form would change the decimals of the prices.
        QCOMPARE(f.list("cboPointEn"), ReadPriceDecimals().decimals);
        QCOMPARE(f.list("cboRoundingMethod"), 0);
        QCOMPARE(f.text("txtMemberScoreRule"), QString("100"));
        QCOMPARE(f.list("cboRoundPosition"), 2);
        QCOMPARE(f.text("txtCashierTotal"), QString("20"));
        QCOMPARE(f.text("txtMachineNumber"), QString("1"));
        QCOMPARE(f.text("txtSaleTotal"), QString("99"));
        QCOMPARE(f.list("cboPassWordEn"), 0);
        QCOMPARE(f.text("txtTaxDefaultValue"), QString("0"));
        QCOMPARE(f.list("cboPrintDensity"), 8);
        QCOMPARE(f.text("txtAdminPwd"), QString("470213"));
        QCOMPARE(f.list("cboPrintLogo"), 1);
        QCOMPARE(f.list("cboZfSg"), 0);
        QCOMPARE(f.list("cboGdQt"), 1);
        QCOMPARE(f.text("txtPayWay6ForeignCurrency"), QString("1"));
        QCOMPARE(f.list("cboUART_BPS"), 0);
        QCOMPARE(f.list("cboLanguage"), 1);
        for (int k = 0; k < 3; ++k)
            QVERIFY(f.checked(QString("chkModeSelect_%1").arg(k)));
        // An empty table is a normal state and not a failure, so nothing is logged.
        QCOMPARE(logEntries(*env), 0);
    }

    // Saving an untouched form over an empty table must round no item and leave the link with the
    // decimals it used before.
    void savingDefaultsKeepsTheDecimals()
    {
        db::Exec("DELETE FROM params");
        const int before = ReadPriceDecimals().decimals;
        const ParamSave s = BuildParamRow(savableForm(), gRegisterVersion);
        // The change compares the form with what is stored, so it must be taken before
        // StoreParamRow.
        QCOMPARE(PriceDecimalsChangeOf(s).itemsRounded, 0);
        StoreParamRow(s.values);
        QCOMPARE(ReadPriceDecimals().decimals, before);
    }

    // Expected counts for the five items of the test below. An item counts once, even if several
    // of its prices would change.
    void priceDecimalsChange_data()
    {
        QTest::addColumn<QVariant>("stored");  // PointEn; invalid: params has no row
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("storedShown");
        QTest::addColumn<int>("rounded");
        // Item C has an average of 0.125, yet it does not count: with the decimals unchanged
        // nothing is rounded.
        QTest::newRow("no row, kept at 2") << QVariant() << 2 << 2 << 0;
        // Without a row 2 decimals apply. With 1, A (1.99) and C (0.125) change; 4.5, 2.5 and 0.3
        // already fit.
        QTest::newRow("no row, lowered to 1") << QVariant() << 1 << 2 << 2;
        // A, B, C and E change: 1.99 to 2, 4.5 to 4, 2.5 to 2 and 0.3 to 0. D has whole prices.
        QTest::newRow("2 to 0, halves to even") << QVariant(2) << 0 << 2 << 4;
        QTest::newRow("2 to 3 rounds nothing") << QVariant(2) << 3 << 2 << 0;
        // Just the 0.125 of item C has a third decimal.
        QTest::newRow("3 to 2") << QVariant(3) << 2 << 3 << 1;
        // An unreadable value counts as the greatest number of decimals, so lowering it to 2 still
        // finds the 0.125 of item C.
        QTest::newRow("bad stored value to 2") << QVariant("x") << 2 << kPriceDecimalsMax << 1;
    }
    void priceDecimalsChange()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, saved);
        QFETCH(int, storedShown);
        QFETCH(int, rounded);
        // The order matters: the form is filled while the table is empty, and the row with the
        // stored decimals follows. A bad stored value thus cannot reach the form.
        db::Exec("DELETE FROM params");
        ParamForm f = savableForm();
        if (stored.isValid())
            db::Exec("INSERT INTO params (PointEn) VALUES (?)", {stored});
        const QString insert = "INSERT INTO plu (id, name, price, memberprice, AveragePrice) VALUES (?, ?, ?, ?, ?)";
        db::Exec(insert, {"A", "two decimals", 1.99, 1.99, 0});
        db::Exec(insert, {"B", "member price half", 5, 4.5, 0});
        db::Exec(insert, {"C", "average of three", 2.5, 2.5, 0.125});
        db::Exec(insert, {"D", "whole", 10, 10, 10});
        // Null prices must be passed over in the count. E counts through its price alone.
        db::Exec(insert, {"E", "no member price", 0.3, QVariant(), QVariant()});
        f.setList("cboPointEn", saved);
        const ParamSave s = BuildParamRow(f, gRegisterVersion);
        QVERIFY(s.message.isEmpty());
        QCOMPARE(s.priceDecimals, saved);
        const PriceDecimalsChange c = PriceDecimalsChangeOf(s);
        QCOMPARE(c.stored, storedShown);
        QCOMPARE(c.saved, saved);
        QCOMPARE(c.itemsRounded, rounded);
    }

    // With the table gone the form still gets the defaults, but unlike an empty table this is
    // logged, with two entries.
    void unreadableTableGivesDefaultsAndTwoEntries()
    {
        db::Exec("DROP TABLE params");
        const ParamForm f = FillParamForm(InitialParamForm(), 1, gRegisterVersion, nullptr);
        QCOMPARE(f.text("txtCashierTotal"), QString("20"));
        QCOMPARE(logEntries(*env), 2);
    }

    void defaultManagerPasswordSetting()
    {
        QCOMPARE(DefaultManagerPassword(), QString("470213"));
        // The default password comes from the settings table, so a changed row shows in the form
        // at once.
        db::Exec("UPDATE settings SET value = '999999' WHERE name = 'DefaultManagerPwd'");
        QCOMPARE(FillParamForm(InitialParamForm(), 1, gRegisterVersion, nullptr).text("txtAdminPwd"), QString("999999"));
        // A file that lost the row: the box keeps what it showed, and the
        // step is logged.
        db::Exec("DELETE FROM settings");
        // The mark differs from both passwords used above, so a kept text cannot be taken for a
        // default.
        ParamForm shown = InitialParamForm();
        shown.texts["txtAdminPwd"] = "4711";
        QCOMPARE(FillParamForm(shown, 1, gRegisterVersion, nullptr).text("txtAdminPwd"), QString("4711"));
        QCOMPARE(logEntries(*env), 1);
    }

    // Dropping the table and setting the version back to 3 imitates a file from before the
    // settings table. The upgrade must create the table with its default and raise the version to
    // the current one.
    void upgradeBringsTheSettingIntoAnOlderFile()
    {
        db::Exec("DROP TABLE settings");
        db::Exec("PRAGMA user_version = 3");
        db::UpgradeDatabase(db::Connection());
        QCOMPARE(db::SchemaVersion(db::Connection()), db::CurrentSchemaVersion());
        QCOMPARE(DefaultManagerPassword(), QString("470213"));
        // A file that has its own value keeps it.
        db::Exec("UPDATE settings SET value = '123456'");
        // The upgrade steps run again, this time over a table that already exists with a value of
        // its own.
        db::Exec("PRAGMA user_version = 3");
        db::UpgradeDatabase(db::Connection());
        QCOMPARE(DefaultManagerPassword(), QString("123456"));
    }

    // Every column written from the controls comes back into the same
    // controls, and a stored row goes back to the register unchanged.
    void roundTripOfEveryColumn()
    {
        // With 322 no control is hidden, see versionRules.
        gVer = 322;
        ParamForm f = savableForm();
        int n = 0;
        // A different number in each box, so that two columns swapped in saving or loading would
        // show. Plain whole numbers from 1 up also satisfy the checks of the number boxes.
        for (auto it = f.texts.begin(); it != f.texts.end(); ++it)
            it.value() = QString::number(++n);
        // Values that a plain number would not test: decimals up to the limit of each box, leading
        // zeros, and blanks, commas and apostrophes.
        f.texts["txtTaxDefaultValue"] = "12.25";
        f.texts["txtMemberScoreRule"] = "3.5";
        f.texts["txtServiceChargeValue"] = "12.5";
        f.texts["txtAdminPwd"] = "0042";
        f.texts["txtNoteHead1"] = " head, 'one' ";
        f.texts["txtRegNo"] = "RN";
        // The remainder keeps each position inside its list, whose length can depend on the
        // register version.
        for (auto it = f.lists.begin(); it != f.lists.end(); ++it)
            it.value() = (++n) % ParamListSize(it.key(), gRegisterVersion);
        // Payment lines switched on would clear the double heights, and the tick set below for the
        // item lines would not come back.
        f.setList("cboZfSg", 0);
        f.lists["cboLanguage"] = 0;
        bool on = false;
        for (auto it = f.checks.begin(); it != f.checks.end(); ++it)
            it.value() = (on = !on);
        // Loading shows at most one double height, so a form with both ticked could not return
        // unchanged.
        f.checks["chkBillPrintDouble"] = false;
        f.checks["chkGoodsPrintDouble"] = true;
        // Loading ticks the modules whatever is stored, so an unticked one would not come back.
        for (int k = 0; k < 3; ++k)
            f.checks[QString("chkModeSelect_%1").arg(k)] = true;

        const ParamSave first = BuildParamRow(f, gRegisterVersion);
        QVERIFY2(first.message.isEmpty(), qPrintable(first.message));
        // The number of columns of the row; a new column in ParamsColumns() has to be counted here
        // too.
        QCOMPARE(first.values.size(), 78);
        StoreParamRow(first.values);
        QSqlQuery q = db::Query("SELECT * FROM params");
        QVERIFY(q.next());
        // A column that the save forgot would be Null, and loading could hide that behind a
        // default.
        for (const QString& c : ParamsColumns())
            QVERIFY2(!q.record().value(c).isNull(), qPrintable(c));

        double tax = 0;
        const ParamForm back = FillParamForm(InitialParamForm(), 1, gRegisterVersion, &tax);
        QCOMPARE(tax, 12.25);
        for (auto it = f.texts.begin(); it != f.texts.end(); ++it)
            QCOMPARE(back.text(it.key()), it.value());
        for (auto it = f.lists.begin(); it != f.lists.end(); ++it)
            QCOMPARE(back.list(it.key()), it.value());
        for (auto it = f.checks.begin(); it != f.checks.end(); ++it)
            QCOMPARE(back.checked(it.key()), it.value());
        // Saving the loaded form once more also catches a conversion that shows the right state
        // but writes a different value.
        const ParamSave second = BuildParamRow(back, gRegisterVersion);
        QCOMPARE(second.values, first.values);
    }

    // Replacing the row must work as a whole: when the new row cannot be inserted, the old one has
    // to be there still.
    void failedStoreKeepsTheOldRow()
    {
        ParamForm f = savableForm();
        f.texts["txtMachineNumber"] = "5";
        StoreParamRow(BuildParamRow(f, gRegisterVersion).values);
        // The trigger makes each INSERT into params fail. Being temporary, it belongs to the
        // connection and is not written to the file.
        db::Exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.params BEGIN SELECT RAISE(ABORT, 'full'); END");
        f.texts["txtMachineNumber"] = "6";
        QVERIFY_THROWS_EXCEPTION(db::DbError, StoreParamRow(BuildParamRow(f, gRegisterVersion).values));
        // One row with the number 5: neither has the old row been deleted nor has the 6 been
        // stored.
        QCOMPARE(Sql("SELECT count(*) FROM params").toInt(), 1);
        QCOMPARE(Sql("SELECT MachineNumber FROM params").toInt(), 5);
    }

    // The limits of the version rules, each tested on the last value inside and the first one
    // outside.
    void versionRules()
    {
        // The short printer lists apply from 100320 to 100400, both included.
        QVERIFY(ShortPrinterLists(100320) && ShortPrinterLists(100400));
        QVERIFY(!ShortPrinterLists(100319) && !ShortPrinterLists(100401));
        QVERIFY(VersionBoxesEnabled(100320) && VersionBoxesEnabled(100400));
        QVERIFY(!VersionBoxesEnabled(100319) && !VersionBoxesEnabled(100401) && !VersionBoxesEnabled(100));
        // Five entries in the short list against seven in the long one. The stored printer codes
        // depend on this difference.
        QCOMPARE(ParamListItems("cboPrinterA", 100320, 3).size(), 5);
        QCOMPARE(ParamListItems("cboPrinterA", 100401, 3).size(), 7);
        QCOMPARE(HiddenByVersion(322), QStringList());
        // Each older version hides more: 321 the discount names, 320 also the login print.
        QVERIFY(HiddenByVersion(321).contains("txtDiscount1Name"));
        QVERIFY(!HiddenByVersion(321).contains("txtFiscalInfo"));
        QVERIFY(HiddenByVersion(320).contains("chkLoginPrint"));
        QCOMPARE(GetBpsFromIndex(4), 0);
        // List k stands for prefix 2k, so list 3 shows its formats with 23 in front.
        QCOMPARE(ParamListItems("cboInStoreCode_3", 100320, 1).at(3), QString(" 23XXXXCWW.WWWC"));
    }

private:
    // Set from init() to cleanup(), null in the _data functions.
    std::unique_ptr<TestEnv> env;
    // The changes of the save test now running, refilled by its _data function. The rows refer to
    // them by index.
    std::vector<Change> cases;
};

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included here,
// after the class.
QTEST_MAIN(TstParamLogic)
#include "tst_paramlogic.moc"

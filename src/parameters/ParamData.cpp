/*
 * Converts the single row of the params table to the texts, list positions and check marks of a
 * ParamForm, and back. Loading runs as many small steps: one that fails is logged and leaves its
 * control alone while the rest go on. Saving is strict instead: BuildParamRow stops at the first
 * bad box and returns a message with the box to focus, or else the complete list of column values.
 * That list goes to StoreParamRow, and PriceDecimalsChangeOf must be asked before storing, since
 * it compares the new decimals with those still in the database.
 */
#include "parameters/ParamData.h"

#include "core/Database.h"
#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/PriceDecimals.h"
#include "core/Settings.h"
#include "link/ParamBlock.h"

#include <QSqlRecord>

#include <cmath>
#include <functional>

namespace {

// Log entries of the loading code share this place name, so the column in the error text is what
// tells them apart.
const char* const kFillLocation = "frmPara_FillData";

// Error numbers of the log entries, as the register program numbered them.
constexpr int ERR_TYPE_MISMATCH = 13;
constexpr int ERR_INVALID_NULL = 94;
constexpr int ERR_INVALID_VALUE = 380;
constexpr int ERR_NO_COLUMN = 3265;

// Ways run from 3 to 6. Way 3 takes its name from message 111420 and its label from 111426
// (foreign) or 111427; way 4 takes 111421 with 111429 or 111430, as the label numbers advance by
// three for each way.
QString payWayField(int way, bool foreign)
{
    // "Payment way 3 - Foreign currency"
    const int label = foreign ? 111426 + (way - 3) * 3 : 111427 + (way - 3) * 3;
    return GetMessage(111420 + way - 3) + " - " + GetMessage(label);
}

// An empty message means that nothing was refused; `focus` names the box to return to.
struct Refusal {
    QString message;
    QString focus;
};

// A whole number typed into a box; its register field has 4 bytes.
qint64 wholeBox(const ParamForm& form, const QString& box, const QString& field, bool blankIsZero, qint64 min,
                Refusal* refusal)
{
    const QString text = form.text(box).trimmed();
    // Blank passes as 0 only if 0 is itself allowed, so a box with a minimum of 1 cannot slip
    // through empty.
    if (text.isEmpty() && blankIsZero && min <= 0)
        return 0;
    qint64 v = 0;
    const qint64 max = 2147483647;
    // After a refusal the returned number has no meaning; callers must look at `refusal` first.
    if (!ParseWhole(text, &v) || v < min || v > max) {
        refusal->message = AppMessage(MSG_WHOLE_OUT_OF_RANGE).arg(field).arg(min).arg(max);
        refusal->focus = box;
    }
    return v;
}

// A number typed into a box whose register field carries it with
// `decimals` places in 4 bytes; a blank box is 0.
double decimalBox(const ParamForm& form, const QString& box, const QString& field, int decimals, Refusal* refusal)
{
    const QString text = form.text(box).trimmed();
    if (text.isEmpty())
        return 0;
    double v = 0;
    const double max = FieldMax(decimals, 4);
    if (!ParseDecimal(text, &v) || !FitsField(v, decimals, 4)) {
        refusal->message = AppMessage(MSG_VALUE_OUT_OF_RANGE).arg(field, QStringLiteral("0"), PlainNumber(max));
        refusal->focus = box;
        return 0;
    }
    // Surplus decimals are refused only when they change the value: with one place allowed, 1.50
    // passes as 1.5, but 1.55 is refused.
    const int point = text.indexOf('.');
    if (point >= 0 && text.size() - point - 1 > decimals && RoundDecimal(v, decimals) != v) {
        refusal->message = AppMessage(MSG_TOO_MANY_DECIMALS).arg(field).arg(decimals);
        refusal->focus = box;
    }
    return v;
}

// A text column: never Null, which the parameter page could not carry.
QString textOf(const ParamForm& form, const QString& box)
{
    const QString text = form.text(box);
    return text.isNull() ? QStringLiteral("") : text;
}

// The null test is repeated because trimming makes a new string, and the column must get an empty
// text, not Null.
QString trimmedName(const ParamForm& form, const QString& box)
{
    const QString name = textOf(form, box).trimmed();
    return name.isNull() ? QStringLiteral("") : name;
}

// ------------------------------------------------------------ loading

class Filler {
public:
    // Holds a reference and a pointer, no copies, so the form and the row must both outlive the
    // Filler.
    Filler(ParamForm& form, const QSqlRecord* row) : mForm(form), mRow(row) {}

    // Catches QevError and nothing else. The body should assign to the form as its last act, so
    // that a failure before that leaves the old value standing.
    void step(const std::function<void()>& body)
    {
        try {
            body();
        } catch (const QevError& e) {
            LogError(kFillLocation, e);
        }
    }

    // Tells a missing column, which raises an error, from a Null one, which is returned for the
    // caller to judge.
    QVariant value(const QString& column) const
    {
        const int i = mRow->indexOf(column);
        if (i < 0)
            throw QevError(ERR_NO_COLUMN, "Item cannot be found in the collection (" + column + ")");
        return mRow->value(i);
    }

    static QString numberText(const QVariant& v)
    {
        return v.isNull() ? QString() : v.toString();
    }

    // Null is an error here, so the box keeps its text and the log gets an entry. Floating-point
    // columns go through DecimalText to avoid showing binary residue.
    void copy(const QString& box, const QString& column)
    {
        step([&] {
            const QVariant v = value(column);
            if (v.isNull())
                throw QevError(ERR_INVALID_NULL, "Invalid use of Null (" + column + ")");
            const bool isNumber = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
            mForm.texts[box] = isNumber ? DecimalText(v.toDouble()) : v.toString();
        });
    }

    // In contrast to copy, a Null column simply empties the box.
    void text(const QString& box, const QString& column)
    {
        step([&] { mForm.texts[box] = value(column).toString(); });
    }

    void number(const QString& box, const QString& column)
    {
        step([&] { mForm.texts[box] = DecimalText(LeadingNumber(numberText(value(column)))); });
    }

    // Valid positions run from -1, nothing selected, to size - 1, so a size of 4 admits -1 to 3.
    // It throws for others and therefore has to be called inside a step.
    void setPosition(const QString& list, qint64 position, int size, const QString& column)
    {
        if (position < -1 || position >= size)
            throw QevError(ERR_INVALID_VALUE, QString("Invalid property value (%1 = %2)").arg(column).arg(position));
        mForm.setList(list, int(position));
    }

    // Takes a column that must hold a real number: Null and text that does not convert are both
    // errors.
    void position(const QString& list, const QString& column, int size)
    {
        step([&] {
            const QVariant v = value(column);
            if (v.isNull())
                throw QevError(ERR_INVALID_NULL, "Invalid use of Null (" + column + ")");
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                throw QevError(ERR_TYPE_MISMATCH, "Type mismatch (" + column + ")");
            setPosition(list, qint64(RoundDecimal(d, 0)), size, column);
        });
    }

    // More lenient than position, as it reads the leading number of the column's text and does not
    // reject Null itself. The limit is tested before the cast, which would be undefined for a
    // value too large for qint64.
    void positionOfNumber(const QString& list, const QString& column, int size)
    {
        step([&] {
            const double d = LeadingNumber(numberText(value(column)));
            if (!std::isfinite(d) || std::fabs(d) > 2147483647.0)
                throw QevError(ERR_INVALID_VALUE, "Invalid property value (" + column + ")");
            setPosition(list, qint64(RoundDecimal(d, 0)), size, column);
        });
    }

    // Every box of a mask is a step of its own. A Null mask counts as every
    // bit set (every option off).
    void mask(const QVector<MaskBit>& bits, const QString& column)
    {
        // The bits are inverted: a set bit switches its option off. A mask of 5 turns off the
        // options of bits 1 and 4 and turns the others on; -1 has all bits set, which is how Null
        // switches everything off.
        for (const MaskBit& b : bits) {
            step([&] {
                const QVariant v = value(column);
                qint64 m = -1;
                if (!v.isNull()) {
                    bool ok = false;
                    m = v.toLongLong(&ok);
                    if (!ok)
                        throw QevError(ERR_TYPE_MISMATCH, "Type mismatch (" + column + ")");
                }
                SetOption(mForm, b.control, !(m & b.bit));
            });
        }
    }

private:
    ParamForm& mForm;
    const QSqlRecord* mRow;
};

// Used when no row could be read. Controls not named here, such as the machine number, keep what
// the form held before.
void fillDefaults(ParamForm& f, Filler& filler)
{
    const auto set = [&filler](const std::function<void()>& body) { filler.step(body); };
    // The decimals the link uses while there is no row.
    set([&] { f.setList("cboPointEn", kPriceDecimalsWithoutRow); });
    set([&] { f.setList("cboRoundingMethod", 0); });
    set([&] { f.texts["txtMemberScoreRule"] = "100"; });
    set([&] { f.setList("cboRoundPosition", 2); });
    set([&] { f.texts["txtCashierTotal"] = "20"; });
    set([&] { f.setList("cboPassWordEn", 0); });
    set([&] { f.texts["txtTaxDefaultValue"] = "0"; });
    set([&] { f.setList("cboTaxType", 0); });
    set([&] { f.setList("cboPrintDensity", 8); });
    for (int k = 0; k < 3; ++k)
        set([&] { f.setChecked(QString("chkModeSelect_%1").arg(k), true); });
    set([&] { f.texts["txtAdminPwd"] = DefaultManagerPassword(); });
    for (const char* list : {"cboPrintLogo", "cboPrintBill", "cboPrintAddress"})
        set([&] { f.setList(list, 1); });
    set([&] { f.setList("cboServiceChargeEn", 0); });
    // A foreign rate of 1 is also the lowest that BuildParamRow accepts, so these defaults can be
    // saved unchanged.
    for (int way = 3; way <= 6; ++way) {
        set([&] { f.texts[QString("txtPayWay%1NativeCurrency").arg(way)] = "1"; });
        set([&] { f.texts[QString("txtPayWay%1ForeignCurrency").arg(way)] = "1"; });
    }
    set([&] { f.texts["txtServiceChargeValue"] = "0"; });
    for (int k = 1; k <= 8; ++k)
        set([&] { f.texts[QString("txtTaste%1").arg(k)] = QString(); });
    set([&] { f.setList("cboUART_BPS", 0); });
    for (const char* box : {"txtDiscount1Name", "txtDiscount2Name", "txtServiceCharge1Name", "txtServiceCharge2Name"})
        set([&] { f.texts[box] = QString(); });
}

// Each column is handled in steps of its own, so a damaged one costs just its own controls. The
// language list and the three mode boxes are not read here; FillParamForm sets them afterwards.
void fillFromRow(ParamForm& f, Filler& in, int registerVersion)
{
    in.copy("txtMachineNumber", "MachineNumber");
    in.position("cboPassWordEn", "PassWordEn", 2);
    in.copy("txtCashierTotal", "CashierTotal");
    in.copy("txtSaleTotal", "SaleTotal");
    in.text("txtAdminPwd", "ManagerPwd");

    // NoteHeadEn is taken once; when that fails every header box is set as
    // for 0, all on.
    qint64 head = 0;
    in.step([&] {
        const QVariant v = in.value("NoteHeadEn");
        if (v.isNull())
            throw QevError(ERR_INVALID_NULL, "Invalid use of Null (NoteHeadEn)");
        bool ok = false;
        const qint64 m = v.toLongLong(&ok);
        // The column must fit a signed 32-bit number; a larger mask fails the step and leaves
        // `head` at 0.
        if (!ok || m < INT32_MIN || m > INT32_MAX)
            throw QevError(ERR_TYPE_MISMATCH, "Type mismatch (NoteHeadEn)");
        head = m;
    });
    for (const MaskBit& b : LineBits("chkHeadEn"))
        in.step([&] { SetOption(f, b.control, !(head & b.bit)); });
    // These masks read their column again for each box, so a bad column is logged once per box and
    // the boxes stay as they were, unlike the header boxes above.
    in.mask(LineBits("chkEndEn"), "NoteEndEn");
    in.mask(NotePrintBits(), "NotePrint");
    in.mask(TaxPrintBits(), "TaxPrintEn");

    for (int k = 1; k <= 9; ++k)
        in.text(QString("txtNoteHead%1").arg(k), QString("NoteHead%1").arg(k));
    for (int k = 1; k <= 9; ++k)
        in.text(QString("txtNoteEnd%1").arg(k), QString("NoteEnd%1").arg(k));
    // Address lines use copy, where Null is logged and keeps the old text; the header and footer
    // lines above are emptied by Null.
    for (int k = 1; k <= 6; ++k)
        in.copy(QString("txtUserNameAndAddress%1").arg(k), QString("UserNameAndAddress%1").arg(k));
    in.position("cboTaxType", "TaxItem", 4);
    in.number("txtMemberScoreRule", "MemberScoreRule");
    in.copy("txtTaxDefaultValue", "TaxDefaultValue");
    // The columns hold printer codes, not list positions, and the position of a code depends on
    // the register version.
    for (const char* list : {"cboPrinterA", "cboPrinterB"}) {
        const QString column = list == QLatin1String("cboPrinterA") ? "PortA" : "PortB";
        in.step([&] {
            // Only whole codes below 1e9 in size are looked up, which keeps the cast to int in
            // range. A code of 2.5 gives -1 and so changes nothing.
            const double code = LeadingNumber(Filler::numberText(in.value(column)));
            const int position =
                code == std::floor(code) && std::fabs(code) < 1e9 ? PrinterPositionOf(int(code), registerVersion) : -1;
            // Any other code leaves the list as it is.
            if (position >= 0)
                f.setList(list, position);
        });
    }
    in.positionOfNumber("cboPointEn", "PointEn", 4);
    for (int way = 3; way <= 6; ++way) {
        in.text(QString("txtPrice%1").arg(way), QString("Price%1").arg(way));
        in.number(QString("txtPayWay%1NativeCurrency").arg(way), QString("PayWay%1NativeCurrency").arg(way));
        in.number(QString("txtPayWay%1ForeignCurrency").arg(way), QString("PayWay%1ForeignCurrency").arg(way));
    }
    in.positionOfNumber("cboRoundingMethod", "RoundingMethod", 6);
    in.positionOfNumber("cboRoundPosition", "RoundPosition", 4);
    in.positionOfNumber("cboPrintDensity", "PrintDensity", 10);
    // The list has an off and an on position, so whatever number is stored, other than 0, selects
    // position 1.
    in.step([&] {
        f.setList("cboServiceChargeEn", LeadingNumber(Filler::numberText(in.value("ServiceChargeEn"))) == 0 ? 0 : 1);
    });
    // Stored as a fraction and shown as percent: 0.125 appears as 12.5. BuildParamRow divides by
    // 100 again, so the two must change together.
    in.step([&] {
        f.texts["txtServiceChargeValue"] =
            DecimalText(LeadingNumber(Filler::numberText(in.value("ServiceChargeValue"))) * 100);
    });

    // One step per in-store list; a Null column leaves all ten alone.
    QVariant code;
    // Tells a failed read, already logged, from a Null that was read properly; neither touches the
    // lists, and Null is not logged.
    bool haveCode = false;
    in.step([&] {
        code = in.value("InStoreCode");
        haveCode = true;
    });
    if (haveCode && !code.isNull()) {
        const QString digits = code.toString();
        // The characters run backwards against the lists: with "3000000001", list 0 takes the last
        // character, 1, and list 9 the first, 3.
        for (int i = 0; i < 10; ++i) {
            in.step([&] {
                const int at = 9 - i;  // character 10 - i, counted from 1
                // A short code still sets the lists it reaches. With eight characters, lists 0 and
                // 1 fail and are logged, while 2 to 9 are set.
                if (at >= digits.size())
                    throw QevError(5, QString("Invalid procedure call (InStoreCode has no character %1)").arg(at + 1));
                const QChar c = digits.at(at);
                // Four choices exist per list, so the character is the position itself; anything
                // outside 0 to 3 is refused before the subtraction.
                if (c < '0' || c > '3')
                    throw QevError(ERR_INVALID_VALUE,
                                   QString("Invalid property value (InStoreCode character %1 is '%2')").arg(at + 1).arg(c));
                f.setList(QString("cboInStoreCode_%1").arg(i), c.unicode() - '0');
            });
        }
    }
    for (int k = 1; k <= 8; ++k)
        in.text(QString("txtTaste%1").arg(k), QString("Taste%1").arg(k));
    in.text("txtRegNo", "RegNo");
    // Rates of 1e9 and more, and values that are not numbers, are looked up as 0, because casting
    // them to int could overflow.
    in.step([&] {
        const double rate = LeadingNumber(Filler::numberText(in.value("UART_BPS")));
        f.setList("cboUART_BPS", GetIndexFromBps(std::fabs(rate) < 1e9 ? int(RoundDecimal(rate, 0)) : 0));
    });
    in.mask(OtherSettingBits(), "OtherSetting");
    in.text("txtLocalCurrencyAbbr", "LocalCurrencyAbbr");
    in.text("txtFiscalInfo", "FiscalInfo");
    // These boxes are named after their columns with "txt" in front, so a renamed box or column
    // must be matched by the other.
    for (const char* name : {"Discount1Name", "Discount2Name", "ServiceCharge1Name", "ServiceCharge2Name"})
        in.text(QString("txt") + name, name);
}

} // namespace

// Fifteen significant digits drop the noise of binary fractions: 0.1 + 0.2, held as
// 0.30000000000000004, is shown as 0.3. Infinity and NaN become "0".
QString DecimalText(double value)
{
    if (!std::isfinite(value))
        return QStringLiteral("0");
    const double shown = QString::number(value, 'g', 15).toDouble();
    return PlainNumber(shown);
}


// Returns either a message and a focus box with no values, or the values with no message. Nothing
// is written to the database here.
ParamSave BuildParamRow(const ParamForm& f, int registerVersion)
{
    ParamSave out;
    // The two mandatory boxes are tested for blanks before any number is parsed, so a blank
    // cashier total is reported ahead of a malformed machine number.
    if (f.text("txtMachineNumber").trimmed().isEmpty()) {
        out.message = GetMessage(111161);
        out.focus = "txtMachineNumber";
        return out;
    }
    if (f.text("txtCashierTotal").trimmed().isEmpty()) {
        out.message = GetMessage(111162);
        out.focus = "txtCashierTotal";
        return out;
    }

    // Every number is checked against the register field that carries it,
    // in the order of the boxes; the first refusal is shown.
    Refusal refusal;
    // Once something is refused, the later checks are skipped and yield 0. Without this test a
    // later box would overwrite the first message.
    const auto refused = [&] { return !refusal.message.isEmpty(); };
    const qint64 machine = wholeBox(f, "txtMachineNumber", GetMessage(111051), false, 0, &refusal);
    const qint64 cashiers = refused() ? 0 : wholeBox(f, "txtCashierTotal", GetMessage(111052), false, 0, &refusal);
    // Blank is accepted here as 0, unlike the two boxes before it.
    const qint64 sales = refused() ? 0 : wholeBox(f, "txtSaleTotal", GetMessage(111260), true, 0, &refusal);
    const QString pwd = f.text("txtAdminPwd");
    if (!refused()) {
        // An empty password passes, as does one of up to six characters from 0 to 9. The direct
        // comparison keeps out digits of other scripts, which QChar::isDigit would accept.
        bool digits = pwd.size() <= 6;
        for (QChar c : pwd)
            digits = digits && c >= '0' && c <= '9';
        if (!digits) {
            refusal.message = AppMessage(MSG_PASSWORD_DIGITS).arg(GetMessage(111261)).arg(6);
            refusal.focus = "txtAdminPwd";
        }
    }
    const double score = refused() ? 0 : decimalBox(f, "txtMemberScoreRule", GetMessage(111398), 2, &refusal);
    // The box shows percent; the field carries tenths of a percent.
    const double service =
        refused() ? 0 : decimalBox(f, "txtServiceChargeValue", GetMessage(111477), 1, &refusal);
    const double tax = refused() ? 0 : decimalBox(f, "txtTaxDefaultValue", GetMessage(111258), kTaxDecimals, &refusal);
    // Row way - 3 holds the native rate first and the foreign one second, so way 5 is in row 2.
    // The loop ends at the first refusal.
    qint64 rates[4][2] = {};
    for (int way = 3; way <= 6 && !refused(); ++way) {
        const QString native = QString("txtPayWay%1NativeCurrency").arg(way);
        const QString foreign = QString("txtPayWay%1ForeignCurrency").arg(way);
        rates[way - 3][0] = wholeBox(f, native, payWayField(way, false), true, 0, &refusal);
        // Amounts are divided by the foreign rate.
        if (!refused())
            rates[way - 3][1] = wholeBox(f, foreign, payWayField(way, true), false, 1, &refusal);
    }
    if (refused()) {
        out.message = refusal.message;
        out.focus = refusal.focus;
        return out;
    }

    // Written from list 9 down to list 0, matching the reversed reading in fillFromRow. A list
    // without a selection, -1, is written as 0 so that the code has one digit for each list.
    QString inStore;
    for (int i = 9; i >= 0; --i)
        inStore += QString::number(qMax(0, f.list(QString("cboInStoreCode_%1").arg(i))));

    // The values carry no column names: their position alone ties them to a column. A value added,
    // dropped or moved here needs the same change where ReplaceParamsRow assigns them.
    QVariantList& v = out.values;
    v << f.list("cboLanguage") << machine << f.list("cboPassWordEn") << cashiers << sales << textOf(f, "txtAdminPwd")
      << MaskOf(f, LineBits("chkHeadEn")) << MaskOf(f, LineBits("chkEndEn")) << MaskOf(f, NotePrintBits());
    for (int k = 1; k <= 9; ++k)
        v << textOf(f, QString("txtNoteHead%1").arg(k));
    for (int k = 1; k <= 9; ++k)
        v << textOf(f, QString("txtNoteEnd%1").arg(k));
    for (int k = 1; k <= 6; ++k)
        v << textOf(f, QString("txtUserNameAndAddress%1").arg(k));
    // List positions are turned back into printer codes for the same register version that was
    // used for loading.
    v << f.list("cboTaxType") << tax << PrinterCodeOf(f.list("cboPrinterA"), registerVersion)
      << PrinterCodeOf(f.list("cboPrinterB"), registerVersion) << MaskOf(f, TaxPrintBits()) << score;
    for (int k = 0; k < 3; ++k)
        v << (f.checked(QString("chkModeSelect_%1").arg(k)) ? 1 : 0);
    v << f.list("cboPointEn");
    for (int way = 3; way <= 6; ++way)
        v << rates[way - 3][0] << rates[way - 3][1];
    for (int way = 3; way <= 6; ++way)
        v << textOf(f, QString("txtPrice%1").arg(way));
    // The charge goes from percent back to a fraction. One decimal of percent needs three here, so
    // 12.5 becomes 0.125.
    v << f.list("cboRoundingMethod") << f.list("cboRoundPosition") << f.list("cboPrintDensity") << inStore
      << f.list("cboServiceChargeEn") << RoundDecimal(service / 100, 3);
    for (int k = 1; k <= 8; ++k)
        v << textOf(f, QString("txtTaste%1").arg(k));
    // The baud rate is stored as a rate, not as a list position. The four discount and service
    // charge names are trimmed; the other texts keep their outer spaces.
    v << GetBpsFromIndex(f.list("cboUART_BPS")) << textOf(f, "txtRegNo") << MaskOf(f, OtherSettingBits())
      << textOf(f, "txtFiscalInfo") << textOf(f, "txtLocalCurrencyAbbr") << trimmedName(f, "txtDiscount1Name")
      << trimmedName(f, "txtDiscount2Name") << trimmedName(f, "txtServiceCharge1Name")
      << trimmedName(f, "txtServiceCharge2Name");
    // Repeated outside the list so that callers need not know the positions; PriceDecimalsChangeOf
    // reads the decimals from here.
    out.taxDefault = tax;
    out.priceDecimals = f.list("cboPointEn");
    return out;
}

// Has to run before StoreParamRow, because it reads the stored setting to compare with the new
// one.
PriceDecimalsChange PriceDecimalsChangeOf(const ParamSave& save)
{
    PriceDecimalsChange c;
    const PriceDecimalsSetting stored = ReadPriceDecimals();
    // A bad stored value never reached the register: measure from the prices as stored.
    c.stored = stored.valid ? stored.decimals : kPriceDecimalsMax;
    c.saved = save.priceDecimals;
    // Items are counted only when decimals are lost, as from 2 to 0. Going from 0 to 2 rounds
    // nothing, and -1, no selection, is left out.
    if (c.saved >= 0 && c.saved < c.stored)
        c.itemsRounded = PluItemsRoundedBetween(c.stored, c.saved);
    return c;
}

// The commit comes after the replacement, so an exception from ReplaceParamsRow skips it.
void StoreParamRow(const QVariantList& values)
{
    db::Transaction tx;
    ReplaceParamsRow(values);
    tx.commit();
}

// Works on a copy of `current`, which is why a control whose step fails comes back with its former
// value. `taxDefault` may be null if the caller does not want it.
ParamForm FillParamForm(const ParamForm& current, int lang, int registerVersion, double* taxDefault)
{
    ParamForm f = current;
    QSqlQuery q;
    bool haveRow = false;
    QSqlRecord row;
    bool readFailed = false;
    try {
        q = db::Query("SELECT * FROM params LIMIT 1");
    } catch (const QevError& e) {
        LogError(kFillLocation, e);
        readFailed = true;
    }
    // A failed read therefore leaves two log entries, and the form then gets the defaults, just as
    // with an empty table.
    if (readFailed) {
        // The test for a row fails as well.
        LogError(kFillLocation, QevError(91, "Object variable or With block variable not set (params)"));
    } else if (q.next()) {
        haveRow = true;
        row = q.record();
    }
    // The Filler keeps the address of `row`, so the record must be assigned before the first step
    // reads it.
    Filler filler(f, &row);
    if (haveRow)
        fillFromRow(f, filler, registerVersion);
    else
        fillDefaults(f, filler);

    // Read back from the finished form, so it agrees with the box whether the text came from the
    // row, the defaults or the earlier form.
    double tax = LeadingNumber(f.text("txtTaxDefaultValue"));
    if (taxDefault)
        *taxDefault = tax;
    // These settings come after the filling and so win over it: the mode boxes are shown ticked in
    // both cases.
    for (int k = 0; k < 3; ++k)
        f.setChecked(QString("chkModeSelect_%1").arg(k), true);
    // The language follows the `lang` argument and not the stored row: 1 selects position 0, other
    // values position 1.
    f.setList("cboLanguage", lang == 1 ? 0 : 1);
    return f;
}

/*
 * Keeps the rules behind the parameter window in plain data, so saving and loading need no
 * widgets. Fixed tables name the lists, entry boxes, mask bits and tab stops, and the functions
 * work from those names. A stored mask goes through SetMask to SetOption and the form's setters,
 * where ApplyDoubleHeightRule runs after each change; MaskOf goes back the other way. The window
 * applies the same rule to its live controls. List positions tie several functions together: the
 * items, their count and the code and rate conversions must keep the same order.
 */
#include "parameters/ParamForm.h"

#include "core/Messages.h"

namespace {

// Position 0 is no and 1 is yes in these lists. Each cbo control in a mask table has to be named
// here, because OptionOn and SetOption take position 1 as on.
const char* const kYesNoLists[] = {"cboPrintLogo", "cboPrintAddress", "cboPrintBill", "cboZfSg",  "cboGdQt",
                                   "cboGdHt",      "cboJzQt",         "cboJzHt",      "cboSfSg",  "cboCfSg",
                                   "cboCutPortA",  "cboCutPortB",     "cboIsPrint",   "cboIsPrintTax"};

// The tails of the four in-store formats, placed after a two-digit prefix in ParamListItems.
// ParamListSize returns a fixed 4 for these lists, so adding a format here means changing it too.
const char* const kInStoreFormats[] = {"XXXXXXXXXXC", "XXXXCPPPPPC", "XXXXCOWWWWC", "XXXXCWW.WWWC"};

// Fetches the texts at the time of the call, so a list filled earlier does not follow a later
// change of language.
QStringList messages(std::initializer_list<int> numbers)
{
    QStringList items;
    for (int n : numbers)
        items << GetMessage(n);
    return items;
}

} // namespace

void ParamForm::setChecked(const QString& name, bool on)
{
    // The new value must be stored first, because the rule reads it back from the form to decide
    // what to clear.
    checks[name] = on;
    ApplyDoubleHeightRule(*this, name);
}

void ParamForm::setList(const QString& name, int position)
{
    lists[name] = position;
    ApplyDoubleHeightRule(*this, name);
}

// The control changed last wins. It writes the maps directly instead of calling the setters, so
// one change cannot set off another round of the rule. Switching an option off leaves the other
// two alone, and other names do nothing.
void ApplyDoubleHeightRule(ParamForm& form, const QString& changed)
{
    if (changed == QLatin1String("cboZfSg")) {
        if (form.list("cboZfSg") == 1) {
            form.checks["chkBillPrintDouble"] = false;
            form.checks["chkGoodsPrintDouble"] = false;
        }
    } else if (changed == QLatin1String("chkBillPrintDouble") || changed == QLatin1String("chkGoodsPrintDouble")) {
        if (form.checked(changed)) {
            // With the bill box on, ticking the goods box clears the bill box and puts cboZfSg at
            // position 0, which is no.
            const bool bill = changed == QLatin1String("chkBillPrintDouble");
            form.checks[bill ? "chkGoodsPrintDouble" : "chkBillPrintDouble"] = false;
            form.lists["cboZfSg"] = 0;
        }
    }
}

ParamForm InitialParamForm()
{
    ParamForm f;
    // The boxes first get an empty text each, so the defaults below must come after this loop or
    // they would be wiped.
    for (const EntryBox& box : ParamEntryBoxes())
        f.texts[box.name] = QString();
    f.texts["txtMachineNumber"] = "1";
    f.texts["txtCashierTotal"] = "99";
    f.texts["txtSaleTotal"] = "99";
    f.texts["txtMemberScoreRule"] = "0";
    f.texts["txtServiceChargeValue"] = "0";
    f.texts["txtTaxDefaultValue"] = "5";
    for (int way = 3; way <= 6; ++way) {
        f.texts[QString("txtPayWay%1ForeignCurrency").arg(way)] = "100";
        f.texts[QString("txtPayWay%1NativeCurrency").arg(way)] = "100";
    }
    // Position 0 is the base for each list, and the lines after it override some. For the yes/no
    // lists named next, position 1 means they start at yes.
    for (const QString& name : ParamListNames())
        f.lists[name] = 0;
    for (const char* name : {"cboPrintLogo", "cboPrintAddress", "cboPrintBill", "cboGdQt", "cboGdHt", "cboJzQt",
                             "cboJzHt", "cboSfSg", "cboCfSg", "cboCutPortA", "cboCutPortB"})
        f.lists[name] = 1;
    // No density is selected until a row supplies one; position 0 would already be the real choice
    // "0".
    f.lists["cboPrintDensity"] = -1;
    // The cbo options in the note mask got their positions above, so only the check boxes are
    // cleared here. A cleared box counts as off, which MaskOf turns into a set bit.
    for (const QVector<MaskBit>* bits : {&NotePrintBits(), &OtherSettingBits()})
        for (const MaskBit& b : *bits)
            if (b.control.startsWith("chk"))
                f.checks[b.control] = false;
    for (const QString& prefix : {QStringLiteral("chkHeadEn"), QStringLiteral("chkEndEn")})
        for (const MaskBit& b : LineBits(prefix))
            f.checks[b.control] = false;
    // These three boxes belong to none of the mask tables, so the loops above do not reach them.
    for (int k = 0; k < 3; ++k)
        f.checks[QString("chkModeSelect_%1").arg(k)] = false;
    return f;
}

// ------------------------------------------------------------ version rules

bool ShortPrinterLists(int registerVersion)
{
    return registerVersion >= 100320 && registerVersion <= 100400;
}

bool VersionBoxesEnabled(int registerVersion)
{
    bool ok = false;
    // For 100320 the text after the third digit is "320", which passes. A number of three digits
    // or fewer leaves an empty text, the conversion fails and the boxes stay disabled. Unlike
    // ShortPrinterLists the leading digits do not matter: 200350 passes here but not there.
    const int v = QString::number(registerVersion).mid(3).toInt(&ok);
    return ok && v >= 320 && v <= 400;
}

bool ShowsFiscalFields(int ver)
{
    return ver >= 321;
}

bool ShowsDiscountNames(int ver)
{
    return ver >= 322;
}

QStringList HiddenByVersion(int ver)
{
    // Version 320 hides both groups, 321 only the discount and service-charge names, and 322
    // nothing. Each label is listed beside its box, as hiding one does not hide the other.
    QStringList hidden;
    if (!ShowsFiscalFields(ver))
        hidden << "chkLoginPrint" << "Label110" << "txtLocalCurrencyAbbr" << "Label111" << "txtFiscalInfo";
    if (!ShowsDiscountNames(ver))
        hidden << "Label112" << "txtDiscount1Name" << "Label113" << "txtDiscount2Name" << "Label114"
               << "txtServiceCharge1Name" << "Label115" << "txtServiceCharge2Name";
    return hidden;
}

// ------------------------------------------------------------ lists

bool IsYesFirstList(const QString& name)
{
    // Position 0 is yes in these two, so they must stay out of the mask tables, where position 1
    // counts as on.
    return name == QLatin1String("cboPassWordEn") || name == QLatin1String("cboServiceChargeEn");
}

QStringList ParamListNames()
{
    QStringList names{"cboLanguage",       "cboPassWordEn",  "cboPointEn",      "cboRoundingMethod",
                      "cboRoundPosition",  "cboPrintDensity", "cboServiceChargeEn", "cboUART_BPS",
                      "cboPrinterA",       "cboPrinterB",    "cboTaxType"};
    for (const char* n : kYesNoLists)
        names << n;
    for (int i = 0; i < 10; ++i)
        names << QString("cboInStoreCode_%1").arg(i);
    return names;
}

// The order of the items gives a stored position its meaning, so reordering them changes what
// existing rows say. Only cboLanguage uses `lang`; the other translated items come from
// GetMessage. An unknown name gives an empty list.
QStringList ParamListItems(const QString& name, int registerVersion, int lang)
{
    if (name == QLatin1String("cboLanguage"))
        return lang == 1 ? QStringList{QStringLiteral("中文"), QStringLiteral("英文")}
                         : QStringList{"Chinese", "English"};
    if (IsYesFirstList(name))
        return messages({MSG_YES, MSG_NO});
    for (const char* n : kYesNoLists)
        if (name == QLatin1String(n))
            return messages({MSG_NO, MSG_YES});
    if (name == QLatin1String("cboTaxType"))
        return {"None", "TAX", "VAT", "GST"};
    // Five items for the short range, otherwise seven. Their order has to match PrinterCodeOf and
    // PrinterPositionOf.
    if (name == QLatin1String("cboPrinterA") || name == QLatin1String("cboPrinterB"))
        return ShortPrinterLists(registerVersion) ? messages({111374, 111634, 111635, 111636, 111637})
                                                  : messages({111374, 111375, 111376, 111377, 111378, 111379, 111380});
    if (name == QLatin1String("cboPointEn"))
        return QStringList{GetMessage(MSG_NO), "1", "2", "3"};
    if (name == QLatin1String("cboRoundingMethod"))
        return messages({111451, 111452, 111453, 111454, 111455, 111569});
    if (name == QLatin1String("cboRoundPosition"))
        return messages({111459, 111460, 111461, 111462});
    if (name == QLatin1String("cboPrintDensity")) {
        QStringList items;
        for (int i = 0; i <= 9; ++i)
            items << QString::number(i);
        return items;
    }
    // The same order as in GetBpsFromIndex and GetIndexFromBps; all three must change together.
    if (name == QLatin1String("cboUART_BPS"))
        return {"115200", "57600", "19200", "9600"};
    if (name.startsWith(QLatin1String("cboInStoreCode_"))) {
        // The list's number follows the 15 characters of the name's fixed part. For
        // cboInStoreCode_3 the prefix is 23 and the first item is " 23XXXXXXXXXXC", with a leading
        // space.
        const int prefix = 20 + name.mid(15).toInt();
        QStringList items;
        for (const char* format : kInStoreFormats)
            items << QString(" %1%2").arg(prefix).arg(QLatin1String(format));
        return items;
    }
    return {};
}

// Gives the count without fetching any message text. Each number repeats the length of the
// matching list in ParamListItems and must be kept in step by hand; an unknown name gives 0.
int ParamListSize(const QString& name, int registerVersion)
{
    if (name == QLatin1String("cboPrinterA") || name == QLatin1String("cboPrinterB"))
        return ShortPrinterLists(registerVersion) ? 5 : 7;
    if (name == QLatin1String("cboLanguage") || name.startsWith(QLatin1String("cboInStoreCode_")))
        return name == QLatin1String("cboLanguage") ? 2 : 4;
    if (IsYesFirstList(name))
        return 2;
    for (const char* n : kYesNoLists)
        if (name == QLatin1String(n))
            return 2;
    if (name == QLatin1String("cboTaxType") || name == QLatin1String("cboPointEn")
        || name == QLatin1String("cboRoundPosition") || name == QLatin1String("cboUART_BPS"))
        return 4;
    if (name == QLatin1String("cboRoundingMethod"))
        return 6;
    if (name == QLatin1String("cboPrintDensity"))
        return 10;
    return 0;
}

int PrinterCodeOf(int position, int registerVersion)
{
    if (ShortPrinterLists(registerVersion)) {
        // The short list has no entry for code 3, so position 3 stands for code 4 and position 4
        // for code 5. A position outside the list comes back unchanged, so -1 stays -1.
        static const int codes[] = {0, 1, 2, 4, 5};
        return position >= 0 && position < 5 ? codes[position] : position;
    }
    return position;
}

int PrinterPositionOf(int code, int registerVersion)
{
    if (ShortPrinterLists(registerVersion)) {
        // The reverse of the table in PrinterCodeOf. Codes 3 and 6 have no place in the short list
        // and give -1, although the long list has both.
        switch (code) {
        case 0: return 0;
        case 1: return 1;
        case 2: return 2;
        case 4: return 3;
        case 5: return 4;
        default: return -1;
        }
    }
    return code >= 0 && code <= 6 ? code : -1;
}

int GetBpsFromIndex(int index)
{
    switch (index) {
    case 0: return 115200;
    case 1: return 57600;
    case 2: return 19200;
    case 3: return 9600;
    default: return 0;
    }
}

int GetIndexFromBps(int rate)
{
    switch (rate) {
    case 57600: return 1;
    case 19200: return 2;
    case 9600: return 3;
    // Takes in 115200, whose position is 0, and each rate not listed. A stored 38400 would
    // therefore show as 115200.
    default: return 0;
    }
}

// ------------------------------------------------------------ masks

const QVector<MaskBit>& NotePrintBits()
{
    // Bit 0x8 is not used by any entry. SetMask applies the entries from top to bottom, so their
    // order affects the result as well as the bit values.
    static const QVector<MaskBit> bits{
        {"cboPrintLogo", 0x1},        {"cboPrintAddress", 0x2},     {"cboPrintBill", 0x4},
        {"cboGdQt", 0x10},            {"cboGdHt", 0x20},            {"cboJzQt", 0x40},
        {"cboJzHt", 0x80},            {"cboSfSg", 0x100},           {"cboCfSg", 0x200},
        {"cboCutPortA", 0x400},       {"cboCutPortB", 0x800},       {"chkCopyBill", 0x1000},
        // The three double-height options in the order the exclusion needs.
        {"chkBillPrintDouble", 0x2000}, {"chkGoodsPrintDouble", 0x4000}, {"cboZfSg", 0x8000},
        {"chkLoginPrint", 0x10000},
    };
    return bits;
}

const QVector<MaskBit>& OtherSettingBits()
{
    static const QVector<MaskBit> bits{
        {"chkKeyVoice", 0x1},   {"chkBackLight", 0x2},  {"chkPaperDetect", 0x4}, {"chkDisplayLogo", 0x8},
        {"chkZReport_0", 0x10}, {"chkZReport_1", 0x20}, {"chkZReport_2", 0x40},
    };
    return bits;
}

const QVector<MaskBit>& TaxPrintBits()
{
    // Both lists start at position 0 in InitialParamForm, which is off, so an untouched form gives
    // the mask 3.
    static const QVector<MaskBit> bits{{"cboIsPrint", 0x1}, {"cboIsPrintTax", 0x2}};
    return bits;
}

QVector<MaskBit> LineBits(const QString& prefix)
{
    QVector<MaskBit> bits;
    for (int line = 1; line <= 9; ++line)
        for (int k = 0; k < 3; ++k)
            bits.push_back({QString("%1%2_%3").arg(prefix).arg(line).arg(k), 1 << ((line - 1) * 3 + k)});
    return bits;
}

// A control missing from the form counts as off, since list() then gives -1 and checked() gives
// false. MaskOf sets its bit in that case.
bool OptionOn(const ParamForm& form, const QString& control)
{
    if (control.startsWith(QLatin1String("cbo")))
        return form.list(control) == 1;  // every list of a mask is no-first
    return form.checked(control);
}

// Goes through the setters so the double-height rule also holds while a mask is being loaded.
void SetOption(ParamForm& form, const QString& control, bool on)
{
    if (control.startsWith(QLatin1String("cbo")))
        form.setList(control, on ? 1 : 0);
    else
        form.setChecked(control, on);
}

// With cboIsPrint at yes and cboIsPrintTax at no, the tax mask is 0x2. Bits that the table does
// not name stay 0 in the result.
int MaskOf(const ParamForm& form, const QVector<MaskBit>& bits)
{
    int mask = 0;
    for (const MaskBit& b : bits)
        if (!OptionOn(form, b.control))
            mask |= b.bit;
    return mask;
}

// A clear bit switches its option on, so a mask of 0 asks for all of them. If 0x2000, 0x4000 and
// 0x8000 are all clear, the bill box goes on, the goods box then clears it, and cboZfSg clears the
// goods box and alone stays on. Bits outside the table are ignored.
void SetMask(ParamForm& form, const QVector<MaskBit>& bits, qint64 mask)
{
    for (const MaskBit& b : bits)
        SetOption(form, b.control, !(mask & b.bit));
}

// ------------------------------------------------------------ entry boxes

const QVector<EntryBox>& ParamEntryBoxes()
{
    // Built on the first call and shared afterwards. The values of an entry are name, kind, limit,
    // select on focus and masked. InitialParamForm and the window's setup both walk this table, so
    // a new box gets its empty text and its input rules from here.
    static const QVector<EntryBox> boxes = [] {
        QVector<EntryBox> b{
            {"txtMachineNumber", EntryKind::Digits, 0, true, false},
            {"txtCashierTotal", EntryKind::Digits, 0, true, false},
            {"txtSaleTotal", EntryKind::Digits, 0, true, false},
            // The register keeps six digits.
            {"txtAdminPwd", EntryKind::Digits, 6, true, true},
            {"txtMemberScoreRule", EntryKind::Decimal, 6, true, false},
            {"txtServiceChargeValue", EntryKind::Decimal, 4, true, false},
            {"txtTaxDefaultValue", EntryKind::Decimal, 0, true, false},
            {"txtLocalCurrencyAbbr", EntryKind::Text, 2, false, false},
            {"txtFiscalInfo", EntryKind::Text, 20, false, false},
            {"txtRegNo", EntryKind::Text, 20, false, false},
        };
        for (int line = 1; line <= 9; ++line) {
            const bool next = line <= 2;
            b.push_back({QString("txtNoteHead%1").arg(line), next ? EntryKind::TextNext : EntryKind::Text, 42, next,
                         false});
        }
        for (int line = 1; line <= 9; ++line) {
            const bool next = line <= 2;
            b.push_back({QString("txtNoteEnd%1").arg(line), next ? EntryKind::TextNext : EntryKind::Text, 42, next,
                         false});
        }
        for (int k = 1; k <= 6; ++k)
            b.push_back({QString("txtUserNameAndAddress%1").arg(k), EntryKind::TextNext, 42, true, false});
        for (int way = 3; way <= 6; ++way) {
            b.push_back({QString("txtPrice%1").arg(way), EntryKind::TextNext, 10, false, false});
            b.push_back({QString("txtPayWay%1ForeignCurrency").arg(way), EntryKind::Rate, 10, false, false});
            b.push_back({QString("txtPayWay%1NativeCurrency").arg(way), EntryKind::Rate, 10, false, false});
        }
        for (int k = 1; k <= 8; ++k)
            b.push_back({QString("txtTaste%1").arg(k), EntryKind::Text, 10, false, false});
        for (const char* n : {"txtDiscount1Name", "txtDiscount2Name", "txtServiceCharge1Name", "txtServiceCharge2Name"})
            b.push_back({n, EntryKind::Text, 10, false, false});
        return b;
    }();
    return boxes;
}

const QStringList& ParamTabOrder()
{
    // The window looks up the focused control's name here and steps from there, wrapping at either
    // end. A name should appear once, since the search stops at the first match. A control not
    // listed falls back to Qt's own order.
    static const QStringList order = [] {
        QStringList o{"cboLanguage",  "txtMachineNumber", "cboPassWordEn", "txtCashierTotal", "txtSaleTotal",
                      "txtAdminPwd",  "txtMemberScoreRule", "cboPrintLogo", "cboPrintAddress", "cboPrintBill",
                      "cboPrinterA",  "cboPrinterB",      "txtNoteHead1",  "txtNoteHead2",    "txtNoteEnd1",
                      "txtNoteEnd2",  "cboTaxType",       "txtTaxDefaultValue", "cboIsPrint", "cmdModify",
                      "cmdUpload",    "cmdExit",          "cmdDownload",   "SSTab1",          "cmdUpdateTime",
                      "cboPointEn",   "cboRoundingMethod", "cboRoundPosition", "cboPrintDensity"};
        for (int i = 0; i < 10; ++i)
            o << QString("cboInStoreCode_%1").arg(i);
        o << "cboServiceChargeEn" << "txtServiceChargeValue";
        for (int k = 1; k <= 8; ++k)
            o << QString("txtTaste%1").arg(k);
        o << "cboJzQt" << "cboGdQt" << "cboCutPortA" << "cboSfSg" << "cboJzHt" << "cboGdHt" << "cboCutPortB"
          << "cboCfSg" << "txtNoteEnd3" << "cboUART_BPS";
        for (int k = 1; k <= 6; ++k)
            o << QString("txtUserNameAndAddress%1").arg(k);
        for (int k = 3; k <= 9; ++k)
            o << QString("txtNoteHead%1").arg(k);
        for (int k = 4; k <= 9; ++k)
            o << QString("txtNoteEnd%1").arg(k);
        o << "txtRegNo";
        // The elements are passed in the order they get the focus, which differs from line to
        // line.
        const auto head = [&o](int line, std::initializer_list<int> elements) {
            for (int k : elements)
                o << QString("chkHeadEn%1_%2").arg(line).arg(k);
        };
        const auto end = [&o](int line, std::initializer_list<int> elements) {
            for (int k : elements)
                o << QString("chkEndEn%1_%2").arg(line).arg(k);
        };
        head(2, {2});
        head(1, {2, 0, 1});
        head(2, {0, 1});
        end(3, {1, 0, 2});
        o << "chkEndEn2_2" << "chkEndEn1_2" << "chkEndEn2_0" << "chkEndEn1_0" << "chkEndEn2_1" << "chkEndEn1_1";
        for (int line = 3; line <= 9; ++line)
            head(line, {1, 0, 2});
        for (int line = 4; line <= 9; ++line)
            end(line, {2, 0, 1});
        // The order is irregular, so a loop would change it: the native box comes first for ways
        // 6, 5 and 4, but the foreign one for way 3.
        o << "chkBillPrintDouble" << "chkGoodsPrintDouble" << "chkCopyBill" << "chkModeSelect_2" << "chkModeSelect_1"
          << "chkModeSelect_0" << "chkZReport_0" << "chkZReport_1" << "chkZReport_2" << "chkKeyVoice"
          << "chkBackLight" << "chkPaperDetect" << "chkDisplayLogo" << "txtPrice6" << "txtPayWay6NativeCurrency"
          << "txtPayWay6ForeignCurrency" << "txtPrice5" << "txtPayWay5NativeCurrency" << "txtPayWay5ForeignCurrency"
          << "txtPayWay4NativeCurrency" << "txtPayWay4ForeignCurrency" << "txtPayWay3ForeignCurrency"
          << "txtPayWay3NativeCurrency" << "txtPrice4" << "txtPrice3" << "cboIsPrintTax" << "cboZfSg"
          << "chkLoginPrint" << "txtLocalCurrencyAbbr" << "txtFiscalInfo" << "txtDiscount1Name" << "txtDiscount2Name"
          << "txtServiceCharge1Name" << "txtServiceCharge2Name";
        return o;
    }();
    return order;
}

/*
 * Translates the parameter page between its bytes and the row of params. The field lists kNumbers
 * and textFields drive both directions, so an offset changed there moves for reading and writing
 * alike; the module mask, manager password and store code need conversions of their own, done by
 * hand in BuildParamBlock and GetParam. Both pick the layout from the context they are given.
 * GetParam leaves behind the page image on which the next BuildParamBlock starts.
 */
#include "link/ParamBlock.h"

#include "core/Database.h"
#include "link/BlockStore.h"
#include "link/Codecs.h"
#include "link/LinkContext.h"
#include "link/TransferState.h"

#include <QHash>
#include <QSqlRecord>
#include <QVector>

#include <cmath>

using namespace linkrec;

namespace {

const char* const kLocation = "GetData_GetParam";

// Each entry is a four-byte number. The column name is also the key of the decoded value in
// GetParam, so it must appear in ParamsColumns or the value never reaches the row.
struct NumberField {
    const char* column;
    int offset;
    int decimals;
    double noValue;  // what the reader takes for four 0xFF bytes
};

// Every number field but the module mask at 12, the same in both layouts.
const NumberField kNumbers[] = {
    {"Language", 8, 0, 0},
    {"OtherSetting", 20, 0, 0},
    {"RoundPosition", 24, 0, 2},
    {"PassWordEn", 28, 0, 0},
    {"CashierTotal", 32, 0, 20},
    {"SaleTotal", 36, 0, 0},
    {"PointEn", 40, 0, 0},
    {"RoundingMethod", 44, 0, 0},
    {"PortA", 48, 0, 0},
    {"PortB", 52, 0, 0},
    {"MachineNumber", 56, 0, 0},
    {"NotePrint", 60, 0, -5},
    {"NoteHeadEn", 64, 0, 0},
    {"NoteEndEn", 68, 0, 0},
    {"PrintDensity", 72, 0, 8},
    {"TaxPrintEn", 84, 0, 0},
    {"TaxItem", 88, 0, 0},
    {"TaxDefaultValue", 92, 2, 0},
    {"MemberScoreRule", 96, 2, 100},
    {"PayWay3NativeCurrency", 100, 0, 1},
    {"PayWay3ForeignCurrency", 104, 0, 1},
    {"PayWay4NativeCurrency", 108, 0, 1},
    {"PayWay4ForeignCurrency", 112, 0, 1},
    {"PayWay5NativeCurrency", 116, 0, 1},
    {"PayWay5ForeignCurrency", 120, 0, 1},
    {"PayWay6NativeCurrency", 124, 0, 1},
    {"PayWay6ForeignCurrency", 128, 0, 1},
    {"ServiceChargeEn", 144, 0, 0},
    {"ServiceChargeValue", 148, 3, 0},
    {"UART_BPS", 152, 0, 0},
};
constexpr int kModeMaskOffset = 12;

// width and readWidth may differ: Taste1 is written over 11 bytes and read from 10. With nul set a
// field takes width + 1 bytes, so NoteHead1 of layout A fills 280 to 311, its 0x00 sits at 312 and
// NoteHead2 starts at 313.
struct TextField {
    QString column;
    int offset;
    int width;      // bytes written
    int readWidth;  // bytes the reader takes
    bool nul;       // a 0x00 follows the field
};

// Layout A returns before ver is looked at. In layout B the version only adds entries at the end:
// a field left out keeps its image bytes on sending and becomes an empty text on reading.
QVector<TextField> textFields(bool layoutA, int ver)
{
    QVector<TextField> f;
    auto add = [&f](const QString& column, int offset, int width, int readWidth, bool nul) {
        f.push_back({column, offset, width, readWidth, nul});
    };
    if (layoutA) {
        add("NoteHead1", 280, 32, 32, true);
        add("NoteHead2", 313, 32, 32, true);
        add("NoteEnd1", 346, 32, 32, true);
        add("NoteEnd2", 379, 32, 32, true);
        for (int k = 1; k <= 6; ++k)
            add(QString("UserNameAndAddress%1").arg(k), 412 + 33 * (k - 1), 32, 32, true);
        for (int k = 3; k <= 6; ++k)
            add(QString("Price%1").arg(k), 610 + 11 * (k - 3), 10, 10, true);
        for (int k = 1; k <= 8; ++k)
            add(QString("Taste%1").arg(k), 702 + 11 * (k - 1), 11, 10, false);
        for (int k = 3; k <= 9; ++k)
            add(QString("NoteEnd%1").arg(k), 790 + 33 * (k - 3), 32, 32, true);
        for (int k = 3; k <= 9; ++k)
            add(QString("NoteHead%1").arg(k), 1021 + 33 * (k - 3), 32, 32, true);
        add("RegNo", 1252, 20, 19, false);
        return f;
    }
    for (int k = 1; k <= 9; ++k)
        add(QString("NoteHead%1").arg(k), 280 + 43 * (k - 1), 42, 42, true);
    for (int k = 1; k <= 9; ++k)
        add(QString("NoteEnd%1").arg(k), 667 + 43 * (k - 1), 42, 42, true);
    for (int k = 1; k <= 6; ++k)
        add(QString("UserNameAndAddress%1").arg(k), 1054 + 43 * (k - 1), 42, 42, true);
    for (int k = 3; k <= 6; ++k)
        add(QString("Price%1").arg(k), 1312 + 11 * (k - 3), 10, 10, true);
    for (int k = 1; k <= 8; ++k)
        add(QString("Taste%1").arg(k), 1404 + 11 * (k - 1), 11, 10, false);
    add("RegNo", 1492, 20, 19, false);
    if (ver >= 321) {
        add("FiscalInfo", 1512, 40, 39, false);
        add("LocalCurrencyAbbr", 1552, 2, 2, false);
    }
    if (ver >= 322) {
        add("Discount1Name", 1554, 11, 10, false);
        add("Discount2Name", 1565, 11, 10, false);
        add("ServiceCharge1Name", 1576, 11, 10, false);
        add("ServiceCharge2Name", 1587, 11, 10, false);
    }
    return f;
}

int managerPwdOffset(bool layoutA)
{
    return layoutA ? 654 : 1356;
}

int inStoreCodeOffset(bool layoutA)
{
    return layoutA ? 661 : 1363;
}

} // namespace

// Built once, on first use. ReplaceParamsRow takes the names and GetParam the values in this
// order, which is what keeps each value under its own column, as the SQL binds by position.
const QStringList& ParamsColumns()
{
    static const QStringList columns = [] {
        QStringList c{"Language", "MachineNumber", "PassWordEn", "CashierTotal", "SaleTotal", "ManagerPwd",
                      "NoteHeadEn", "NoteEndEn", "NotePrint"};
        for (int k = 1; k <= 9; ++k)
            c << QString("NoteHead%1").arg(k);
        for (int k = 1; k <= 9; ++k)
            c << QString("NoteEnd%1").arg(k);
        for (int k = 1; k <= 6; ++k)
            c << QString("UserNameAndAddress%1").arg(k);
        c << "TaxItem" << "TaxDefaultValue" << "PortA" << "PortB" << "TaxPrintEn" << "MemberScoreRule"
          << "ModeSelect0" << "ModeSelect1" << "ModeSelect2" << "PointEn";
        for (int k = 3; k <= 6; ++k)
            c << QString("PayWay%1NativeCurrency").arg(k) << QString("PayWay%1ForeignCurrency").arg(k);
        for (int k = 3; k <= 6; ++k)
            c << QString("Price%1").arg(k);
        c << "RoundingMethod" << "RoundPosition" << "PrintDensity" << "InStoreCode" << "ServiceChargeEn"
          << "ServiceChargeValue";
        for (int k = 1; k <= 8; ++k)
            c << QString("Taste%1").arg(k);
        c << "UART_BPS" << "RegNo" << "OtherSetting" << "FiscalInfo" << "LocalCurrencyAbbr" << "Discount1Name"
          << "Discount2Name" << "ServiceCharge1Name" << "ServiceCharge2Name";
        return c;
    }();
    return columns;
}

void ReplaceParamsRow(const QVariantList& values)
{
    const QStringList& c = ParamsColumns();
    QStringList quoted;
    for (const QString& name : c)
        quoted << "\"" + name + "\"";
    // values needs one entry per column, as the placeholders are counted from the column list. An
    // insert that fails after the delete would leave no row, hence the transaction asked of the
    // caller.
    db::Exec("DELETE FROM params");
    db::Exec("INSERT INTO params (" + quoted.join(',') + ") VALUES (" + QString("?,").repeated(c.size()).chopped(1)
                 + ")",
             values);
}

bool UsesParamLayoutA(const QString& qevType, int registerVersion)
{
    return qevType == QLatin1String("QEV1200") && (registerVersion < 100320 || registerVersion > 100400);
}

// GetParam passes the rate it reads through here, so 38400, or the 0 taken for unfilled bytes, is
// stored as 115200.
int CheckBaudRate(int rate)
{
    switch (rate) {
    case 9600:
    case 19200:
    case 57600:
    case 115200:
        return rate;
    default:
        return 115200;
    }
}

QByteArray BuildParamBlock(const LinkContext& context)
{
    QByteArray page(kBlockSize, char(0xFF));
    {
        QSqlQuery q = db::Query("SELECT param_str FROM params_all LIMIT 1");
        if (q.next())
            page = ParseByteList(q.value(0), kBlockSize, "Parameters: the stored page");
    }
    QSqlQuery q = db::Query("SELECT * FROM params LIMIT 1");
    // Without a params row the image goes out unchanged.
    if (!q.next())
        return page;
    const QSqlRecord r = q.record();
    RecordWriter w(page, 0, "Parameters", QVariant());
    const auto recordName = [] { return QStringLiteral("Parameters"); };
    // Strict lookup: a missing column or a NULL ends the whole build instead of going out as zero
    // or blank. Only columns asked for count, so FiscalInfo may be NULL below version 321.
    const auto value = [&r, &recordName](const QString& column) {
        const int i = r.indexOf(column);
        if (i < 0)
            throw QevError(3265, recordName() + ": column " + column + " is missing");
        const QVariant v = r.value(i);
        if (v.isNull())
            throw QevError(94, recordName() + ": " + column + " has no value");
        return v;
    };

    for (const NumberField& f : kNumbers) {
        const QByteArray column = f.column;
        w.number(f.offset, value(f.column), 4, f.decimals, column.constData());
    }
    // A set bit tells the register that the module is off.
    int mask = 0;
    for (int k = 0; k < 3; ++k) {
        // Bypasses the strict lookup, so a missing, NULL or non-numeric ModeSelect raises no error
        // and leaves its bit clear. Values 1, 0, 0 set bits 1 and 2, mask 6.
        const QVariant v = r.value(QString("ModeSelect%1").arg(k));
        bool ok = false;
        if (!v.isNull() && v.toDouble(&ok) == 0 && ok)
            mask |= 1 << k;
    }
    w.numberValue(kModeMaskOffset, mask, 4, 0, "module mask");

    const bool layoutA = UsesParamLayoutA(context.qevType, context.registerVersion);
    for (const TextField& f : textFields(layoutA, layoutA ? 0 : context.ver)) {
        w.text(f.offset, value(f.column).toString(), f.width);
        // Written each time because the image underneath may hold another byte here.
        if (f.nul)
            w.rawByte(f.offset + f.width, 0);
    }

    const int pwd = managerPwdOffset(layoutA);
    // The password goes through ReverseText here and again in GetParam; changing one side alone
    // would garble it on the next round trip.
    w.wholeText(pwd, ReverseText(value("ManagerPwd").toString()), 6, "ManagerPwd");
    w.rawByte(pwd + 6, 0);

    // One byte per format index, the tenth character first.
    const QString code = value("InStoreCode").toString();
    // Longer codes pass, and just their first ten characters are sent.
    if (code.size() < 10)
        throw QevError(13, recordName() + ": InStoreCode '" + code + "' has fewer than ten digits");
    const int base = inStoreCodeOffset(layoutA);
    for (int i = 0; i < 10; ++i) {
        // Code 1234567890 puts 0 at base and 1 at base + 9.
        const QChar c = code[9 - i];
        // isDigit also accepts digits of other scripts, which lie above '9'; the second test stops
        // them, so the subtraction yields 0 to 9.
        if (!c.isDigit() || c.unicode() > '9')
            throw QevError(13, recordName() + ": InStoreCode '" + code + "' holds a character that is not a digit");
        w.rawByte(base + i, quint8(c.unicode() - '0'));
    }
    return page;
}

// Decoding is finished before the transaction opens, so a page that cannot be decoded changes
// neither table.
QString GetParam(const QByteArray& data, const LinkContext& context)
{
    try {
        if (data.size() < kBlockSize)
            throw QevError(-1, "Parameters: the page is short");
        const bool layoutA = UsesParamLayoutA(context.qevType, context.registerVersion);
        RecordReader in(data, 0);
        QHash<QString, QVariant> v;
        for (const NumberField& f : kNumbers) {
            const double d = in.number(f.offset, 4, f.decimals, false, f.noValue);
            // Fields with decimals stay fractional; the rest are stored as whole numbers, so an
            // unfilled RoundPosition becomes the integer 2.
            if (f.decimals > 0)
                v.insert(f.column, d);
            else
                v.insert(f.column, qint64(std::llround(d)));
        }
        v["UART_BPS"] = qint64(CheckBaudRate(int(v["UART_BPS"].toLongLong())));
        const int mask = in.byte(kModeMaskOffset);
        // Undoes the inversion of BuildParamBlock: mask 6 gives 1, 0, 0. An unfilled byte, 0xFF,
        // has no replacement value and turns all three to 0.
        for (int k = 0; k < 3; ++k)
            v.insert(QString("ModeSelect%1").arg(k), (mask >> k) & 1 ? 0 : 1);

        for (const TextField& f : textFields(layoutA, layoutA ? 0 : context.ver))
            v.insert(f.column, CleanText(in.text(f.offset, f.readWidth)));
        v.insert("ManagerPwd", ReverseText(CleanText(in.text(managerPwdOffset(layoutA), 6))));
        QString code;
        const int base = inStoreCodeOffset(layoutA);
        for (int i = 9; i >= 0; --i)
            code += QString::number(in.byte(base + i));
        v.insert("InStoreCode", code);

        QVariantList row;
        // Columns the layout or version lacks get an empty text, not a null.
        for (const QString& column : ParamsColumns())
            row << v.value(column, QString(""));

        db::Transaction tx;
        // When the flag is off the old row stays and only the image is renewed, so the next
        // BuildParamBlock writes that row over the new image.
        if (gSaveParams)
            ReplaceParamsRow(row);
        db::Exec("DELETE FROM params_all");
        db::Exec("INSERT INTO params_all (param_str) VALUES (?)", {ByteListText(data)});
        tx.commit();
        return {};
    } catch (const QevError& e) {
        LogBlockError(kLocation, e);
        return BlockErrorText(e.description());
    }
}

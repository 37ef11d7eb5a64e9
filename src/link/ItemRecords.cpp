/*
 * Converts cashiers, departments, keys and PLU items between table rows and fixed-size records,
 * each record placed by its slot number. The builders work out a row's slot and write its fields
 * at fixed byte offsets through a RecordWriter; the decoders read the fields back with a
 * RecordReader and insert a row. Each Store function creates one decoder inside its StoreSlots
 * callback, so its prepared statements serve the whole block. Offsets, sizes and decimals are
 * spelled out in both directions and have to change together.
 */
#include "link/ItemRecords.h"

#include "core/Database.h"
#include "link/BlockStore.h"
#include "link/CodePage.h"
#include "link/Codecs.h"
#include "link/Records.h"

#include <cmath>

using namespace linkrec;

namespace {

// Rights columns and their bits; there are no columns a4 to a6.
const int kRightBits[] = {0, 1, 2, 3, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// Bits and columns are paired by position alone: entry i belongs to column 3 + i of the cashier
// SELECT and to the same place in the INSERT, so entry 4 is bit 7 and column a7.
constexpr int kRightCount = int(sizeof kRightBits / sizeof kRightBits[0]);

// The slot of a whole-table record: its number must lie in 0..last.
int slotOf(RecordWriter& check, const QVariant& key, int last, const char* field)
{
    const double v = check.requireNumber(key, field);
    // The cast below would cut 7.5 to 7 and put the row over another record, so a fraction is
    // refused like a number outside the range. NaN differs from itself and fails the same first
    // test.
    if (v != std::floor(v) || v < 0 || v > last)
        check.refuseValue(6, RecordWriter::Why::Outside, field, ValueText(key), QString::number(last));
    return int(v);
}

bool isZero(const QVariant& v)
{
    bool ok = false;
    return !v.isNull() && v.toDouble(&ok) == 0 && ok;
}

qint64 whole(double v)
{
    return std::llround(v);
}

class CashierDecoder {
public:
    explicit CashierDecoder(const LinkContext& context)
        : mVer(context.ver),
          mInsert("INSERT INTO cashier (id, name, passwd, a0, a1, a2, a3, a7, a8, a9, a10, a11, a12, a13, a14, "
                  "a15, a16) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
    {
    }

    void GetCashierStruct(const QByteArray& data, int slot)
    {
        RecordReader in(data, slot * 40);
        const quint32 rights = quint32(qint32(whole(in.number(28, 4, 0))));
        if (in.blank(0, 20))
            return;
        // Registers of firmware 320 and later keep slot 0 for themselves.
        if (mVer >= 320 && slot == 0)
            return;
        QVariantList row{slot, CleanText(in.text(0, 20)), ReverseText(CleanText(in.text(20, 6)))};
        // A set bit is stored as 0 and a clear one as 1: rights 0x81 give a0 = 0 and a7 = 0, and 1
        // in the other twelve columns.
        for (int bit : kRightBits)
            row << ((rights >> bit) & 1 ? 0 : 1);
        mInsert.run(row);
    }

private:
    int mVer;
    Statement mInsert;
};

class DepartmentDecoder {
public:
    DepartmentDecoder()
        : mInsert("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (?,?,?,?,?,?,?)")
    {
    }

    void GetDepartmentStruct(const QByteArray& data, int slot)
    {
        RecordReader in(data, slot * 32);
        // The byte is the inverse of the column: 0 is stored as 1, and any other value as 0.
        const int discounten = in.byte(28) == 0 ? 1 : 0;
        if (in.blank(0, 20))
            return;
        mInsert.run({slot, CleanText(in.text(0, 20)), in.number(20, 4, 2), discounten, in.number(24, 4, 2),
                     in.byte(29), in.byte(30)});
    }

private:
    Statement mInsert;
};

class KeyDecoder {
public:
    KeyDecoder()
        : mInsert("INSERT INTO hotkey (keyaddress, content, content2, function) VALUES (?,?,?,?)")
    {
    }

    void GetKeyboardStruct(const QByteArray& data, int slot)
    {
        RecordReader in(data, slot * 10);
        const qint64 content = whole(in.number(0, 4, 0));
        const qint64 content2 = whole(in.number(4, 4, 0));
        // The builder puts one character and a zero byte here; dropping NULs gives back the single
        // character.
        const QString function = in.text(8, 2).remove(QChar(0));
        if (content == 0 && content2 == 0)
            return;
        mInsert.run({slot, content, content2, function});
    }

private:
    Statement mInsert;
};

class PluDecoder {
public:
    explicit PluDecoder(const LinkContext& context)
        : mP(context.priceDecimals()),
          mDelete("DELETE FROM plu WHERE id = ?"),
          mInsert("INSERT INTO plu (id, depart, price, safestock, stockvalue, name, a0, memberprice, AveragePrice, "
                  "sid) VALUES (?,?,?,?,?,?,?,?,?,?)")
    {
    }

    void GetPluStruct(const QByteArray& data, int page, int slot)
    {
        RecordReader in(data, slot * 64);
        const int a0 = in.byte(60) == 0xFE ? 1 : 0;
        const int depart = in.byte(61);
        const int sid = page * 100 + slot;
        if (in.blank(0, 4) || in.blank(4, 4))
            return;
        const QString code = in.code(0);
        if (code.isEmpty())
            return;
        // The register keeps the stock in the last of four words it has written.
        double stock = 0;
        // Searched from the last word back, so with 20 and 24 filled and 28 and 32 blank the stock
        // comes from 24. Four blank words leave it at 0.
        for (int at : {32, 28, 24, 20}) {
            if (!in.blank(at, 4)) {
                stock = in.number(at, 4, 3, true);
                break;
            }
        }
        // Replacing goes by code, not by slot: an item that has moved to another slot loses its
        // old row, and of two slots with one code the later wins.
        mDelete.run({code});
        mInsert.run({code, depart, in.number(8, 4, mP), in.number(16, 4, 3, true), stock, in.text(40, 20), a0,
                     in.number(12, 4, mP), in.number(36, 4, mP), sid});
    }

private:
    int mP;
    Statement mDelete;
    Statement mInsert;
};

} // namespace

void BuildCashierBlock(QByteArray& block)
{
    QSqlQuery q = db::Query("SELECT id, name, passwd, a0, a1, a2, a3, a7, a8, a9, a10, a11, a12, a13, a14, a15, a16 "
                            "FROM cashier ORDER BY id");
    while (q.next()) {
        const QVariant id = q.value(0);
        // The offset depends on the slot, so the id is first tested through a writer at offset 0
        // that writes nothing; only then is the real one placed, for slot 3 at byte 120.
        RecordWriter check(block, 0, "Cashier", id);
        const int slot = slotOf(check, id, 99, "number");
        RecordWriter w(block, slot * 40, "Cashier", id);
        w.text(0, q.value(1), 20);
        // The register keeps the password reversed; cutting it would change it.
        w.wholeText(20, ReverseText(q.value(2).toString()), 6, "password");
        quint32 rights = 0;
        for (int i = 0; i < kRightCount; ++i) {
            // Only a stored 0 raises the bit, the inverse of the decoder; NULL leaves it clear and
            // is read back as 1.
            if (isZero(q.value(3 + i)))
                rights |= quint32(1) << kRightBits[i];
        }
        w.numberValue(28, rights, 4, 0, "rights");
        w.numberValue(32, slot, 2, 0, "number");
    }
}

void BuildDepartmentBlock(QByteArray& block)
{
    QSqlQuery q = db::Query("SELECT id, name, price, discounten, tax, addr, KitchenEn FROM depart ORDER BY id");
    while (q.next()) {
        const QVariant id = q.value(0);
        RecordWriter check(block, 0, "Department", id);
        const int slot = slotOf(check, id, 100, "number");
        RecordWriter w(block, slot * 32, "Department", id);
        w.text(0, q.value(1), 20);
        w.number(20, q.value(2), 4, 2, "price");
        w.number(24, q.value(4), 4, 2, "tax");
        w.rawByte(28, isZero(q.value(3)) ? 1 : 0);
        w.byte(29, q.value(5), "address");
        w.byte(30, q.value(6), "kitchen printer");
    }
}

void BuildKeyBlock(QByteArray& block)
{
    QSqlQuery q = db::Query("SELECT keyaddress, content, content2, function FROM hotkey ORDER BY keyaddress");
    while (q.next()) {
        const QVariant address = q.value(0);
        RecordWriter check(block, 0, "Key", address);
        const double a = check.requireNumber(address, "address");
        // A row the block has no record for is left out, not the whole
        // layout; the key windows report such rows before they send.
        if (a == std::floor(a) && (a < 0 || a > 384))
            continue;
        const int slot = slotOf(check, address, 384, "address");
        RecordWriter w(block, slot * 10, "Key", address);
        w.number(0, q.value(1), 4, 0, "content");
        w.number(4, q.value(2), 4, 0, "content2");
        const QString function = q.value(3).toString();
        if (function.isEmpty())
            w.refuseValue(94, RecordWriter::Why::NoValue, "function");
        // Only the first byte of the converted character is sent, and '?' when the conversion
        // gives none, so the field is filled either way.
        const QByteArray kind = ToRegisterBytes(QStringView(function).left(1));
        w.rawByte(8, kind.isEmpty() ? quint8('?') : quint8(kind[0]));
        w.rawByte(9, 0);
    }
}

void BuildPluPage(QByteArray& block, int page, int pointEn)
{
    QSqlQuery q = db::Query("SELECT id, name, depart, price, safestock, stockvalue, a0, memberprice, AveragePrice, "
                            "sid FROM plu WHERE sid BETWEEN ? AND ? ORDER BY sid",
                            {page * 100, page * 100 + 63});
    while (q.next()) {
        // The BETWEEN above limits sid to the page's 64 numbers, so slot lies in 0..63 and needs
        // no slotOf.
        const int slot = q.value(9).toInt() - page * 100;
        RecordWriter w(block, slot * 64, "PLU", q.value(0));
        w.code(0, q.value(0), "code");
        w.number(8, q.value(3), 4, pointEn, "price");
        w.number(12, q.value(7), 4, pointEn, "member price");
        // Safe stock goes in two's complement, stock in one's: the register reads both as one's.
        w.number(16, q.value(4), 4, 3, "safe stock");
        // Only the first of the four stock words is written; the three after it keep the block's
        // 0xFF fill, and the decoder's backward search ends here.
        w.number(20, q.value(5), 4, 3, "stock", true);
        w.number(36, q.value(8), 4, pointEn, "average price");
        w.text(40, q.value(1), 20);
        w.rawByte(60, isZero(q.value(6)) ? 0xFF : 0xFE);
        w.byte(61, q.value(2), "department");
    }
}

QString StoreCashierBlock(const QByteArray& data, const LinkContext& context)
{
    return StoreSlots("GetData_GetCashierStruct", "DELETE FROM cashier", [&](SlotRunner& run) {
        CashierDecoder d(context);
        for (int slot = 0; slot < 100; ++slot)
            run([&] { d.GetCashierStruct(data, slot); });
    });
}

QString StoreDepartmentBlock(const QByteArray& data)
{
    return StoreSlots("GetData_GetDepartmentStruct", "DELETE FROM depart", [&](SlotRunner& run) {
        DepartmentDecoder d;
        for (int slot = 0; slot <= 100; ++slot)
            run([&] { d.GetDepartmentStruct(data, slot); });
    });
}

QString StoreKeyBlock(const QByteArray& data)
{
    return StoreSlots("GetData_GetKeyboardStruct", "DELETE FROM hotkey", [&](SlotRunner& run) {
        KeyDecoder d;
        for (int slot = 0; slot <= 384; ++slot)
            run([&] { d.GetKeyboardStruct(data, slot); });
    });
}

QString StorePluPage(const QByteArray& data, int page, const LinkContext& context)
{
    // No table-wide DELETE is passed, since a page holds just a part of the items; PluDecoder
    // removes rows code by code.
    return StoreSlots("GetData_GetPluStruct", nullptr, [&](SlotRunner& run) {
        PluDecoder d(context);
        for (int slot = 0; slot < 64; ++slot)
            run([&] { d.GetPluStruct(data, page, slot); });
    });
}

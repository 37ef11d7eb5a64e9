/*
 * Converts member, bundle and promotion records between the fixed-size slots of a link block and
 * their database tables. On the way out, the Build functions select the rows whose keys belong to
 * the page and write each one at the slot its key gives. On the way in, the Store functions first
 * delete the page's rows, then let a decoder read slot after slot and insert one row for each used
 * slot. Both ways share the key page * 100 + slot and the same byte offsets, so a change of layout
 * must be made in the builder and the decoder together.
 */
#include "link/OfferRecords.h"

#include "core/Database.h"
#include "core/Numbers.h"
#include "link/BlockStore.h"
#include "link/Codecs.h"
#include "link/Records.h"

#include <cmath>

using namespace linkrec;

namespace {

// Halves go away from zero here (2.5 gives 3), unlike the bundle quantities, which are rounded to
// even.
qint64 whole(double v)
{
    return std::llround(v);
}

// Field names of the ten item lines of a bundle, for messages.
struct BundleItemNames {
    QByteArray code[10];
    QByteArray quantity[10];
    BundleItemNames()
    {
        for (int k = 0; k < 10; ++k) {
            code[k] = QByteArray("item ") + QByteArray::number(k) + " code";
            quantity[k] = QByteArray("item ") + QByteArray::number(k) + " quantity";
        }
    }
};

// Reads four bytes as a packed date and returns its text. An empty text from PackedDateText means
// no valid date; the error then names the promotion's key and the field, and since it is thrown
// before the insert, that promotion adds no row.
QString packedDate(const RecordReader& in, int at, int key, const char* field)
{
    const qint32 packed = qint32(qint64(in.number(at, 4, 0)));
    const QString text = PackedDateText(packed);
    if (text.isEmpty())
        throw QevError(13, QString("Promotion %1: %2 %3 is not a valid date")
                               .arg(key)
                               .arg(QString::fromLatin1(field), PackedTimeToText(packed)));
    return text;
}

// Holds one insert statement that serves all slots of a page.
class MemberDecoder {
public:
    MemberDecoder()
        : mInsert("INSERT INTO member (userid, username, useraddress, tel, score, addr, sid) VALUES (?,?,?,?,?,?,?)")
    {
    }

    void GetMember(const QByteArray& data, int page, int slot)
    {
        // Offsets passed to the reader count from the start of the slot: slot 3 begins at byte 384
        // of the block.
        RecordReader in(data, slot * 128);
        const QString userid = CleanText(in.code(0));
        const qint64 score = whole(in.number(8, 4, 0));
        const qint64 addr = whole(in.number(12, 2, 0));
        const QString name = CleanText(in.text(14, 32));
        const QString address = CleanText(in.text(46, 32));
        const QString tel = CleanText(in.text(78, 32));
        // A slot without a member number is unused. The test comes after the reads, so the fields
        // of an unused slot are decoded as well.
        if (userid.isEmpty())
            return;
        // The key comes from the position, not from the record: page 2, slot 5 is stored as sid
        // 205.
        mInsert.run({userid, name, address, tel, score, addr, page * 100 + slot});
    }

private:
    Statement mInsert;
};

class BundleDecoder {
public:
    BundleDecoder()
        : mInsert("INSERT INTO bundle (bundlenumber, bundlename, price, address, sid, plu0number, plu1number, "
                  "plu2number, plu3number, plu4number, plu5number, plu6number, plu7number, plu8number, plu9number, "
                  "plu0quantity, plu1quantity, plu2quantity, plu3quantity, plu4quantity, plu5quantity, "
                  "plu6quantity, plu7quantity, plu8quantity, plu9quantity) "
                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
    {
    }

    void GetBundle(const QByteArray& data, int page, int slot)
    {
        RecordReader in(data, slot * 256);
        const QString number = CleanText(in.code(0));
        const QString name = CleanText(in.text(134, 32));
        const double price = in.number(128, 4, 2);
        // Every item code is decoded first, so a bad one fails even an empty slot.
        QVariantList codes;
        QVariantList quantities;
        // Each item line takes 12 bytes, the code at 8 + 12 * k and the quantity 8 bytes later.
        // The last line (k = 9) has them at 116 and 124 and so ends just before the price at 128.
        for (int k = 0; k < 10; ++k) {
            codes << CleanText(in.code(8 + 12 * k));
            // A quantity of 2.5 becomes 2, and 3.5 becomes 4.
            quantities << RoundDecimal(in.number(16 + 12 * k, 4, 3), 0);  // whole numbers, halves to even
        }
        if (number.isEmpty())
            return;
        // The values must follow the column order of the insert: five leading columns, then ten
        // codes, then ten quantities, 25 in all.
        QVariantList row{number, name, price, 0, page * 100 + slot};
        row << codes << quantities;
        mInsert.run(row);
    }

private:
    Statement mInsert;
};

class PromotionDecoder {
public:
    explicit PromotionDecoder(const LinkContext& context)
        : mP(context.priceDecimals()),
          mInsert("INSERT INTO promotion (address, promotionname, pluid, sdate, edate, quantity, discountprice, "
                  "PresentPluId, PresentQuantity) VALUES (?,?,?,?,?,?,?,?,?)")
    {
    }

    void GetPromotion(const QByteArray& data, int page, int slot)
    {
        RecordReader in(data, slot * 64);
        // The code's eight bytes are tested as two halves, and one blank half is enough to skip
        // the slot before its dates are read; an unused slot thus raises no date error.
        if (in.blank(0, 4) || in.blank(4, 4))
            return;
        const QString pluid = in.code(0);
        if (pluid.isEmpty())
            return;
        const int key = page * 100 + slot;
        const QString start = packedDate(in, 8, key, "start");
        const QString end = packedDate(in, 12, key, "end");
        mInsert.run({key, in.text(38, 20), pluid, start, end, whole(in.number(16, 4, 0)), in.number(20, 4, mP),
                     in.code(24), whole(in.number(32, 4, 0))});
    }

private:
    // Decimals of the discount price, taken from the link context; they must equal the `pointEn`
    // used when the page was sent, or the price shifts by powers of ten.
    int mP;
    Statement mInsert;
};

// A page read again replaces what the PC holds of it (keys page * 100 to
// page * 100 + 99), in the block's own transaction: a page that fails keeps
// its rows, and no page is stored twice.
void replacePage(const char* sql, int page)
{
    // The range covers a full hundred keys though a page has at most 64 slots, so rows with keys
    // past the last slot are removed too.
    Statement(QString::fromLatin1(sql)).run({page * 100, page * 100 + 99});
}

} // namespace

void BuildMemberPage(QByteArray& block, int page)
{
    // The upper key stops at slot 31, the last that fits: 32 records of 128 bytes fill 4096 bytes.
    // Slots without a row are not written and keep what the block already holds.
    QSqlQuery q = db::Query("SELECT userid, username, useraddress, tel, score, addr, sid FROM member "
                            "WHERE sid BETWEEN ? AND ? ORDER BY sid",
                            {page * 100, page * 100 + 31});
    while (q.next()) {
        const int slot = q.value(6).toInt() - page * 100;
        RecordWriter w(block, slot * 128, "Member", q.value(0));
        w.code(0, q.value(0), "member number");
        w.number(8, q.value(4), 4, 0, "score");
        w.number(12, q.value(5), 2, 0, "address");
        w.text(14, q.value(1), 32);
        w.text(46, q.value(2), 32);
        w.text(78, q.value(3), 32);
    }
}

void BuildBundlePage(QByteArray& block, int page)
{
    // Built once, on the first call, and kept, so the name pointers handed to the writer below
    // stay valid.
    static const BundleItemNames names;
    QSqlQuery q = db::Query("SELECT bundlenumber, bundlename, price, address, sid, plu0number, plu1number, "
                            "plu2number, plu3number, plu4number, plu5number, plu6number, plu7number, plu8number, "
                            "plu9number, plu0quantity, plu1quantity, plu2quantity, plu3quantity, plu4quantity, "
                            "plu5quantity, plu6quantity, plu7quantity, plu8quantity, plu9quantity FROM bundle "
                            "WHERE sid BETWEEN ? AND ? ORDER BY sid",
                            {page * 100, page * 100 + 15});
    while (q.next()) {
        const int slot = q.value(4).toInt() - page * 100;
        RecordWriter w(block, slot * 256, "Bundle", q.value(0));
        w.code(0, q.value(0), "bundle number");
        // The select's column order fixes these indexes: codes start at column 5, quantities at
        // 15. Item 3 goes to bytes 44 (code) and 52 (quantity).
        for (int k = 0; k < 10; ++k) {
            const QVariant code = q.value(5 + k);
            const QVariant quantity = q.value(15 + k);
            w.code(8 + 12 * k, code, names.code[k].constData(), true);
            // A line without an item may have no quantity either.
            if (quantity.isNull() && code.toString().trimmed().isEmpty())
                w.numberValue(16 + 12 * k, 0, 4, 3, names.quantity[k].constData());
            else
                w.number(16 + 12 * k, quantity, 4, 3, names.quantity[k].constData());
        }
        w.number(128, q.value(2), 4, 2, "price");
        w.number(132, q.value(3), 2, 0, "address");
        w.text(134, q.value(1), 32);
    }
}

void BuildPromotionPage(QByteArray& block, int page, int pointEn)
{
    QSqlQuery q = db::Query("SELECT address, promotionname, pluid, sdate, edate, quantity, discountprice, "
                            "PresentPluId, PresentQuantity FROM promotion WHERE address BETWEEN ? AND ? "
                            "ORDER BY address",
                            {page * 100, page * 100 + 63});
    while (q.next()) {
        // For promotions the `address` column is the key, where members and bundles use `sid`.
        const int slot = q.value(0).toInt() - page * 100;
        RecordWriter w(block, slot * 64, "Promotion", q.value(0));
        w.code(0, q.value(2), "PLU code");
        w.packedTime(8, q.value(3), "start");
        w.packedTime(12, q.value(4), "end");
        w.number(16, q.value(5), 4, 0, "quantity");
        w.number(20, q.value(6), 4, pointEn, "discount price");
        w.code(24, q.value(7), "present PLU code", true);
        w.number(32, q.value(8), 4, 0, "present quantity");
        // The slot within the page, 0 to 63, not the full key. The decoder does not read it back;
        // it takes the key from the position.
        w.numberValue(36, slot, 2, 0, "slot");
        w.text(38, q.value(1), 20);
    }
}

QString StoreMemberPage(const QByteArray& data, int page)
{
    return StoreSlots("GetData_GetMember", nullptr, [&](SlotRunner& run) {
        // Must run before the inserts; after them it would delete the rows just stored.
        replacePage("DELETE FROM member WHERE sid BETWEEN ? AND ?", page);
        MemberDecoder d;
        for (int slot = 0; slot < 32; ++slot)
            run([&] { d.GetMember(data, page, slot); });
    });
}

QString StoreBundlePage(const QByteArray& data, int page)
{
    return StoreSlots("GetData_GetBundle", nullptr, [&](SlotRunner& run) {
        replacePage("DELETE FROM bundle WHERE sid BETWEEN ? AND ?", page);
        BundleDecoder d;
        // Each slot is handed to the runner as its own call, so one call covers one bundle.
        for (int slot = 0; slot < 16; ++slot)
            run([&] { d.GetBundle(data, page, slot); });
    });
}

QString StorePromotionPage(const QByteArray& data, int page, const LinkContext& context)
{
    return StoreSlots("GetData_GetPromotion", nullptr, [&](SlotRunner& run) {
        replacePage("DELETE FROM promotion WHERE address BETWEEN ? AND ?", page);
        PromotionDecoder d(context);
        // The 64 slots of 64 bytes match the range that BuildPromotionPage sends.
        for (int slot = 0; slot < 64; ++slot)
            run([&] { d.GetPromotion(data, page, slot); });
    });
}

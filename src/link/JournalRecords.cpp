/*
 * Moves sales journal lines between plurecord and 128-line pages, and keeps the page table both in
 * gPageTable and as text in plurecordfat. To store a page, one JournalDecoder loads the
 * departments, then readStoredSlots counts the lines already held and prefetchPlus looks up the
 * items; after that each slot is decoded, completed with names and prices, and written only if it
 * changed. Without the counts a slot looks new and its line would be stored twice. The builders go
 * the other way and leave out the names, which a later read looks up again.
 */
#include "link/JournalRecords.h"

#include "core/Database.h"
#include "link/BlockStore.h"
#include "link/Codecs.h"
#include "link/Records.h"
#include "link/TransferState.h"

#include <QHash>
#include <QSet>

#include <cmath>
#include <cstring>

using namespace linkrec;

std::array<qint32, 2048> gPageTable{};

namespace {

// Department byte that marks a bundle line: its code is looked up in bundle instead of plu, and
// the line is stored with department 0.
constexpr int kBundleDepartment = 200;

struct NameAndValue {
    QVariant name;
    QVariant value;
};

class JournalDecoder {
public:
    // Both deletes number their parameters in the order of the insert's values, so one 14-value
    // list serves all three statements; SQLite counts parameters up to the highest number, even
    // where just ?14 is named. IS gives true or false for NULL too: with =, a NULL that became a
    // value would compare as NULL, delete nothing and leave the old line.
    explicit JournalDecoder(const LinkContext& context)
        : mP(context.priceDecimals()),
          mTaxDefault(context.taxDefault),
          mPlu("SELECT name, price FROM plu WHERE id = ? LIMIT 1"),
          mDelete("DELETE FROM plurecord WHERE sid = ?14"),
          // Deletes the slot's line only when it differs from the line read
          // (text compared exactly, not by the columns' NOCASE).
          mDeleteChanged("DELETE FROM plurecord WHERE sid = ?14 AND NOT (billnumber IS ?1 AND pluid IS ?2 COLLATE BINARY "
                         "AND pluname IS ?3 COLLATE BINARY AND unitprice IS ?4 AND price IS ?5 AND quantity IS ?6 "
                         "AND \"time\" IS ?7 COLLATE BINARY AND operation IS ?8 AND depart IS ?9 "
                         "AND departname IS ?10 COLLATE BINARY AND taxvalue IS ?11 AND cashier IS ?12 "
                         "AND opentable IS ?13)"),
          mInsert("INSERT INTO plurecord (billnumber, pluid, pluname, unitprice, price, quantity, \"time\", "
                  "operation, depart, departname, taxvalue, cashier, opentable, sid) "
                  "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
    {
        // Departments are few: read them once for the page.
        QSqlQuery q = db::Query("SELECT id, name, tax FROM depart ORDER BY rowid");
        while (q.next()) {
            // Only a whole number equals a department byte.
            bool ok = false;
            const double id = q.value(0).toDouble(&ok);
            if (q.value(0).isNull() || !ok || id != std::floor(id) || id < 0 || id > 255)
                continue;
            if (!mDeparts.contains(int(id)))
                mDeparts.insert(int(id), {q.value(1), q.value(2)});
        }
    }

    // How many lines each slot of the page holds already, in one statement.
    void readStoredSlots(int page)
    {
        QSqlQuery q = db::Query("SELECT sid, count(*) FROM plurecord WHERE sid BETWEEN ? AND ? GROUP BY sid",
                                {page * 1000, page * 1000 + 127});
        while (q.next())
            mStored.insert(q.value(0).toInt(), q.value(1).toInt());
    }

    // Reads the names and prices of the page's PLUs in one statement.
    void prefetchPlus(const QByteArray& data)
    {
        QStringList codes;
        for (int slot = 0; slot < 128; ++slot) {
            RecordReader in(data, slot * 32);
            if (in.blank(0, 4) || in.byte(25) == kBundleDepartment)
                continue;
            try {
                const QString code = in.code(4);
                if (!mPlus.contains(code)) {
                    // The default goes in before the query, so a code that plu does not hold is
                    // also answered from the hash and costs no query of its own.
                    mPlus.insert(code, NameAndValue{QString(""), 0.0});
                    codes << code;
                }
            } catch (const QevError&) {
                // The slot fails on its own turn.
            }
        }
        if (codes.isEmpty())
            return;
        QVariantList params;
        params.reserve(codes.size());
        for (const QString& c : codes)
            params << c;
        // On SQLite's own statement: through the generic layer this one
        // statement cost a fifth of the page.
        Statement lookup("SELECT id, name, price FROM plu WHERE id IN (" + QString("?,").repeated(codes.size()).chopped(1)
                         + ") ORDER BY rowid");
        QSet<QString> found;
        for (const QVariantList& row : lookup.rows(params)) {
            const QString id = row[0].toString();
            // A row fills in a code only when the two match exactly, and only the first such row
            // by rowid; later duplicates are passed over.
            if (mPlus.contains(id) && !found.contains(id)) {
                found.insert(id);
                mPlus.insert(id, NameAndValue{row[1], row[2]});
            }
        }
    }

    void GetPluRecordStruct(const QByteArray& data, int page, int slot)
    {
        RecordReader in(data, slot * 32);
        if (in.blank(0, 4))
            return;
        const int sid = page * 1000 + slot;
        const qint64 bill = std::llround(in.number(0, 4, 0));
        const QString pluid = in.code(4);
        const double amount = in.number(12, 4, mP);
        const double quantity = in.number(16, 4, 3);
        const qint32 packed = qint32(qint64(in.number(20, 4, 0)));
        const QString time = PackedDateText(packed);
        // Checked before any statement runs, so a line with a bad time leaves the stored line of
        // its slot in place.
        if (time.isEmpty())
            throw QevError(13, QString("Journal line %1: time %2 is not valid").arg(sid).arg(PackedTimeToText(packed)));
        const int operation = in.byte(24);
        int depart = in.byte(25);
        const int cashier = in.byte(26);
        const int opentable = in.byte(27);

        QVariant pluname;
        QVariant unitprice;
        QVariant departname;
        QVariant taxvalue;
        if (depart == kBundleDepartment) {
            depart = 0;
            departname = QString("");
            taxvalue = 0.0;
            const NameAndValue b = bundle(pluid);
            pluname = b.name;
            unitprice = b.value;
        } else {
            const auto d = mDeparts.constFind(depart);
            if (d == mDeparts.constEnd()) {
                departname = QString("");
                taxvalue = mTaxDefault;
            } else {
                departname = d->name;
                // A negative rate means the default applies; 0 is a real rate and stays, and NULL
                // is passed on as NULL.
                taxvalue = (!d->value.isNull() && d->value.toDouble() < 0) ? QVariant(mTaxDefault) : d->value;
            }
            const NameAndValue p = plu(pluid);
            pluname = p.name;
            unitprice = p.value;
        }
        const QVariantList line{bill,      pluid,  pluname,    unitprice, amount,  quantity,  time,
                                operation, depart, departname, taxvalue,  cashier, opentable, sid};
        // The journal is read again and again: a slot whose one line is the
        // line read stays as it is, so a page read before writes nothing.
        // A slot read for the first time has no line to replace.
        const int stored = mStored.value(sid);
        if (stored == 1) {
            // Zero rows deleted means the stored line equals the one read; otherwise the old line
            // is gone and the insert below puts in the new one.
            if (mDeleteChanged.run(line) == 0)
                return;
        } else if (stored > 1) {
            mDelete.run(line);
        }
        mInsert.run(line);
    }

private:
    // After prefetchPlus the hash answers; the single query serves a code not loaded there, and
    // its result is kept, a miss as an empty name and price 0.
    NameAndValue plu(const QString& id)
    {
        const auto it = mPlus.constFind(id);
        if (it != mPlus.constEnd())
            return *it;
        const QVariantList row = mPlu.first({id});
        const NameAndValue found = row.isEmpty() ? NameAndValue{QString(""), 0.0} : NameAndValue{row[0], row[1]};
        mPlus.insert(id, found);
        return found;
    }

    // Reads the bundle table at the first bundle line, so a page without one skips the query. Keys
    // and the number asked for are both lowered, which makes the match ignore case; the first row
    // by rowid wins, and a missing number gives an empty name and price 0.
    NameAndValue bundle(const QString& number)
    {
        if (!mBundlesRead) {
            QSqlQuery q = db::Query("SELECT bundlenumber, bundlename, price FROM bundle ORDER BY rowid");
            while (q.next()) {
                if (q.value(0).isNull())
                    continue;  // no code equals an empty number
                const QString key = q.value(0).toString().toLower();
                if (!mBundles.contains(key))
                    mBundles.insert(key, {q.value(1), q.value(2)});
            }
            mBundlesRead = true;
        }
        return mBundles.value(number.toLower(), NameAndValue{QString(""), 0.0});
    }

    int mP;
    double mTaxDefault;
    Statement mPlu;
    Statement mDelete;
    Statement mDeleteChanged;
    Statement mInsert;
    QHash<int, NameAndValue> mDeparts;
    // Lines held per slot key when the page began; it is not updated, since each slot is handled
    // once.
    QHash<int, int> mStored;
    QHash<QString, NameAndValue> mPlus;
    QHash<QString, NameAndValue> mBundles;
    // A flag of its own, because an empty bundle table leaves the hash empty and would be read
    // again for each bundle line.
    bool mBundlesRead = false;
};

} // namespace

// Bytes are read as unsigned so that one above 0x7F is not sign-extended over the others. Bytes 02
// 01 00 00 give 258, and entry 5 of half 1 lands at index 1029. A short block leaves the remaining
// entries as they were; bytes past the first 4096 are not read.
void FillPageTable(int half, QByteArrayView block)
{
    const auto* b = reinterpret_cast<const unsigned char*>(block.data());
    for (int k = 0; k < 1024 && 4 * k + 3 < block.size(); ++k) {
        // An all-0xFF entry is -1 like any other little-endian word.
        const quint32 w = quint32(b[4 * k]) | quint32(b[4 * k + 1]) << 8 | quint32(b[4 * k + 2]) << 16
            | quint32(b[4 * k + 3]) << 24;
        gPageTable[half * 1024 + k] = qint32(w);
    }
}

void BuildJournalPage(QByteArray& block, int page)
{
    QSqlQuery q = db::Query("SELECT billnumber, pluid, price, quantity, \"time\", operation, depart, cashier, "
                            "opentable, sid FROM plurecord WHERE sid BETWEEN ? AND ? ORDER BY sid",
                            {page * 1000, page * 1000 + 127});
    while (q.next()) {
        const int slot = q.value(9).toInt() - page * 1000;
        RecordWriter w(block, slot * 32, "Journal line", q.value(9));
        w.number(0, q.value(0), 4, 0, "bill number");
        w.code(4, q.value(1), "code", true);
        w.number(12, q.value(2), 4, 2, "amount");
        w.number(16, q.value(3), 4, 3, "quantity");
        w.packedTime(20, q.value(4), "time");
        w.byte(24, q.value(5), "operation");
        w.byte(25, q.value(6), "department");
        w.byte(26, q.value(7), "cashier");
        w.byte(27, q.value(8), "open table");
    }
}

void BuildPageTableBlock(QByteArray& block, int half)
{
    QSqlQuery q = db::Query("SELECT fat1, fat2 FROM plurecordfat LIMIT 1");
    if (!q.next())
        return;
    const QByteArray bytes = ParseByteList(q.value(half == 0 ? 0 : 1), kBlockSize,
                                           half == 0 ? QString("Page table fat1") : QString("Page table fat2"));
    // Copies a full block whatever the list held, so it relies on ParseByteList returning
    // kBlockSize bytes and on block being at least as long.
    std::memcpy(block.data(), bytes.constData(), kBlockSize);
}

QString StoreJournalPage(const QByteArray& data, int page, const LinkContext& context)
{
    // Only the data bytes are tested, as the checksum after them need not be 0xFF; min keeps
    // first() within a shorter array. Lines stored earlier for the page stay.
    if (IsBlankBytes(QByteArrayView(data).first(std::min<qsizetype>(data.size(), kBlockSize)))) {
        gEndOfRecords = true;
        return {};
    }
    return StoreSlots("GetData_GetPluRecordStruct", nullptr, [&](SlotRunner& run) {
        JournalDecoder d(context);
        d.readStoredSlots(page);
        d.prefetchPlus(data);
        for (int slot = 0; slot < 128; ++slot)
            run([&] { d.GetPluRecordStruct(data, page, slot); });
    });
}

QString GetDataPages(const QByteArray& data, int half)
{
    try {
        db::Transaction tx;
        db::Exec(half == 0 ? "UPDATE plurecordfat SET fat1 = ?" : "UPDATE plurecordfat SET fat2 = ?",
                 {ByteListText(data)});
        tx.commit();
    } catch (const QevError& e) {
        LogBlockError("GetData_GetDataPages", e);
        return BlockErrorText(e.description());
    }
    // Filled only after the commit: on a database error the function has returned and gPageTable
    // keeps its old half.
    FillPageTable(half, data);
    return {};
}

#include "link/FiscalRecords.h"

#include "core/Database.h"
#include "link/BlockStore.h"

#include <QDate>

#include <cmath>

using namespace linkrec;

namespace {

class FiscalDecoder {
public:
    FiscalDecoder()
        : mInsert("INSERT INTO fiscal (fyear, fday, saleprice, refundprice, taxprice, bill, refundnum, mdate) "
                  "VALUES (?,?,?,?,?,?,?,?)")
    {
    }

    void GetFiscal(const QByteArray& data, int page, int slot)
    {
        RecordReader in(data, slot * 32);
        const int year = int(in.number(18, 2, 0));
        const int day = page * 128 + slot;
        if (year < 1 || year > 2080)
            return;
        const int i = day % 384;
        const QDate date(year, i / 32 + 1, i % 32);
        if (!date.isValid())
            return;
        // Written from the date alone: midnight does not exist on the day
        // some zones begin summer time, and the day must keep its date.
        const QString mdate = date.toString(u"yyyy-MM-dd") + QLatin1String(" 00:00:00");
        mInsert.run({year, day, in.number(0, 4, 2), in.number(4, 4, 2), in.number(8, 4, 2),
                     std::llround(in.number(12, 4, 0)), std::llround(in.number(16, 2, 0)), mdate});
    }

private:
    Statement mInsert;
};

} // namespace

QString StoreFiscalPage(const QByteArray& data, int page)
{
    return StoreSlots("GetData_GetFiscal", nullptr, [&](SlotRunner& run) {
        // A page read again replaces its days: a continued read stores no day twice.
        db::Exec("DELETE FROM fiscal WHERE fday >= ? AND fday <= ?", {page * 128, page * 128 + 127});
        FiscalDecoder d;
        for (int slot = 0; slot < 128; ++slot)
            run([&] { d.GetFiscal(data, page, slot); });
    });
}

QString GetFlashCash(const QByteArray& data)
{
    try {
        db::Transaction tx;
        db::Exec("DELETE FROM flashcash");
        Statement insert("INSERT INTO flashcash (type, total) VALUES (?,?)");
        for (int k = 0; k < 12; ++k) {
            // The total is the amount of the last entry before the first empty marker.
            double total = 0;
            for (int j = 0; j < 30; ++j) {
                RecordReader entry(data, k * 300 + 8 * j);
                if (entry.blank(0, 4))
                    break;
                total = entry.number(4, 4, 2);
            }
            insert.run({k, total});
        }
        tx.commit();
        return {};
    } catch (const QevError& e) {
        LogBlockError("GetData_GetFlashCash", e);
        return BlockErrorText(e.description());
    }
}

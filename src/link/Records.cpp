#include "link/Records.h"

#include "core/Database.h"
#include "link/BlockStore.h"
#include "link/FiscalRecords.h"
#include "link/ItemRecords.h"
#include "link/JournalRecords.h"
#include "link/OfferRecords.h"
#include "link/ParamBlock.h"
#include "link/TransferState.h"

int GetPointEn()
{
    QSqlQuery q = db::Query("SELECT PointEn FROM params LIMIT 1");
    if (!q.next())
        return 2;
    bool ok = false;
    const int p = q.value(0).toInt(&ok);
    if (q.value(0).isNull() || !ok)
        throw QevError(13, "params.PointEn '" + q.value(0).toString() + "' is not a number");
    return p;
}

QByteArray BuildBlock(int cmd, int page)
{
    QByteArray block(linkrec::kBlockSize, char(0xFF));
    switch (cmd) {
    case CMD_PARAMS:
        return BuildParamBlock();
    case CMD_CASHIER:
        BuildCashierBlock(block);
        break;
    case CMD_KEYS:
        BuildKeyBlock(block);
        break;
    case CMD_DEPART:
        BuildDepartmentBlock(block);
        break;
    case CMD_PAGETABLE:
        BuildPageTableBlock(block, page);
        break;
    case CMD_PROMOTION:
        BuildPromotionPage(block, page, GetPointEn());
        break;
    case CMD_MEMBER:
        BuildMemberPage(block, page);
        break;
    case CMD_BUNDLE:
        BuildBundlePage(block, page);
        break;
    case CMD_PLU:
        BuildPluPage(block, page, GetPointEn());
        break;
    case CMD_JOURNAL39:
    case CMD_JOURNAL:
        BuildJournalPage(block, page);
        break;
    default:
        break;  // a kind without contents goes out as 0xFF
    }
    return block;
}

QString StoreBlock(int cmd, int page, const QByteArray& received)
{
    if (received.size() < linkrec::kBlockSize)
        return linkrec::BlockErrorText(QString("The block holds %1 bytes, not %2.")
                                           .arg(received.size())
                                           .arg(linkrec::kBlockSize));
    switch (cmd) {
    case CMD_FISCAL:
        return StoreFiscalPage(received, page);
    case CMD_PARAMS:
        return GetParam(received);
    case CMD_CASHIER:
        return StoreCashierBlock(received);
    case CMD_KEYS:
        return StoreKeyBlock(received);
    case CMD_DEPART:
        return StoreDepartmentBlock(received);
    case CMD_FLASHCASH:
        return GetFlashCash(received);
    case CMD_PAGETABLE:
        return GetDataPages(received, page);
    case CMD_PROMOTION:
        return StorePromotionPage(received, page);
    case CMD_MEMBER:
        return StoreMemberPage(received, page);
    case CMD_BUNDLE:
        return StoreBundlePage(received, page);
    case CMD_PLU:
        return StorePluPage(received, page);
    case CMD_JOURNAL39:
    case CMD_JOURNAL:
        return StoreJournalPage(received, page);
    default:
        return {};
    }
}

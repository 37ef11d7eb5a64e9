/*
 * Routes each data kind to the code that builds or decodes its blocks. Sending starts from a block
 * of 0xFF that the chosen builder fills, and a QevError from it is left to the caller. Receiving
 * checks the length once for all kinds, then hands back the decoder's error text. The short forms
 * fetch the current context and call the full ones.
 */
#include "link/Records.h"

#include "core/Database.h"
#include "link/BlockStore.h"
#include "link/CodePage.h"
#include "link/FiscalRecords.h"
#include "link/ItemRecords.h"
#include "link/JournalRecords.h"
#include "link/OfferRecords.h"
#include "link/ParamBlock.h"
#include "link/TransferState.h"

QByteArray BuildBlock(int cmd, int page)
{
    return BuildBlock(cmd, page, CurrentLinkContext());
}

QString StoreBlock(int cmd, int page, const QByteArray& received)
{
    try {
        // Inside the try so that a QevError from fetching the context also comes back as a text.
        const LinkContext context = CurrentLinkContext();
        return StoreBlock(cmd, page, received, context);
    } catch (const QevError& e) {
        linkrec::LogBlockError("GetData_StoreBlock", e);
        return linkrec::BlockErrorText(e.description());
    }
}

QByteArray BuildBlock(int cmd, int page, const LinkContext& context)
{
    QByteArray block(linkrec::kBlockSize, char(0xFF));
    switch (cmd) {
    case CMD_PARAMS:
        // Returns a page of its own, since this block may start from a stored image instead of
        // blank bytes.
        return BuildParamBlock(context);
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
        BuildPromotionPage(block, page, context.priceDecimals());
        break;
    case CMD_MEMBER:
        BuildMemberPage(block, page);
        break;
    case CMD_BUNDLE:
        BuildBundlePage(block, page);
        break;
    case CMD_PLU:
        BuildPluPage(block, page, context.priceDecimals());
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

// The page table and journal kinds answer false, as do CMD_FISCAL and CMD_FLASHCASH, which
// BuildBlock has no builder for.
bool BlockCarriesTexts(int cmd)
{
    switch (cmd) {
    case CMD_PARAMS:
    case CMD_CASHIER:
    case CMD_KEYS:
    case CMD_DEPART:
    case CMD_PROMOTION:
    case CMD_MEMBER:
    case CMD_BUNDLE:
    case CMD_PLU:
        return true;
    default:
        return false;
    }
}

QStringList LostTextOfPages(int cmd, int first, int last, const LinkContext& context)
{
    // A record lies on one page only. The send ends at a page that cannot be
    // built, so neither it nor the pages after it go out.
    QStringList records;
    for (int page = first; page <= last; ++page) {
        BeginLostTextWatch();
        try {
            // Built only for what the watch collects; the bytes are discarded.
            BuildBlock(cmd, page, context);
        } catch (const QevError&) {
            // Empties the watch and drops what the failed page had collected, as that page is not
            // sent.
            TakeLostTextRecords();
            break;
        }
        records += TakeLostTextRecords();
    }
    return records;
}

QString StoreBlock(int cmd, int page, const QByteArray& received, const LinkContext& context)
{
    // Cleared before the length check, so a block refused there does not show the count of an
    // earlier one.
    linkrec::SetLastBlockFailures(0);
    // A longer block passes, which leaves room for the checksum byte.
    if (received.size() < linkrec::kBlockSize)
        return linkrec::BlockErrorText(QString("The block holds %1 bytes, not %2.")
                                           .arg(received.size())
                                           .arg(linkrec::kBlockSize));
    switch (cmd) {
    case CMD_FISCAL:
        return StoreFiscalPage(received, page);
    case CMD_PARAMS:
        return GetParam(received, context);
    case CMD_CASHIER:
        return StoreCashierBlock(received, context);
    case CMD_KEYS:
        return StoreKeyBlock(received);
    case CMD_DEPART:
        return StoreDepartmentBlock(received);
    case CMD_FLASHCASH:
        return GetFlashCash(received);
    case CMD_PAGETABLE:
        return GetDataPages(received, page);
    case CMD_PROMOTION:
        return StorePromotionPage(received, page, context);
    case CMD_MEMBER:
        return StoreMemberPage(received, page);
    case CMD_BUNDLE:
        return StoreBundlePage(received, page);
    case CMD_PLU:
        return StorePluPage(received, page, context);
    case CMD_JOURNAL39:
    case CMD_JOURNAL:
        return StoreJournalPage(received, page, context);
    // A kind without a decoder stores nothing and is reported as success.
    default:
        return {};
    }
}

/*
 * Builds the page transfer panel for the record windows and converts their twip sizes to pixels.
 * The page count, captions and callbacks are copied out of the OfferTransfer, so callers can pass
 * a temporary.
 */
#include "offers/OfferWindows.h"

#include "core/Messages.h"

#include <QLineEdit>
#include <QTreeWidget>

ProgressFrame* MakeOfferProgressFrame(QWidget* window, const OfferTransfer& t,
                                      std::function<void(bool)> enableControls, std::function<void()> refill)
{
    auto* frame = new ProgressFrame(window);
    ProgressFrame::Config c;
    c.baseCmd = t.baseCmd;
    // The lambdas can run after this function has returned, so they capture plain copies and not
    // the reference `t`.
    const int pages = t.pages;
    c.pageCount = [pages] { return pages; };
    const int readCaption = t.readCaption;
    const int sendCaption = t.sendCaption;
    c.read.confirmMessage = MSG_CONFIRM_READ;
    c.read.timeoutMessage = MSG_READ_TIMEOUT;
    c.read.successMessage = MSG_READ_SUCCEEDED;
    c.read.captionMessage = [readCaption] { return readCaption; };
    c.read.beforeFreshRun = t.emptyTable;
    c.send.confirmMessage = MSG_CONFIRM_SEND;
    c.send.timeoutMessage = MSG_TRANSFER_TIMEOUT;
    c.send.successMessage = MSG_TRANSFER_SUCCEEDED;
    c.send.captionMessage = [sendCaption] { return sendCaption; };
    c.attempts = 1;
    c.clearEnd = false;
    c.enableControls = std::move(enableControls);
    c.finished = [refill = std::move(refill)](TransferDirection d, const TransferResult&) {
        // A halted read has changed the table too: the list shows what is there.
        if (d == TransferDirection::Read)
            refill();
    };
    frame->setConfig(c);
    // The end box starts at the full page count, for example 32 for members.
    frame->endPageBox()->setText(QString::number(pages));
    return frame;
}

int Twips(int twips)
{
    // At 96 pixels to the inch a pixel is 1440 / 96 = 15 twips; the remainder is dropped, so 2000
    // twips give 133 pixels.
    return twips / 15;
}

void SetColumnTwips(QTreeWidget* list, const QList<int>& twips)
{
    for (int i = 0; i < twips.size(); ++i)
        list->setColumnWidth(i, Twips(twips[i]));
}

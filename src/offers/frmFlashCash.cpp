/*
 * Shows the cash totals in a two-column list, with buttons to read them from the register, delete
 * them all and leave. After a successful read or a delete, the list is filled again from the
 * table. The callback given to the transfer switches the widgets in mControls together, and
 * closing goes through reject, which can refuse it.
 */
#include "offers/frmFlashCash.h"

#include "core/Messages.h"
#include "link/BlockCodes.h"
#include "offers/FlashCash.h"
#include "offers/OfferWindows.h"
#include "widgets/ProgressFrame.h"
#include "widgets/WidgetHelpers.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

frmFlashCash::frmFlashCash(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmFlashCash");
    setWindowTitle(GetMessage(MSG_CASH_IN_OUT));
    // The two headers are the same in every language.
    mList = MakeListView(this, {QStringLiteral("类型"), QStringLiteral("数量")});
    SetColumnTwips(mList, {2000, 2500});
    auto* upload = MakeButton(this, "cmdUpload", MSG_READ_FROM_REGISTER);
    auto* delAll = MakeButton(this, "cmdDelAll", MSG_DELETE_ALL);
    auto* exit = MakeButton(this, "cmdExit", MSG_EXIT);
    connect(upload, &QPushButton::clicked, this, &frmFlashCash::cmdUpload_Click);
    connect(delAll, &QPushButton::clicked, this, &frmFlashCash::cmdDelAll_Click);
    // Exit shares reject with the Escape key and the title bar's close button, so the check there
    // covers all three.
    connect(exit, &QPushButton::clicked, this, &frmFlashCash::reject);
    mControls = {upload, delAll, exit, mList};

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(mList, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {upload, delAll, exit})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    resize(Twips(5400), Twips(5200));
    FillList();
}

void frmFlashCash::FillList()
{
    // Clearing comes before the guarded query, so a query that fails leaves an empty list and not
    // outdated rows.
    mList->clear();
    Guarded(this, "frmFlashCash_FillList", [this] {
        for (const QStringList& row : FlashCashRows())
            AddListRow(mList, row);
    });
}

void frmFlashCash::cmdUpload_Click()
{
    const bool read = RunBlockTransfer(this, CMD_FLASHCASH, TransferDirection::Read, [this](bool on) {
        for (QWidget* w : mControls)
            w->setEnabled(on);
    });
    // Without a successful read the list keeps the rows it had.
    if (read)
        FillList();
}

void frmFlashCash::cmdDelAll_Click()
{
    Guarded(this, "frmFlashCash_cmdDelAll_Click", [] { DeleteAllFlashCash(); });
    // The list is filled from the table again, so rows that were not deleted reappear.
    FillList();
}

void frmFlashCash::reject()
{
    if (MayCloseTransferWindow(this))
        QDialog::reject();
}

#include "offers/frmPromotion.h"

#include "core/Messages.h"
#include "core/Numbers.h"
#include "link/BlockCodes.h"
#include "offers/OfferWindows.h"
#include "offers/Promotions.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "ui_frmPromotion_S.h"
#include "widgets/FormHelper.h"
#include "widgets/KeyFilters.h"
#include "widgets/WidgetHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>

namespace {
QString title()
{
    return GetMessage(MSG_BOX_TITLE);
}
} // namespace

frmPromotion::frmPromotion(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmPromotion");
    setWindowTitle(GetMessage(MSG_PROMOTION_MANAGEMENT));
    mList = MakeListView(this, {GetMessage(111492), GetMessage(111493), GetMessage(111494), GetMessage(111495),
                                GetMessage(111496), GetMessage(111497), GetMessage(111518), GetMessage(111519)});
    SetColumnTwips(mList, QList<int>(8, 1440));
    auto* upload = MakeButton(this, "cmdUpload", MSG_READ_FROM_REGISTER);
    auto* download = MakeButton(this, "cmdDownload", MSG_UPDATE_TO_REGISTER);
    auto* delAll = MakeButton(this, "cmdDelAll", MSG_DELETE_ALL);
    auto* add = MakeButton(this, "cmdAdd", MSG_ADD);
    auto* modify = MakeButton(this, "cmdModify", MSG_MODIFY);
    auto* del = MakeButton(this, "cmdDelete", MSG_DELETE);
    auto* exit = MakeButton(this, "cmdExit", MSG_EXIT);
    connect(upload, &QPushButton::clicked, this, &frmPromotion::cmdUpload_Click);
    connect(download, &QPushButton::clicked, this, &frmPromotion::cmdDownload_Click);
    connect(delAll, &QPushButton::clicked, this, &frmPromotion::cmdDelAll_Click);
    connect(add, &QPushButton::clicked, this, &frmPromotion::cmdAdd_Click);
    connect(modify, &QPushButton::clicked, this, &frmPromotion::cmdModify_Click);
    connect(del, &QPushButton::clicked, this, &frmPromotion::cmdDelete_Click);
    connect(exit, &QPushButton::clicked, this, &frmPromotion::reject);
    mControls = {upload, download, delAll, add, modify, del, exit, mList};

    mFrame = MakeOfferProgressFrame(this,
                                    {CMD_PROMOTION, PROMOTION_PAGES, 111516, 111517, "DELETE FROM promotion"},
                                    [this](bool on) { EnableButtons(on); }, [this] { FillList(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(mList, 0, 0);
    layout->addWidget(mFrame, 0, 0, Qt::AlignCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(upload);
    buttons->addWidget(download);
    buttons->addSpacing(20);
    for (QPushButton* b : {delAll, add, modify, del, exit})
        buttons->addWidget(b);
    layout->addLayout(buttons, 1, 0);
    layout->setRowStretch(0, 1);
    resize(Twips(10215), Twips(8100));

    SetFormFont(this);
    FillList();
}

QTreeWidgetItem* frmPromotion::AddRow(QTreeWidget* list, int address, const QStringList& cells)
{
    QTreeWidgetItem* row = AddListRow(list, cells);
    row->setData(0, Qt::UserRole, address);
    return row;
}

int frmPromotion::AddressOf(const QTreeWidgetItem* row)
{
    return row->data(0, Qt::UserRole).toInt();
}

void frmPromotion::FillList()
{
    mList->clear();
    Guarded(this, "frmPromotion_FillList", [this] {
        for (const PromotionRow& r : PromotionRows())
            AddRow(mList, r.address, r.cells);
    });
}

void frmPromotion::EnableButtons(bool enabled)
{
    for (QWidget* w : mControls)
        w->setEnabled(enabled);
}

void frmPromotion::cmdAdd_Click()
{
    frmPromotion_S editor(this, false);
    editor.exec();
}

void frmPromotion::cmdModify_Click()
{
    QTreeWidgetItem* item = SelectedRow(mList);
    if (!item)
        return;
    frmPromotion_S editor(this, true, AddressOf(item));
    Ui::frmPromotion_S* ui = editor.ui();
    // The promotion as the list shows it.
    const QList<QPair<QLineEdit*, int>> boxes{{ui->txtPromotionName, 0}, {ui->txtPLUId, 1}, {ui->txtQuantity, 4},
                                              {ui->txtDiscountPrice, 5}, {ui->txtPresentPluId, 6}};
    for (const auto& [box, column] : boxes) {
        const QString text = item->text(column);
        if (text.size() > box->maxLength())
            box->setMaxLength(text.size());
        box->setText(text);
    }
    ui->dtpStartDate->setDate(QDate::fromString(item->text(2), "yyyy-MM-dd"));
    ui->dtpEndDate->setDate(QDate::fromString(item->text(3), "yyyy-MM-dd"));
    ui->txtPresentQuantity->setText(PlainNumber(LeadingNumber(item->text(7))));
    editor.exec();
}

void frmPromotion::cmdDelete_Click()
{
    QTreeWidgetItem* item = SelectedRow(mList);
    if (!item) {
        MsgBox::Info(this, GetMessage(MSG_NO_SELECTION), title());
        return;
    }
    if (!MsgBox::Ask(this, GetMessage(MSG_CONFIRM_DELETE), title(), QMessageBox::Warning, QMessageBox::Yes))
        return;
    const int address = AddressOf(item);
    const bool deleted = Guarded(this, "frmPromotion_cmdDelete_Click", [&] { DeletePromotion(address); });
    FillList();
    if (deleted)
        MsgBox::Info(this, GetMessage(MSG_DELETED), title());
}

void frmPromotion::cmdDelAll_Click()
{
    if (!MsgBox::Ask(this, GetMessage(MSG_CONFIRM_DELETE_ALL), title(), QMessageBox::Warning, QMessageBox::Yes))
        return;
    const bool deleted = Guarded(this, "frmPromotion_cmdDelAll_Click", [] { DeleteAllPromotions(); });
    FillList();
    if (deleted)
        MsgBox::Info(this, GetMessage(MSG_DELETED), title());
}

void frmPromotion::cmdUpload_Click()
{
    mFrame->startRun(TransferDirection::Read);
}

void frmPromotion::cmdDownload_Click()
{
    mFrame->startRun(TransferDirection::Send);
}

void frmPromotion::reject()
{
    if (MayCloseTransferWindow(this))
        QDialog::reject();
}

// ---------------------------------------------------------------- editor

frmPromotion_S::frmPromotion_S(frmPromotion* owner, bool edit, int address)
    : QDialog(owner), mEdit(edit), mAddress(address), mUi(new Ui::frmPromotion_S), mOwner(owner)
{
    mUi->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    for (QLineEdit* box : {mUi->txtPLUId, mUi->txtQuantity, mUi->txtPresentPluId, mUi->txtPresentQuantity})
        SetKeyFilter(box, KeyFilter::Digits);
    SetKeyFilter(mUi->txtDiscountPrice, KeyFilter::Decimal);
    connect(mUi->cmdSave, &QPushButton::clicked, this, &frmPromotion_S::cmdSave_Click);
    connect(mUi->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyForm(this);
    mUi->txtPromotionName->setFocus();
}

frmPromotion_S::~frmPromotion_S() = default;

void frmPromotion_S::refuse(const QString& message, const QString& box)
{
    RefuseEntry(this, message, title(), box);
}

void frmPromotion_S::cmdSave_Click()
{
    PromotionForm form{mUi->txtPromotionName->text(), mUi->txtPLUId->text(),       mUi->dtpStartDate->date(),
                       mUi->dtpEndDate->date(),        mUi->txtQuantity->text(),    mUi->txtDiscountPrice->text(),
                       mUi->txtPresentPluId->text(),   mUi->txtPresentQuantity->text()};
    PromotionRecord record;
    OfferCheck check;
    if (!Guarded(this, "frmPromotion_S_cmdSave_Click", [&] { check = CheckPromotionForm(form, &record); }))
        return;
    if (!check.ok()) {
        refuse(check.message, check.focus);
        return;
    }
    // An end before the start was moved to the start; the user sees it.
    mUi->dtpEndDate->setDate(form.end);
    QTreeWidget* list = mOwner->listView();

    if (mEdit) {
        int changed = 0;
        if (!Guarded(this, "frmPromotion_S_cmdSave_Click", [&] { changed = UpdatePromotion(mAddress, record); }))
            return;
        if (changed == 0) {
            MsgBox::Info(this, AppMessage(MSG_ITEM_NO_LONGER_EXISTS), title());
            accept();
            return;
        }
        if (QTreeWidgetItem* item = SelectedRow(list))
            SetRowTexts(item, PromotionCells(record));
        accept();
        return;
    }

    OfferCheck added;
    int address = 0;
    if (!Guarded(this, "frmPromotion_S_cmdSave_Click", [&] { added = AddPromotion(record, &address); }))
        return;
    if (!added.ok()) {
        refuse(added.message, added.focus);
        return;
    }
    frmPromotion::AddRow(list, address, PromotionCells(record));
    if (!MsgBox::Ask(this, GetMessage(MSG_SAVED_ADD_ANOTHER), title(), QMessageBox::Information, QMessageBox::Yes)) {
        accept();
        return;
    }
    mUi->txtPromotionName->clear();
    mUi->txtPLUId->clear();
    mUi->txtPresentPluId->clear();
    for (QLineEdit* box : {mUi->txtQuantity, mUi->txtDiscountPrice, mUi->txtPresentQuantity})
        box->setText("0");
    mUi->txtPromotionName->setFocus();
}

void frmPromotion_S::keyPressEvent(QKeyEvent* event)
{
    // Neither button is the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

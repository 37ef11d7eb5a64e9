#include "offers/frmBundle.h"

#include "core/Messages.h"
#include "link/BlockCodes.h"
#include "offers/Bundles.h"
#include "offers/OfferWindows.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "ui_frmBundle_S.h"
#include "widgets/FormHelper.h"
#include "widgets/KeyFilters.h"
#include "widgets/WidgetHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

namespace {

QString title()
{
    return GetMessage(MSG_BOX_TITLE);
}

QLineEdit* codeBox(Ui::frmBundle_S* ui, int k)
{
    QLineEdit* boxes[] = {ui->txtPluID1, ui->txtPluID2, ui->txtPluID3, ui->txtPluID4, ui->txtPluID5,
                          ui->txtPluID6, ui->txtPluID7, ui->txtPluID8, ui->txtPluID9, ui->txtPluID10};
    return boxes[k];
}

QLineEdit* quantityBox(Ui::frmBundle_S* ui, int k)
{
    QLineEdit* boxes[] = {ui->txtQuantity1, ui->txtQuantity2, ui->txtQuantity3, ui->txtQuantity4,
                          ui->txtQuantity5, ui->txtQuantity6, ui->txtQuantity7, ui->txtQuantity8,
                          ui->txtQuantity9, ui->txtQuantity10};
    return boxes[k];
}

} // namespace

frmBundle::frmBundle(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmBundle");
    setWindowTitle(GetMessage(MSG_BUNDLE_MANAGEMENT));
    auto* label1 = new QLabel(GetMessage(111317), this);
    label1->setObjectName("Label1");
    QStringList headers;
    QList<int> widths{2000, 2000};
    for (int i = 1; i <= 33; ++i)
        headers << GetMessage(111317 + i);
    while (widths.size() < 33)
        widths << 1440;
    mList = MakeListView(this, headers);
    SetColumnTwips(mList, widths);
    auto* upload = MakeButton(this, "cmdUpload", MSG_READ_FROM_REGISTER);
    auto* download = MakeButton(this, "cmdDownload", MSG_UPDATE_TO_REGISTER);
    auto* excel = MakeButton(this, "cmdExcel", MSG_EXCEL);
    auto* add = MakeButton(this, "cmdAdd", MSG_ADD);
    auto* modify = MakeButton(this, "cmdModify", MSG_MODIFY);
    auto* del = MakeButton(this, "cmdDelete", MSG_DELETE);
    auto* exit = MakeButton(this, "cmdExit", MSG_EXIT);
    connect(upload, &QPushButton::clicked, this, &frmBundle::cmdUpload_Click);
    connect(download, &QPushButton::clicked, this, &frmBundle::cmdDownload_Click);
    connect(excel, &QPushButton::clicked, this, &frmBundle::cmdExcel_Click);
    connect(add, &QPushButton::clicked, this, &frmBundle::cmdAdd_Click);
    connect(modify, &QPushButton::clicked, this, &frmBundle::cmdModify_Click);
    connect(del, &QPushButton::clicked, this, &frmBundle::cmdDelete_Click);
    connect(exit, &QPushButton::clicked, this, &frmBundle::reject);
    connect(mList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (SelectedRow(mList))
            openEditor(true);
    });
    mControls = {upload, download, excel, add, modify, del, exit, mList};

    mFrame = MakeOfferProgressFrame(this, {CMD_BUNDLE, BUNDLE_PAGES, MSG_PROGRESS_READ_PAGE, 111353,
                                           "DELETE FROM bundle"},
                                    [this](bool on) { EnableButtons(on); }, [this] { FillList(); });

    auto* layout = new QGridLayout(this);
    layout->addWidget(label1, 0, 0);
    layout->addWidget(mList, 1, 0);
    layout->addWidget(mFrame, 1, 0, Qt::AlignCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(upload);
    buttons->addWidget(download);
    buttons->addSpacing(20);
    for (QPushButton* b : {excel, add, modify, del, exit})
        buttons->addWidget(b);
    layout->addLayout(buttons, 2, 0);
    layout->setRowStretch(1, 1);
    resize(Twips(11220), Twips(8745));

    SetFormFont(this);
    FillList();
}

void frmBundle::FillList()
{
    mList->clear();
    Guarded(this, "frmBundle_FillList", [this] {
        for (const QStringList& row : BundleRows())
            AddListRow(mList, row);
    });
}

void frmBundle::EnableButtons(bool enabled)
{
    for (QWidget* w : mControls)
        w->setEnabled(enabled);
}

void frmBundle::openEditor(bool edit)
{
    frmBundle_S editor(this, edit);
    if (!editor.notFound())
        editor.exec();
}

void frmBundle::cmdAdd_Click()
{
    openEditor(false);
}

void frmBundle::cmdModify_Click()
{
    if (!SelectedRow(mList)) {
        MsgBox::Info(this, GetMessage(MSG_NO_SELECTION), title());
        return;
    }
    openEditor(true);
}

void frmBundle::cmdDelete_Click()
{
    QTreeWidgetItem* item = SelectedRow(mList);
    if (!item) {
        MsgBox::Info(this, GetMessage(MSG_NO_SELECTION), title());
        return;
    }
    if (!MsgBox::Ask(this, GetMessage(MSG_CONFIRM_DELETE), title(), QMessageBox::Warning, QMessageBox::Yes))
        return;
    const QString number = item->text(0);
    const bool deleted = Guarded(this, "frmBundle_cmdDelete_Click", [&] { DeleteBundle(number); });
    FillList();
    if (deleted)
        MsgBox::Info(this, GetMessage(MSG_DELETED), title());
}

void frmBundle::cmdExcel_Click()
{
    QLabel* caption = mFrame->progressLabel();
    QProgressBar* bar = mFrame->progressBar();
    mFrame->show();
    mFrame->raise();
    setEnabled(false);
    caption->setText(GetMessage(MSG_EXPORTING_EXCEL));
    QString path;
    const bool written = Guarded(this, "frmBundle_ExportToExcel", [&] {
        path = ExportBundleWorkbook([bar](int done, int total) {
            bar->setRange(0, total);
            bar->setValue(done);
        });
    });
    caption->clear();
    mFrame->hide();
    setEnabled(true);
    if (written)
        ShowExportDone(this, path, title());
}

void frmBundle::cmdUpload_Click()
{
    mFrame->startRun(TransferDirection::Read);
}

void frmBundle::cmdDownload_Click()
{
    mFrame->startRun(TransferDirection::Send);
}

void frmBundle::reject()
{
    if (MayCloseTransferWindow(this))
        QDialog::reject();
}

// ---------------------------------------------------------------- editor

frmBundle_S::frmBundle_S(frmBundle* owner, bool edit)
    : QDialog(owner), mEdit(edit), mUi(new Ui::frmBundle_S), mOwner(owner)
{
    mUi->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SetKeyFilter(mUi->txtBundleID, KeyFilter::Digits);
    SetKeyFilter(mUi->txtPrice, KeyFilter::Decimal);
    for (int k = 0; k < BUNDLE_ITEMS; ++k) {
        SetKeyFilter(codeBox(mUi.get(), k), KeyFilter::DigitsSpace);
        SetKeyFilter(quantityBox(mUi.get(), k), KeyFilter::Decimal);
    }
    connect(mUi->cmdSave, &QPushButton::clicked, this, &frmBundle_S::cmdSave_Click);
    connect(mUi->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyForm(this);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    if (mEdit) {
        QTreeWidgetItem* item = SelectedRow(owner->listView());
        BundleForm f;
        bool found = false;
        Guarded(this, "frmBundle_S_Form_Load", [&] { found = item && LoadBundle(item->text(0), &f); });
        if (!found) {
            MsgBox::Critical(this, "record not found!", "error");
            mNotFound = true;
            return;
        }
        mUi->txtBundleID->setEnabled(false);
        mUi->txtBundleID->setText(f.number);
        mUi->txtBundleName->setText(f.name);
        mUi->txtPrice->setMaxLength(qMax(6, int(f.price.size())));
        mUi->txtPrice->setText(f.price);
        for (int k = 0; k < BUNDLE_ITEMS; ++k) {
            QLineEdit* code = codeBox(mUi.get(), k);
            QLineEdit* quantity = quantityBox(mUi.get(), k);
            code->setMaxLength(qMax(15, int(f.codes[k].size())));
            code->setText(f.codes[k]);
            quantity->setMaxLength(qMax(6, int(f.quantities[k].size())));
            quantity->setText(f.quantities[k]);
        }
        mUi->txtBundleName->setFocus();
    } else {
        mUi->txtBundleID->setFocus();
    }
}

frmBundle_S::~frmBundle_S() = default;

void frmBundle_S::refuse(const QString& message, const QString& box)
{
    RefuseEntry(this, message, title(), box);
}

void frmBundle_S::cmdSave_Click()
{
    BundleForm form;
    form.number = mUi->txtBundleID->text();
    form.name = mUi->txtBundleName->text();
    form.price = mUi->txtPrice->text();
    for (int k = 0; k < BUNDLE_ITEMS; ++k) {
        form.codes[k] = codeBox(mUi.get(), k)->text();
        form.quantities[k] = quantityBox(mUi.get(), k)->text();
    }
    BundleRecord record;
    OfferCheck check;
    if (!Guarded(this, "frmBundle_S_cmdSave_Click", [&] { check = CheckBundleForm(form, &record); }))
        return;
    if (!check.ok()) {
        refuse(check.message, check.focus);
        return;
    }
    QTreeWidget* list = mOwner->listView();
    // The table first; the list only shows what was stored.
    if (mEdit) {
        int changed = 0;
        QStringList cells;
        if (!Guarded(this, "frmBundle_S_cmdSave_Click", [&] {
                changed = UpdateBundle(record);
                cells = BundleCells(record);
            }))
            return;
        if (changed == 0) {
            MsgBox::Info(this, AppMessage(MSG_ITEM_NO_LONGER_EXISTS), title());
            accept();
            return;
        }
        if (QTreeWidgetItem* item = SelectedRow(list))
            SetRowTexts(item, cells, 1);
        accept();
        return;
    }
    OfferCheck added;
    int key = 0;
    QStringList cells;
    if (!Guarded(this, "frmBundle_S_cmdSave_Click", [&] {
            added = AddBundle(record, &key);
            if (added.ok())
                cells = QStringList{record.number} + BundleCells(record);
        }))
        return;
    if (!added.ok()) {
        refuse(added.message, added.focus);
        return;
    }
    AddListRow(list, cells);
    accept();
}

void frmBundle_S::keyPressEvent(QKeyEvent* event)
{
    // Neither button is the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

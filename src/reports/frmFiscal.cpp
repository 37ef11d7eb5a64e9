/*
 * Lets the user read the fiscal pages from the register, browse the stored days and export them.
 * The ProgressFrame built in the constructor runs the transfer through the callbacks in its
 * config, and its finished callback refills the tree of dates. Each tree node carries its QDate,
 * which FillList uses to fetch the rows of the chosen day. Reading and export both go through the
 * same mFrame, and database work in the two fill methods runs inside Guarded.
 */
#include "reports/frmFiscal.h"
#include "ui_frmFiscal.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Regional.h"
#include "link/BlockCodes.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "reports/Fiscal.h"
#include "widgets/FormHelper.h"
#include "widgets/FrameExport.h"
#include "widgets/ProgressFrame.h"
#include "widgets/WidgetHelpers.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

namespace {
// Feeds the page count, the end page box and the progress range, so the three stay in step: 16
// pages show as 16 in the box and as 0 to 15 on the bar.
constexpr int kFiscalPages = 16;
}

frmFiscal::frmFiscal(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmFiscal>())
{
    ui->setupUi(this);
    // Headers and widths are parallel arrays of six; a column added to one needs its entry in the
    // other and a new bound in the width loop.
    const int headers[] = {111363, 111364, 111365, 111382, 111366, 111367};
    const int twips[] = {1000, 2000, 2000, 2400, 2000, 2400};
    QStringList texts;
    for (int h : headers)
        texts << GetMessage(h);
    ui->ListView1->setHeaderLabels(texts);
    // At 15 twips to the pixel with whole-number division, 1000 becomes 66 pixels and 2400 becomes
    // 160.
    for (int c = 0; c < 6; ++c)
        ui->ListView1->setColumnWidth(c, twips[c] / 15);

    connect(ui->cmdUpload, &QPushButton::clicked, this, &frmFiscal::cmdUpload_Click);
    connect(ui->cmdExcel, &QPushButton::clicked, this, &frmFiscal::cmdExcel_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &frmFiscal::reject);
    // A click also refills the list when the clicked day is already current; the second connection
    // covers moves by keyboard, which send no click.
    connect(ui->TreeView1, &QTreeWidget::itemClicked, this, [this] { FillList(); });
    connect(ui->TreeView1, &QTreeWidget::currentItemChanged, this, [this] { FillList(); });

    // The dialog is the Qt parent and deletes the frame, so the plain pointer needs no delete.
    mFrame = new ProgressFrame(this);
    ProgressFrame::Config config;
    config.baseCmd = CMD_FISCAL;
    config.pageCount = [] { return kFiscalPages; };
    // A continued read keeps the days read before the pause; each page read
    // again replaces its own days.
    config.read = {MSG_CONFIRM_READ, MSG_READ_TIMEOUT, MSG_READ_SUCCEEDED, [] { return MSG_PROGRESS_READ_PAGE; }, {},
                   [this] { Guarded(this, "frmFiscal_UploadFiscal", [] { ClearFiscal(); }); }};
    config.attempts = 1;  // the first time-out or error reply pauses the read
    config.clearEnd = false;
    config.enableControls = [this](bool on) { EnableButtons(on); };
    config.finished = [this](TransferDirection, const TransferResult&) { FillTree(); };
    mFrame->setConfig(config);
    mFrame->endPageBox()->setText(QString::number(kFiscalPages));
    mFrame->progressBar()->setRange(0, kFiscalPages - 1);
    // The frame lies over the middle of the list.
    ui->layout->addWidget(mFrame, 1, 0, 1, 2, Qt::AlignCenter);

    ApplyForm(this);
    FillTree();
}

// Defined here because unique_ptr needs the complete Ui::frmFiscal to delete it, and the header
// only declares that class.
frmFiscal::~frmFiscal() = default;

void frmFiscal::EnableButtons(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(ui->cmdUpload), static_cast<QWidget*>(ui->cmdExcel),
                       static_cast<QWidget*>(ui->cmdExit), static_cast<QWidget*>(ui->TreeView1),
                       static_cast<QWidget*>(ui->ListView1)})
        w->setEnabled(enabled);
}

void frmFiscal::cmdUpload_Click()
{
    mFrame->startRun(TransferDirection::Read);
}

void frmFiscal::FillTree()
{
    // Without the blocker, clearing and filling the tree could change the current item and run
    // FillList in the middle of the rebuild.
    QSignalBlocker block(ui->TreeView1);
    ui->TreeView1->clear();
    ui->ListView1->clear();
    Guarded(this, "frmFiscal_FillTree", [&] {
        for (const QDate& d : FiscalDates()) {
            auto* node = new QTreeWidgetItem(ui->TreeView1, {RegionalDate(d, FormatLocale(gLang))});
            // The date itself is kept beside the regional text, so FillList never has to parse a
            // text whose form depends on the language.
            node->setData(0, Qt::UserRole, d);
        }
    });
    ui->TreeView1->setCurrentItem(nullptr);
}

void frmFiscal::FillList()
{
    // With no current day the method returns before the clear, leaving the list as it is.
    QTreeWidgetItem* node = ui->TreeView1->currentItem();
    if (!node)
        return;
    ui->ListView1->clear();
    Guarded(this, "frmFiscal_FillList", [&] {
        for (const QStringList& row : FiscalRowsOf(node->data(0, Qt::UserRole).toDate()))
            AddListRow(ui->ListView1, row);
    });
}

void frmFiscal::cmdExcel_Click()
{
    ExportOnFrame(this, mFrame, "frmFiscal_ExportExcel",
                  [](const std::function<void(int, int)>& progress) { return ExportFiscalWorkbook(progress); });
}

// Escape, the window's close button and cmdExit all end here, so this one check can hold the
// window open.
void frmFiscal::reject()
{
    if (MayCloseTransferWindow(this))
        QDialog::reject();
}

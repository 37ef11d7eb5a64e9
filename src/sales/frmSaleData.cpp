/*
 * Browses a sales journal as a tree of months, a paged list of the month's bills and a paged list
 * of one bill's lines, and runs the journal's transfers with the register. Choosing a month loads
 * its bills into memory and shows the first page; that selects the first bill, whose lines are
 * then read. Transfers go through the progress frame, which calls back here for the page table,
 * the pages to skip, the enabling of controls and the end of a run. The mFilling flag keeps
 * selection signals raised by refilling from starting queries of their own.
 */
#include "sales/frmSaleData.h"
#include "ui_frmSaleData.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Regional.h"
#include "core/Settings.h"
#include "link/BlockCodes.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "sales/SaleJournal.h"
#include "widgets/FormHelper.h"
#include "widgets/ProgressFrame.h"
#include "widgets/TransferOutcome.h"
#include "widgets/WidgetHelpers.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

frmSaleData::frmSaleData(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmSaleData>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    mTree = ui->TreeView1;
    mBills = ui->ListView1;
    mLines = ui->ListView2;
    mPageLabel[0] = ui->Label5_0;
    mPageLabel[1] = ui->Label5_1;

    SetUpListView(mBills, {GetMessage(111185), GetMessage(111186), GetMessage(MSG_CASHIER), GetMessage(111191),
                           GetMessage(111192)});
    SetUpListView(mLines, {GetMessage(111187), GetMessage(111189), GetMessage(111191), GetMessage(111192),
                           GetMessage(111237), GetMessage(111397)});
    // Twips of the designed column widths, at 96 dots to the inch.
    const auto px = [](int twips) { return twips * 96 / 1440; };
    // An inch has 1440 twips, so 1440 becomes 96 pixels and 2500 becomes 166, the fraction being
    // dropped.
    const int billWidths[] = {1440, 2500, 1200, 1200, 1440};
    for (int c = 0; c < 5; ++c)
        mBills->setColumnWidth(c, px(billWidths[c]));
    const int lineWidths[] = {2500, 1600, 1600, 1600, 2000, 1440};
    for (int c = 0; c < 6; ++c)
        mLines->setColumnWidth(c, px(lineWidths[c]));
    // Every column in sight: both lists as wide as the wider one's columns.
    const int listWidth = px(2500 + 3 * 1600 + 2000 + 1440) + mLines->verticalScrollBar()->sizeHint().width() + 4;
    // The line list is the wider one: its 10740 twips give 716 pixels in one conversion, while its
    // columns, rounded down one by one, take 713.
    for (QTreeWidget* list : {mBills, mLines})
        list->setMinimumWidth(listWidth);

    const char* const directions[] = {"first", "prev", "next", "last"};
    QPushButton* const paging[2][4] = {{ui->cmdFirst_0, ui->cmdPrev_0, ui->cmdNext_0, ui->cmdLast_0},
                                       {ui->cmdFirst_1, ui->cmdPrev_1, ui->cmdNext_1, ui->cmdLast_1}};
    for (int list = 0; list < 2; ++list) {
        for (int i = 0; i < 4; ++i) {
            const QString direction = QString::fromLatin1(directions[i]);
            // List and direction are captured by value because the loop variables are gone by the
            // time a button is clicked.
            connect(paging[list][i], &QPushButton::clicked, this, [this, list, direction] { this->paging(list, direction); });
            mPaging.append(paging[list][i]);
        }
    }

    connect(ui->cmdUpload, &QPushButton::clicked, this, &frmSaleData::cmdUpload_Click);
    connect(ui->cmdDownload, &QPushButton::clicked, this, &frmSaleData::cmdDownload_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &frmSaleData::reject);
    mButtons = {ui->cmdUpload, ui->cmdDownload, ui->cmdExit};

    // The keys move through the months; a click, on a new month or the one
    // shown, reads it afresh. A click also moves the current month: that
    // move is left to the click, so one click runs one query.
    connect(mTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!mFilling && current && current != mShownMonth && !mPressing)
            monthClick(current);
    });
    connect(mTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!mFilling && item)
            monthClick(item);
    });
    // Mouse events of an item view arrive at its viewport, so a filter on the tree itself would
    // miss the presses.
    mTree->viewport()->installEventFilter(this);
    connect(mBills, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!mFilling && current)
            ShowBillLinePage("first");
    });
    // A click on the bill that is already current raises no currentItemChanged; this connection
    // brings its lines back to the first page.
    connect(mBills, &QTreeWidget::itemClicked, this, [this] {
        if (!mFilling)
            ShowBillLinePage("first");
    });

    const int kind = GetKeyboardType();
    mFrame = new ProgressFrame(this);
    ProgressFrame::Config config;
    config.baseCmd = JournalBaseCmd(kind);
    // The page count asks for the keyboard type at each call, while the base command and the end
    // page box take the type found at construction.
    config.pageCount = [] { return JournalPageCount(GetKeyboardType()); };
    config.read = {MSG_CONFIRM_READ, MSG_READ_TIMEOUT, MSG_READ_SUCCEEDED,
                   [] { return GetKeyboardType() == 0 ? 111530 : 111238; }, {}, {}};
    config.send = {MSG_CONFIRM_SEND, MSG_TRANSFER_TIMEOUT, MSG_TRANSFER_SUCCEEDED,
                   [] { return GetKeyboardType() == 0 ? 111531 : 111383; }, {}, {}};
    config.prelude = [this](TransferDirection d) { return pageTablePrelude(d); };
    config.attempts = 31;
    config.clearEnd = true;
    config.endAtEndOfRecords = true;
    // The flag is looked up at each call, not copied into the config, because pageTablePrelude()
    // sets it anew for each run.
    config.skipPage = [this](int page) { return mUsePageTable && !PageHoldsLines(page); };
    config.enableControls = [this](bool on) { EnableButtons(on); };
    config.finished = [this](TransferDirection d, const TransferResult& r) { afterRun(d, r); };
    mFrame->setConfig(config);
    mFrame->endPageBox()->setText(QString::number(JournalPageCount(kind)));
    // The progress frame lies over the middle of the lists.
    ui->layout->addWidget(mFrame, 1, 1, 4, 1, Qt::AlignCenter);
    ui->layout->setRowStretch(1, 1);
    ui->layout->setRowStretch(3, 1);

    // Comes after the progress frame is made, since ApplyTexts() reaches just the objects that
    // exist when it runs.
    ApplyTexts(this);
    SetFormFont(this);
    FillTree();
}

// Defined here, where Ui::frmSaleData is a complete type; the header only declares it, and the
// unique_ptr could not delete it there.
frmSaleData::~frmSaleData() = default;

bool frmSaleData::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mTree->viewport()) {
        // The second press of a double click arrives as MouseButtonDblClick, so it has to raise
        // the flag as well.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
            mPressing = true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // After the release has been handled (and the click told); a
            // press that moved the current month but ended off it reads it too.
            QTimer::singleShot(0, this, [this] {
                mPressing = false;
                QTreeWidgetItem* current = mTree->currentItem();
                // After an ordinary click monthClick() has already stored this item in
                // mShownMonth, so the month is not read a second time.
                if (!mFilling && current && current != mShownMonth)
                    monthClick(current);
            });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmSaleData::FillTree()
{
    mFilling = true;
    mTree->clear();
    // clear() has deleted the items, so the pointer to the shown month must go with them.
    mShownMonth = nullptr;
    auto* root = new QTreeWidgetItem(mTree, {MonthTreeRootText(gLang)});
    // The mark tells the root from the months without relying on its text, which changes with the
    // language.
    root->setData(0, Qt::UserRole, QStringLiteral("root"));
    Guarded(this, "frmSaleData_FillTree", [&] {
        for (const QString& month : JournalMonths())
            new QTreeWidgetItem(root, {month});
    });
    root->setExpanded(true);
    // No month is current after a fill, so monthSelected() is false and the paging buttons do
    // nothing until one is chosen.
    mTree->setCurrentItem(nullptr);
    mTree->clearSelection();
    mFilling = false;
}

bool frmSaleData::monthSelected() const
{
    const QTreeWidgetItem* node = mTree->currentItem();
    return node && node->data(0, Qt::UserRole).toString() != QLatin1String("root");
}

void frmSaleData::monthClick(QTreeWidgetItem* node)
{
    // A click on the root leaves the bills on screen and mShownMonth as they are.
    if (!node || node->data(0, Qt::UserRole).toString() == QLatin1String("root"))
        return;
    mShownMonth = node;
    const QString text = node->text(0);
    // The year is the first four characters and the month the last two, so "2024-03" gives 2024
    // and 3, whatever separates them.
    const int year = text.left(4).toInt();
    const int month = text.right(2).toInt();
    // Emptied before the query, so a failed read shows no bills instead of those of the previous
    // month.
    mMonthBills.clear();
    Guarded(this, "frmSaleData_NodeClick", [&] { mMonthBills = MonthBills(year, month, FormatLocale(gLang)); });
    mBillPage = 0;
    mLinePage = 0;
    ShowBillPage("first");
}

void frmSaleData::ShowBillPage(const QString& direction)
{
    mFilling = true;
    mBills->clear();
    // Lowered again before the early return below; a flag left up would silence the tree and the
    // bill list for good.
    mFilling = false;
    if (mMonthBills.isEmpty())
        return;
    const int count = ListPageCount(mMonthBills.size());
    mBillPage = MoveListPage(direction, mBillPage, count);
    mFilling = true;
    for (const QStringList& row : ListPageRows(mMonthBills, mBillPage))
        AddListRow(mBills, row);
    mPageLabel[0]->setText(ListPageLabel(mBillPage, count));
    // With mFilling still up, the signal from this selection is ignored, and the call below reads
    // the lines exactly once.
    mBills->setCurrentItem(mBills->topLevelItem(0));
    mFilling = false;
    ShowBillLinePage("first");
}

void frmSaleData::ShowBillLinePage(const QString& direction)
{
    QTreeWidgetItem* bill = SelectedRow(mBills);
    // A row can be current without being selected, so the current one serves as a fallback.
    if (!bill)
        bill = mBills->currentItem();
    if (!bill)
        return;
    QVector<QStringList> lines;
    // All lines of the bill are read again for each page step, whereas the bills are paged from
    // mMonthBills. Column 0 holds the key of the bill.
    if (!Guarded(this, "frmSaleData_ShowBillLinePage", [&] { lines = BillLines(bill->text(0).toLongLong()); }))
        return;
    mLines->clear();
    if (lines.isEmpty())
        return;
    const int count = ListPageCount(lines.size());
    // Pages count from 1. "first" is set directly and in any letter case; the other directions
    // start from the page shown last.
    mLinePage = direction.compare(QLatin1String("first"), Qt::CaseInsensitive) == 0
        ? 1
        : MoveListPage(direction, mLinePage, count);
    for (const QStringList& row : ListPageRows(lines, mLinePage))
        AddListRow(mLines, row);
    mPageLabel[1]->setText(ListPageLabel(mLinePage, count));
}

void frmSaleData::paging(int list, const QString& direction)
{
    if (!monthSelected())
        return;
    if (list == 0)
        ShowBillPage(direction);
    else
        ShowBillLinePage(direction);
}

void frmSaleData::EnableButtons(bool enabled)
{
    // The progress frame is in neither list, so this leaves its own controls as they are during a
    // run.
    for (QWidget* w : mButtons)
        w->setEnabled(enabled);
    for (QPushButton* b : mPaging)
        b->setEnabled(enabled);
    mTree->setEnabled(enabled);
    mBills->setEnabled(enabled);
    mLines->setEnabled(enabled);
}

void frmSaleData::cmdUpload_Click()
{
    // Upload is named from the register's side: it reads from the register, and Download sends to
    // it.
    mFrame->startRun(TransferDirection::Read);
}

void frmSaleData::cmdDownload_Click()
{
    mFrame->startRun(TransferDirection::Send);
}

void frmSaleData::UploadRecords()
{
    mFrame->run(TransferDirection::Read);
}

void frmSaleData::DownloadRecords()
{
    mFrame->run(TransferDirection::Send);
}

PagedTransferSpec frmSaleData::pageTableSpec(TransferDirection direction)
{
    PagedTransferSpec spec;
    spec.baseCmd = CMD_PAGETABLE;
    spec.firmware = gVer;
    spec.direction = direction;
    // The table travels as two blocks, 0 and 1, which the stage text counts as 1 and 2.
    spec.firstPage = 0;
    spec.lastPage = 1;
    spec.attempts = 31;
    spec.clearEnd = true;
    // Every attempt to read a table block opens and closes the port; the
    // table's return keeps it open from block to block.
    spec.portPerAttempt = direction == TransferDirection::Read;
    // Up to 31 attempts of 5 s a block: the wait says what it waits for.
    const int stage = direction == TransferDirection::Read ? MSG_STAGE_READ_PAGE_TABLE : MSG_STAGE_SEND_PAGE_TABLE;
    // The stage is captured by value because the callback is used after this method has returned.
    spec.stepStarted = [this, stage](TransferDirection, int page, int attempt, int attempts) {
        mFrame->showStage(GetMessage(stage).arg(page + 1) + "  ("
                          + AppMessage(MSG_TRANSFER_ATTEMPT).arg(attempt).arg(attempts) + ")");
    };
    return spec;
}

TransferResult frmSaleData::ReadPageTable()
{
    return RunPagedTransfer(pageTableSpec(TransferDirection::Read));
}

TransferResult frmSaleData::pageTablePrelude(TransferDirection direction)
{
    // Lowered first, so a table read in an earlier run cannot decide which pages this one skips.
    mUsePageTable = false;
    // Returned untouched wherever the page run is to go on; a result from a table transfer is
    // returned to end it.
    TransferResult done;
    if (!RegisterKeepsPageTable())
        return done;
    const TransferResult table = ReadPageTable();
    switch (table.outcome) {
    case TransferResult::Completed:
        mUsePageTable = true;
        break;
    case TransferResult::TimedOut:
    case TransferResult::Failed:
    case TransferResult::PartlyStored: {
        // Without the table every page of the range is transferred.
        OutcomeTexts texts;
        texts.readTimeout = MSG_READ_TIMEOUT;
        // The user is told of the failed table, yet the run goes on. A send also leaves here,
        // before the step that returns the table, as there is no complete one to give back.
        ShowTransferOutcome(this, table, texts);
        return done;
    }
    default:
        // Stopped, refused, or a port that does not open: the run ends
        // here (the page run would meet the same port).
        return table;
    }
    if (direction == TransferDirection::Read)
        return done;

    // A send gives the register its table back before the pages.
    const TransferResult sent = RunPagedTransfer(pageTableSpec(TransferDirection::Send));
    // A table that did not go out completely ends the send with that outcome, and the rebuild
    // below is not reached.
    if (sent.outcome != TransferResult::Completed)
        return sent;
    RebuildPageTable();
    return done;
}

void frmSaleData::afterRun(TransferDirection direction, const TransferResult& result)
{
    // Only a completed read refills the window; after a send, or a run that ended otherwise, the
    // lists stay as they are.
    if (direction != TransferDirection::Read || result.outcome != TransferResult::Completed)
        return;
    // Needs no mFilling around it, since no signal of the line list is connected here.
    mLines->clear();
    mFilling = true;
    mBills->clear();
    mFilling = false;
    mMonthBills.clear();
    FillTree();
}

void frmSaleData::reject()
{
    // Escape and the title bar's close button reach this method as well as Exit, so one check
    // covers all three.
    if (MayCloseTransferWindow(this))
        QDialog::reject();
}

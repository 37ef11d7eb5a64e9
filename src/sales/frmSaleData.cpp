#include "sales/frmSaleData.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "link/BlockCodes.h"
#include "link/TransferState.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "sales/SaleJournal.h"
#include "widgets/ProgressFrame.h"
#include "widgets/WidgetHelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Twips of the designed column widths, at 96 dots to the inch.
int px(int twips)
{
    return twips * 96 / 1440;
}

QLabel* makeLabel(QWidget* parent, const char* name, int msg)
{
    auto* l = new QLabel(msg ? GetMessage(msg) : QString(), parent);
    l->setObjectName(name);
    return l;
}

} // namespace

frmSaleData::frmSaleData(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmSaleData");
    setWindowTitle(GetMessage(MSG_SALES_DATA));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    QLabel* label1 = makeLabel(this, "Label1", 111105);
    QLabel* label2 = makeLabel(this, "Label2", 111106);
    QLabel* label3 = makeLabel(this, "Label3", 111239);
    mPageLabel[0] = makeLabel(this, "Label5_0", 0);
    mPageLabel[1] = makeLabel(this, "Label5_1", 0);

    mTree = new QTreeWidget(this);
    mTree->setObjectName("TreeView1");
    mTree->setHeaderHidden(true);
    mTree->setMinimumWidth(px(2325));

    mBills = MakeListView(this, {GetMessage(111185), GetMessage(111186), GetMessage(MSG_CASHIER),
                                 GetMessage(111191), GetMessage(111192)});
    mBills->setObjectName("ListView1");
    const int billWidths[] = {1440, 2500, 1200, 1200, 1440};
    for (int c = 0; c < 5; ++c)
        mBills->setColumnWidth(c, px(billWidths[c]));
    mLines = MakeListView(this, {GetMessage(111187), GetMessage(111189), GetMessage(111191), GetMessage(111192),
                                 GetMessage(111237), GetMessage(111397)});
    mLines->setObjectName("ListView2");
    const int lineWidths[] = {2500, 1600, 1600, 1600, 2000, 1440};
    for (int c = 0; c < 6; ++c)
        mLines->setColumnWidth(c, px(lineWidths[c]));
    // Every column in sight: both lists as wide as the wider one's columns.
    const int listWidth = px(2500 + 3 * 1600 + 2000 + 1440) + mLines->verticalScrollBar()->sizeHint().width() + 4;
    for (QTreeWidget* list : {mBills, mLines}) {
        list->setMinimumWidth(listWidth);
        list->setMinimumHeight(px(3285));
    }

    const char* const names[] = {"cmdFirst", "cmdPrev", "cmdNext", "cmdLast"};
    const char* const arrows[] = {"<<", "<", ">", ">>"};
    const char* const directions[] = {"first", "prev", "next", "last"};
    QVBoxLayout* pagingColumn[2];
    for (int list = 0; list < 2; ++list) {
        pagingColumn[list] = new QVBoxLayout;
        for (int i = 0; i < 4; ++i) {
            auto* b = new QPushButton(QString::fromLatin1(arrows[i]), this);
            b->setObjectName(QStringLiteral("%1_%2").arg(QLatin1String(names[i])).arg(list));
            b->setAutoDefault(false);
            b->setFixedSize(px(435) + 6, px(465));
            const QString direction = QString::fromLatin1(directions[i]);
            connect(b, &QPushButton::clicked, this, [this, list, direction] { paging(list, direction); });
            pagingColumn[list]->addWidget(b);
            mPaging.append(b);
        }
        pagingColumn[list]->addStretch();
    }

    auto* upload = MakeButton(this, "cmdUpload", MSG_READ_FROM_REGISTER);
    auto* download = MakeButton(this, "cmdDownload", MSG_UPDATE_TO_REGISTER);
    auto* exitButton = MakeButton(this, "cmdExit", MSG_EXIT);
    connect(upload, &QPushButton::clicked, this, &frmSaleData::cmdUpload_Click);
    connect(download, &QPushButton::clicked, this, &frmSaleData::cmdDownload_Click);
    connect(exitButton, &QPushButton::clicked, this, &frmSaleData::reject);
    mButtons = {upload, download, exitButton};

    connect(mTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!mFilling && current && current != mShownMonth)
            monthClick(current);
    });
    connect(mTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        if (!mFilling && item && item != mShownMonth)
            monthClick(item);
    });
    connect(mBills, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!mFilling && current)
            ShowBillLinePage("first");
    });

    const int kind = GetKeyboardType();
    mFrame = new ProgressFrame(this);
    ProgressFrame::Config config;
    config.baseCmd = JournalBaseCmd(kind);
    config.pageCount = [] { return JournalPageCount(GetKeyboardType()); };
    config.read = {MSG_CONFIRM_READ, MSG_READ_TIMEOUT, MSG_READ_SUCCEEDED,
                   [] { return GetKeyboardType() == 0 ? 111530 : 111238; }, {}};
    config.send = {MSG_CONFIRM_SEND, MSG_TRANSFER_TIMEOUT, MSG_TRANSFER_SUCCEEDED,
                   [] { return GetKeyboardType() == 0 ? 111531 : 111383; }, {}};
    config.prelude = [this](TransferDirection d) { return pageTablePrelude(d); };
    config.attempts = 31;
    config.clearEnd = true;
    config.endAtEndOfRecords = true;
    config.skipPage = [this](int page) { return mUsePageTable && !PageHoldsLines(page); };
    config.enableControls = [this](bool on) { EnableButtons(on); };
    config.finished = [this](TransferDirection d, const TransferResult& r) { afterRun(d, r); };
    mFrame->setConfig(config);
    mFrame->endPageBox()->setText(QString::number(JournalPageCount(kind)));

    auto* grid = new QGridLayout(this);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(mTree, 1, 0, 4, 1);
    auto* billHead = new QHBoxLayout;
    billHead->addWidget(label2);
    billHead->addStretch();
    billHead->addWidget(mPageLabel[0]);
    grid->addLayout(billHead, 0, 1);
    grid->addWidget(mBills, 1, 1);
    grid->addLayout(pagingColumn[0], 1, 2);
    auto* lineHead = new QHBoxLayout;
    lineHead->addWidget(label3);
    lineHead->addStretch();
    lineHead->addWidget(mPageLabel[1]);
    grid->addLayout(lineHead, 2, 1);
    grid->addWidget(mLines, 3, 1, 2, 1);
    grid->addLayout(pagingColumn[1], 3, 2);
    // The progress frame lies over the middle of the lists.
    grid->addWidget(mFrame, 1, 1, 4, 1, Qt::AlignCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(upload);
    buttons->addWidget(download);
    buttons->addStretch();
    buttons->addWidget(exitButton);
    grid->addLayout(buttons, 5, 0, 1, 3);
    grid->setRowStretch(1, 1);
    grid->setRowStretch(3, 1);

    SetFormFont(this);
    FillTree();
}

void frmSaleData::FillTree()
{
    mFilling = true;
    mTree->clear();
    mShownMonth = nullptr;
    auto* root = new QTreeWidgetItem(mTree, {gLang == LANG_SIMPLIFIED ? QStringLiteral("年月")
                                                                        : QStringLiteral("Year-Month")});
    root->setData(0, Qt::UserRole, QStringLiteral("root"));
    Guarded(this, "frmSaleData_FillTree", [&] {
        for (const QString& month : JournalMonths())
            new QTreeWidgetItem(root, {month});
    });
    root->setExpanded(true);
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
    if (!node || node->data(0, Qt::UserRole).toString() == QLatin1String("root"))
        return;
    mShownMonth = node;
    const QString text = node->text(0);
    const int year = text.left(4).toInt();
    const int month = text.right(2).toInt();
    mMonthBills.clear();
    Guarded(this, "frmSaleData_NodeClick", [&] { mMonthBills = MonthBills(year, month); });
    mBillPage = 0;
    mLinePage = 0;
    ShowBillPage("first");
}

void frmSaleData::ShowBillPage(const QString& direction)
{
    mFilling = true;
    mBills->clear();
    mFilling = false;
    if (mMonthBills.isEmpty())
        return;
    const int count = ListPageCount(mMonthBills.size());
    mBillPage = MoveListPage(direction, mBillPage, count);
    const int first = (mBillPage - 1) * kJournalPageRows;
    mFilling = true;
    for (int i = first; i < mMonthBills.size() && i < first + kJournalPageRows; ++i)
        AddListRow(mBills, mMonthBills.at(i));
    mPageLabel[0]->setText(ListPageLabel(mBillPage, count));
    mBills->setCurrentItem(mBills->topLevelItem(0));
    mFilling = false;
    ShowBillLinePage("first");
}

void frmSaleData::ShowBillLinePage(const QString& direction)
{
    QTreeWidgetItem* bill = SelectedRow(mBills);
    if (!bill)
        bill = mBills->currentItem();
    if (!bill)
        return;
    QVector<QStringList> lines;
    if (!Guarded(this, "frmSaleData_ShowBillLinePage", [&] { lines = BillLines(bill->text(0).toLongLong()); }))
        return;
    mLines->clear();
    if (lines.isEmpty())
        return;
    const int count = ListPageCount(lines.size());
    mLinePage = direction.compare(QLatin1String("first"), Qt::CaseInsensitive) == 0
        ? 1
        : MoveListPage(direction, mLinePage, count);
    const int first = (mLinePage - 1) * kJournalPageRows;
    for (int i = first; i < lines.size() && i < first + kJournalPageRows; ++i)
        AddListRow(mLines, lines.at(i));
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
    mFrame->startRun(TransferDirection::Read);
}

void frmSaleData::cmdDownload_Click()
{
    mFrame->startRun(TransferDirection::Send);
}

TransferResult frmSaleData::readPageTable()
{
    PagedTransferSpec spec;
    spec.baseCmd = CMD_PAGETABLE;
    spec.direction = TransferDirection::Read;
    spec.firstPage = 0;
    spec.lastPage = 1;
    spec.attempts = 31;
    spec.clearEnd = true;
    return RunPagedTransfer(spec);
}

TransferResult frmSaleData::pageTablePrelude(TransferDirection direction)
{
    mUsePageTable = false;
    TransferResult done;
    if (!RegisterKeepsPageTable())
        return done;
    const TransferResult table = readPageTable();
    // The table's requests were reads; Continue repeats the run's own direction.
    gPhase = static_cast<int>(direction);
    const QString title = GetMessage(MSG_BOX_TITLE);
    switch (table.outcome) {
    case TransferResult::Completed:
        mUsePageTable = true;
        break;
    case TransferResult::Stopped:
        return table;
    case TransferResult::TimedOut:
        // Without the table every page of the range is transferred.
        MsgBox::Critical(this, GetMessage(MSG_READ_TIMEOUT), title);
        return done;
    case TransferResult::Failed:
    case TransferResult::PartlyStored:
        MsgBox::Critical(this, table.error, title);
        return done;
    case TransferResult::Busy:
    case TransferResult::Refused:
        return table;
    case TransferResult::PortNotOpened:
    case TransferResult::PortLost:
        return done;
    }
    if (direction == TransferDirection::Read)
        return done;

    // A send gives the register its table back before the pages.
    PagedTransferSpec spec;
    spec.baseCmd = CMD_PAGETABLE;
    spec.direction = TransferDirection::Send;
    spec.firstPage = 0;
    spec.lastPage = 1;
    spec.attempts = 31;
    spec.clearEnd = true;
    const TransferResult sent = RunPagedTransfer(spec);
    if (sent.outcome != TransferResult::Completed)
        return sent;
    RebuildPageTable();
    return done;
}

void frmSaleData::afterRun(TransferDirection direction, const TransferResult& result)
{
    if (direction != TransferDirection::Read || result.outcome != TransferResult::Completed)
        return;
    mLines->clear();
    mFilling = true;
    mBills->clear();
    mFilling = false;
    mMonthBills.clear();
    FillTree();
}

void frmSaleData::reject()
{
    if (MayCloseTransferWindow(this))
        QDialog::reject();
}

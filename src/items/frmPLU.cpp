#include "items/frmPLU.h"

#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Numbers.h"
#include "core/Settings.h"
#include "items/Departments.h"
#include "items/PluSheet.h"
#include "link/BlockCodes.h"
#include "platform/EntryBox.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "widgets/KeyFilters.h"
#include "widgets/ProgressFrame.h"
#include "widgets/WidgetHelpers.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString title()
{
    return GetMessage(MSG_BOX_TITLE);
}

QString keyOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

QTreeWidgetItem* addNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& key, const QString& text)
{
    auto* node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(tree, {text});
    node->setData(0, Qt::UserRole, key);
    return node;
}

QTreeWidgetItem* addListItem(QTreeWidget* list, const QStringList& texts)
{
    QTreeWidgetItem* item = AddListRow(list, texts);
    item->setData(0, Qt::UserRole, "id" + texts.value(0));
    return item;
}

// The keyboard kind, read at every use; a damaged setting counts as a
// register with 160 pages.
int keyboardKind()
{
    try {
        return GetKeyboardType();
    } catch (const QevError& e) {
        LogError("frmPLU_GetKeyboardType", e);
        return 2;
    }
}

} // namespace

frmPLU::frmPLU(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmPLU");
    setWindowTitle(GetMessage(MSG_PLU_MANAGEMENT));

    auto* label1 = new QLabel(GetMessage(111071), this);
    label1->setObjectName("Label1");
    mTree = new QTreeWidget(this);
    mTree->setObjectName("TreeView1");
    mTree->setHeaderHidden(true);
    auto* label2 = new QLabel(GetMessage(111072), this);
    label2->setObjectName("Label2");
    mList = MakeListView(this, {GetMessage(111074), GetMessage(111075), GetMessage(111076), GetMessage(111077),
                                GetMessage(MSG_MEMBER_PRICE), GetMessage(MSG_AVERAGE_PRICE), GetMessage(111078),
                                GetMessage(111079), GetMessage(111080)});
    mPageLabel = new QLabel(this);
    mPageLabel->setObjectName("Label5");
    mPageLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto paging = [this](const char* name, const char* text, const char* how) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, how] { FillData(how); });
        return b;
    };
    auto* first = paging("cmdFirst", "<<", "first");
    auto* prev = paging("cmdPrev", "<", "prev");
    auto* next = paging("cmdNext", ">", "next");
    auto* last = paging("cmdLast", ">>", "last");
    auto* label36 = new QLabel(GetMessage(MSG_DECIMAL_PLACES), this);
    label36->setObjectName("Label36");
    auto* label6 = new QLabel(this);
    label6->setObjectName("Label6");

    auto* upload = MakeButton(this, "cmdUpload", MSG_READ_FROM_REGISTER);
    auto* download = MakeButton(this, "cmdDownload", MSG_UPDATE_TO_REGISTER);
    auto* delAll = MakeButton(this, "cmdDelAll", MSG_DELETE_ALL);
    auto* excel = MakeButton(this, "cmdExcel", MSG_EXCEL);
    auto* add = MakeButton(this, "cmdAdd", MSG_ADD);
    auto* modify = MakeButton(this, "cmdModify", MSG_MODIFY);
    auto* del = MakeButton(this, "cmdDelete", MSG_DELETE);
    auto* search = MakeButton(this, "cmdSearch", 111387);
    auto* exit = MakeButton(this, "cmdExit", MSG_EXIT);
    connect(upload, &QPushButton::clicked, this, &frmPLU::cmdUpload_Click);
    connect(download, &QPushButton::clicked, this, &frmPLU::cmdDownload_Click);
    connect(delAll, &QPushButton::clicked, this, &frmPLU::cmdDelAll_Click);
    connect(excel, &QPushButton::clicked, this, &frmPLU::cmdExcel_Click);
    connect(add, &QPushButton::clicked, this, &frmPLU::cmdAdd_Click);
    connect(modify, &QPushButton::clicked, this, &frmPLU::cmdModify_Click);
    connect(del, &QPushButton::clicked, this, &frmPLU::cmdDelete_Click);
    connect(search, &QPushButton::clicked, this, &frmPLU::cmdSearch_Click);
    connect(exit, &QPushButton::clicked, this, &frmPLU::reject);
    mControls = {upload, download, delAll, excel, add, modify, del, search, exit,
                 first, prev, next, last, mTree, mList};

    connect(mTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (mSilent || !current)
            return;
        // A left press makes the node current and reports its click on
        // release; keys and other buttons report none.
        mChangedByPress = (QGuiApplication::mouseButtons() & Qt::LeftButton) ? current : nullptr;
        nodeClick(current);
    });
    connect(mTree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // A click on the node that is already current still refills.
        if (item == mChangedByPress) {
            mChangedByPress = nullptr;
            return;
        }
        nodeClick(item);
    });
    connect(mList, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (SelectedRow(mList))
            cmdModify_Click();
    });

    mFrame = new ProgressFrame(this);
    ProgressFrame::Config config;
    config.baseCmd = CMD_PLU;
    config.pageCount = [] { return keyboardKind() == 0 ? 64 : 160; };
    config.read = {MSG_CONFIRM_READ, MSG_READ_TIMEOUT, MSG_READ_SUCCEEDED,
                   [] { return keyboardKind() == 0 ? 111528 : 111240; }, {}, {}};
    config.send = {MSG_CONFIRM_SEND, MSG_TRANSFER_TIMEOUT, MSG_TRANSFER_SUCCEEDED,
                   [] { return keyboardKind() == 0 ? 111529 : 111167; }, {}, {}};
    config.attempts = 31;
    config.clearEnd = true;
    config.enableControls = [this](bool on) { EnableControls(on); };
    config.finished = [this](TransferDirection d, const TransferResult& r) {
        afterRun(static_cast<int>(d), r.outcome);
    };
    mFrame->setConfig(config);

    auto* layout = new QGridLayout(this);
    layout->addWidget(label1, 0, 0);
    layout->addWidget(mTree, 1, 0, 3, 1);
    auto* listHead = new QHBoxLayout;
    listHead->addWidget(label2);
    listHead->addStretch();
    listHead->addWidget(mPageLabel);
    layout->addLayout(listHead, 0, 1);
    // The progress frame lies over the middle of the list.
    layout->addWidget(mList, 1, 1);
    layout->addWidget(mFrame, 1, 1, Qt::AlignCenter);
    auto* pagingButtons = new QVBoxLayout;
    for (QPushButton* b : {first, prev, next, last})
        pagingButtons->addWidget(b);
    pagingButtons->addStretch();
    layout->addLayout(pagingButtons, 1, 2);
    auto* decimals = new QHBoxLayout;
    decimals->addWidget(label36);
    decimals->addWidget(label6);
    decimals->addStretch();
    layout->addLayout(decimals, 2, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {upload, download, delAll, excel, add, modify, del, search, exit})
        buttons->addWidget(b);
    layout->addLayout(buttons, 4, 0, 1, 3);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);
    resize(980, 560);

    Guarded(this, "frmPLU_Form_Load", [&] { label6->setText(DecimalPlacesText()); });
    FillTree();
    FillData("first");
    SetFormFont(this);
}

void frmPLU::FillTree()
{
    mSilent = true;
    mTree->clear();
    QTreeWidgetItem* root = addNode(mTree, nullptr, "root", GetMessage(MSG_DEPARTMENT));
    addNode(mTree, root, "all", " ( " + GetMessage(111171) + " ) ");
    Guarded(this, "frmPLU_FillTree", [&] {
        for (const auto& [id, name] : DepartNames())
            addNode(mTree, root, "id" + id, id + " - " + name);
    });
    root->setExpanded(true);
    mTree->setCurrentItem(nullptr);
    mTree->clearSelection();
    mChangedByPress = nullptr;
    mSilent = false;
}

void frmPLU::FillData(const QString& nPage)
{
    QTreeWidgetItem* node = mTree->currentItem();
    if (!node)
        return;
    PluListPage page;
    if (!Guarded(this, "frmPLU_FillData",
                 [&] { page = ReadPluPage(keyOf(node), mPluId, mPluName, nPage, CurPage, mPageKeys); }))
        return;
    if (!page.changed)
        return;
    mList->clear();
    if (page.rows.isEmpty()) {
        // A search without a hit has no page: the label must not name an old one.
        if (keyOf(node) == "root")
            mPageLabel->clear();
        return;
    }
    CurPage = page.curPage;
    mPageKeys = page.keys;
    for (const QStringList& r : page.rows)
        addListItem(mList, r);
    mPageLabel->setText(QString("%1(%2)").arg(CurPage).arg(page.pageCount));
}

void frmPLU::nodeClick(QTreeWidgetItem* node)
{
    if (keyOf(node) == "root")
        return;
    mPluId.clear();
    mPluName.clear();
    FillData("first");
}

void frmPLU::SelectRootNode()
{
    mSilent = true;
    mTree->setCurrentItem(mTree->topLevelItem(0));
    mSilent = false;
}

void frmPLU::EnableControls(bool enabled)
{
    for (QWidget* w : mControls)
        w->setEnabled(enabled);
}

void frmPLU::cmdAdd_Click()
{
    frmPLU_S editor(this, false);
    connect(&editor, &frmPLU_S::saved, this, &frmPLU::RefillRow);
    editor.exec();
}

void frmPLU::RefillRow(const QString& code)
{
    QStringList texts;
    if (!Guarded(this, "frmPLU_RefillRow", [&] { texts = PluListRow(code); }))
        return;
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < mList->topLevelItemCount() && !item; ++i)
        if (mList->topLevelItem(i)->data(0, Qt::UserRole).toString() == "id" + code)
            item = mList->topLevelItem(i);
    if (texts.isEmpty()) {
        delete item;
        return;
    }
    if (item)
        SetRowTexts(item, texts);
    else
        item = addListItem(mList, texts);
    mList->setCurrentItem(item);
}

void frmPLU::cmdModify_Click()
{
    if (!SelectedRow(mList)) {
        MsgBox::Info(this, GetMessage(MSG_NO_SELECTION), title());
        return;
    }
    frmPLU_S editor(this, true);
    connect(&editor, &frmPLU_S::saved, this, &frmPLU::RefillRow);
    editor.exec();
}

void frmPLU::cmdDelete_Click()
{
    QTreeWidgetItem* item = SelectedRow(mList);
    if (!item) {
        MsgBox::Info(this, GetMessage(MSG_NO_SELECTION), title());
        return;
    }
    if (!MsgBox::Ask(this, GetMessage(MSG_CONFIRM_DELETE), title(), QMessageBox::Warning, QMessageBox::Yes))
        return;
    if (!Guarded(this, "frmPLU_cmdDelete_Click", [&] { DeletePlu(item->text(0)); }))
        return;
    delete item;
    MsgBox::Info(this, GetMessage(MSG_DELETED), title());
}

void frmPLU::cmdDelAll_Click()
{
    if (!MsgBox::Ask(this, GetMessage(MSG_CONFIRM_DELETE_ALL), title(), QMessageBox::Warning, QMessageBox::Yes))
        return;
    if (!Guarded(this, "frmPLU_cmdDelAll_Click", [&] { DeleteAllPlu(); }))
        return;
    mList->clear();
    MsgBox::Info(this, GetMessage(MSG_DELETED), title());
}

void frmPLU::cmdSearch_Click()
{
    frmPLUSearch dialog(this);
    dialog.exec();
}

void frmPLU::cmdExcel_Click()
{
    QLabel* caption = mFrame->progressLabel();
    QProgressBar* bar = mFrame->progressBar();
    mFrame->show();
    mFrame->raise();
    setEnabled(false);
    caption->setText(GetMessage(MSG_EXPORTING_EXCEL));
    const int oldMin = bar->minimum();
    const int oldMax = bar->maximum();
    QString path;
    const bool written = Guarded(this, "frmPLU_ExportToExcel", [&] {
        path = ExportPluWorkbook(gLang, [bar](int done, int total) {
            bar->setRange(0, total > 0 ? total : 1);
            bar->setValue(done);
        });
    });
    if (written)
        ShowExportDone(this, path, title());
    caption->clear();
    bar->setRange(oldMin, oldMax);
    mFrame->hide();
    setEnabled(true);
}

void frmPLU::cmdUpload_Click()
{
    mFrame->startRun(TransferDirection::Read);
}

void frmPLU::cmdDownload_Click()
{
    mFrame->startRun(TransferDirection::Send);
}

void frmPLU::afterRun(int direction, int outcome)
{
    if (direction != static_cast<int>(TransferDirection::Read))
        return;
    // Whatever pages were stored, no item may lose its slot to another.
    Guarded(this, "frmPLU_ResolvePluKeyClashes", [] { ResolvePluKeyClashes(); });
    if (outcome == TransferResult::Completed || outcome == TransferResult::PartlyStored) {
        FillTree();
        FillData("first");
    }
}

void frmPLU::reject()
{
    if (MayCloseTransferWindow(this))
        QDialog::reject();
}

// ---------------------------------------------------------------- editor

frmPLU_S::frmPLU_S(frmPLU* owner, bool edit)
    : QDialog(owner), mEdit(edit), mOwner(owner)
{
    setObjectName("frmPLU_S");
    setWindowTitle(GetMessage(111073));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* grid = new QGridLayout(this);
    int row = 0;
    auto field = [&](const char* labelName, int message, const char* name, const QString& text, int maxLength,
                     int width) {
        auto* label = new QLabel(GetMessage(message), this);
        label->setObjectName(labelName);
        auto* box = new QLineEdit(text, this);
        box->setObjectName(name);
        box->setMaxLength(maxLength);
        box->setMinimumWidth(width);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row, 1, Qt::AlignLeft);
        ++row;
        return box;
    };
    txtId = field("Label1", 111074, "txtId", {}, 16, 220);
    txtName = field("Label2", 111075, "txtName", {}, 20, 220);
    txtDepart = field("Label3", 111076, "txtDepart", "0", 20, 120);
    txtPrice = field("Label4", 111077, "txtPrice", "0", 8, 120);
    txtMemberPrice = field("Label8", MSG_MEMBER_PRICE, "txtMemberPrice", "0", 8, 120);
    txtAveragePrice = field("Label9", MSG_AVERAGE_PRICE, "txtAveragePrice", "0", 8, 120);
    txtSafeStock = field("Label5", 111078, "txtSafeStock", "0", 20, 120);
    txtStockValue = field("Label6", 111079, "txtStockValue", "0", 20, 120);
    auto* label7 = new QLabel(GetMessage(111080), this);
    label7->setObjectName("Label7");
    cboA0 = new QComboBox(this);
    cboA0->setObjectName("cboA0");
    cboA0->addItem(GetMessage(MSG_NO));
    cboA0->addItem(GetMessage(MSG_YES));
    cboA0->setCurrentIndex(0);
    grid->addWidget(label7, row, 0);
    grid->addWidget(cboA0, row, 1, Qt::AlignLeft);
    ++row;
    auto* save = MakeButton(this, "cmdSave", MSG_SAVE);
    auto* cancel = MakeButton(this, "cmdCancel", MSG_CANCEL);
    connect(save, &QPushButton::clicked, this, &frmPLU_S::cmdSave_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addStretch();
    grid->addLayout(buttons, row, 0, 1, 2);

    SetKeyFilter(txtId, KeyFilter::DigitsSpace);
    for (QLineEdit* box : {txtDepart, txtSafeStock, txtStockValue})
        SetKeyFilter(box, KeyFilter::Digits);
    for (QLineEdit* box : {txtPrice, txtMemberPrice, txtAveragePrice})
        SetKeyFilter(box, KeyFilter::Decimal);
    QWidget* order[] = {txtId, txtName, txtDepart, txtPrice, txtMemberPrice, txtAveragePrice,
                        txtSafeStock, txtStockValue, cboA0, save, cancel};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    if (mEdit) {
        txtId->setEnabled(false);
        QTreeWidgetItem* item = SelectedRow(owner->listView());
        // The row itself, not the list's rounded texts, so that saving an
        // unchanged item writes back exactly what is stored.
        Guarded(this, "frmPLU_S_Form_Load", [&] { mLoaded = item && LoadPlu(item->text(0), &mStored); });
        PluForm f;
        if (mLoaded) {
            f = FormOf(mStored);
        } else if (item) {
            f = {item->text(0), item->text(1), item->text(2), item->text(3), item->text(4),
                 item->text(5), item->text(6), item->text(7), item->text(8).isEmpty() ? 0 : 1};
        }
        const QList<QPair<QLineEdit*, QString>> boxes{
            {txtId, f.id}, {txtName, f.name}, {txtDepart, f.depart}, {txtPrice, f.price},
            {txtMemberPrice, f.memberPrice}, {txtAveragePrice, f.averagePrice},
            {txtSafeStock, f.safeStock}, {txtStockValue, f.stockValue}};
        for (const auto& [box, text] : boxes) {
            if (text.size() > box->maxLength())
                box->setMaxLength(text.size());
            box->setText(text);
        }
        cboA0->setCurrentIndex(f.a0 ? 1 : 0);
        txtName->setFocus();
    } else {
        const QString key = owner->treeView()->currentItem()
                                ? owner->treeView()->currentItem()->data(0, Qt::UserRole).toString()
                                : QString();
        if (!key.isEmpty() && key != "all" && key != "root")
            txtDepart->setText(key.mid(2));
        txtId->setFocus();
    }
    SetupEntryBoxes(this);
    SetFormFont(this);
}

void frmPLU_S::refuse(const QString& message, const QString& box)
{
    RefuseEntry(this, message, title(), box);
}

void frmPLU_S::cmdSave_Click()
{
    PluForm form{txtId->text(),        txtName->text(),         txtDepart->text(),
                 txtPrice->text(),     txtMemberPrice->text(),  txtAveragePrice->text(),
                 txtSafeStock->text(), txtStockValue->text(),   cboA0->currentIndex() == 1 ? 1 : 0};
    PluRecord record;
    PluCheck check;
    if (!Guarded(this, "frmPLU_S_cmdSave_Click",
                 [&] { check = CheckPluForm(form, mEdit && mLoaded ? &mStored : nullptr, &record); }))
        return;
    if (!check.ok()) {
        refuse(check.message, check.focus);
        return;
    }
    if (mEdit) {
        int changed = 0;
        if (!Guarded(this, "frmPLU_S_cmdSave_Click", [&] { changed = UpdatePlu(record); }))
            return;
        if (changed == 0) {
            MsgBox::Info(this, AppMessage(MSG_ITEM_NO_LONGER_EXISTS), title());
            accept();
            return;
        }
        mSavedKey = record.id;
        emit saved(mSavedKey);
        accept();
        return;
    }

    bool exists = false;
    if (!Guarded(this, "frmPLU_S_cmdSave_Click", [&] { exists = PluExists(record.id); }))
        return;
    if (exists) {
        MsgBox::Info(this, GetMessage(MSG_RECORD_EXISTS), title());
        return;
    }
    int sid = 0;
    if (!Guarded(this, "frmPLU_S_cmdSave_Click", [&] { sid = InsertPlu(record); }))
        return;
    mSavedKey = record.id;
    emit saved(mSavedKey);
    int pages = 160;
    Guarded(this, "frmPLU_S_cmdSave_Click", [&] { pages = PluPageCount(); });
    if (sid / 100 >= pages)
        MsgBox::Warning(this, AppMessage(MSG_PAGE_NOT_ON_REGISTER).arg(pages).arg(sid / 100 + 1), title());
    if (!MsgBox::Ask(this, GetMessage(111179), title(), QMessageBox::Warning, QMessageBox::Yes)) {
        accept();
        return;
    }
    txtId->clear();
    txtName->clear();
    txtPrice->setText("0");
    txtSafeStock->setText("0");
    txtStockValue->setText("0");
    cboA0->setCurrentIndex(1);
    txtId->setFocus();
}

void frmPLU_S::keyPressEvent(QKeyEvent* event)
{
    // No button is the default; Esc cancels as in every editor.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- search

frmPLUSearch::frmPLUSearch(frmPLU* owner)
    : QDialog(owner), mOwner(owner)
{
    setObjectName("frmPLUSearch");
    setWindowTitle(GetMessage(111387));
    auto* label1 = new QLabel(GetMessage(111388), this);
    label1->setObjectName("Label1");
    auto* txtPlu = new QLineEdit(this);
    txtPlu->setObjectName("txtPlu");
    auto* option1 = new QRadioButton(GetMessage(111307), this);
    option1->setObjectName("Option1");
    option1->setChecked(true);
    auto* option2 = new QRadioButton(GetMessage(111308), this);
    option2->setObjectName("Option2");
    auto* search = MakeButton(this, "cmdSearch", 111387);
    auto* cancel = MakeButton(this, "cmdCancel", MSG_CANCEL);
    connect(search, &QPushButton::clicked, this, &frmPLUSearch::cmdSearch_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(txtPlu, 0, 1);
    grid->addWidget(option1, 1, 1);
    grid->addWidget(option2, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(search);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 3, 0, 1, 2);
    setTabOrder(txtPlu, option1);
    txtPlu->setFocus();
    SetFormFont(this);
}

void frmPLUSearch::cmdSearch_Click()
{
    const QString text = findChild<QLineEdit*>("txtPlu")->text();
    mOwner->SelectRootNode();
    if (findChild<QRadioButton*>("Option1")->isChecked()) {
        mOwner->mPluId = text;
        mOwner->mPluName.clear();
    } else {
        mOwner->mPluId.clear();
        mOwner->mPluName = text;
    }
    mOwner->FillData("first");
    accept();
    if (!text.isEmpty() && mOwner->listView()->topLevelItemCount() == 0)
        MsgBox::Info(mOwner, AppMessage(MSG_SEARCH_NO_HIT), GetMessage(MSG_BOX_TITLE));
}

void frmPLUSearch::keyPressEvent(QKeyEvent* event)
{
    // Neither Enter nor Escape presses a button here.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

/*
 * Shows the PLU items as a department tree beside a paged list, together with the editor and
 * search dialogs that work on it. What is listed follows from the tree's current node and the two
 * search texts; FillData reads one page from these and remembers its number and keys for the next
 * move. A node click clears the search texts, whereas the search dialog sets one of them, selects
 * the root silently and fills the list. The editor loads a stored row, checks its boxes into
 * mRecord and writes that record.
 */
#include "items/frmPLU.h"

#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "items/Departments.h"
#include "items/PluSheet.h"
#include "link/BlockCodes.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "widgets/FormHelper.h"
#include "widgets/KeyFilters.h"
#include "widgets/ProgressFrame.h"
#include "widgets/WidgetHelpers.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTreeWidget>

namespace {

// Gives an empty key for no node, so makeEditor can pass the current item without checking it.
QString keyOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

// The key is "root", "all" or "id" followed by the department's id. FillData and makeEditor pass
// it on to decide what to list and where a new item starts.
QTreeWidgetItem* addNode(QTreeWidget* tree, QTreeWidgetItem* parent, const QString& key, const QString& text)
{
    auto* node = parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(tree, {text});
    node->setData(0, Qt::UserRole, key);
    return node;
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
    : PagedListWindow(parent, {"frmPLU", MSG_NO_SELECTION, MSG_NO_SELECTION, QMessageBox::Warning, true})
{
    setupUi(this);
    mList = MakeListView(this, {GetMessage(111074), GetMessage(111075), GetMessage(111076), GetMessage(111077),
                                GetMessage(MSG_MEMBER_PRICE), GetMessage(MSG_AVERAGE_PRICE), GetMessage(111078),
                                GetMessage(111079), GetMessage(111080)});
    // Each lambda keeps its own QString, since the loop variables are gone by the time a button is
    // clicked.
    for (auto [button, how] : {std::pair{cmdFirst, "first"}, std::pair{cmdPrev, "prev"}, std::pair{cmdNext, "next"},
                               std::pair{cmdLast, "last"}})
        connect(button, &QPushButton::clicked, this, [this, how = QString(how)] { FillData(how); });
    connect(cmdUpload, &QPushButton::clicked, this, &frmPLU::cmdUpload_Click);
    connect(cmdDownload, &QPushButton::clicked, this, &frmPLU::cmdDownload_Click);
    connect(cmdDelAll, &QPushButton::clicked, this, &frmPLU::cmdDelAll_Click);
    connect(cmdExcel, &QPushButton::clicked, this, &frmPLU::cmdExcel_Click);
    connect(cmdAdd, &QPushButton::clicked, this, &frmPLU::cmdAdd_Click);
    connect(cmdModify, &QPushButton::clicked, this, &frmPLU::cmdModify_Click);
    connect(cmdDelete, &QPushButton::clicked, this, &frmPLU::cmdDelete_Click);
    connect(cmdSearch, &QPushButton::clicked, this, &frmPLU::cmdSearch_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmPLU::reject);

    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (mSilent || !current)
            return;
        // A left press makes the node current and reports its click on
        // release; keys and other buttons report none.
        mChangedByPress = (QGuiApplication::mouseButtons() & Qt::LeftButton) ? current : nullptr;
        nodeClick(current);
    });
    // Pressing on a new node fills the list through currentItemChanged, and the release then
    // reports itemClicked for the same node. The remembered pointer lets that one click pass, so
    // the page is read once and not twice.
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // A click on the node that is already current still refills.
        if (item == mChangedByPress) {
            // Forgotten after one match, so that the next click on this node counts as a refill.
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
    // A function and not a number: the keyboard kind is looked up when the frame asks, not when
    // the window opens.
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

    // The progress frame lies over the middle of the list.
    listArea->addWidget(mList, 0, 0);
    listArea->addWidget(mFrame, 0, 0, Qt::AlignCenter);
    setParts(mList, mFrame,
             {cmdUpload, cmdDownload, cmdDelAll, cmdExcel, cmdAdd, cmdModify, cmdDelete, cmdSearch, cmdExit,
              cmdFirst, cmdPrev, cmdNext, cmdLast, TreeView1, mList});

    Guarded(this, "frmPLU_Form_Load", [&] { Label6->setText(DecimalPlacesText()); });
    FillTree();
    FillData("first");
    ApplyForm(this);
}

// Rebuilds the tree and leaves no node current. mSilent is set throughout, because clearing the
// tree and changing the current node emit currentItemChanged, which would start reading a page
// halfway through.
void frmPLU::FillTree()
{
    mSilent = true;
    TreeView1->clear();
    QTreeWidgetItem* root = addNode(TreeView1, nullptr, "root", GetMessage(MSG_DEPARTMENT));
    addNode(TreeView1, root, "all", " ( " + GetMessage(111171) + " ) ");
    // The root and the node for all items are already in place, so they remain usable when the
    // departments cannot be read.
    Guarded(this, "frmPLU_FillTree", [&] {
        for (const auto& [id, name] : DepartNames())
            addNode(TreeView1, root, "id" + id, id + " - " + name);
    });
    root->setExpanded(true);
    TreeView1->setCurrentItem(nullptr);
    TreeView1->clearSelection();
    // clear() deleted the old nodes. A stale pointer could equal the address of a new node and
    // swallow its first click.
    mChangedByPress = nullptr;
    mSilent = false;
}

// nPage is "first", "prev", "next" or "last". CurPage and mPageKeys go in as the starting point
// and are replaced only when rows came back, so a failed read or an empty result leaves them at
// the last page shown.
void frmPLU::FillData(const QString& nPage)
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    // Without a current node there is nothing to choose items by, and the list keeps what it
    // shows.
    if (!node)
        return;
    PluListPage page;
    if (!Guarded(this, "frmPLU_FillData",
                 [&] { page = ReadPluPage(keyOf(node), mPluId, mPluName, nPage, CurPage, mPageKeys); }))
        return;
    // Leaves the rows, and with them the selection, alone when the move led to no other page.
    if (!page.changed)
        return;
    if (page.rows.isEmpty()) {
        mList->clear();
        // A search without a hit has no page: the label must not name an old one.
        if (keyOf(node) == "root")
            Label5->clear();
        return;
    }
    CurPage = page.curPage;
    mPageKeys = page.keys;
    // Rows are keyed by their first cell here and in recordRows, so a single row read again
    // carries the same key as its line in the list.
    FillRows(mList, KeyedByFirstCell(page.rows));
    // With CurPage 2 and a page count of 7 the label reads "2(7)".
    Label5->setText(QString("%1(%2)").arg(CurPage).arg(page.pageCount));
}

// Nothing to deliver: FillList is overridden to go through FillData, which puts the rows into the
// list itself.
QVector<ListRow> frmPLU::listRows()
{
    return {};
}

// Reads one item again. When PluListRow finds nothing for the key, the result is no row at all and
// not a row of empty cells.
QVector<ListRow> frmPLU::recordRows(const QString& key)
{
    const QStringList texts = PluListRow(key);
    return texts.isEmpty() ? QVector<ListRow>() : KeyedByFirstCell({texts});
}

void frmPLU::deleteRecord(const QString& key)
{
    DeletePlu(key);
}

// The department for a new item is derived from the current node's key, which is empty when no
// node is current.
std::unique_ptr<RecordEditor> frmPLU::makeEditor(bool edit)
{
    return std::make_unique<frmPLU_S>(this, edit, NewItemDepart(keyOf(TreeView1->currentItem())));
}

// Choosing the root changes nothing, as it serves to hold search results. For other nodes the
// search texts must go before the fill, because FillData passes them on together with the node.
void frmPLU::nodeClick(QTreeWidgetItem* node)
{
    if (keyOf(node) == "root")
        return;
    mPluId.clear();
    mPluName.clear();
    FillData("first");
}

// FillData takes its node from the tree, so a search has to make the root current first.
void frmPLU::SelectRootNode()
{
    mSilent = true;
    TreeView1->setCurrentItem(TreeView1->topLevelItem(0));
    mSilent = false;
}

void frmPLU::cmdDelAll_Click()
{
    deleteAll([] { DeleteAllPlu(); });
}

void frmPLU::cmdSearch_Click()
{
    frmPLUSearch dialog(this);
    dialog.exec();
}

void frmPLU::cmdExcel_Click()
{
    exportWorkbook([](const std::function<void(int, int)>& progress) { return ExportPluWorkbook(gLang, progress); });
}

// Sending changes no stored items, so there is nothing to do after it. After a read the clashes
// are resolved whatever the outcome, since even a run that broke off may have stored pages.
void frmPLU::afterRun(int direction, int outcome)
{
    if (direction != static_cast<int>(TransferDirection::Read))
        return;
    // Whatever pages were stored, no item may lose its slot to another.
    Guarded(this, "frmPLU_ResolvePluKeyClashes", [] { ResolvePluKeyClashes(); });
    // Comes after the clashes are resolved, so that nothing is read from the table before its
    // items are settled. Other outcomes leave the tree and list as they are.
    if (outcome == TransferResult::Completed || outcome == TransferResult::PartlyStored) {
        FillTree();
        FillData("first");
    }
}

// ---------------------------------------------------------------- editor

frmPLU_S::frmPLU_S(QWidget* parent, bool edit, const QString& depart)
    : RecordEditor(parent, edit, "frmPLU_S")
{
    setupUi(this);
    // Index 0 stands for no and 1 for yes; loadRecord and checkForm convert by this order.
    cboA0->addItem(GetMessage(MSG_NO));
    cboA0->addItem(GetMessage(MSG_YES));
    cboA0->setCurrentIndex(0);
    SetKeyFilter(txtId, KeyFilter::DigitsSpace);
    for (QLineEdit* box : {txtDepart, txtSafeStock, txtStockValue})
        SetKeyFilter(box, KeyFilter::Digits);
    for (QLineEdit* box : {txtPrice, txtMemberPrice, txtAveragePrice})
        SetKeyFilter(box, KeyFilter::Decimal);
    connect(cmdSave, &QPushButton::clicked, this, &frmPLU_S::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // With no department given, the box keeps the text it has from the form.
    if (!depart.isEmpty())
        txtDepart->setText(depart);
    finishForm();
    txtId->setFocus();
}

// Returns false when the code has no row. mLoaded is false then too, so checkForm will not pass on
// an mStored that holds nothing.
bool frmPLU_S::loadRecord(const QString& key)
{
    // The row itself, not the list's rounded texts, so that saving an
    // unchanged item writes back exactly what is stored.
    mLoaded = LoadPlu(key, &mStored);
    if (!mLoaded)
        return false;
    const PluForm f = FormOf(mStored);
    const QList<QPair<QLineEdit*, QString>> boxes{
        {txtId, f.id}, {txtName, f.name}, {txtDepart, f.depart}, {txtPrice, f.price},
        {txtMemberPrice, f.memberPrice}, {txtAveragePrice, f.averagePrice},
        {txtSafeStock, f.safeStock}, {txtStockValue, f.stockValue}};
    for (const auto& [box, text] : boxes)
        showStored(box, text);
    cboA0->setCurrentIndex(f.a0 ? 1 : 0);
    // The code identifies the item being changed, so it is locked and typing starts in the name.
    txtId->setEnabled(false);
    txtName->setFocus();
    return true;
}

// Fills mRecord, which writeRecord stores, so it has to run first. The stored row goes along only
// when a loaded item is edited; a new item is checked with a null pointer. The values are matched
// to PluForm's fields by position, so their order here must follow the struct.
RecordEditor::Refusal frmPLU_S::checkForm()
{
    const PluForm form{txtId->text(),        txtName->text(),        txtDepart->text(),
                       txtPrice->text(),     txtMemberPrice->text(), txtAveragePrice->text(),
                       txtSafeStock->text(), txtStockValue->text(),  cboA0->currentIndex() == 1 ? 1 : 0};
    const PluCheck check = CheckPluForm(form, mEdit && mLoaded ? &mStored : nullptr, &mRecord);
    return {check.message, check.focus};
}

// For an edit, *changed receives what UpdatePlu returns; when adding, it is left untouched. A
// refusal with a text means that nothing was written.
RecordEditor::Refusal frmPLU_S::writeRecord(int* changed)
{
    mKey = mRecord.id;
    if (mEdit) {
        *changed = UpdatePlu(mRecord);
        return {};
    }
    // Only adding can meet a code that is already taken, because an edit has its code box locked.
    if (PluExists(mRecord.id))
        return {GetMessage(MSG_RECORD_EXISTS), {}};
    // The sid is kept because nextRecord asks for a page warning about it.
    mRecord.sid = InsertPlu(mRecord);
    return {};
}

// Runs after a save, when mRecord still holds the item just written. If the user wants another,
// the code and name are emptied and the department stays for the next item.
bool frmPLU_S::nextRecord()
{
    QString warning;
    // If the lookup fails the warning stays empty and the question about another item still
    // follows.
    guarded("cmdSave_Click", [&] { warning = PluPageWarning(mRecord.sid); });
    if (!warning.isEmpty())
        MsgBox::Warning(this, warning, title());
    if (!askAnother(111179, QMessageBox::Warning))
        return false;
    txtId->clear();
    txtName->clear();
    txtPrice->setText("0");
    txtSafeStock->setText("0");
    txtStockValue->setText("0");
    cboA0->setCurrentIndex(1);
    txtId->setFocus();
    return true;
}

// ---------------------------------------------------------------- search

frmPLUSearch::frmPLUSearch(frmPLU* owner)
    : QDialog(owner), mOwner(owner)
{
    setupUi(this);
    connect(cmdSearch, &QPushButton::clicked, this, &frmPLUSearch::cmdSearch_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Texts and fonts only: Enter in the search box does nothing at all.
    ApplyTexts(this);
    SetFormFont(this);
    txtPlu->setFocus();
}

// The root must be current before FillData runs. One search text is set and the other cleared, so
// an earlier search by code cannot narrow a later one by name.
void frmPLUSearch::cmdSearch_Click()
{
    const QString text = txtPlu->text();
    mOwner->SelectRootNode();
    if (Option1->isChecked()) {
        mOwner->mPluId = text;
        mOwner->mPluName.clear();
    } else {
        mOwner->mPluId.clear();
        mOwner->mPluName = text;
    }
    mOwner->FillData("first");
    // Closes the dialog before the message, which then opens over the main window.
    accept();
    // FillData clears the list when a search finds nothing, so an empty list stands for no hit. An
    // empty search text brings no message.
    if (!text.isEmpty() && mOwner->listView()->topLevelItemCount() == 0)
        MsgBox::Info(mOwner, AppMessage(MSG_SEARCH_NO_HIT), GetMessage(MSG_BOX_TITLE));
}

// QDialog's own handler would press the default button on Enter and reject the dialog on Escape,
// so these keys must not get that far.
void frmPLUSearch::keyPressEvent(QKeyEvent* event)
{
    // Neither Enter nor Escape presses a button here.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

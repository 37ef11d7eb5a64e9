/*
 * Lists the members and edits one member number at a time in a dialog. Rows are keyed by the
 * number in their first cell, and a change or a delete acts on all rows stored under that number.
 * In the editor, checkForm copies the boxes into mForm, writeRecord stores that copy, and
 * nextRecord offers to go on with another member.
 */
#include "offers/frmMember.h"

#include "core/Messages.h"
#include "link/BlockCodes.h"
#include "offers/OfferWindows.h"
#include "platform/FormFont.h"
#include "widgets/KeyFilters.h"
#include "widgets/WidgetHelpers.h"

#include <QTreeWidget>

frmMember::frmMember(QWidget* parent)
    : PagedListWindow(parent, {"frmMember", 0, 0, QMessageBox::Information, false})
{
    setWindowTitle(GetMessage(MSG_MEMBER_DATA));
    // The headers must follow the cell order of MemberRows: number, name, score, address,
    // telephone. The address gets the one wide column.
    QTreeWidget* list = MakeListView(this, {GetMessage(111246), GetMessage(111247), GetMessage(111248),
                                            GetMessage(111249), GetMessage(111250)});
    SetColumnTwips(list, {1440, 1440, 1440, 3500, 1440});
    connect(list, &QTreeWidget::itemDoubleClicked, this, &frmMember::cmdModify_Click);
    QList<QPushButton*> buttons;
    for (const char* name : {"cmdUpload", "cmdDownload", "cmdAdd", "cmdModify", "cmdDelete", "cmdExit"})
        buttons << standardButton(name);

    ProgressFrame* frame = MakeOfferProgressFrame(this, {CMD_MEMBER, MEMBER_PAGES, 111265, 111266, DeleteAllMembers},
                                                  [this](bool on) { EnableControls(on); }, [this] { FillList(); });

    // This window has no caption label, so the first argument is null.
    layOut(nullptr, list, frame, buttons, 0);
    resize(Twips(10200), Twips(7200));
    SetFormFont(this);
    FillList();
}

QVector<ListRow> frmMember::listRows()
{
    return KeyedByFirstCell(MemberRows());
}

// Can give several rows, because the table may hold the same number more than once.
QVector<ListRow> frmMember::recordRows(const QString& key)
{
    return KeyedByFirstCell(MemberRowsOf(key));
}

void frmMember::deleteRecord(const QString& key)
{
    // Every member of that number goes, not only the selected row.
    DeleteMember(key);
}

std::unique_ptr<RecordEditor> frmMember::makeEditor(bool edit)
{
    return std::make_unique<frmMember_S>(this, edit);
}

// ---------------------------------------------------------------- editor

frmMember_S::frmMember_S(QWidget* parent, bool edit)
    : RecordEditor(parent, edit, "frmMember_S")
{
    setupUi(this);
    // The filters restrict what is typed; CheckMemberForm tests the texts again when saving, so
    // other input is refused there.
    SetKeyFilter(txtId, KeyFilter::Digits);
    SetKeyFilter(txtScore, KeyFilter::Decimal);
    connect(cmdSave, &QPushButton::clicked, this, &frmMember_S::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    finishForm();
    txtId->setFocus();
}

bool frmMember_S::loadRecord(const QString& key)
{
    MemberForm f;
    if (!LoadMember(key, &f))
        return false;
    // Pairs each box with its field by name, since the form's field order differs from the list's.
    const QList<QPair<QLineEdit*, QString>> boxes{
        {txtId, f.id}, {txtName, f.name}, {txtScore, f.score}, {txtAddress, f.address}, {txtTel, f.tel}};
    for (const auto& [box, text] : boxes)
        showStored(box, text);
    // UpdateMember finds its rows by this number; if it could be edited, a save would change other
    // members or none.
    txtId->setEnabled(false);
    txtName->setFocus();
    return true;
}

RecordEditor::Refusal frmMember_S::checkForm()
{
    // All five fields are texts, so the order here must match MemberForm: id, name, address,
    // telephone, score. A swap would compile unnoticed.
    mForm = MemberForm{txtId->text(), txtName->text(), txtAddress->text(), txtTel->text(), txtScore->text()};
    // Needed for the call alone: AddMember and UpdateMember convert the score again from mForm.
    double score = 0;
    const OfferCheck check = CheckMemberForm(mForm, !mEdit, &score);
    return {check.message, check.focus};
}

RecordEditor::Refusal frmMember_S::writeRecord(int* changed)
{
    // Every member of that number is changed; the list refills them all.
    mKey = mForm.id;
    // For an update, `changed` gets the number of rows written, which can exceed 1 for a repeated
    // number and is 0 when the member is gone.
    if (mEdit) {
        *changed = UpdateMember(mForm);
        return {};
    }
    // The slot key is not kept, as the list identifies members by number.
    int slot = 0;
    const OfferCheck added = AddMember(mForm, &slot);
    return {added.message, added.focus};
}

bool frmMember_S::nextRecord()
{
    if (!askAnother(MSG_SAVED_ADD_ANOTHER, QMessageBox::Information))
        return false;
    // The score is left out of this loop because it starts again at 0 and not empty.
    for (QLineEdit* box : {txtId, txtName, txtAddress, txtTel})
        box->clear();
    txtScore->setText("0");
    txtId->setFocus();
    return true;
}

/*
 * Lists the stored promotions in a paged window and edits one of them at a time in a dialog. Both
 * sides know a promotion by its address, which travels as decimal text in the row key and is
 * turned back into a number wherever a key comes in. In the editor, checkForm fills mRecord from
 * the boxes and writeRecord stores that record, so the check has to run before the write. After an
 * add, nextRecord readies the same dialog for a further promotion.
 */
#include "offers/frmPromotion.h"

#include "core/Messages.h"
#include "link/BlockCodes.h"
#include "offers/OfferWindows.h"
#include "platform/FormFont.h"
#include "widgets/KeyFilters.h"
#include "widgets/WidgetHelpers.h"

#include <QPushButton>
#include <QTreeWidget>

namespace {
// Address 12 becomes the key "12", which toInt() in the methods below turns back into 12. Another
// key format here would break opening and deleting a row.
QVector<ListRow> keyedByAddress(const QList<PromotionRow>& rows)
{
    QVector<ListRow> keyed;
    for (const PromotionRow& r : rows)
        keyed.append({QString::number(r.address), r.cells});
    return keyed;
}
} // namespace

frmPromotion::frmPromotion(QWidget* parent)
    : PagedListWindow(parent, {"frmPromotion", 0, MSG_NO_SELECTION, QMessageBox::Warning, true})
{
    setWindowTitle(GetMessage(MSG_PROMOTION_MANAGEMENT));
    // The eight headings must agree in number and order with the cells of a PromotionRow, and in
    // number with the widths set below.
    QTreeWidget* list = MakeListView(this, {GetMessage(111492), GetMessage(111493), GetMessage(111494),
                                            GetMessage(111495), GetMessage(111496), GetMessage(111497),
                                            GetMessage(111518), GetMessage(111519)});
    SetColumnTwips(list, QList<int>(8, 1440));
    QPushButton* delAll = MakeButton(this, "cmdDelAll", MSG_DELETE_ALL);
    connect(delAll, &QPushButton::clicked, this, &frmPromotion::cmdDelAll_Click);

    // The frame gets two callbacks into this window, one to switch its controls on or off and one
    // to refill the list. Both capture `this`, so they are valid just as long as the window
    // exists.
    ProgressFrame* frame = MakeOfferProgressFrame(this,
                                                  {CMD_PROMOTION, PROMOTION_PAGES, 111516, 111517, DeleteAllPromotions},
                                                  [this](bool on) { EnableControls(on); }, [this] { FillList(); });

    layOut(nullptr, list, frame,
           {standardButton("cmdUpload"), standardButton("cmdDownload"), delAll, standardButton("cmdAdd"),
            standardButton("cmdModify"), standardButton("cmdDelete"), standardButton("cmdExit")},
           2);
    resize(Twips(10215), Twips(8100));
    SetFormFont(this);
    // The first fill comes last, when the list and its columns are in place.
    FillList();
}

// A key that is not a number gives 0, as toInt() reports no error here.
int frmPromotion::AddressOf(const QTreeWidgetItem* row)
{
    return RowKey(row).toInt();
}

QVector<ListRow> frmPromotion::listRows()
{
    return keyedByAddress(PromotionRows());
}

// Keys its rows exactly as listRows does, so a promotion has the same key whichever of the two
// supplies its row.
QVector<ListRow> frmPromotion::recordRows(const QString& key)
{
    return keyedByAddress(PromotionRowsAt(key.toInt()));
}

void frmPromotion::deleteRecord(const QString& key)
{
    DeletePromotion(key.toInt());
}

std::unique_ptr<RecordEditor> frmPromotion::makeEditor(bool edit)
{
    return std::make_unique<frmPromotion_S>(this, edit);
}

void frmPromotion::cmdDelAll_Click()
{
    // The deletion is passed on as a callable and not run here; deleteAll of the base window
    // decides about running it.
    deleteAll([] { DeleteAllPromotions(); });
}

// ---------------------------------------------------------------- editor

frmPromotion_S::frmPromotion_S(QWidget* parent, bool edit)
    : RecordEditor(parent, edit, "frmPromotion_S")
{
    setupUi(this);
    // The whole-number boxes take digits, while the discount price below also needs a decimal
    // point.
    for (QLineEdit* box : {txtPLUId, txtQuantity, txtPresentPluId, txtPresentQuantity})
        SetKeyFilter(box, KeyFilter::Digits);
    SetKeyFilter(txtDiscountPrice, KeyFilter::Decimal);
    connect(cmdSave, &QPushButton::clicked, this, &frmPromotion_S::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    finishForm();
    txtPromotionName->setFocus();
}

bool frmPromotion_S::loadRecord(const QString& key)
{
    PromotionForm f;
    // Leaves before mAddress or a box is touched, so a failed load changes nothing in the dialog.
    if (!LoadPromotion(key.toInt(), &f))
        return false;
    // Kept for writeRecord, which updates the promotion at this address.
    mAddress = key.toInt();
    const QList<QPair<QLineEdit*, QString>> boxes{{txtPromotionName, f.name}, {txtPLUId, f.pluId},
                                                  {txtQuantity, f.quantity},   {txtDiscountPrice, f.discount},
                                                  {txtPresentPluId, f.presentPluId}};
    for (const auto& [box, text] : boxes)
        showStored(box, text);
    dtpStartDate->setDate(f.start);
    dtpEndDate->setDate(f.end);
    txtPresentQuantity->setText(f.presentQuantity);
    return true;
}

RecordEditor::Refusal frmPromotion_S::checkForm()
{
    // The braces fill PromotionForm by position, so the boxes must stay in the order of its
    // members.
    PromotionForm form{txtPromotionName->text(), txtPLUId->text(),       dtpStartDate->date(),
                       dtpEndDate->date(),        txtQuantity->text(),    txtDiscountPrice->text(),
                       txtPresentPluId->text(),   txtPresentQuantity->text()};
    const OfferCheck check = CheckPromotionForm(form, &mRecord);
    // An end before the start was moved to the start; the user sees it.
    if (check.ok())
        dtpEndDate->setDate(form.end);
    return {check.message, check.focus};
}

RecordEditor::Refusal frmPromotion_S::writeRecord(int* changed)
{
    // When changing a promotion, `added` stays as constructed and the outcome is reported through
    // `changed`; when adding, `changed` is not touched.
    OfferCheck added;
    if (mEdit)
        *changed = UpdatePromotion(mAddress, mRecord);
    else
        added = AddPromotion(mRecord, &mAddress);
    // For an add, mAddress was passed to AddPromotion to be filled in, so the key can be taken
    // from it only after that call.
    mKey = QString::number(mAddress);
    return {added.message, added.focus};
}

bool frmPromotion_S::nextRecord()
{
    if (!askAnother(MSG_SAVED_ADD_ANOTHER, QMessageBox::Information))
        return false;
    // The two date boxes are not reset, so the next promotion starts with the period of the one
    // just saved.
    txtPromotionName->clear();
    txtPLUId->clear();
    txtPresentPluId->clear();
    for (QLineEdit* box : {txtQuantity, txtDiscountPrice, txtPresentQuantity})
        box->setText("0");
    txtPromotionName->setFocus();
    return true;
}

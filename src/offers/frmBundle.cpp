/*
 * Lists the bundles in a wide table and edits one at a time in a dialog. The window supplies the
 * base class with rows, a delete and an editor, and identifies a bundle by the number in its first
 * cell. In the editor, checkForm turns the boxes into mRecord and writeRecord stores that record,
 * so writeRecord needs a checkForm that has passed before it.
 */
#include "offers/frmBundle.h"

#include "core/Messages.h"
#include "link/BlockCodes.h"
#include "offers/OfferWindows.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "widgets/KeyFilters.h"
#include "widgets/WidgetHelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

frmBundle::frmBundle(QWidget* parent)
    : PagedListWindow(parent, {"frmBundle", MSG_NO_SELECTION, MSG_NO_SELECTION, QMessageBox::Warning, true})
{
    setWindowTitle(GetMessage(MSG_BUNDLE_MANAGEMENT));
    auto* label1 = new QLabel(GetMessage(111317), this);
    label1->setObjectName("Label1");
    QStringList headers;
    QList<int> widths{2000, 2000};
    // There are 33 columns: the number, the name, the price and three for each of the ten items (3
    // + 30). Their headers are messages 111318 to 111350.
    for (int i = 1; i <= 33; ++i)
        headers << GetMessage(111317 + i);
    // The first two columns keep 2000 twips; the other 31 get 1440.
    while (widths.size() < 33)
        widths << 1440;
    QTreeWidget* list = MakeListView(this, headers);
    SetColumnTwips(list, widths);
    // A double click acts as Modify only while a row is selected.
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this, list] {
        if (SelectedRow(list))
            cmdModify_Click();
    });
    QPushButton* excel = MakeButton(this, "cmdExcel", MSG_EXCEL);
    connect(excel, &QPushButton::clicked, this, &frmBundle::cmdExcel_Click);

    // The braces follow the field order of OfferTransfer. Two of its fields are caption numbers of
    // the same type, so swapping them would compile unnoticed.
    ProgressFrame* frame = MakeOfferProgressFrame(this, {CMD_BUNDLE, BUNDLE_PAGES, MSG_PROGRESS_READ_PAGE, 111353,
                                                         DeleteAllBundles},
                                                  [this](bool on) { EnableControls(on); }, [this] { FillList(); });

    layOut(label1, list, frame,
           {standardButton("cmdUpload"), standardButton("cmdDownload"), excel, standardButton("cmdAdd"),
            standardButton("cmdModify"), standardButton("cmdDelete"), standardButton("cmdExit")},
           2);
    resize(Twips(11220), Twips(8745));
    SetFormFont(this);
    FillList();
}

QVector<ListRow> frmBundle::listRows()
{
    return KeyedByFirstCell(BundleRows());
}

QVector<ListRow> frmBundle::recordRows(const QString& key)
{
    return KeyedByFirstCell(BundleRowsOf(key));
}

void frmBundle::deleteRecord(const QString& key)
{
    DeleteBundle(key);
}

std::unique_ptr<RecordEditor> frmBundle::makeEditor(bool edit)
{
    return std::make_unique<frmBundle_S>(this, edit);
}

void frmBundle::cmdExcel_Click()
{
    // The export is handed over as a function, so the base class can supply the progress callback
    // it reports to.
    exportWorkbook([](const std::function<void(int, int)>& progress) { return ExportBundleWorkbook(progress); });
}

// ---------------------------------------------------------------- editor

frmBundle_S::frmBundle_S(QWidget* parent, bool edit)
    : RecordEditor(parent, edit, "frmBundle_S")
{
    setupUi(this);
    SetKeyFilter(txtBundleID, KeyFilter::Digits);
    SetKeyFilter(txtPrice, KeyFilter::Decimal);
    for (int k = 0; k < BUNDLE_ITEMS; ++k) {
        // Item codes may contain spaces, unlike the bundle number above, which takes digits alone.
        SetKeyFilter(codeBox(k), KeyFilter::DigitsSpace);
        SetKeyFilter(quantityBox(k), KeyFilter::Decimal);
    }
    connect(cmdSave, &QPushButton::clicked, this, &frmBundle_S::cmdSave_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    finishForm();
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    txtBundleID->setFocus();
}

// Gives the separately named boxes an index: k = 0 is txtPluID1 and k = 9 is txtPluID10. k is not
// checked and must stay below BUNDLE_ITEMS.
QLineEdit* frmBundle_S::codeBox(int k) const
{
    QLineEdit* const boxes[] = {txtPluID1, txtPluID2, txtPluID3, txtPluID4, txtPluID5,
                                txtPluID6, txtPluID7, txtPluID8, txtPluID9, txtPluID10};
    return boxes[k];
}

// Uses the numbering of codeBox, so the same k gives the code and the quantity of one item.
QLineEdit* frmBundle_S::quantityBox(int k) const
{
    QLineEdit* const boxes[] = {txtQuantity1, txtQuantity2, txtQuantity3, txtQuantity4, txtQuantity5,
                                txtQuantity6, txtQuantity7, txtQuantity8, txtQuantity9, txtQuantity10};
    return boxes[k];
}

void frmBundle_S::sayGoneAtOpen()
{
    MsgBox::Critical(this, "record not found!", "error");
}

bool frmBundle_S::loadRecord(const QString& key)
{
    BundleForm f;
    if (!LoadBundle(key, &f))
        return false;
    // The number selects the row that a save updates, so it is locked for a stored bundle.
    txtBundleID->setEnabled(false);
    txtBundleID->setText(f.number);
    txtBundleName->setText(f.name);
    showStored(txtPrice, f.price);
    for (int k = 0; k < BUNDLE_ITEMS; ++k) {
        showStored(codeBox(k), f.codes[k]);
        showStored(quantityBox(k), f.quantities[k]);
    }
    txtBundleName->setFocus();
    return true;
}

RecordEditor::Refusal frmBundle_S::checkForm()
{
    BundleForm form;
    form.number = txtBundleID->text();
    form.name = txtBundleName->text();
    form.price = txtPrice->text();
    for (int k = 0; k < BUNDLE_ITEMS; ++k) {
        form.codes[k] = codeBox(k)->text();
        form.quantities[k] = quantityBox(k)->text();
    }
    // The boxes go in as typed; mRecord receives the converted values that writeRecord stores.
    const OfferCheck check = CheckBundleForm(form, &mRecord);
    return {check.message, check.focus};
}

RecordEditor::Refusal frmBundle_S::writeRecord(int* changed)
{
    // The table first; the list shows only what was stored.
    mKey = mRecord.number;
    // An update reports through `changed`, where 0 means that no bundle has this number any more.
    // An add leaves `changed` alone and reports a refusal through the returned message and box.
    if (mEdit) {
        *changed = UpdateBundle(mRecord);
        return {};
    }
    // AddBundle hands back a slot key, but the list finds bundles by number, so mKey does not use
    // it.
    int slot = 0;
    const OfferCheck added = AddBundle(mRecord, &slot);
    return {added.message, added.focus};
}

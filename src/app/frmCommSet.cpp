/*
 * Edits the serial port, the baud rate and the register's code page, and finds out beforehand
 * which stored texts a new code page would lose. The constructor fills the lists from the current
 * settings. Saving asks about losses first, then stores the port and rate, and last stores and
 * applies the code page, so a refusal at the question changes nothing. The loss check is a trial
 * run over the pages of each kind of record with the candidate code page.
 */
#include "app/frmCommSet.h"

#include "core/CodePages.h"
#include "core/CommRates.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "items/PluItems.h"
#include "link/BlockCodes.h"
#include "link/CodePage.h"
#include "link/LinkContext.h"
#include "link/Records.h"
#include "offers/Bundles.h"
#include "offers/Members.h"
#include "offers/Promotions.h"
#include "platform/MsgBox.h"
#include "platform/WrappedText.h"

#include "ui_frmCommSet.h"
#include "widgets/FormHelper.h"
#include "widgets/WidgetHelpers.h"

frmCommSet::frmCommSet(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmCommSet>())
{
    ui->setupUi(this);
    for (int i = 1; i <= 8; ++i)
        ui->cboComm->addItem(QString("COM%1").arg(i));
    // The position in the list doubles as the argument of IndexToRate when saving, so the entries
    // must stay in index order.
    for (int i = 0; i < 4; ++i)
        ui->cboRate->addItem(QString::number(IndexToRate(i)));
    // A port the list cannot show selects COM1.
    ui->cboComm->setCurrentIndex(gPort >= 1 && gPort <= 8 ? gPort - 1 : 0);
    ui->cboRate->setCurrentIndex(RateToIndex(gBaud));
    for (int cp : KnownCodePages())
        ui->cboCodePage->addItem(CodePageLabel(cp), cp);
    Guarded(this, "frmCommSet_Form_Load", [this] {
        // A stored value of 0 falls back to the code page now in use. If the list lacks the value,
        // findData gives -1 and nothing is selected.
        const int stored = StoredRegisterCodePage();
        ui->cboCodePage->setCurrentIndex(ui->cboCodePage->findData(stored ? stored : CodePageNamed(RegisterCodePage())));
    });
    connect(ui->cmdSave, &QPushButton::clicked, this, &frmCommSet::cmdSave_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyForm(this);
    // The list shows what the file keeps; QEV_CODEPAGE rules this run.
    const int variable = CodePageVariable();
    ui->lblCodePageVariable->setVisible(variable != 0);
    if (variable)
        SetWrappingText(ui->lblCodePageVariable, AppMessage(MSG_CODE_PAGE_VARIABLE_IN_FORCE).arg(CodePageLabel(variable)));
}

frmCommSet::~frmCommSet() = default;

void frmCommSet::cmdSave_Click()
{
    // With nothing selected, currentData is invalid and toInt gives 0. The port and rate are then
    // still saved, but the code page is neither checked nor stored.
    const int codePage = ui->cboCodePage->currentData().toInt();
    try {
        if (codePage && codePage != StoredRegisterCodePage()) {
            const int lost = RecordsLosingText(codePage).size();
            if (lost > 0
                && !MsgBox::Ask(this, AppMessage(MSG_CODE_PAGE_WOULD_LOSE).arg(lost).arg(ui->cboCodePage->currentText()),
                                GetMessage(MSG_BOX_TITLE), QMessageBox::Warning, QMessageBox::No))
                return;
        }
        // List positions start at 0 and ports at 1: position 2 is saved as port 3, shown as COM3.
        SaveCommSetting(ui->cboComm->currentIndex() + 1, IndexToRate(ui->cboRate->currentIndex()));
        if (codePage) {
            SaveRegisterCodePage(codePage);
            ApplyRegisterCodePage(QLocale::system(), gLang);
        }
    } catch (const QevError& e) {
        LogError("frmCommSet_cmdSave_Click", e);
        MsgBox::Critical(this, e.description(), GetMessage(MSG_BOX_TITLE));
        return;
    }
    accept();
}

QStringList RecordsLosingText(int codePage)
{
    const LinkContext context = ReadLinkContext(gVer);
    // A named local lives until the function returns and so spans every LostTextOfPages call
    // below; an unnamed temporary would end on this same line.
    RegisterCodePageScope scope(CodePageName(codePage));
    // Pages count from 0, so the loop passes count - 1 as the last one: a kind with one page asks
    // for pages 0 to 0.
    const struct {
        int cmd;
        int pages;
    } kinds[] = {{CMD_PARAMS, 1}, {CMD_CASHIER, 1}, {CMD_KEYS, 1}, {CMD_DEPART, 1}, {CMD_PLU, PluPageCount()},
                 {CMD_MEMBER, MEMBER_PAGES}, {CMD_PROMOTION, PROMOTION_PAGES}, {CMD_BUNDLE, BUNDLE_PAGES}};
    QStringList records;
    for (const auto& kind : kinds)
        records += LostTextOfPages(kind.cmd, 0, kind.pages - 1, context);
    return records;
}

#include "parameters/frmPara.h"

#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "link/BlockCodes.h"
#include "link/CodePage.h"
#include "link/Comm.h"
#include "link/PagedTransfer.h"
#include "parameters/ParaPages.h"
#include "parameters/ParamData.h"
#include "platform/EntryBox.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "widgets/BusyGuard.h"
#include "widgets/FormHelper.h"
#include "widgets/KeyFilters.h"
#include "widgets/ProgressFrame.h"
#include "widgets/TransferOutcome.h"
#include "widgets/WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

namespace {

int gStagePauseMs = 1000;
// The first try and up to 30 retries.
constexpr int kAttempts = 31;

QString title()
{
    return GetMessage(MSG_BOX_TITLE);
}

// Enter and the focus in the entry boxes, by kind of box.
class EntryBehaviour : public QObject {
public:
    EntryBehaviour(const EntryBox& box, QObject* parent) : QObject(parent), mBox(box) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit)
            return false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter)
                return false;
            if (mBox.kind == EntryKind::Rate || mBox.kind == EntryKind::TextNext)
                SendTab();
            // Elsewhere Enter is dropped and the focus stays.
            return true;
        }
        if (event->type() == QEvent::FocusIn && mBox.selectAll)
            QTimer::singleShot(0, edit, [edit] { edit->selectAll(); });
        return false;
    }

private:
    EntryBox mBox;
};

// The register stores these texts as bytes of its code page: a box takes
// no more than its field holds, so what is typed is what prints.
class RegisterTextValidator : public QValidator {
public:
    RegisterTextValidator(int maxBytes, QObject* parent) : QValidator(parent), mMax(maxBytes) {}
    State validate(QString& input, int&) const override
    {
        return ToRegisterBytes(input).size() <= mMax ? Acceptable : Invalid;
    }

private:
    int mMax;
};

QString stageText(int msg, int attempt, int attempts)
{
    QString text = GetMessage(msg);
    if (attempts > 1)
        text += "  (" + AppMessage(MSG_TRANSFER_ATTEMPT).arg(attempt).arg(attempts) + ")";
    return text;
}

QWidget* pageChild(QWidget* w, QWidget* page)
{
    return page && page->isAncestorOf(w) ? w : nullptr;
}

} // namespace

void frmPara::SetStagePauseMs(int ms)
{
    gStagePauseMs = ms;
}

frmPara::frmPara(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmPara");
    setProperty(kMsgProperty, MSG_SYSTEM_PARAMETERS);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName("SSTab1");
    // Every page caption stays in sight, whatever the language.
    SSTab1->setUsesScrollButtons(false);
    mPages = MakeParaPages(SSTab1);
    for (ParaPage* page : mPages)
        SSTab1->addTab(page, QString());

    const auto button = [this](const char* name, int msg) {
        auto* b = new QPushButton(this);
        b->setObjectName(name);
        b->setProperty(kMsgProperty, msg);
        // Enter in an entry box never presses a button.
        b->setAutoDefault(false);
        return b;
    };
    cmdUpload = button("cmdUpload", MSG_READ_FROM_REGISTER);
    cmdDownload = button("cmdDownload", MSG_UPDATE_TO_REGISTER);
    cmdUpdateTime = button("cmdUpdateTime", 111413);
    cmdModify = button("cmdModify", MSG_SAVE);
    cmdExit = button("cmdExit", MSG_EXIT);
    connect(cmdUpload, &QPushButton::clicked, this, &frmPara::cmdUpload_Click);
    connect(cmdDownload, &QPushButton::clicked, this, &frmPara::cmdDownload_Click);
    connect(cmdUpdateTime, &QPushButton::clicked, this, &frmPara::cmdUpdateTime_Click);
    connect(cmdModify, &QPushButton::clicked, this, &frmPara::cmdModify_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::close);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(SSTab1);
    auto* buttons = new QHBoxLayout;
    // What a transfer waits for, while it waits.
    lblProgress = new QLabel(this);
    lblProgress->setObjectName("lblProgress");
    buttons->addWidget(lblProgress, 1);
    cmdStop = button("cmdStop", MSG_STOP);
    connect(cmdStop, &QPushButton::clicked, this, &frmPara::cmdStop_Click);
    cmdStop->hide();
    buttons->addWidget(cmdStop);
    for (QPushButton* b : {cmdUpload, cmdDownload, cmdUpdateTime, cmdModify, cmdExit})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    for (ParaPage* page : mPages) {
        page->fillLists(gRegisterVersion, gLang);
        for (QWidget* w : page->findChildren<QWidget*>())
            if (!w->objectName().isEmpty())
                mControls.insert(w->objectName(), w);
    }
    for (QWidget* w : lockedControls())
        mControls.insert(w->objectName(), w);

    ApplyTexts(this);
    SetFormFont(this);
    setupEntryBoxes();
    // The window has a fixed size: room for every caption a run shows, and
    // for Stop while it is hidden, so it neither grows during a run nor
    // cuts a caption.
    const QFontMetrics fm(lblProgress->font());
    int widest = 0;
    for (const QString& caption :
         {stageText(MSG_STAGE_READ_PARAMS, kAttempts, kAttempts), stageText(MSG_STAGE_SEND_PARAMS, kAttempts, kAttempts),
          GetMessage(MSG_STAGE_SET_CLOCK), GetMessage(MSG_PARAMS_READ_STOPPED), GetMessage(MSG_PARAMS_SEND_STOPPED),
          GetMessage(MSG_PARAMS_SEND_UNCONFIRMED)})
        widest = std::max(widest, fm.horizontalAdvance(caption));
    lblProgress->setMinimumWidth(widest);
    QSizePolicy stopPolicy = cmdStop->sizePolicy();
    stopPolicy.setRetainSizeWhenHidden(true);
    cmdStop->setSizePolicy(stopPolicy);

    // Version rules: hidden for the life of the window; their values are
    // still loaded and saved.
    for (const QString& name : HiddenByVersion(gVer))
        if (QWidget* w = control(name))
            w->hide();
    renewVersionBoxes();

    for (const char* name : {"chkBillPrintDouble", "chkGoodsPrintDouble"}) {
        auto* box = static_cast<QCheckBox*>(control(name));
        const QString n = name;
        connect(box, &QCheckBox::toggled, this, [this, n] { doubleHeightChanged(n); });
    }
    connect(static_cast<QComboBox*>(control("cboZfSg")), &QComboBox::currentIndexChanged, this,
            [this] { doubleHeightChanged("cboZfSg"); });

    showRow(InitialParamForm());
    FillData();
    SSTab1->setCurrentIndex(0);
}

QList<QWidget*> frmPara::lockedControls() const
{
    return {SSTab1, cmdUpload, cmdDownload, cmdUpdateTime, cmdModify, cmdExit};
}

QWidget* frmPara::control(const QString& name) const
{
    return mControls.value(name);
}

void frmPara::setupEntryBoxes()
{
    for (const EntryBox& box : ParamEntryBoxes()) {
        auto* edit = qobject_cast<QLineEdit*>(control(box.name));
        if (!edit)
            continue;
        if (box.limit > 0)
            edit->setMaxLength(box.limit);
        if (box.password)
            edit->setEchoMode(QLineEdit::Password);
        switch (box.kind) {
        case EntryKind::Digits: SetKeyFilter(edit, KeyFilter::Digits); break;
        case EntryKind::Decimal: SetKeyFilter(edit, KeyFilter::Decimal); break;
        // Saving takes rates as whole numbers only.
        case EntryKind::Rate: SetKeyFilter(edit, KeyFilter::Digits); break;
        default:
            if (box.limit > 0)
                edit->setValidator(new RegisterTextValidator(box.limit, edit));
            break;
        }
        edit->installEventFilter(new EntryBehaviour(box, edit));
    }
}

ParamForm frmPara::row() const
{
    ParamForm r;
    for (ParaPage* page : mPages)
        page->save(r);
    return r;
}

void frmPara::showRow(const ParamForm& row)
{
    for (ParaPage* page : mPages)
        page->load(row);
}

bool frmPara::refreshVersion(const char* location)
{
    bool ok = false;
    if (!Guarded(this, location, [&ok] { ok = RefreshRegisterVersion(); }) || !ok)
        return false;
    renewVersionBoxes();
    return true;
}

void frmPara::renewVersionBoxes()
{
    const bool on = VersionBoxesEnabled(gRegisterVersion);
    for (const char* name : {"chkCopyBill", "chkBillPrintDouble", "chkGoodsPrintDouble"})
        control(name)->setEnabled(on);
}

void frmPara::doubleHeightChanged(const QString& name)
{
    auto* zf = static_cast<QComboBox*>(control("cboZfSg"));
    auto* bill = static_cast<QCheckBox*>(control("chkBillPrintDouble"));
    auto* goods = static_cast<QCheckBox*>(control("chkGoodsPrintDouble"));
    ParamForm f;
    f.lists["cboZfSg"] = zf->currentIndex();
    f.checks["chkBillPrintDouble"] = bill->isChecked();
    f.checks["chkGoodsPrintDouble"] = goods->isChecked();
    ApplyDoubleHeightRule(f, name);
    const QSignalBlocker b1(zf), b2(bill), b3(goods);
    zf->setCurrentIndex(f.list("cboZfSg"));
    bill->setChecked(f.checked("chkBillPrintDouble"));
    goods->setChecked(f.checked("chkGoodsPrintDouble"));
}

void frmPara::FillData()
{
    double tax = 0;
    const ParamForm filled = FillParamForm(row(), gLang, gRegisterVersion, &tax);
    showRow(filled);
    gTaxDefault = tax;
}

bool frmPara::SaveData()
{
    const ParamSave save = BuildParamRow(row(), gRegisterVersion);
    if (!save.message.isEmpty()) {
        if (QWidget* box = control(save.focus); box && SSTab1->isEnabled()) {
            if (ParaPage* page = pageOf(box))
                SSTab1->setCurrentWidget(page);
            box->setFocus();
        }
        MsgBox::Info(this, save.message, title());
        return false;
    }
    try {
        const PriceDecimalsChange change = PriceDecimalsChangeOf(save);
        if (change.itemsRounded > 0
            && !MsgBox::Ask(this, AppMessage(MSG_PRICES_WILL_BE_ROUNDED).arg(change.saved).arg(change.itemsRounded),
                            title(), QMessageBox::Question, QMessageBox::No)) {
            // No keeps the decimals the prices have now.
            if (auto* decimals = qobject_cast<QComboBox*>(control("cboPointEn")); decimals && change.stored < decimals->count())
                decimals->setCurrentIndex(change.stored);
            return false;
        }
        StoreParamRow(save.values);
    } catch (const QevError& e) {
        LogError("frmPara_SaveData", e);
        MsgBox::Critical(this, AppMessage(MSG_PARAMS_NOT_SAVED).arg(e.description()), title());
        return false;
    }
    gTaxDefault = save.taxDefault;
    return true;
}

void frmPara::EnableControls(bool on)
{
    if (!on)
        mFocusBefore = TakeFocusQuietly(this);
    for (QWidget* w : lockedControls())
        w->setEnabled(on);
    if (on)
        GiveFocusBack(this, mFocusBefore);
}

void frmPara::cmdModify_Click()
{
    if (SaveData())
        MsgBox::Info(this, GetMessage(111163), title());
}

void frmPara::cmdDownload_Click()
{
    EnableControls(false);
    // A refused save sends nothing: the register would get the old row.
    if (!SaveData() || !refreshVersion("frmPara_cmdDownload_Click")) {
        EnableControls(true);
        return;
    }
    PagedTransferSpec spec;
    spec.baseCmd = CMD_PARAMS;
    spec.direction = TransferDirection::Send;
    spec.attempts = kAttempts;
    spec.clearEnd = false;
    spec.readFirst = true;  // the read refreshes only the image
    spec.pauseAfterReadMs = gStagePauseMs;
    const TransferResult result = runTransfer(spec);
    ShowTransferOutcome(this, result, {MSG_TRANSFER_SUCCEEDED});
}

void frmPara::cmdUpload_Click()
{
    EnableControls(false);
    if (!refreshVersion("frmPara_cmdUpload_Click")) {
        EnableControls(true);
        return;
    }
    PagedTransferSpec spec;
    spec.baseCmd = CMD_PARAMS;
    spec.direction = TransferDirection::Read;
    spec.attempts = kAttempts;
    spec.clearEnd = false;
    spec.saveParams = true;  // the reply replaces the row of params
    const TransferResult result = runTransfer(spec);
    ShowTransferOutcome(this, result, {MSG_READ_SUCCEEDED});
    if (result.outcome == TransferResult::Completed)
        FillData();
}

TransferResult frmPara::runTransfer(PagedTransferSpec spec)
{
    // Up to 31 attempts of 5 s: the wait says which stage and attempt runs.
    spec.stepStarted = [this](TransferDirection stage, int, int attempt, int attempts) {
        showStage(stage == TransferDirection::Read ? MSG_STAGE_READ_PARAMS : MSG_STAGE_SEND_PARAMS, attempt, attempts);
    };
    spec.firmware = gVer;
    spec.confirmLostText = LostTextQuestion(this);
    TransferResult result;
    cmdStop->setEnabled(true);
    cmdStop->show();
    {
        BusyGuard busy(this, {lblProgress, cmdStop});
        result = RunPagedTransfer(spec);
    }
    cmdStop->hide();
    // A stop shows no message box: the caption says what it left undone.
    if (result.outcome != TransferResult::Stopped)
        lblProgress->clear();
    else if (spec.direction == TransferDirection::Read)
        lblProgress->setText(GetMessage(MSG_PARAMS_READ_STOPPED));
    else
        lblProgress->setText(GetMessage(result.stage == TransferDirection::Read ? MSG_PARAMS_SEND_STOPPED
                                                                                : MSG_PARAMS_SEND_UNCONFIRMED));
    EnableControls(true);
    return result;
}

void frmPara::cmdStop_Click()
{
    // The run ends once the request under way is over, or at once while it
    // waits; the button stays off until then.
    cmdStop->setEnabled(false);
    StopTransfer();
}

void frmPara::showStage(int msg, int attempt, int attempts)
{
    lblProgress->setText(stageText(msg, attempt, attempts));
}

void frmPara::cmdUpdateTime_Click()
{
    if (!MsgBox::Ask(this, GetMessage(111414), title(), QMessageBox::Information, QMessageBox::Yes))
        return;
    TransferResult result;
    {
        BusyGuard busy(this, {lblProgress});
        showStage(MSG_STAGE_SET_CLOCK, 1, 1);
        result = SetRegisterClock();
    }
    lblProgress->clear();
    ShowTransferOutcome(this, result, {111415});
}

void frmPara::reject()
{
    // Also between the read and the send, while the port is shut for a
    // moment: the run still needs the window.
    if (BusyGuard::IsBusy(this)) {
        MsgBox::Info(this, GetMessage(MSG_PORT_STILL_OPEN), GetMessage(MSG_CANNOT_CLOSE_TITLE));
        return;
    }
    if (MayCloseTransferWindow(this))
        QDialog::reject();
}

ParaPage* frmPara::pageOf(QWidget* w) const
{
    for (ParaPage* page : mPages)
        if (pageChild(w, page))
            return page;
    return nullptr;
}

bool frmPara::focusable(QWidget* w) const
{
    if (!w || !w->isEnabled())
        return false;
    // Hidden by a version rule (itself or its frame); a page that is not
    // the current one does not count.
    ParaPage* page = pageOf(w);
    for (QWidget* p = w; p && p != page && p != this; p = p->parentWidget())
        if (p->isHidden())
            return false;
    return true;
}

bool frmPara::focusNextPrevChild(bool next)
{
    QWidget* current = focusWidget();
    // A control out of sight is no Tab press: Qt is moving the focus off a
    // page the tab widget hides, while the tab bar already shows the new
    // page and the stack the old one. Switching pages from here would put
    // the two out of step.
    if (current && !current->isVisible())
        return QDialog::focusNextPrevChild(next);
    if (current == SSTab1->tabBar())
        current = SSTab1;
    const QStringList& order = ParamTabOrder();
    const int at = current ? order.indexOf(current->objectName()) : -1;
    if (at < 0)
        return QDialog::focusNextPrevChild(next);
    const int n = order.size();
    for (int step = 1; step < n; ++step) {
        QWidget* w = control(order[((at + (next ? step : -step)) % n + n) % n]);
        if (!focusable(w))
            continue;
        // The order follows the controls, not the pages.
        if (ParaPage* page = pageOf(w))
            SSTab1->setCurrentWidget(page);
        (w == SSTab1 ? static_cast<QWidget*>(SSTab1->tabBar()) : w)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return QDialog::focusNextPrevChild(next);
}

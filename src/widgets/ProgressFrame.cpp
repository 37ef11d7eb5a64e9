#include "widgets/ProgressFrame.h"

#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "link/CodePage.h"
#include "link/Comm.h"
#include "link/TransferState.h"
#include "platform/MsgBox.h"
#include "widgets/BusyGuard.h"
#include "widgets/KeyFilters.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSerialPort>

ProgressFrame::ProgressFrame(QWidget* parent)
    : QFrame(parent)
{
    setObjectName("fraProgress");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    mLabel7 = new QLabel(GetMessage(MSG_START_PAGE), this);
    mLabel7->setObjectName("Label7");
    mStart = new QLineEdit("1", this);
    mStart->setObjectName("txtStartPage");
    mLabel8 = new QLabel(GetMessage(MSG_END_PAGE), this);
    mLabel8->setObjectName("Label8");
    mEnd = new QLineEdit("160", this);
    mEnd->setObjectName("txtEndPage");
    SetKeyFilter(mStart, KeyFilter::Digits);
    SetKeyFilter(mEnd, KeyFilter::Digits);
    mCaption = new QLabel(this);
    mCaption->setObjectName("lblProgress");
    mBar = new QProgressBar(this);
    mBar->setObjectName("ProgressBar1");
    mBar->setRange(0, 159);
    mBar->setValue(0);
    mStop = new QPushButton(GetMessage(MSG_STOP), this);
    mStop->setObjectName("cmdStop");
    mContinue = new QPushButton(GetMessage(MSG_CONTINUE), this);
    mContinue->setObjectName("cmdContinue");
    mClose = new QPushButton(GetMessage(MSG_CLOSE), this);
    mClose->setObjectName("cmdClose");
    for (QPushButton* b : {mStop, mContinue, mClose})
        b->setAutoDefault(false);
    connect(mStop, &QPushButton::clicked, this, &ProgressFrame::cmdStop_Click);
    connect(mContinue, &QPushButton::clicked, this, &ProgressFrame::cmdContinue_Click);
    connect(mClose, &QPushButton::clicked, this, &ProgressFrame::cmdClose_Click);

    auto* grid = new QGridLayout(this);
    auto* pages = new QHBoxLayout;
    pages->addWidget(mLabel7);
    pages->addWidget(mStart);
    pages->addWidget(mLabel8);
    pages->addWidget(mEnd);
    grid->addLayout(pages, 0, 0);
    grid->addWidget(mCaption, 1, 0);
    grid->addWidget(mBar, 2, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(mStop);
    buttons->addWidget(mContinue);
    buttons->addWidget(mClose);
    grid->addLayout(buttons, 3, 0);
    hide();
}

int ProgressFrame::lastPhase() const
{
    return mLastPhase;
}

void ProgressFrame::setRunning()
{
    mContinue->setEnabled(false);
    mClose->setEnabled(false);
    mStop->setEnabled(true);
    show();
    raise();
    if (mConfig.enableControls)
        mConfig.enableControls(false);
}

void ProgressFrame::setPaused(int page)
{
    mCaption->setText(AppMessage(MSG_TRANSFER_PAUSED).arg(page + 1));
    show();
    mStop->setEnabled(false);
    mContinue->setEnabled(true);
    mClose->setEnabled(true);
    if (mConfig.enableControls)
        mConfig.enableControls(false);
}

void ProgressFrame::startRun(TransferDirection direction)
{
    const int count = mConfig.pageCount ? mConfig.pageCount() : 1;
    mStart->setText("1");
    mEnd->setText(QString::number(count));
    run(direction);
}

void ProgressFrame::run(TransferDirection direction)
{
    runPages(direction, false);
}

void ProgressFrame::runPages(TransferDirection direction, bool continuing)
{
    const QString title = GetMessage(MSG_BOX_TITLE);
    const Direction& dir = direction == TransferDirection::Read ? mConfig.read : mConfig.send;
    const int count = mConfig.pageCount ? mConfig.pageCount() : 1;
    const PageRange range = CheckPageRange(mStart->text(), mEnd->text(), count);
    const QString templ = dir.captionMessage ? GetMessage(dir.captionMessage()) : QString();
    mStart->setText(range.startText);
    mEnd->setText(range.endText);
    if (!range.ok) {
        MsgBox::Info(this, AppMessage(range.refusal), title);
        return;
    }
    mBar->setRange(range.firstPage, range.lastPage);
    if (!MsgBox::Ask(this, GetMessage(dir.confirmMessage), title, QMessageBox::Information, QMessageBox::No))
        return;

    if (mConfig.prelude) {
        setRunning();
        TransferResult pre;
        {
            BusyGuard busy(window(), {mStop});
            pre = mConfig.prelude(direction);
        }
        if (pre.outcome != TransferResult::Completed) {
            // No page was begun: the run halts at its first page.
            pre.page = range.firstPage;
            finish(direction, dir, pre, continuing);
            return;
        }
    }

    PagedTransferSpec spec;
    spec.baseCmd = mConfig.baseCmd;
    spec.direction = direction;
    spec.firstPage = range.firstPage;
    spec.lastPage = range.lastPage;
    spec.attempts = mConfig.attempts;
    spec.clearEnd = mConfig.clearEnd;
    spec.skipPage = mConfig.skipPage;
    spec.endAtEndOfRecords = mConfig.endAtEndOfRecords && direction == TransferDirection::Read;
    spec.beforeRun = [&dir, continuing] {
        if (!continuing && dir.beforeFreshRun)
            dir.beforeFreshRun();
        if (dir.beforeRun)
            dir.beforeRun();
    };
    spec.started = [this] { setRunning(); };
    spec.pageStarted = [this, templ](int page) {
        mStart->setText(QString::number(page + 1));
        mCaption->setText(PageCaption(templ, page + 1));
        mBar->setValue(page);
    };
    // A silent register is retried for minutes: say which attempt runs.
    spec.attemptStarted = [this, templ](int page, int attempt, int attempts) {
        mCaption->setText(PageCaption(templ, page + 1) + "  ("
                          + AppMessage(MSG_TRANSFER_ATTEMPT).arg(attempt).arg(attempts) + ")");
    };
    // The names that lose characters are told once the run ends.
    if (direction == TransferDirection::Send && !continuing)
        BeginLostTextWatch();
    TransferResult result;
    {
        // Nothing but Stop can be clicked while the register is awaited;
        // the caption and the bar stay readable.
        BusyGuard busy(window(), {mStop, mCaption, mBar});
        result = RunPagedTransfer(spec);
    }
    finish(direction, dir, result, continuing);
}

void ProgressFrame::finish(TransferDirection direction, const Direction& dir, TransferResult result, bool continuing)
{
    const QString title = GetMessage(MSG_BOX_TITLE);
    switch (result.outcome) {
    case TransferResult::PortNotOpened:
        // Nothing started; the link has reported why.
        return;
    case TransferResult::Busy:
        MsgBox::Info(this, result.error, title);
        return;
    case TransferResult::Refused:
        MsgBox::Critical(this, result.error, title);
        return;
    default:
        break;
    }
    mLastPhase = static_cast<int>(direction);
    if (!continuing)
        mStoreFailures.clear();
    mStoreFailures += result.storeFailures;
    switch (result.outcome) {
    case TransferResult::Completed:
    case TransferResult::PartlyStored:
        hide();
        if (mConfig.enableControls)
            mConfig.enableControls(true);
        if (mStoreFailures.isEmpty()) {
            MsgBox::Info(this, GetMessage(dir.successMessage), title);
        } else {
            // Not a plain success: say what is missing, also of the run's
            // earlier parts before a Continue.
            result.outcome = TransferResult::PartlyStored;
            result.storeFailures = mStoreFailures;
            result.error = StoreFailuresText(mStoreFailures);
            mStoreFailures.clear();
            MsgBox::Warning(this, result.error, title);
        }
        break;
    case TransferResult::PortLost:
    case TransferResult::Stopped:
        setPaused(result.page);
        break;
    case TransferResult::TimedOut:
        setPaused(result.page);
        MsgBox::Critical(this, GetMessage(dir.timeoutMessage), title);
        break;
    default:
        setPaused(result.page);
        MsgBox::Critical(this, result.error, title);
        break;
    }
    if (direction == TransferDirection::Send)
        WarnLostText(this);
    if (mConfig.finished)
        mConfig.finished(direction, result);
}

void ProgressFrame::cmdStop_Click()
{
    // Continue and Close come back once the run has paused.
    mStop->setEnabled(false);
    StopTransfer();
}

void ProgressFrame::cmdContinue_Click()
{
    if (mLastPhase == 1)
        runPages(TransferDirection::Read, true);
    else if (mLastPhase == 2)
        runPages(TransferDirection::Send, true);
}

void ProgressFrame::cmdClose_Click()
{
    hide();
    if (mConfig.enableControls)
        mConfig.enableControls(true);
}

bool MayCloseTransferWindow(QWidget* window)
{
    if (!MSComm1().isOpen())
        return true;
    MsgBox::Info(window, GetMessage(MSG_PORT_STILL_OPEN), GetMessage(MSG_CANNOT_CLOSE_TITLE));
    return false;
}

bool RunBlockTransfer(QWidget* window, int cmd, TransferDirection direction,
                      const std::function<void(bool)>& enableControls)
{
    PagedTransferSpec spec;
    spec.baseCmd = cmd;
    spec.direction = direction;
    spec.attempts = 1;
    spec.clearEnd = false;
    spec.started = [&] { enableControls(false); };
    const bool read = direction == TransferDirection::Read;
    if (!read)
        BeginLostTextWatch();
    TransferResult result;
    {
        BusyGuard busy(window);
        result = RunPagedTransfer(spec);
    }
    const QString title = GetMessage(MSG_BOX_TITLE);
    switch (result.outcome) {
    case TransferResult::PortNotOpened:
        return false;
    case TransferResult::Busy:
        MsgBox::Info(window, result.error, title);
        return false;
    case TransferResult::Refused:
        MsgBox::Critical(window, result.error, title);
        return false;
    default:
        break;
    }
    enableControls(true);
    bool ok = false;
    switch (result.outcome) {
    case TransferResult::Completed:
        MsgBox::Info(window, GetMessage(read ? MSG_READ_SUCCEEDED : MSG_TRANSFER_SUCCEEDED), title);
        ok = true;
        break;
    case TransferResult::TimedOut:
        MsgBox::Critical(window, GetMessage(read ? MSG_READ_TIMEOUT : MSG_TRANSFER_TIMEOUT), title);
        break;
    case TransferResult::PartlyStored:
        // The block's own text names the first record that failed.
        MsgBox::Critical(window, gErr.isEmpty() ? result.error : gErr, title);
        break;
    default:
        MsgBox::Critical(window, result.error, title);
        break;
    }
    if (!read)
        WarnLostText(window);
    return ok;
}

void WarnLostText(QWidget* window)
{
    const QStringList records = TakeLostTextRecords();
    if (records.isEmpty())
        return;
    constexpr int kShown = 20;
    LogError("WarnLostText", QevError(0, "Sent with characters the code page " + RegisterCodePage()
                                             + " lacks: " + records.join("; ")));
    QString text = AppMessage(MSG_TEXT_LOST_IN_CODE_PAGE).arg(records.size()).arg(RegisterCodePage()) + "\n\n"
        + records.mid(0, kShown).join("\n");
    if (records.size() > kShown)
        text += "\n" + AppMessage(MSG_AND_MORE).arg(records.size() - kShown);
    MsgBox::Warning(window, text, GetMessage(MSG_BOX_TITLE));
}

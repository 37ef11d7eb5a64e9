/*
 * Drives page transfers from the boxes, buttons and bar of one frame. startRun, run and Continue
 * all end in runPages, which checks the range, asks, runs the optional prelude and then
 * RunPagedTransfer, whose callbacks update the frame as pages pass. finish turns the result into
 * the next state, and enter alone sets the controls for a state. The start box doubles as the
 * memory of where a halted run resumes. The configuration must be in place before a run and stay
 * unchanged during it.
 */
#include "widgets/ProgressFrame.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "link/Comm.h"
#include "platform/MsgBox.h"
#include "widgets/BusyGuard.h"
#include "widgets/KeyFilters.h"
#include "widgets/TransferOutcome.h"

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
    // Boxes count pages from 1 and the bar counts from 0, so 1 to 160 there is 0 to 159 here. Each
    // run sets its own range.
    mBar->setRange(0, 159);
    mBar->setValue(0);
    mStop = new QPushButton(GetMessage(MSG_STOP), this);
    mStop->setObjectName("cmdStop");
    mContinue = new QPushButton(GetMessage(MSG_CONTINUE), this);
    mContinue->setObjectName("cmdContinue");
    mClose = new QPushButton(GetMessage(MSG_CLOSE), this);
    mClose->setObjectName("cmdClose");
    // Inside a dialog an auto-default button would be clicked by Enter in a page box.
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

// Window controls are the opposite of the frame: off while it is shown, on when it is hidden. The
// page counts from 0 and matters only for Paused, where page 4 is announced as 5.
void ProgressFrame::enter(State state, int page)
{
    mState = state;
    const bool shown = state == State::Running || state == State::Stopping || state == State::Paused;
    mStop->setEnabled(state == State::Running);
    mContinue->setEnabled(state == State::Paused);
    mClose->setEnabled(state == State::Paused);
    if (state == State::Paused)
        mCaption->setText(AppMessage(MSG_TRANSFER_PAUSED).arg(page + 1));
    if (shown) {
        show();
        raise();
    } else {
        hide();
    }
    if (mConfig.enableControls)
        mConfig.enableControls(!shown);
}

void ProgressFrame::showStage(const QString& caption)
{
    mCaption->setText(caption);
}

// Without a pageCount function the register is taken to have one page.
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
    // A reference into mConfig, which the callbacks below also use. Replacing the configuration
    // during a run would change it under them.
    const Direction& dir = direction == TransferDirection::Read ? mConfig.read : mConfig.send;
    const int count = mConfig.pageCount ? mConfig.pageCount() : 1;
    const PageRange range = CheckPageRange(mStart->text(), mEnd->text(), count);
    const QString templ = dir.captionMessage ? GetMessage(dir.captionMessage()) : QString();
    // The checked texts go back into the boxes even when the range is refused.
    mStart->setText(range.startText);
    mEnd->setText(range.endText);
    if (!range.ok) {
        MsgBox::Info(this, AppMessage(range.refusal), title);
        return;
    }
    mBar->setRange(range.firstPage, range.lastPage);
    // Answering No leaves the state alone, so a paused run stays paused and can still be
    // continued.
    if (!MsgBox::Ask(this, GetMessage(dir.confirmMessage), title, QMessageBox::Information, QMessageBox::No))
        return;

    // Where a run that never got going leaves the window: as it was.
    const State before = mState == State::Paused ? State::Paused : State::Idle;
    if (mConfig.prelude) {
        enter(State::Running);
        // The inner block releases the guard before finish shows its message.
        TransferResult pre;
        {
            // The caption and the bar stay readable: the step says what it waits for.
            BusyGuard busy(window(), {mStop, mCaption, mBar});
            pre = mConfig.prelude(direction);
        }
        if (pre.outcome != TransferResult::Completed) {
            // No page was begun: the run halts at its first page.
            pre.page = range.firstPage;
            finish(direction, dir, pre, continuing, before);
            return;
        }
    }

    PagedTransferSpec spec;
    spec.baseCmd = mConfig.baseCmd;
    spec.firmware = gVer;
    spec.direction = direction;
    spec.firstPage = range.firstPage;
    spec.lastPage = range.lastPage;
    spec.attempts = mConfig.attempts;
    spec.clearEnd = mConfig.clearEnd;
    spec.skipPage = mConfig.skipPage;
    // Only a read may end early at a page without records; a send goes on whatever the
    // configuration says.
    spec.endAtEndOfRecords = mConfig.endAtEndOfRecords && direction == TransferDirection::Read;
    // A fresh run calls both hooks, beforeFreshRun first; a Continue calls only beforeRun.
    spec.beforeRun = [&dir, continuing] {
        if (!continuing && dir.beforeFreshRun)
            dir.beforeFreshRun();
        if (dir.beforeRun)
            dir.beforeRun();
    };
    spec.confirmLostText = LostTextQuestion(this);
    // Running is entered from the callback, so without a prelude a run that never starts does not
    // disturb the window.
    spec.started = [this] { enter(State::Running); };
    spec.pageStarted = [this, templ](int page) {
        // This is what makes Continue work: the start box follows the run. If pages 1 to 160 halt
        // at index 41, the box holds 42, and the next runPages reads 42 to 160.
        mStart->setText(QString::number(page + 1));
        mCaption->setText(PageCaption(templ, page + 1));
        mBar->setValue(page);
    };
    // A silent register is retried for minutes: say which attempt runs.
    spec.attemptStarted = [this, templ](int page, int attempt, int attempts) {
        mCaption->setText(PageCaption(templ, page + 1) + "  ("
                          + AppMessage(MSG_TRANSFER_ATTEMPT).arg(attempt).arg(attempts) + ")");
    };
    TransferResult result;
    {
        // Nothing but Stop can be clicked while the register is awaited;
        // the caption and the bar stay readable.
        BusyGuard busy(window(), {mStop, mCaption, mBar});
        // The callbacks above fire during this call, and the locals they use outlive it.
        result = RunPagedTransfer(spec);
    }
    finish(direction, dir, result, continuing, before);
}

// Takes the result by value because the outcome may be rewritten before it is shown and passed on.
void ProgressFrame::finish(TransferDirection direction, const Direction& dir, TransferResult result, bool continuing,
                           State before)
{
    OutcomeTexts texts;
    texts.done = dir.successMessage;
    texts.readTimeout = texts.sendTimeout = dir.timeoutMessage;
    // This path leaves mLastPhase and the collected failures untouched and does not call finished,
    // so an earlier paused run can still be continued.
    if (!result.started()) {
        // The window is as it was before, closable, and the run can be
        // tried again.
        enter(before, result.page);
        ShowTransferOutcome(this, result, texts);
        return;
    }
    // Relies on the enum values 1 for Read and 2 for Send, which cmdContinue_Click compares with.
    mLastPhase = static_cast<int>(direction);
    if (!continuing)
        mStoreFailures.clear();
    // Failures add up over a run and its continuations. If the first part could not store page 3
    // and the continued part stores everything, the end is still PartlyStored and names page 3.
    mStoreFailures += result.storeFailures;
    switch (result.outcome) {
    case TransferResult::Completed:
    case TransferResult::PartlyStored:
        enter(State::Done);
        if (!mStoreFailures.isEmpty()) {
            // Not a plain success: say what is missing, also of the run's
            // earlier parts before a Continue.
            result.outcome = TransferResult::PartlyStored;
            result.storeFailures = mStoreFailures;
            result.error = StoreFailuresText(mStoreFailures);
            mStoreFailures.clear();
        }
        break;
    default:
        // The failures are kept here, since a Continue may follow.
        enter(State::Paused, result.page);
        break;
    }
    // The new state is entered before the message opens, and finished runs only after the message
    // was shown.
    ShowTransferOutcome(this, result, texts);
    if (mConfig.finished)
        mConfig.finished(direction, result);
}

void ProgressFrame::cmdStop_Click()
{
    // Continue and Close come back once the run has paused.
    if (mState != State::Running)
        return;
    // The state changes first, so a second click is ignored. Paused follows later, when the
    // transfer call has returned and finish runs.
    enter(State::Stopping);
    StopTransfer();
}

void ProgressFrame::cmdContinue_Click()
{
    // Before the first run the value is 0 and neither branch applies.
    if (mLastPhase == 1)
        runPages(TransferDirection::Read, true);
    else if (mLastPhase == 2)
        runPages(TransferDirection::Send, true);
}

void ProgressFrame::cmdClose_Click()
{
    // Gives up the halted run: the frame hides and the window's controls return. Store failures
    // still held are cleared by the next fresh run.
    enter(State::Idle);
}

bool MayCloseTransferWindow(QWidget* window)
{
    // An open port is taken as the sign that a transfer is still using it.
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
    spec.firmware = gVer;
    spec.direction = direction;
    spec.attempts = 1;
    spec.clearEnd = false;
    spec.confirmLostText = LostTextQuestion(window);
    // enableControls is called without a test, so it must hold a function. Capturing by reference
    // works because the transfer ends within this scope.
    spec.started = [&] { enableControls(false); };
    const bool read = direction == TransferDirection::Read;
    TransferResult result;
    {
        BusyGuard busy(window);
        result = RunPagedTransfer(spec);
    }
    // A run that started gives the controls back whatever its end.
    if (result.started())
        enableControls(true);
    OutcomeTexts texts;
    texts.done = read ? MSG_READ_SUCCEEDED : MSG_TRANSFER_SUCCEEDED;
    texts.oneBlock = true;
    ShowTransferOutcome(window, result, texts);
    // A partly stored result counts as false, although the transfer itself ran to its end.
    return result.outcome == TransferResult::Completed;
}

#include "widgets/ProgressFrame.h"

#include "core/Messages.h"
#include "link/Comm.h"
#include "link/TransferState.h"
#include "platform/MsgBox.h"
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
    return gPhase;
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

void ProgressFrame::setPaused()
{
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
    const QString title = GetMessage(MSG_BOX_TITLE);
    const Direction& dir = direction == TransferDirection::Read ? mConfig.read : mConfig.send;
    const int count = mConfig.pageCount ? mConfig.pageCount() : 1;
    const PageRange range = CheckPageRange(mStart->text(), mEnd->text(), count);
    const QString templ = dir.captionMessage ? GetMessage(dir.captionMessage()) : QString();
    mStart->setText(range.startText);
    mEnd->setText(range.endText);
    if (!range.ok) {
        MsgBox::Info(this, GetMessage(MSG_END_PAGE_BEFORE_START), title);
        return;
    }
    mBar->setRange(range.firstPage, range.lastPage);
    if (!MsgBox::Ask(this, GetMessage(dir.confirmMessage), title, QMessageBox::Information, QMessageBox::No))
        return;

    if (mConfig.prelude) {
        setRunning();
        const TransferResult pre = mConfig.prelude(direction);
        if (pre.outcome != TransferResult::Completed) {
            finish(direction, dir, pre);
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
    spec.beforeRun = dir.beforeRun;
    spec.started = [this] { setRunning(); };
    spec.pageStarted = [this, templ](int page) {
        mStart->setText(QString::number(page + 1));
        mCaption->setText(PageCaption(templ, page + 1));
        mBar->setValue(page);
    };
    finish(direction, dir, RunPagedTransfer(spec));
}

void ProgressFrame::finish(TransferDirection direction, const Direction& dir, const TransferResult& result)
{
    const QString title = GetMessage(MSG_BOX_TITLE);
    switch (result.outcome) {
    case TransferResult::PortNotOpened:
        // Nothing started; the link has reported why.
        return;
    case TransferResult::Completed:
        hide();
        if (mConfig.enableControls)
            mConfig.enableControls(true);
        MsgBox::Info(this, GetMessage(dir.successMessage), title);
        break;
    case TransferResult::PortLost:
    case TransferResult::Stopped:
        setPaused();
        break;
    case TransferResult::TimedOut:
        setPaused();
        MsgBox::Critical(this, GetMessage(dir.timeoutMessage), title);
        break;
    case TransferResult::Failed:
        setPaused();
        MsgBox::Critical(this, result.error, title);
        break;
    }
    if (mConfig.finished)
        mConfig.finished(direction, result);
}

void ProgressFrame::cmdStop_Click()
{
    mContinue->setEnabled(true);
    mClose->setEnabled(true);
    mStop->setEnabled(false);
    StopTransfer();
}

void ProgressFrame::cmdContinue_Click()
{
    if (gPhase == 1)
        run(TransferDirection::Read);
    else if (gPhase == 2)
        run(TransferDirection::Send);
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
    const TransferResult result = RunPagedTransfer(spec);
    if (result.outcome == TransferResult::PortNotOpened)
        return false;
    enableControls(true);
    const bool read = direction == TransferDirection::Read;
    const QString title = GetMessage(MSG_BOX_TITLE);
    switch (result.outcome) {
    case TransferResult::Completed:
        MsgBox::Info(window, GetMessage(read ? MSG_READ_SUCCEEDED : MSG_TRANSFER_SUCCEEDED), title);
        return true;
    case TransferResult::TimedOut:
        MsgBox::Critical(window, GetMessage(read ? MSG_READ_TIMEOUT : MSG_TRANSFER_TIMEOUT), title);
        return false;
    default:
        MsgBox::Critical(window, result.error, title);
        return false;
    }
}

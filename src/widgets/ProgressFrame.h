#pragma once
#include "link/PageRange.h"
#include "link/PagedTransfer.h"

#include <QFrame>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

// The progress frame of the paged transfer windows (`fraProgress`): page
// boxes, progress caption and bar, Stop, Continue and Close. It runs the
// window's transfers over the pages the boxes show, with the confirmation
// and the outcome message, as a small state machine: every outcome, of the
// first step too, leads to a state in which Close works and a retry can
// start.
class ProgressFrame : public QFrame {
    Q_OBJECT
public:
    struct Direction {
        int confirmMessage = 0;                 // asked Yes/No, No the default
        int timeoutMessage = 0;                 // no reply at the last attempt
        int successMessage = 0;
        std::function<int()> captionMessage;    // progress template with "(x)"
        std::function<void()> beforeRun;        // every run, once the port is open
        // Only a fresh run (the read or update button), once the port is
        // open: a Continue keeps what the halted run already did (e.g. a
        // fresh read empties the table, a continued one does not).
        std::function<void()> beforeFreshRun;
    };
    struct Config {
        int baseCmd = 0;
        std::function<int()> pageCount;         // read at every run
        Direction read, send;
        int attempts = 31;
        bool clearEnd = true;
        std::function<void(bool)> enableControls;
        std::function<bool(int page)> skipPage;  // pages passed over without a request
        bool endAtEndOfRecords = false;          // a page without records ends the run
        // Runs after the confirmation with the frame in its running look;
        // anything but Completed ends the run with that outcome. It may say
        // what it waits for through showStage.
        std::function<TransferResult(TransferDirection)> prelude;
        // After a run's outcome was shown (any outcome but a refused start).
        std::function<void(TransferDirection, const TransferResult&)> finished;
    };

    // idle: hidden, the window's controls on; running: Stop only; stopping:
    // Stop pressed, the wait ending; paused: Continue and Close; done: the
    // last run did every page (looks as idle).
    enum class State { Idle, Running, Stopping, Paused, Done };

    explicit ProgressFrame(QWidget* parent = nullptr);
    State state() const { return mState; }
    // The caption of a step that has no page of its own (a first step).
    void showStage(const QString& caption);
    void setConfig(Config config) { mConfig = std::move(config); }

    // A fresh run over every page of the register.
    void startRun(TransferDirection direction);
    // A run over the pages the boxes show.
    void run(TransferDirection direction);
    // The last direction run (1 read, 2 send), 0 before the first; Continue
    // repeats it.
    int lastPhase() const;

    QLineEdit* startPageBox() const { return mStart; }
    QLineEdit* endPageBox() const { return mEnd; }
    QLabel* progressLabel() const { return mCaption; }
    QProgressBar* progressBar() const { return mBar; }

    void cmdStop_Click();
    void cmdContinue_Click();
    void cmdClose_Click();

private:
    void runPages(TransferDirection direction, bool continuing);
    void finish(TransferDirection direction, const Direction& dir, TransferResult result, bool continuing,
                State before);
    // Enters a state and sets every control for it.
    void enter(State state, int page = 0);

    Config mConfig;
    State mState = State::Idle;
    int mLastPhase = 0;
    // Pages whose records could not all be stored, over a run and its
    // continuations.
    QVector<PageStoreFailure> mStoreFailures;
    QLabel* mLabel7;
    QLabel* mLabel8;
    QLineEdit* mStart;
    QLineEdit* mEnd;
    QLabel* mCaption;
    QProgressBar* mBar;
    QPushButton* mStop;
    QPushButton* mContinue;
    QPushButton* mClose;
};

// Refuses to close a transfer window while the serial port is open;
// true when the window may close.
bool MayCloseTransferWindow(QWidget* window);

// One attempt at a data kind that fits one block (departments, cashiers),
// without confirmation or progress; shows the outcome. True after success.
bool RunBlockTransfer(QWidget* window, int cmd, TransferDirection direction,
                      const std::function<void(bool)>& enableControls);

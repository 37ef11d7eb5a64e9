#pragma once
#include <QList>
#include <QPointer>
#include <QWidget>

// While a window waits for the register: every control in it but the ones
// kept (the Stop button), and the scroll bars that bring them into view,
// is disabled and the busy cursor shows, so no click made during the wait
// can start a second transfer. The guard's end gives back exactly what it
// took, the focus included.
class BusyGuard {
public:
    explicit BusyGuard(QWidget* window, const QList<QWidget*>& keep = {});
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;

    // True while a guard holds `window`.
    static bool IsBusy(const QWidget* window);

private:
    QPointer<QWidget> mWindow;
    QList<QPointer<QWidget>> mDisabled;
    QPointer<QWidget> mFocus;  // given back at the end
};

// The focus of `window`, also while a box over it has just closed, taken
// quietly: a control being disabled would pass it on along the chain, and a
// scrolled window's view would follow each step. Null when it has none.
QWidget* TakeFocusQuietly(QWidget* window);
// Gives `focus` back where the user can still use it, so the user goes on
// where they were and the view stays with them.
void GiveFocusBack(QWidget* window, QWidget* focus);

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

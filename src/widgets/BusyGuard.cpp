#include "widgets/BusyGuard.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QScrollBar>

namespace {

const char* const kBusyProperty = "qevBusyDepth";

bool holdsKept(const QWidget* w, const QList<QWidget*>& keep)
{
    for (const QWidget* k : keep)
        if (k && (k == w || w->isAncestorOf(k)))
            return true;
    return false;
}

// A kept control or a part of one.
bool insideKept(const QWidget* w, const QList<QWidget*>& keep)
{
    for (const QWidget* k : keep)
        if (k && (k == w || k->isAncestorOf(w)))
            return true;
    return false;
}

// The scroll bars of a scroll area that holds a kept control: the control
// may lie outside the part in view (a window bigger than the screen).
bool scrollsKept(const QWidget* parent, const QWidget* w)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent);
    return area && (w->isAncestorOf(area->horizontalScrollBar()) || w->isAncestorOf(area->verticalScrollBar()));
}

// Disables the children of `parent`; a child holding a kept control is
// entered instead of disabled, so only the kept control stays usable.
void disableAround(QWidget* parent, const QList<QWidget*>& keep, QList<QPointer<QWidget>>& disabled)
{
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || scrollsKept(parent, w))
            continue;
        if (holdsKept(w, keep)) {
            if (!keep.contains(w))
                disableAround(w, keep, disabled);
            continue;
        }
        if (w->isEnabled() && !w->testAttribute(Qt::WA_ForceDisabled)) {
            w->setEnabled(false);
            disabled.append(w);
        }
    }
}

} // namespace

BusyGuard::BusyGuard(QWidget* window, const QList<QWidget*>& keep)
    : mWindow(window)
{
    if (!window)
        return;
    window->setProperty(kBusyProperty, window->property(kBusyProperty).toInt() + 1);
    // The window's own focus, also while it is not active: a question box
    // over it has just closed and the window manager has yet to give it
    // back.
    QWidget* focus = window->focusWidget();
    if (focus && !holdsKept(focus, keep) && !insideKept(focus, keep))
        mFocus = TakeFocusQuietly(window);
    disableAround(window, keep, mDisabled);
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyGuard::~BusyGuard()
{
    if (!mWindow)
        return;
    QApplication::restoreOverrideCursor();
    for (const QPointer<QWidget>& w : mDisabled)
        if (w)
            w->setEnabled(true);
    GiveFocusBack(mWindow, mFocus);
    mWindow->setProperty(kBusyProperty, mWindow->property(kBusyProperty).toInt() - 1);
}

QWidget* TakeFocusQuietly(QWidget* window)
{
    QWidget* focus = window ? window->focusWidget() : nullptr;
    if (!focus || focus == window)
        return nullptr;
    focus->clearFocus();
    return focus;
}

void GiveFocusBack(QWidget* window, QWidget* focus)
{
    const QWidget* now = QApplication::focusWidget();
    if (window && focus && focus->isEnabled() && focus->isVisible() && (!now || window->isAncestorOf(now)))
        focus->setFocus();
}

bool BusyGuard::IsBusy(const QWidget* window)
{
    return window && window->property(kBusyProperty).toInt() > 0;
}

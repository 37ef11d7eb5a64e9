#include "widgets/WindowBehaviour.h"

#include "core/Globals.h"
#include "core/Regional.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWindow>

namespace {

// Room beside a title for the window's icon and close button.
constexpr int kTitleFrame = 160;
// How long a window manager may take to report the frame of a window it
// shows, and how often it is looked for meanwhile.
constexpr int kFrameWaitMs = 2000;
constexpr int kFrameLookMs = 50;

class WindowBehaviour : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            return turnPage(watched, static_cast<QKeyEvent*>(event))
                || pressFocusedButton(watched, static_cast<QKeyEvent*>(event));
        case QEvent::Polish:
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
                shapeDialog(dialog);
            else if (auto* box = qobject_cast<QDateTimeEdit*>(watched))
                shapeDateBox(box);
            return false;
        case QEvent::Show:
            if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow())
                widenForTitle(dialog);
            if (auto* window = placedWindow(watched)) {
                window->setProperty(kPlacing, true);
                settle(window);
                if (window->property(kPlacing).toBool())
                    awaitFrame(window, kFrameWaitMs / kFrameLookMs);
            }
            return false;
        case QEvent::Resize:
            if (auto* window = placedWindow(watched); window && window->isVisible())
                settle(window);
            return false;
        case QEvent::Move:
            // The placement after a show, not the user's later moves.
            if (auto* window = placedWindow(watched); window && window->property(kPlacing).toBool())
                settle(window);
            return false;
        case QEvent::WindowActivate:
            if (auto* window = placedWindow(watched);
                window && window->property(kPlacing).toBool() && framed(window))
                settle(window);
            return false;
        default:
            return false;
        }
    }

private:
    // Set from a show until the window manager has framed the window.
    static constexpr const char* kPlacing = "qevPlacing";

    // Until the window manager reports the frame's extents, a window's
    // frame geometry is its client geometry (and without a window manager
    // it stays so).
    static bool framed(const QWidget* window)
    {
        return window->frameGeometry() != window->geometry();
    }

    static void settle(QWidget* window)
    {
        KeepWindowOnScreen(window);
        if (framed(window))
            window->setProperty(kPlacing, QVariant());
    }

    // The window manager may report the frame without moving the window (a
    // client area placed at the top stays there), so no event says when it
    // is known: it is looked for a while after the show.
    static void awaitFrame(QWidget* window, int looks)
    {
        QTimer::singleShot(kFrameLookMs, window, [window, looks] {
            if (!window->property(kPlacing).toBool())
                return;
            if (framed(window))
                settle(window);
            else if (looks > 1 && window->isVisible())
                awaitFrame(window, looks - 1);
            else
                window->setProperty(kPlacing, QVariant());  // no frame comes
        });
    }

    // A window the program places (not a menu, tooltip or the desktop).
    static QWidget* placedWindow(QObject* watched)
    {
        if (!watched->isWidgetType())
            return nullptr;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow())
            return nullptr;
        const Qt::WindowType type = w->windowType();
        return type == Qt::Window || type == Qt::Dialog ? w : nullptr;
    }

    // Dates and times read left to right in every language and follow the
    // regional format.
    static void shapeDateBox(QDateTimeEdit* box)
    {
        box->setLayoutDirection(Qt::LeftToRight);
        const QLocale locale = FormatLocale(gLang);
        box->setLocale(locale);
        const QDateTimeEdit::Sections sections = box->displayedSections();
        const bool date = sections & QDateTimeEdit::DateSections_Mask;
        const bool time = sections & QDateTimeEdit::TimeSections_Mask;
        if (date && time)
            box->setDisplayFormat(DateFormatOf(locale) + QLatin1Char(' ') + TimeFormatOf(locale));
        else if (date)
            box->setDisplayFormat(DateFormatOf(locale));
        else if (time)
            box->setDisplayFormat(TimeFormatOf(locale));
    }

    // Seen here before the control that has the focus: a list box would
    // take Ctrl+Tab for its search by typed text, a button would pass it to
    // the window rather than to the tab control.
    static bool turnPage(QObject* watched, const QKeyEvent* key)
    {
        const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
        if ((key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) || !(mods & Qt::ControlModifier)
            || (mods & ~(Qt::ControlModifier | Qt::ShiftModifier)) || !watched->isWidgetType())
            return false;
        QTabWidget* tabs = tabsOf(static_cast<QWidget*>(watched));
        if (!tabs || !tabs->isEnabled() || tabs->count() < 2)
            return false;
        const int step = key->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier) ? -1 : 1;
        const int n = tabs->count();
        for (int i = 1; i < n; ++i) {
            const int to = ((tabs->currentIndex() + step * i) % n + n) % n;
            if (!tabs->isTabEnabled(to) || !tabs->isTabVisible(to))
                continue;
            // The page stack takes the focus along when it was on the old
            // page; from the tab bar or a button it stays there.
            tabs->setCurrentIndex(to);
            const QWidget* focus = QApplication::focusWidget();
            if (!focus || !focus->isVisible())
                tabs->tabBar()->setFocus(Qt::TabFocusReason);
            return true;
        }
        return false;
    }

    // The tab control the key's receiver lies in, else the one of its
    // window.
    static QTabWidget* tabsOf(QWidget* receiver)
    {
        for (QWidget* w = receiver; w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(w))
                return tabs;
        for (QTabWidget* tabs : receiver->window()->findChildren<QTabWidget*>())
            if (tabs->isVisible() && tabs->window() == receiver->window())
                return tabs;
        return nullptr;
    }

    static bool pressFocusedButton(QObject* watched, QKeyEvent* key)
    {
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if (key->modifiers() & ~Qt::KeypadModifier)
            return false;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!button || !button->hasFocus() || !button->isEnabled() || !button->isVisible())
            return false;
        button->click();
        return true;
    }

    static void shapeDialog(QDialog* dialog)
    {
        Qt::WindowFlags flags = dialog->windowFlags();
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        flags &= ~Qt::WindowContextHelpButtonHint;
        // A window that grows with its content (the print preview) keeps
        // its minimise and maximise buttons.
        if (!dialog->property(kSizableWindow).toBool())
            flags &= ~(Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
        if (flags != dialog->windowFlags()) {
            // The window exists by now: tell the window system directly
            // instead of recreating it (which would hide it).
            dialog->overrideWindowFlags(flags);
            if (QWindow* window = dialog->windowHandle())
                window->setFlags(flags);
        }
    }

    // Widened when it shows, not held to a minimum: an explicit minimum
    // would stop its layout from widening it later (a list that grows).
    static void widenForTitle(QDialog* dialog)
    {
        // A message box sizes itself; MsgBox widens it for its title.
        if (qobject_cast<QMessageBox*>(dialog))
            return;
        const int needed = QFontMetrics(QApplication::font()).horizontalAdvance(dialog->windowTitle()) + kTitleFrame;
        if (dialog->width() >= needed)
            return;
        if (dialog->maximumWidth() < needed)
            dialog->setFixedWidth(needed);  // a window of fixed size stays fixed
        else
            dialog->resize(needed, dialog->height());
    }
};

} // namespace

QSize FittedClientSize(const QRect& room, const QMargins& frame, const QSize& client, const QSize& minimum)
{
    const int w = qMin(client.width(), qMax(minimum.width(), room.width() - frame.left() - frame.right()));
    const int h = qMin(client.height(), qMax(minimum.height(), room.height() - frame.top() - frame.bottom()));
    return {w, h};
}

QPoint PlacedClientPos(const QRect& room, const QMargins& frame, const QRect& client)
{
    const QRect outer = client.marginsAdded(frame);
    int x = qMin(outer.left(), room.right() + 1 - outer.width());
    int y = qMin(outer.top(), room.bottom() + 1 - outer.height());
    x = qMax(x, room.left());
    y = qMax(y, room.top());
    return client.topLeft() + QPoint(x - outer.left(), y - outer.top());
}

void KeepWindowOnScreen(QWidget* window)
{
    static bool busy = false;
    if (busy || !window || !window->isWindow())
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    busy = true;
    const QRect room = screen->availableGeometry();
    const QRect outer = window->frameGeometry();
    QRect inner = window->geometry();
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    const QSize size = FittedClientSize(room, frame, inner.size(), window->minimumSize());
    if (size != inner.size()) {
        window->resize(size);
        inner.setSize(size);
    }
    const QPoint at = PlacedClientPos(room, frame, inner);
    // move() places the frame, as the window manager is asked to.
    if (at != inner.topLeft())
        window->move(at - QPoint(frame.left(), frame.top()));
    busy = false;
}

void InstallWindowBehaviour()
{
    static WindowBehaviour* behaviour = nullptr;
    if (behaviour || !qApp)
        return;
    behaviour = new WindowBehaviour(qApp);
    qApp->installEventFilter(behaviour);
}

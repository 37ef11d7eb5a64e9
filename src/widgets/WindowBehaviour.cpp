#include "widgets/WindowBehaviour.h"

#include "core/Globals.h"
#include "core/Regional.h"
#include "widgets/ScrolledWindow.h"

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
// How often the frame of a window just shown is looked for: often at first,
// then less often, for as long as the window shows without one.
constexpr int kFrameLookMs = 50;
constexpr int kQuickLooks = 40;
constexpr int kSlowLookMs = 500;
// How long after the frame is known the window manager's moves are still
// taken for the placement: it may yet carry out a request Qt made with an
// old position.
constexpr int kSettleMs = 500;

// The frame as the window system has it now, null while none is known: a
// widget's own copy is renewed only when the window moves or grows, and a
// window manager may frame a window without either; while it reparents the
// window the extents read may be nonsense.
QMargins frameOf(const QWidget* window)
{
    QMargins frame;
    if (const QWindow* handle = window->windowHandle()) {
        frame = handle->frameMargins();
    } else {
        const QRect outer = window->frameGeometry();
        const QRect inner = window->geometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                         outer.bottom() - inner.bottom());
    }
    if (frame.left() < 0 || frame.top() < 0 || frame.right() < 0 || frame.bottom() < 0)
        return {};
    return frame;
}

// Places `window`, its client area at `client`, so that its whole frame lies
// in its screen's available area.
void keepOnScreen(QWidget* window, const QPoint& client)
{
    static bool busy = false;
    if (busy || !window->isWindow())
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    busy = true;
    const QRect room = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    ScrollIfTooBig(window, room, frame);
    const QSize size = FittedClientSize(room, frame, window->size(), window->minimumSize());
    const QRect placed(PlacedClientPos(room, frame, QRect(client, size)), size);
    // The client area is placed: a move by the frame's corner would go by
    // the widget's own copy of the frame, which may be out of date.
    QWindow* handle = window->windowHandle();
    if (placed != window->geometry())
        window->setGeometry(placed);
    else if (handle && placed.topLeft() != handle->position())
        handle->setGeometry(placed);
    busy = false;
}

// As above, the window where the window system has it: a widget that Qt
// placed before its window existed may keep a position its window never
// had, and no event corrects it.
void keepShownOnScreen(QWidget* window)
{
    const QWindow* handle = window->windowHandle();
    keepOnScreen(window, handle ? handle->position() : window->geometry().topLeft());
}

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
                // A number of its own for each show, so that the looks of
                // an earlier show end.
                static int shows = 0;
                window->setProperty(kPlacing, ++shows);
                KeepWindowOnScreen(window);
                lookForFrame(window, shows, 0);
            }
            return false;
        case QEvent::Resize:
            if (auto* window = placedWindow(watched); window && window->isVisible())
                KeepWindowOnScreen(window);
            return false;
        case QEvent::Move:
            // The placement after a show, not the user's later moves.
            if (auto* window = placedWindow(watched); window && placing(window))
                KeepWindowOnScreen(window);
            return false;
        case QEvent::WindowActivate:
            if (auto* window = placedWindow(watched); window && placing(window))
                keepShownOnScreen(window);
            return false;
        default:
            return false;
        }
    }

private:
    // The number of the show whose placement runs, from the show until a
    // while after the window manager has framed the window.
    static constexpr const char* kPlacing = "qevPlacing";

    static bool placing(const QWidget* window)
    {
        return window->property(kPlacing).isValid();
    }

    // No event says when the window manager has framed a window (it may do
    // so without moving it), so it is looked for until it is, however late.
    static void lookForFrame(QWidget* window, int show, int looks)
    {
        const int wait = looks < kQuickLooks ? kFrameLookMs : kSlowLookMs;
        QTimer::singleShot(wait, window, [window, show, looks] {
            if (window->property(kPlacing).toInt() != show || !window->isVisible())
                return;
            if (frameOf(window).isNull()) {
                lookForFrame(window, show, looks + 1);
                return;
            }
            keepShownOnScreen(window);
            QTimer::singleShot(kSettleMs, window, [window, show] {
                if (window->property(kPlacing).toInt() != show)
                    return;
                window->setProperty(kPlacing, QVariant());
                if (window->isVisible())
                    keepShownOnScreen(window);
            });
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
    if (window)
        keepOnScreen(window, window->geometry().topLeft());
}

void InstallWindowBehaviour()
{
    static WindowBehaviour* behaviour = nullptr;
    if (behaviour || !qApp)
        return;
    behaviour = new WindowBehaviour(qApp);
    qApp->installEventFilter(behaviour);
}

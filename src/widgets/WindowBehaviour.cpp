#include "widgets/WindowBehaviour.h"

#include "core/Globals.h"
#include "core/Regional.h"
#include "widgets/ScrolledWindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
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

// Where the program placed a window's client area, from just before the
// window is mapped until the window manager has framed it. Meanwhile the
// window system's reports are not taken for the window's place: while the
// window manager reparents the window they may give the corner where it
// makes its frames, or a size the window had before Qt's last request.
constexpr const char* kPlaced = "qevPlaced";
// The number of the show whose frame is looked for.
constexpr const char* kFrameLook = "qevFrameLook";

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

// The window a dialog opens over, if it shows.
const QWidget* windowUnder(const QWidget* window)
{
    const QWidget* under = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return under && under->isVisible() ? under : nullptr;
}

// The window's frame if it has one, else the one the window manager is
// likely to draw: that of the window under it.
QMargins expectedFrame(const QWidget* window)
{
    const QMargins frame = frameOf(window);
    if (!frame.isNull())
        return frame;
    const QWidget* under = windowUnder(window);
    return under ? frameOf(under) : QMargins();
}

// Places `window`, its client area meant for `client`, so that its whole
// frame lies in its screen's available area; `frame` is null while unknown.
// A window that fits is not moved.
void keepOnScreen(QWidget* window, const QRect& client, const QMargins& frame)
{
    static bool busy = false;
    if (busy || !window->isWindow())
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    busy = true;
    const QRect room = screen->availableGeometry();
    // A window too big for the room gets its content scrollable and a new
    // size, which then stands for the one asked.
    const QSize before = window->size();
    ScrollIfTooBig(window, room, frame);
    const QSize wanted = window->size() != before ? window->size() : client.size();
    const QSize size = FittedClientSize(room, frame, wanted, window->minimumSize());
    const QRect placed(PlacedClientPos(room, frame, QRect(client.topLeft(), size)), size);
    if (window->property(kPlaced).isValid())
        window->setProperty(kPlaced, placed);
    // The client area is placed: a move by the frame's corner would go by
    // the widget's own copy of the frame, which may be out of date.
    QWindow* handle = window->windowHandle();
    if (placed != window->geometry())
        window->setGeometry(placed);
    else if (handle && placed.topLeft() != handle->position())
        handle->setGeometry(placed);
    busy = false;
}

// The client area of a window the program placed centred on the window
// under it, else on its screen's available area, its frame as expected.
QPoint centredClientPos(const QWidget* window, const QMargins& frame)
{
    QRect over;
    if (const QWidget* under = windowUnder(window))
        over = under->geometry().marginsAdded(frameOf(under));
    else if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        over = screen->availableGeometry();
    const QRect outer = QRect(QPoint(), window->size()).marginsAdded(frame);
    const QPoint corner = over.center() - QPoint(outer.width() / 2, outer.height() / 2);
    return corner + QPoint(frame.left(), frame.top());
}

// The room a layout keeps for its window's title.
class TitleRoom : public QSpacerItem {
public:
    explicit TitleRoom(int width)
        : QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed)
    {
    }
};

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
            if (watched->isWindowType()) {
                // Sent just before the window is mapped, after the widget's
                // own show (Qt's centring, a message box sizing itself).
                if (auto* window = placedWindow(QWidget::find(static_cast<QWindow*>(watched)->winId())))
                    placeForMapping(window);
            } else if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow()) {
                settleSize(dialog);
            }
            return false;
        case QEvent::Move:
        case QEvent::Resize:
            // The program's own moves and growth; the window system's
            // reports (the user's moves included) are left as they are.
            if (event->spontaneous())
                return false;
            // Before its window is mapped, it is placed once it has its size.
            if (auto* window = placedWindow(watched); window && window->windowHandle()
                                                      && window->windowHandle()->isVisible())
                keepInPlace(window, event->type() == QEvent::Move);
            return false;
        case QEvent::Hide:
            // A window hidden before it was framed is placed anew when it
            // shows again.
            if (auto* window = placedWindow(watched)) {
                window->setProperty(kPlaced, QVariant());
                window->setProperty(kFrameLook, QVariant());
            }
            return false;
        default:
            return false;
        }
    }

private:
    // Its size settled before Qt centres it and before it is mapped: lists
    // fit their columns as they show, and the layout takes them in now, not
    // after the window manager has placed the window by a smaller size.
    static void settleSize(QDialog* dialog)
    {
        widenForTitle(dialog);
        if (QLayout* layout = dialog->layout())
            layout->activate();
    }

    // Where a window goes, decided once before it is mapped: a dialog not
    // placed by the program is centred on the window under it, by the frame
    // that window has; then kept on the screen. A window the window manager
    // places (no position asked) is left to it.
    static void placeForMapping(QWidget* window)
    {
        const bool positioned = window->testAttribute(Qt::WA_Moved);
        if (!positioned && !qobject_cast<QDialog*>(window))
            return;
        const QMargins frame = expectedFrame(window);
        QRect client = window->geometry();
        if (!positioned)
            client.moveTopLeft(centredClientPos(window, frame));
        window->setProperty(kPlaced, client);
        keepOnScreen(window, client, frame);
        static int shows = 0;
        window->setProperty(kFrameLook, ++shows);
        lookForFrame(window, shows, 0);
    }

    // Kept on the screen when the program moves or grows it. Until it is
    // framed, the place is the one the program gave it, whatever the window
    // system reported meanwhile.
    static void keepInPlace(QWidget* window, bool moved)
    {
        QRect client = window->geometry();
        const QVariant placed = window->property(kPlaced);
        if (placed.isValid()) {
            const QRect meant = placed.toRect();
            client = moved ? QRect(client.topLeft(), meant.size()) : QRect(meant.topLeft(), client.size());
        }
        keepOnScreen(window, client, expectedFrame(window));
    }

    // No event says when the window manager has framed a window (it may do
    // so without moving it), so it is looked for until it is, however late;
    // the window then goes where the program placed it, moved only as far
    // as its real frame needs.
    static void lookForFrame(QWidget* window, int show, int looks)
    {
        const int wait = looks < kQuickLooks ? kFrameLookMs : kSlowLookMs;
        QTimer::singleShot(wait, window, [window, show, looks] {
            if (window->property(kFrameLook).toInt() != show || !window->isVisible())
                return;
            const QMargins frame = frameOf(window);
            if (frame.isNull()) {
                lookForFrame(window, show, looks + 1);
                return;
            }
            const QRect placed = window->property(kPlaced).toRect();
            window->setProperty(kFrameLook, QVariant());
            window->setProperty(kPlaced, QVariant());
            keepOnScreen(window, placed, frame);
        });
    }

    // A window the program places (not a menu, tooltip or the desktop).
    static QWidget* placedWindow(QObject* watched)
    {
        if (!watched || !watched->isWidgetType())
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

    // At least as wide as its title. A window with a layout gets the width
    // from it, as room the layout keeps: a size set from outside would be
    // undone whenever the layout runs again, which may be before or after
    // the window is placed, and an explicit minimum would stop the layout
    // from widening it later (a list that grows).
    static void widenForTitle(QDialog* dialog)
    {
        // A message box sizes itself; MsgBox widens it for its title.
        if (qobject_cast<QMessageBox*>(dialog))
            return;
        const int needed = QFontMetrics(QApplication::font()).horizontalAdvance(dialog->windowTitle()) + kTitleFrame;
        QLayout* layout = dialog->layout();
        const QMargins margins = layout ? layout->contentsMargins() : QMargins();
        const int roomWidth = qMax(0, needed - margins.left() - margins.right());
        if (TitleRoom* room = layout ? titleRoomOf(layout) : nullptr) {
            if (room->sizeHint().width() != roomWidth) {
                room->changeSize(roomWidth, 0, QSizePolicy::Fixed, QSizePolicy::Fixed);
                layout->invalidate();
            }
            return;
        }
        if (dialog->width() >= needed)
            return;
        if (layout && addTitleRoom(layout, roomWidth))
            return;
        if (dialog->maximumWidth() < needed)
            dialog->setFixedWidth(needed);  // a window of fixed size stays fixed
        else
            dialog->resize(needed, dialog->height());
    }

    static TitleRoom* titleRoomOf(QLayout* layout)
    {
        for (int i = 0; i < layout->count(); ++i)
            if (auto* room = dynamic_cast<TitleRoom*>(layout->itemAt(i)))
                return room;
        return nullptr;
    }

    // An empty row of that width across a layout of rows; false for another
    // kind of layout.
    static bool addTitleRoom(QLayout* layout, int width)
    {
        if (auto* grid = qobject_cast<QGridLayout*>(layout)) {
            grid->addItem(new TitleRoom(width), grid->rowCount(), 0, 1, grid->columnCount());
            return true;
        }
        auto* box = qobject_cast<QBoxLayout*>(layout);
        if (!box || (box->direction() != QBoxLayout::TopToBottom && box->direction() != QBoxLayout::BottomToTop))
            return false;
        box->addSpacerItem(new TitleRoom(width));
        return true;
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
        keepOnScreen(window, window->geometry(), expectedFrame(window));
}

void InstallWindowBehaviour()
{
    static WindowBehaviour* behaviour = nullptr;
    if (behaviour || !qApp)
        return;
    behaviour = new WindowBehaviour(qApp);
    qApp->installEventFilter(behaviour);
}

#include "widgets/WindowBehaviour.h"

#include "core/Globals.h"
#include "core/Regional.h"
#include "platform/WindowFrame.h"
#include "widgets/ScrolledWindow.h"

#include <QApplication>
#include <QBoxLayout>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>

// How far the program has got with placing a window, from the show that
// placed it until it is hidden.
struct PlacementState {
    WindowStage stage = WindowStage::None;
    // Where the program last put the client area. The window system's
    // reports are not taken for it: while the window manager reparents the
    // window they may give the corner where it makes its frames, or a size
    // the window had before Qt's last request.
    QRect client;
    // Qt's geometry of the window when the program last placed it or the
    // window system last reported it: what the program changes it from.
    QRect seen;
    // The window manager's frame once it has framed the window, else the
    // one it is expected to draw.
    QMargins frame;
    bool byProgram = false;  // placed by the program, else by the window manager
    bool centred = false;    // centred by the program until it settles
    bool painted = false;    // painted since the show
};
Q_DECLARE_METATYPE(PlacementState)

namespace {

// Room beside a title for the window's icon and close button.
constexpr int kTitleFrame = 160;

constexpr const char* kPlacement = "qevPlacement";

// Set while the program places a window: the moves and growth that sets off
// are its own.
bool gPlacing = false;

PlacementState placementOf(const QWidget* window)
{
    return window->property(kPlacement).value<PlacementState>();
}

void setPlacement(QWidget* window, const PlacementState& placement)
{
    window->setProperty(kPlacement,
                        placement.stage == WindowStage::None ? QVariant() : QVariant::fromValue(placement));
}

// The frames the window manager drew around the program's windows, by kind
// of window: what the next window of a kind is likely to get. Not the frame
// of the window under a dialog: a maximized window has no side borders.
QHash<quint64, QMargins>& framesSeen()
{
    static QHash<quint64, QMargins> seen;
    return seen;
}

// A window of fixed size gets no handle to resize it by.
quint64 kindOf(const QWidget* window)
{
    const bool fixed = window->minimumSize() == window->maximumSize();
    return quint64(window->windowFlags() & (Qt::WindowType_Mask | Qt::FramelessWindowHint)) | (quint64(fixed) << 32);
}

// The window a dialog opens over, if it shows.
const QWidget* windowUnder(const QWidget* window)
{
    const QWidget* under = window->parentWidget() ? window->parentWidget()->window() : nullptr;
    return under && under->isVisible() ? under : nullptr;
}

// The frame a shown window has, or is expected to get; null while unknown.
QMargins frameOf(const QWidget* window)
{
    const PlacementState placement = placementOf(window);
    if (placement.stage != WindowStage::None)
        return placement.frame;
    const WindowFrameState state = FrameStateOf(window->windowHandle());
    return state.framed ? state.frame : QMargins();
}

// The window's frame once the window manager has drawn it, else the one it
// drew around the last window of the kind, else that of the window under it.
QMargins expectedFrame(const QWidget* window)
{
    const PlacementState placement = placementOf(window);
    if (placement.stage == WindowStage::Framed || placement.stage == WindowStage::Settled)
        return placement.frame;
    const auto seen = framesSeen().constFind(kindOf(window));
    if (seen != framesSeen().cend())
        return *seen;
    const QWidget* under = windowUnder(window);
    return under ? frameOf(under) : QMargins();
}

// Where a shown window lies, its frame included: where the program puts it
// until it settles, else where the window system has it.
QRect outerRectOf(const QWidget* window)
{
    const PlacementState placement = placementOf(window);
    if (placement.byProgram
        && (placement.stage == WindowStage::Placed || placement.stage == WindowStage::Framed))
        return placement.client.marginsAdded(placement.frame);
    const WindowFrameState state = FrameStateOf(window->windowHandle());
    if (state.framed && state.client.isValid())
        return state.client.marginsAdded(state.frame);
    return window->geometry().marginsAdded(frameOf(window));
}

// Places `window`, its client area meant for `client`, so that its whole
// frame lies in its screen's available area; `frame` is null while unknown.
// A window that fits is not moved. Gives where the client area went.
QRect keepOnScreen(QWidget* window, const QRect& client, const QMargins& frame)
{
    if (gPlacing || !window->isWindow())
        return client;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return client;
    gPlacing = true;
    const QRect room = screen->availableGeometry();
    // A window too big for the room gets its content scrollable and a new
    // size, which then stands for the one asked.
    const QSize before = window->size();
    ScrollIfTooBig(window, room, frame);
    const QSize wanted = window->size() != before ? window->size() : client.size();
    const QSize size = FittedClientSize(room, frame, wanted, window->minimumSize());
    const QRect placed(PlacedClientPos(room, frame, QRect(client.topLeft(), size)), size);
    // The client area is placed: a move by the frame's corner would go by
    // Qt's copy of the frame, which may be out of date.
    QWindow* handle = window->windowHandle();
    if (placed != window->geometry())
        window->setGeometry(placed);
    else if (handle && placed.topLeft() != handle->position())
        handle->setGeometry(placed);
    gPlacing = false;
    // Its least and greatest size had the last word.
    return window->geometry();
}

// The client area of a window of `size` centred on the window under it,
// else on its screen's available area, its frame as expected.
QPoint centredClientPos(const QWidget* window, const QSize& size, const QMargins& frame)
{
    QRect over;
    if (const QWidget* under = windowUnder(window))
        over = outerRectOf(under);
    else if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
        over = screen->availableGeometry();
    const QRect outer = QRect(QPoint(), size).marginsAdded(frame);
    const QPoint corner = over.center() - QPoint(outer.width() / 2, outer.height() / 2);
    return corner + QPoint(frame.left(), frame.top());
}

// Puts a window the program places where it goes, its client area meant
// for `client`: centred while it has not settled, and whole on the screen
// by the frame it has or is expected to get.
void place(QWidget* window, const QRect& client)
{
    PlacementState placement = placementOf(window);
    QRect placed(client.topLeft(), client.size().expandedTo(window->minimumSize()).boundedTo(window->maximumSize()));
    // Again where that made it scrollable: its size changed, and with it
    // the frame it is likely to get (a window of fixed size gets no handle).
    for (int pass = 0; pass < 2; ++pass) {
        if (placement.stage == WindowStage::Placed)
            placement.frame = expectedFrame(window);
        if (placement.centred)
            placed.moveTopLeft(centredClientPos(window, placed.size(), placement.frame));
        const QSize asked = placed.size();
        const quint64 kind = kindOf(window);
        placed = keepOnScreen(window, placed, placement.frame);
        if (placed.size() == asked && kindOf(window) == kind)
            break;
    }
    placement.client = placed;
    placement.seen = window->geometry();
    // The window system is to show it there before it counts as settled.
    if (placement.stage == WindowStage::Settled)
        placement.stage = WindowStage::Framed;
    setPlacement(window, placement);
}

// Whether `a` lies where `b` does, each side within `slack` pixels.
bool near(const QRect& a, const QRect& b, int slack)
{
    return qAbs(a.left() - b.left()) <= slack && qAbs(a.top() - b.top()) <= slack
           && qAbs(a.right() - b.right()) <= slack && qAbs(a.bottom() - b.bottom()) <= slack;
}

// Moves a window's placement on by what the window system says now: once
// the window manager has framed it, a window the program places is placed
// again by the real frame; it has settled once it has been painted and the
// window system has it where it was put, frame included.
void advance(QWidget* window)
{
    PlacementState placement = placementOf(window);
    if (gPlacing || placement.stage == WindowStage::None || placement.stage == WindowStage::Settled)
        return;
    QWindow* handle = window->windowHandle();
    const WindowFrameState state = FrameStateOf(handle);
    if (state.framed && (placement.stage == WindowStage::Placed || state.frame != placement.frame)) {
        placement.stage = WindowStage::Framed;
        placement.frame = state.frame;
        if (!(handle->windowStates() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
            framesSeen().insert(kindOf(window), state.frame);
        setPlacement(window, placement);
        if (placement.byProgram) {
            place(window, placement.client);
            placement = placementOf(window);
        }
    }
    const QRect meant = placement.byProgram ? placement.client : window->geometry();
    // The window manager's frame window may be bigger than its frame (room
    // for a shadow) but not elsewhere. A scaled window may lie a pixel off
    // where it was put, by Qt's rounding.
    const int slack = handle->devicePixelRatio() == 1.0 ? 0 : 1;
    const QRect outer = meant.marginsAdded(state.frame);
    if (placement.stage == WindowStage::Framed && placement.painted && near(state.client, meant, slack)
        && state.outer.marginsAdded(QMargins(slack, slack, slack, slack)).contains(outer)) {
        placement.stage = WindowStage::Settled;
        placement.centred = false;
        setPlacement(window, placement);
    }
}

// The room a layout keeps for its window's title.
class TitleRoom : public QSpacerItem {
public:
    explicit TitleRoom(int width)
        : QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed)
    {
    }
};

// Sent once a window's paint, and what it set off, is done.
class PaintedEvent : public QEvent {
public:
    explicit PaintedEvent(QWidget* shown) : QEvent(type()), window(shown) {}
    static QEvent::Type type()
    {
        static const auto registered = static_cast<QEvent::Type>(QEvent::registerEventType());
        return registered;
    }
    const QPointer<QWidget> window;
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
                if (auto* window = placedWindow(widgetOf(watched)))
                    placeForMapping(window);
            } else if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow()) {
                settleSize(dialog);
            }
            return false;
        case QEvent::Expose:
            // Qt paints the window as it takes this in. What the paint sets
            // off (a list fitting its columns, the layout growing the
            // window) is posted, ahead of this word of a lower priority.
            if (auto* window = placedWindow(widgetOf(watched)); window && static_cast<QWindow*>(watched)->isExposed())
                QCoreApplication::postEvent(this, new PaintedEvent(window), Qt::LowEventPriority);
            return false;
        case QEvent::Move:
        case QEvent::Resize:
            if (auto* window = placedWindow(watched); window && window->windowHandle()
                                                      && window->windowHandle()->isVisible()) {
                // The window system's reports (the user's moves included)
                // are left as they are: they only tell how far it has got.
                if (event->spontaneous())
                    reported(window);
                else
                    keepInPlace(window, event->type() == QEvent::Move);
            }
            return false;
        case QEvent::Hide:
            // A window is placed anew each time it shows.
            if (auto* window = placedWindow(watched))
                setPlacement(window, {});
            return false;
        default:
            return false;
        }
    }

    void customEvent(QEvent* event) override
    {
        if (event->type() == PaintedEvent::type())
            if (QWidget* window = static_cast<PaintedEvent*>(event)->window)
                painted(window);
    }

    // What the window system reports of a top-level window.
    static void frameChanged(QWindow* handle)
    {
        if (auto* window = placedWindow(QWidget::find(handle->winId())))
            advance(window);
    }

private:
    static QWidget* widgetOf(QObject* watched)
    {
        if (!watched->isWindowType())
            return nullptr;
        auto* handle = static_cast<QWindow*>(watched);
        return handle->handle() ? QWidget::find(handle->winId()) : nullptr;
    }

    // Its size settled before Qt centres it and before it is mapped: lists
    // fit their columns as they show, and the layout takes them in now, not
    // after the window manager has placed the window by a smaller size.
    static void settleSize(QDialog* dialog)
    {
        widenForTitle(dialog);
        if (QLayout* layout = dialog->layout())
            layout->activate();
    }

    // Where a window goes, decided before it is mapped by the frame it is
    // expected to get: a dialog not placed by the program is centred on the
    // window under it; then kept on the screen. A window the window manager
    // places (no position asked) is left to it.
    static void placeForMapping(QWidget* window)
    {
        const bool positioned = window->testAttribute(Qt::WA_Moved);
        const bool dialog = qobject_cast<QDialog*>(window);
        PlacementState placement;
        placement.frame = expectedFrame(window);
        placement.stage = WindowStage::Placed;
        placement.byProgram = positioned || dialog;
        placement.centred = !positioned && dialog;
        placement.client = window->geometry();
        placement.seen = window->geometry();
        setPlacement(window, placement);
        if (placement.byProgram)
            place(window, placement.client);
        advance(window);
    }

    static void painted(QWidget* window)
    {
        PlacementState placement = placementOf(window);
        if (placement.stage == WindowStage::None || placement.painted)
            return;
        placement.painted = true;
        setPlacement(window, placement);
        advance(window);
    }

    static void reported(QWidget* window)
    {
        PlacementState placement = placementOf(window);
        if (placement.stage == WindowStage::None || placement.stage == WindowStage::Settled)
            return;
        placement.seen = window->geometry();
        setPlacement(window, placement);
        advance(window);
    }

    // Kept on the screen when the program moves or grows it, and centred
    // again while it is centred. Until it settles, the part of its place
    // the program did not change is the one it was given, whatever the
    // window system reported meanwhile.
    static void keepInPlace(QWidget* window, bool moved)
    {
        if (gPlacing)
            return;
        PlacementState placement = placementOf(window);
        QRect client = window->geometry();
        if (placement.stage == WindowStage::None) {
            keepOnScreen(window, client, expectedFrame(window));
            return;
        }
        if (placement.byProgram && placement.stage != WindowStage::Settled) {
            if (moved && client.size() == placement.seen.size())
                client.setSize(placement.client.size());
            else if (!moved && client.topLeft() == placement.seen.topLeft())
                client.moveTopLeft(placement.client.topLeft());
        }
        // Placed by the program from now on, where it asked.
        if (moved)
            placement.centred = false;
        placement.byProgram = true;
        setPlacement(window, placement);
        place(window, client);
        advance(window);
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
    if (!window)
        return;
    if (placementOf(window).stage == WindowStage::None) {
        keepOnScreen(window, window->geometry(), expectedFrame(window));
        return;
    }
    place(window, window->geometry());
    advance(window);
}

WindowStage StageOf(const QWidget* window)
{
    return window ? placementOf(window).stage : WindowStage::None;
}

void InstallWindowBehaviour()
{
    static WindowBehaviour* behaviour = nullptr;
    if (behaviour || !qApp)
        return;
    behaviour = new WindowBehaviour(qApp);
    qApp->installEventFilter(behaviour);
    OnWindowFrameChange(&WindowBehaviour::frameChanged);
}

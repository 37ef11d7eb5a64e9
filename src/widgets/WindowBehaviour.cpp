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
#include <QWindow>

namespace {

// Room beside a title for the window's icon and close button.
constexpr int kTitleFrame = 160;

class WindowBehaviour : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            return pressFocusedButton(watched, static_cast<QKeyEvent*>(event));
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
                KeepWindowOnScreen(window);
            }
            return false;
        case QEvent::Resize:
            if (auto* window = placedWindow(watched); window && window->isVisible())
                KeepWindowOnScreen(window);
            return false;
        case QEvent::Move:
            // The window system's own placement after a show, not the
            // user's later moves.
            if (auto* window = placedWindow(watched); window && window->property(kPlacing).toBool()) {
                window->setProperty(kPlacing, QVariant());
                KeepWindowOnScreen(window);
            }
            return false;
        default:
            return false;
        }
    }

private:
    static constexpr const char* kPlacing = "qevPlacing";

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
    QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    const int frameW = frame.width() - inner.width();
    const int frameH = frame.height() - inner.height();
    // Larger than the screen: as large as it has room for (a window cannot
    // be smaller than its minimum).
    const int w = qMin(inner.width(), qMax(window->minimumWidth(), room.width() - frameW));
    const int h = qMin(inner.height(), qMax(window->minimumHeight(), room.height() - frameH));
    if (w != inner.width() || h != inner.height()) {
        window->resize(w, h);
        frame = window->frameGeometry();
    }
    // Then moved in; what still does not fit keeps its top left corner (and
    // with it the title bar and the first buttons) on the screen.
    int x = qMin(frame.left(), room.right() + 1 - frame.width());
    int y = qMin(frame.top(), room.bottom() + 1 - frame.height());
    x = qMax(x, room.left());
    y = qMax(y, room.top());
    if (x != frame.left() || y != frame.top())
        window->move(x, y);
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

/*
 * One shared event filter gives line edits their entry behaviour: Enter becomes a synthetic Tab
 * sent to the focus widget, and gaining focus queues a select-all.
 */
#include "platform/EntryBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace {

class EntryFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = qobject_cast<QLineEdit*>(watched);
        if (!box)
            return false;
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                SendTab();
                // Swallowing Enter keeps it from the box and its dialog, so no default button is
                // pressed.
                return true;
            }
        } else if (event->type() == QEvent::FocusIn) {
            // After the click that gave the focus has placed the cursor.
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
        }
        return false;
    }
};

EntryFilter* filter()
{
    // The filter is owned by qApp, so the first setup call must come after the application object
    // exists.
    static EntryFilter* f = new EntryFilter(qApp);
    return f;
}

} // namespace

void SendTab()
{
    QWidget* w = QApplication::focusWidget();
    if (!w)
        return;
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(w, &tab);
}

void SetupEntryBox(QLineEdit* box)
{
    if (box)
        box->installEventFilter(filter());
}

void SetupEntryBoxes(QWidget* window)
{
    // Covers only the boxes that exist now; one added later needs its own SetupEntryBox call.
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        SetupEntryBox(box);
}

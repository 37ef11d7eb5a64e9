/*
 * Screens key presses before a line edit sees them. A filter object installed on the box takes
 * each KeyPress in eventFilter, lets control keys and shortcuts through, and tests the remaining
 * characters against the rule fixed at set-up. Returning true swallows the key. Text set by code
 * brings no key press and so is not tested.
 */
#include "widgets/KeyFilters.h"

#include "core/Numbers.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class KeyFilterObject : public QObject {
public:
    KeyFilterObject(KeyFilter filter, QObject* parent) : QObject(parent), mFilter(filter) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* box = qobject_cast<QLineEdit*>(watched);
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys without a printable character (Backspace, arrows, Tab,
        // Enter, shortcuts) are left to the box.
        if (!box || text.isEmpty() || text.at(0).unicode() < 32 || text.at(0).unicode() == 127
            || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        for (QChar c : text) {
            // The box has not changed yet, so the rule sees the text before this key. One refused
            // character drops the whole key press.
            if (!accepts(box->text(), c))
                return true;
        }
        return false;
    }

private:
    bool accepts(const QString& text, QChar c) const
    {
        switch (mFilter) {
        case KeyFilter::Digits: return c >= '0' && c <= '9';
        case KeyFilter::DigitsSpace: return (c >= '0' && c <= '9') || c == ' ';
        case KeyFilter::Decimal: return CheckDecimalKey(text, c);
        case KeyFilter::DigitsPoints: return (c >= '0' && c <= '9') || c == '.';
        }
        return false;
    }

    KeyFilter mFilter;
};

} // namespace

void SetKeyFilter(QLineEdit* box, KeyFilter filter)
{
    // The box is the parent and deletes the filter with itself. A second call adds a filter beside
    // the first, and a key must then pass both.
    box->installEventFilter(new KeyFilterObject(filter, box));
}

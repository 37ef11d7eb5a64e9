/*
 * Turns message numbers stored as properties of widgets and actions into visible text.
 * ApplyTexts() visits an object and all its descendants and sets tooltip and caption in the way
 * each type needs; ApplyForm() adds the form font and the entry boxes. Objects without a number
 * keep their text.
 */
#include "widgets/FormHelper.h"

#include "core/Messages.h"
#include "platform/EntryBox.h"
#include "platform/FormFont.h"
#include "platform/WrappedText.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace {

int messageOf(const QObject* o, const char* property)
{
    bool ok = false;
    const int n = o->property(property).toInt(&ok);
    // A property that is missing or not a number gives 0, which the callers take as no message.
    return ok ? n : 0;
}

// The tab widget that shows `page` as one of its tabs, if any.
QTabWidget* tabsOf(QWidget* page)
{
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the grandparent
    // of a page.
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    return stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

// A label laid out to wrap keeps every letter of its lines.
void setLabelText(QLabel* label, const QString& text)
{
    if (label->wordWrap())
        SetWrappingText(label, text);
    else
        label->setText(text);
}

void applyText(QObject* o)
{
    if (const int tip = messageOf(o, kTipMsgProperty)) {
        if (auto* w = qobject_cast<QWidget*>(o))
            w->setToolTip(AppMessage(tip));
        else if (auto* a = qobject_cast<QAction*>(o))
            a->setToolTip(AppMessage(tip));
    }
    const int n = messageOf(o, kMsgProperty);
    if (!n)
        return;
    const QString text = AppMessage(n);
    // The specific types are tried first: buttons, labels, group boxes and menus are widgets too,
    // and the QWidget branch would set a window title on them.
    if (auto* b = qobject_cast<QAbstractButton*>(o))
        b->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(o))
        setLabelText(l, text);
    else if (auto* g = qobject_cast<QGroupBox*>(o))
        g->setTitle(text);
    else if (auto* m = qobject_cast<QMenu*>(o))
        m->setTitle(text);
    else if (auto* a = qobject_cast<QAction*>(o))
        a->setText(text);
    else if (auto* w = qobject_cast<QWidget*>(o)) {
        if (w->isWindow())
            w->setWindowTitle(text);
        else if (QTabWidget* tabs = tabsOf(w))
            tabs->setTabText(tabs->indexOf(w), text);
        else
            w->setWindowTitle(text);
    }
}

} // namespace

void ApplyTexts(QObject* root)
{
    applyText(root);
    for (QObject* o : root->findChildren<QObject*>())
        applyText(o);
}

void ApplyForm(QWidget* window)
{
    ApplyTexts(window);
    SetFormFont(window);
    SetupEntryBoxes(window);
}

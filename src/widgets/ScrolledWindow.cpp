#include "widgets/ScrolledWindow.h"

#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

// The client size at which `content` shows without scrolling, scroll bars
// added where `room` is too small for it.
QSize withBars(QSize content, const QSize& room, int bar)
{
    bool down = false;
    bool across = false;
    for (int pass = 0; pass < 2; ++pass) {
        if (!down && content.height() > room.height()) {
            down = true;
            content.rwidth() += bar;
        }
        if (!across && content.width() > room.width()) {
            across = true;
            content.rheight() += bar;
        }
    }
    return content;
}

// Where a view `room` long, now at `seen`, goes along one axis to show a
// part at `start`, `length` long, with `margin` around it where there is
// room: as little way as it can; of a part longer than the view, its
// leading edge (the far end when `backward`).
int viewStart(int start, int length, int seen, int room, int margin, bool backward)
{
    if (length > room)
        return backward ? start + length - room : start;
    if (length + 2 * margin <= room) {
        start -= margin;
        length += 2 * margin;
    }
    if (start < seen)
        return start;
    if (start + length > seen + room)
        return start + length - room;
    return seen;
}

// Wherever the focus goes in the content (Tab, a page turned, a refused
// entry given the focus back), the view follows it; a click leaves the view
// where the user has it. Qt's own following of Tab scrolls the wrong way in
// a right-to-left window.
class WindowScrollArea : public QScrollArea {
public:
    explicit WindowScrollArea(QWidget* parent) : QScrollArea(parent)
    {
        setObjectName(kWindowScrollName);
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);
        setWidgetResizable(true);
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            if (now && widget() && widget()->isAncestorOf(now) && QGuiApplication::mouseButtons() == Qt::NoButton)
                showFocus(now);
        });
    }

    // The arrow keys on a tab bar choose the tab beside.
    void followTabs()
    {
        for (QTabBar* bar : widget()->findChildren<QTabBar*>())
            connect(bar, &QTabBar::currentChanged, this, [this, bar] {
                if (bar->hasFocus())
                    showFocus(bar);
            });
    }

protected:
    bool focusNextPrevChild(bool next) override { return QWidget::focusNextPrevChild(next); }

private:
    // Qt's margin around a control it scrolls to.
    static constexpr int kMargin = 50;

    // The chosen tab of a tab bar, the text cursor of a box, else the whole
    // control.
    void showFocus(QWidget* focus)
    {
        QRect part = focus->rect();
        if (auto* bar = qobject_cast<QTabBar*>(focus)) {
            part = bar->tabRect(bar->currentIndex());
        } else {
            const QRect cursor = focus->inputMethodQuery(Qt::ImCursorRectangle).toRect();
            if (cursor != focus->QWidget::inputMethodQuery(Qt::ImCursorRectangle).toRect())
                part = cursor;
        }
        const QRect at(focus->mapTo(widget(), part.topLeft()), part.size());
        const QRect seen(-widget()->pos(), viewport()->size());
        const int left = viewStart(at.left(), at.width(), seen.left(), seen.width(), kMargin, isRightToLeft());
        // A right-to-left bar counts from the right.
        horizontalScrollBar()->setValue(isRightToLeft() ? horizontalScrollBar()->maximum() - left : left);
        verticalScrollBar()->setValue(viewStart(at.top(), at.height(), seen.top(), seen.height(), kMargin, false));
    }
};

void scroll(QDialog* dialog, const QSize& room)
{
    const QSize least = dialog->minimumSize();
    const QSize most = dialog->maximumSize();
    const QSize size = dialog->size().expandedTo(least);

    // A control moved loses the focus: the one the dialog gave it to gets it
    // back.
    const QPointer<QWidget> focus = dialog->focusWidget();
    // Made inside the dialog's window and moved into the scroll area whole,
    // so the controls keep their place in the focus order.
    auto* content = new QWidget(dialog);
    content->setObjectName("windowContent");
    if (QLayout* layout = dialog->layout()) {
        // Takes the layout with the controls it arranges; its size rules
        // (a fixed size, a least size) now hold the content.
        content->setLayout(layout);
    } else {
        content->setMinimumSize(least);
        content->setMaximumSize(most);
    }
    for (QWidget* child : dialog->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child != content && !child->isWindow() && !qobject_cast<QSizeGrip*>(child))
            child->setParent(content);
    }
    content->resize(size);

    dialog->setMinimumSize(0, 0);
    auto* area = new WindowScrollArea(dialog);
    area->setWidget(content);
    area->followTabs();
    auto* frame = new QVBoxLayout(dialog);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(area);
    area->show();
    if (focus && focus != dialog)
        focus->setFocus();

    const QSize full = withBars(size, room, dialog->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area));
    // A window of fixed size grows no further than its whole content.
    dialog->setMaximumSize(most.width() < QWIDGETSIZE_MAX ? full.width() : QWIDGETSIZE_MAX,
                           most.height() < QWIDGETSIZE_MAX ? full.height() : QWIDGETSIZE_MAX);
    dialog->resize(full.boundedTo(room));
}

} // namespace

void ScrollIfTooBig(QWidget* window, const QRect& room, const QMargins& frame)
{
    auto* dialog = qobject_cast<QDialog*>(window);
    // A message box sets its own size whenever its text changes.
    if (!dialog || qobject_cast<QMessageBox*>(dialog)
        || dialog->findChild<QScrollArea*>(kWindowScrollName, Qt::FindDirectChildrenOnly))
        return;
    const QSize space = room.size().shrunkBy(frame);
    const QSize least = dialog->minimumSize();
    if (least.width() > space.width() || least.height() > space.height())
        scroll(dialog, space);
}

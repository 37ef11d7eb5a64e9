/*
 * Sets up and fills list views, and gives windows a common way to report failures, refused entries
 * and finished exports. SetUpListView attaches a ColumnFitter to a list; changes in the list's
 * model start its timer, and the timeout or the list's show event runs FitListColumns. That
 * function sizes the columns and then sets the list's minimum width, through which the layout
 * learns how much room to give. Guarded turns a thrown QevError into a log entry, a message and a
 * false result, so callers must test the result before going on.
 */
#include "widgets/WidgetHelpers.h"

#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "core/Regional.h"
#include "platform/DocumentOpener.h"
#include "platform/MsgBox.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>

QTreeWidget* MakeListView(QWidget* parent, const QStringList& headers)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName("ListView1");
    SetUpListView(list, headers);
    return list;
}

namespace {
// Fits a list's columns once after a burst of changes, not once per row
// added; and at once when the list shows with a fit pending, so that its
// window opens at the size it keeps rather than growing after it is placed.
class ColumnFitter : public QObject {
public:
    // The list is the fitter's parent and deletes it, so mList stays valid for as long as the
    // timer can fire.
    explicit ColumnFitter(QTreeView* list)
        : QObject(list), mList(list)
    {
        mLater.setSingleShot(true);
        // An interval of 0 fires once control is back in the event loop. Starting a running timer
        // only restarts it, so 100 rows added in one go cause one fit.
        mLater.setInterval(0);
        connect(&mLater, &QTimer::timeout, this, [this] { FitListColumns(mList); });
        list->installEventFilter(this);
    }
    void later() { mLater.start(); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && mLater.isActive()) {
            mLater.stop();
            FitListColumns(mList);
        }
        // The event is only watched; returning true would keep it from the list.
        return false;
    }

private:
    QTreeView* mList;
    QTimer mLater;
};
} // namespace

void SetUpListView(QTreeWidget* list, const QStringList& headers)
{
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    list->setHeaderLabels(headers);
    // The last column takes what the window has left.
    list->header()->setStretchLastSection(true);
    auto* fitter = new ColumnFitter(list);
    QAbstractItemModel* model = list->model();
    auto later = [fitter] { fitter->later(); };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, fitter, later);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, fitter, later);
    QObject::connect(model, &QAbstractItemModel::modelReset, fitter, later);
    QObject::connect(model, &QAbstractItemModel::dataChanged, fitter, later);
    QObject::connect(model, &QAbstractItemModel::headerDataChanged, fitter, later);
    // The headers were set before the connections were made, so the first fit has to be asked for
    // here.
    fitter->later();
}

void FitListColumns(QTreeView* list)
{
    QHeaderView* header = list->header();
    const int columns = header->count();
    // The stretched last column would report the width it was given.
    const bool stretch = header->stretchLastSection();
    header->setStretchLastSection(false);
    for (int c = 0; c < columns; ++c)
        list->resizeColumnToContents(c);
    // Room for the vertical scroll bar is counted even while none shows, so its appearance does
    // not squeeze the columns. Columns of 120 and 80, a frame of 1 and a bar of 16 give 218.
    int wanted = 2 * list->frameWidth() + list->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < columns; ++c)
        wanted += header->isSectionHidden(c) ? 0 : header->sectionSize(c);
    header->setStretchLastSection(stretch);
    // Ask the layout for room for every column, within the screen.
    const QScreen* screen = list->screen() ? list->screen() : QGuiApplication::primaryScreen();
    const int room = screen ? screen->availableGeometry().width() * 9 / 10 : wanted;
    const int others = list->window() != list ? std::max(0, list->window()->width() - list->width()) : 0;
    // `others` is what the window needs beside the list. On a screen 1000 wide, `room` is 900; a
    // window of 500 around a list of 300 leaves the list at most 700. The floor of 100 holds even
    // when that limit is smaller or negative.
    list->setMinimumWidth(std::max(100, std::min(wanted, room - others)));
}

QTreeWidgetItem* AddListRow(QTreeWidget* list, const QStringList& texts)
{
    // Constructing the item with the list as parent appends it as the last top-level row and hands
    // it to the list to delete.
    auto* row = new QTreeWidgetItem(list, texts);
    return row;
}

void SetRowTexts(QTreeWidgetItem* row, const QStringList& texts, int firstColumn)
{
    // Only the columns given a text change: two texts from column 1 write columns 1 and 2 and
    // leave the others alone.
    for (int i = 0; i < texts.size(); ++i)
        row->setText(firstColumn + i, texts[i]);
}

QTreeWidgetItem* SelectedRow(QTreeWidget* list)
{
    const QList<QTreeWidgetItem*> rows = list->selectedItems();
    return rows.isEmpty() ? nullptr : rows.first();
}

QPushButton* MakeButton(QWidget* parent, const char* name, int message)
{
    auto* b = new QPushButton(GetMessage(message), parent);
    b->setObjectName(name);
    // A push button in a dialog is auto-default unless told otherwise, and Enter could then press
    // it.
    b->setAutoDefault(false);
    return b;
}

void ShowExportDone(QWidget* window, const QString& path, const QString& title)
{
    const bool opened = OpenDocument(path);
    QString text = GetMessage(MSG_EXCEL_EXPORT_DONE) + "\n\n" + AppMessage(MSG_FILE_SAVED_AS).arg(ShownPath(path, CatalogueLanguage()));
    if (!opened)
        text += "\n\n" + AppMessage(MSG_FILE_NOT_OPENED);
    MsgBox::Info(window, text, title);
}

bool Guarded(QWidget* window, const char* location, const std::function<void()>& step)
{
    // Only QevError is caught; another exception type passes through to the caller. The error is
    // logged before the message box opens, so the entry does not wait for the user to close it.
    try {
        step();
        return true;
    } catch (const QevError& e) {
        LogError(location, e);
        MsgBox::Critical(window, e.description(), GetMessage(MSG_BOX_TITLE));
        return false;
    }
}

void RefuseEntry(QWidget* dialog, const QString& message, const QString& title, const QString& boxName)
{
    MsgBox::Info(dialog, message, title);
    // The focus moves after the message has closed. Only a QLineEdit is looked for, so with
    // another kind of control, or an unknown name, the message is all that happens.
    if (auto* box = dialog->findChild<QLineEdit*>(boxName)) {
        box->setFocus();
        box->selectAll();
    }
}

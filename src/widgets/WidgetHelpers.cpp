#include "widgets/WidgetHelpers.h"

#include "core/ErrorLog.h"
#include "core/Messages.h"
#include "platform/DocumentOpener.h"
#include "platform/MsgBox.h"

#include <QDir>

#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

QTreeWidget* MakeListView(QWidget* parent, const QStringList& headers)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName("ListView1");
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setAllColumnsShowFocus(true);
    list->setHeaderLabels(headers);
    list->header()->setStretchLastSection(false);
    return list;
}

QTreeWidgetItem* AddListRow(QTreeWidget* list, const QStringList& texts)
{
    auto* row = new QTreeWidgetItem(list, texts);
    return row;
}

void SetRowTexts(QTreeWidgetItem* row, const QStringList& texts, int firstColumn)
{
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
    b->setAutoDefault(false);
    return b;
}

void ShowExportDone(QWidget* window, const QString& path, const QString& title)
{
    const bool opened = OpenDocument(path);
    QString text = GetMessage(MSG_EXCEL_EXPORT_DONE) + "\n\n" + AppMessage(MSG_FILE_SAVED_AS).arg(QDir::toNativeSeparators(path));
    if (!opened)
        text += "\n\n" + AppMessage(MSG_FILE_NOT_OPENED);
    MsgBox::Info(window, text, title);
}

bool Guarded(QWidget* window, const char* location, const std::function<void()>& step)
{
    try {
        step();
        return true;
    } catch (const QevError& e) {
        LogError(location, e);
        MsgBox::Critical(window, e.description(), GetMessage(MSG_BOX_TITLE));
        return false;
    }
}

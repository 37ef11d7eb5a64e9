// Keyed list rows: filling a list and refilling the rows of one record.
#include "widgets/RowList.h"

#include "widgets/WidgetHelpers.h"

#include <QTreeWidget>

QVector<ListRow> KeyedByFirstCell(const QVector<QStringList>& rows)
{
    QVector<ListRow> keyed;
    // value(0) gives an empty key for a row without cells, where indexing would be out of range.
    for (const QStringList& r : rows)
        keyed.append({r.value(0), r});
    return keyed;
}

QString RowKey(const QTreeWidgetItem* row)
{
    return row ? row->data(0, Qt::UserRole).toString() : QString();
}

QTreeWidgetItem* AddKeyedRow(QTreeWidget* list, const ListRow& row)
{
    QTreeWidgetItem* item = AddListRow(list, row.cells);
    item->setData(0, Qt::UserRole, row.key);
    return item;
}

void FillRows(QTreeWidget* list, const QVector<ListRow>& rows)
{
    list->clear();
    for (const ListRow& r : rows)
        AddKeyedRow(list, r);
}

void RefillRows(QTreeWidget* list, const QString& key, const QVector<ListRow>& rows)
{
    // The matching items are gathered before anything is added or deleted, since either would
    // shift the indexes being walked.
    QList<QTreeWidgetItem*> shown;
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (RowKey(list->topLevelItem(i)) == key)
            shown.append(list->topLevelItem(i));
    QTreeWidgetItem* first = nullptr;
    for (int i = 0; i < rows.size(); ++i) {
        // With one row shown and three wanted, the first is reused in place and two are added at
        // the end of the list. A reused item keeps its stored key, so `rows` should carry `key`
        // too.
        QTreeWidgetItem* item = i < shown.size() ? shown[i] : AddKeyedRow(list, rows[i]);
        SetRowTexts(item, rows[i].cells);
        if (!first)
            first = item;
    }
    // Deleting an item also takes it out of its tree.
    for (int i = rows.size(); i < shown.size(); ++i)
        delete shown[i];
    if (first)
        list->setCurrentItem(first);
}

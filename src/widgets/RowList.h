#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

class QTreeWidget;
class QTreeWidgetItem;

// List rows that carry the key of their record, and the one way a list is
// filled and a changed record's rows are brought up to date.

struct ListRow {
    QString key;
    QStringList cells;
};

// Rows whose key is their first cell.
QVector<ListRow> KeyedByFirstCell(const QVector<QStringList>& rows);

QString RowKey(const QTreeWidgetItem* row);
QTreeWidgetItem* AddKeyedRow(QTreeWidget* list, const ListRow& row);
// Empties the list and fills it with `rows`.
void FillRows(QTreeWidget* list, const QVector<ListRow>& rows);
// Brings the rows of `key` to `rows` (the record's rows as the list fills
// them): changes those shown, adds the missing, drops the rest (all of them
// when the record is gone) and selects the first.
void RefillRows(QTreeWidget* list, const QString& key, const QVector<ListRow>& rows);

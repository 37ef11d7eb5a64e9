#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeView;
class QTreeWidgetItem;
class QWidget;

// Small builders shared by the item windows.

// A list in report view: one row per record, columns with these headers.
// Its columns fit their contents and headers whenever rows change (and
// before the list first shows), and the list asks for the width that shows
// them all (up to what the screen has).
QTreeWidget* MakeListView(QWidget* parent, const QStringList& headers);
// The same for a list a .ui file made.
void SetUpListView(QTreeWidget* list, const QStringList& headers);
// Fits the columns now (the list does it by itself after its rows change).
void FitListColumns(QTreeView* list);
QTreeWidgetItem* AddListRow(QTreeWidget* list, const QStringList& texts);
void SetRowTexts(QTreeWidgetItem* row, const QStringList& texts, int firstColumn = 0);
// The selected row, or nullptr.
QTreeWidgetItem* SelectedRow(QTreeWidget* list);
QPushButton* MakeButton(QWidget* parent, const char* name, int message);

// Hands a finished export to the desktop and says where the file is (the
// desktop's opener reports success as soon as it starts, so always).
void ShowExportDone(QWidget* window, const QString& path, const QString& title);

// An editor's refusal: the message, then the focus on the entry box named
// `boxName` with its text selected, ready to be typed over.
void RefuseEntry(QWidget* dialog, const QString& message, const QString& title, const QString& boxName);

// Runs a step of a window; a failed statement is logged under `location`
// and shown, and the window stays usable. False after a failure.
bool Guarded(QWidget* window, const char* location, const std::function<void()>& step);

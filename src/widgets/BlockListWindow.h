#pragma once
#include <QDialog>
#include <QStringList>
#include <QVector>

class QTreeWidget;
class RecordEditor;

// A list window over a table that travels to the register as one block:
// a caption label, the list, and Read / Send / Delete / Add / Modify / Exit.
// Departments and cashiers differ only in their columns, editor and texts.
class BlockListWindow : public QDialog {
    Q_OBJECT
public:
    void FillList();
    // Refills the row of `key` (column 0) from the table through the same
    // texts FillList shows: adds it when new, drops it when gone, selects it.
    // Editors hand back the key they saved, and the list calls this.
    void RefillRow(const QString& key);
    void EnableControls(bool enabled);
    QTreeWidget* list() const { return mList; }

    virtual void cmdAdd_Click() = 0;
    virtual void cmdModify_Click() = 0;
    void cmdDelete_Click();
    void cmdUpload_Click();
    void cmdDownload_Click();

    void reject() override;

protected:
    struct Setup {
        const char* name;        // window object name
        int caption;             // window caption
        int label;               // text above the list
        int noSelection;         // Delete without a selected row
        int confirmDelete;       // the delete question
        int blockCode;           // block of the table on the register
        QStringList headers;
        int width;
    };
    explicit BlockListWindow(const Setup& setup, QWidget* parent);
    // Shows an editor; the rows of every record it saves are refilled.
    void openEditor(RecordEditor& editor);
    // Derived constructors call this last: it reads the table.
    void finishSetup();

    virtual QVector<QStringList> listRows() = 0;
    // The texts of one record's row, empty when it is gone; by default the
    // row of `key` among listRows().
    virtual QStringList listRow(const QString& key);
    virtual void deleteRecord(int id) = 0;
    // Runs when Send is pressed, before the block goes (a warning, say).
    virtual void beforeSend() {}
    // "frmDepart_cmdAdd_Click" and the like, for the error log.
    QByteArray location(const char* procedure) const;

    QTreeWidget* mList;

private:
    Setup mSetup;
    QList<QWidget*> mControls;
};

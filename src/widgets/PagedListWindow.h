#pragma once
#include "widgets/RowList.h"

#include <QDialog>
#include <QMessageBox>
#include <functional>
#include <memory>

class ProgressFrame;
class QPushButton;
class QTreeWidget;
class RecordEditor;

// A list window over a table that travels to the register in pages: the
// list with its progress frame, Add / Modify / Delete, Read / Send and the
// refill of what an editor saved. The members, promotions, bundles and PLU
// items differ in their rows, editor, layout and texts.
class PagedListWindow : public QDialog {
    Q_OBJECT
public:
    virtual void FillList();
    // Refills the rows of one record from the table through the texts the
    // list is filled with: adds them when new, drops them when gone.
    void RefillRow(const QString& key);
    void EnableControls(bool enabled);
    QTreeWidget* listView() const { return mList; }
    ProgressFrame* progressFrame() const { return mFrame; }

    void cmdAdd_Click();
    void cmdModify_Click();
    void cmdDelete_Click();
    void cmdUpload_Click();
    void cmdDownload_Click();

    void reject() override;

protected:
    struct Setup {
        const char* name;              // window object name
        int modifyNoSelection;         // Modify without a row: message, 0 for none
        int deleteNoSelection;         // Delete without a row: message, 0 for none
        QMessageBox::Icon deleteIcon;  // of the delete question
        bool sayDeleted;               // "deleted" after a delete
    };
    PagedListWindow(QWidget* parent, const Setup& setup);
    // Derived constructors call this once the list, its frame and the
    // controls a transfer disables exist.
    void setParts(QTreeWidget* list, ProgressFrame* frame, const QList<QWidget*>& controls);
    // One of the buttons every such window has (cmdUpload, cmdDownload,
    // cmdAdd, cmdModify, cmdDelete, cmdExit), connected to its click.
    QPushButton* standardButton(const char* name);
    // A code-built window: an optional heading, the list with the progress
    // frame over its middle, the buttons in one row (a gap after the first
    // `gapAfter` of them when not 0); then setParts.
    void layOut(QWidget* heading, QTreeWidget* list, ProgressFrame* frame, const QList<QPushButton*>& buttons,
                int gapAfter);

    virtual QVector<ListRow> listRows() = 0;
    // The rows of one record as listRows() gives them; none when gone.
    virtual QVector<ListRow> recordRows(const QString& key) = 0;
    virtual void deleteRecord(const QString& key) = 0;
    // An editor that adds (false) or changes a record (true; it is opened
    // on the selected row's key).
    virtual std::unique_ptr<RecordEditor> makeEditor(bool edit) = 0;

    // Delete all: asks, runs `step`, refills the list and says so.
    void deleteAll(const std::function<void()>& step);
    // A spreadsheet export shown on the progress frame; `write` writes the
    // file and reports its progress, and returns the file's path.
    void exportWorkbook(const std::function<QString(const std::function<void(int, int)>&)>& write);
    // "frmMember_cmdDelete_Click" and the like, for the error log.
    QByteArray location(const char* procedure) const;

private:
    void showEditor(RecordEditor& editor);

    Setup mSetup;
    QTreeWidget* mList = nullptr;
    ProgressFrame* mFrame = nullptr;
    QList<QWidget*> mControls;
};

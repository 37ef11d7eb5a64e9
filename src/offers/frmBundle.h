#pragma once
#include "offers/Bundles.h"
#include "widgets/PagedListWindow.h"
#include "widgets/RecordEditor.h"

#include "ui_frmBundle_S.h"

// The bundles (set menus): list, editor, delete, the spreadsheet export and
// the page transfers with the register.
class frmBundle : public PagedListWindow {
    Q_OBJECT
public:
    explicit frmBundle(QWidget* parent = nullptr);

    void cmdExcel_Click();

protected:
    QVector<ListRow> listRows() override;
    QVector<ListRow> recordRows(const QString& key) override;
    void deleteRecord(const QString& key) override;
    std::unique_ptr<RecordEditor> makeEditor(bool edit) override;
};

// The bundle editor; `mEdit` false adds a bundle, true changes the bundle
// opened.
class frmBundle_S : public RecordEditor, public Ui::frmBundle_S {
    Q_OBJECT
public:
    frmBundle_S(QWidget* parent, bool edit);

    Ui::frmBundle_S* ui() { return this; }

protected:
    bool loadRecord(const QString& key) override;
    Refusal checkForm() override;
    Refusal writeRecord(int* changed) override;
    void sayGoneAtOpen() override;

private:
    QLineEdit* codeBox(int k) const;
    QLineEdit* quantityBox(int k) const;
    BundleRecord mRecord;
};

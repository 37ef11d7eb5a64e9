#pragma once
#include "offers/Promotions.h"
#include "widgets/PagedListWindow.h"
#include "widgets/RecordEditor.h"

#include "ui_frmPromotion_S.h"

class QTreeWidgetItem;

// The promotions: list, editor, delete, delete all and the page transfers
// with the register.
class frmPromotion : public PagedListWindow {
    Q_OBJECT
public:
    explicit frmPromotion(QWidget* parent = nullptr);
    // The key (the address) a list row keeps.
    static int AddressOf(const QTreeWidgetItem* row);

    void cmdDelAll_Click();

protected:
    QVector<ListRow> listRows() override;
    QVector<ListRow> recordRows(const QString& key) override;
    void deleteRecord(const QString& key) override;
    std::unique_ptr<RecordEditor> makeEditor(bool edit) override;
};

// The promotion editor; `mEdit` false adds promotions, true changes the one
// at `mAddress` (the one opened).
class frmPromotion_S : public RecordEditor, public Ui::frmPromotion_S {
    Q_OBJECT
public:
    frmPromotion_S(QWidget* parent, bool edit);

    int mAddress = 0;
    Ui::frmPromotion_S* ui() { return this; }

protected:
    bool loadRecord(const QString& key) override;
    Refusal checkForm() override;
    Refusal writeRecord(int* changed) override;
    bool nextRecord() override;

private:
    PromotionRecord mRecord;
};

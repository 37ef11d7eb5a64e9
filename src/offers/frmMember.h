#pragma once
#include "offers/Members.h"
#include "widgets/PagedListWindow.h"
#include "widgets/RecordEditor.h"

#include "ui_frmMember_S.h"

// The members: list, editor, delete and the page transfers with the register.
class frmMember : public PagedListWindow {
    Q_OBJECT
public:
    explicit frmMember(QWidget* parent = nullptr);

protected:
    QVector<ListRow> listRows() override;
    QVector<ListRow> recordRows(const QString& key) override;
    void deleteRecord(const QString& key) override;
    std::unique_ptr<RecordEditor> makeEditor(bool edit) override;
};

// The member editor; `mEdit` false adds members, true changes the member
// opened (every stored member of its number).
class frmMember_S : public RecordEditor, public Ui::frmMember_S {
    Q_OBJECT
public:
    frmMember_S(QWidget* parent, bool edit);

protected:
    bool loadRecord(const QString& key) override;
    Refusal checkForm() override;
    Refusal writeRecord(int* changed) override;
    bool nextRecord() override;

private:
    MemberForm mForm;
};

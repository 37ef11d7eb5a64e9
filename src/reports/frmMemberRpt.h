#pragma once
#include "reports/MemberListing.h"

#include <QDialog>

#include <memory>

namespace Ui {
class frmMemberRpt;
}

// The member list, all members or those above a score, previewed or
// exported.
class frmMemberRpt : public QDialog {
    Q_OBJECT
public:
    explicit frmMemberRpt(QWidget* parent = nullptr);
    ~frmMemberRpt() override;

    MemberFilter filter() const;
    void cmdPrint_Click();
    void cmdExport_Click();

private:
    std::unique_ptr<Ui::frmMemberRpt> ui;
};

// The member list's document: the filter line at the left under the title.
ReportDocument MemberListDocument(const ListingReport& report);

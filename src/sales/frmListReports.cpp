/*
 * Sets up four listing windows on top of ListingReportWindow, two without any selection and two
 * with a time range and one entry box. Each constructor hands the base a filled Setup, and the
 * overrides supply the report and, for the ranged windows, a check of the entry. The builders read
 * the entry text afresh, so no parsed value is kept between check and report.
 */
#include "sales/frmListReports.h"

#include "core/Messages.h"
#include "platform/MsgBox.h"
#include "sales/DepartmentPluRecords.h"
#include "sales/PluListings.h"

#include <QLineEdit>

namespace {

ListingReportWindow::Setup plain(const char* name, int caption, const char* exportName)
{
    ListingReportWindow::Setup s;
    s.objectName = QString::fromLatin1(name);
    s.caption = GetMessage(caption);
    s.exportName = QString::fromLatin1(exportName);
    return s;
}

ListingReportWindow::Setup ranged(const char* name, const QString& caption, const char* entry,
                                  const QString& entryLabel, KeyFilter filter, const char* exportName)
{
    ListingReportWindow::Setup s;
    s.objectName = QString::fromLatin1(name);
    s.caption = caption;
    s.range = true;
    // The same string goes to refuse() as the box to look for, so a renamed entry must be changed
    // in both places.
    s.entryName = QString::fromLatin1(entry);
    s.entryLabel = entryLabel;
    s.entryFilter = filter;
    s.exportName = QString::fromLatin1(exportName);
    return s;
}

// Points at the entry box after its message.
bool refuse(QWidget* w, const char* box, int message)
{
    MsgBox::Info(w, AppMessage(message), GetMessage(MSG_BOX_TITLE));
    if (auto* e = w->findChild<QLineEdit*>(QString::fromLatin1(box))) {
        e->setFocus();
        e->selectAll();
    }
    // The constant false lets a check end in `valid || refuse(...)`: the message appears just when
    // the left side fails, and the whole check is then false.
    return false;
}

} // namespace

// The focus order of the buttons as the windows always had it.
static void tabOrder(QWidget* w, const char* a, const char* b, const char* c)
{
    auto* first = w->findChild<QWidget*>(QString::fromLatin1(a));
    auto* second = w->findChild<QWidget*>(QString::fromLatin1(b));
    auto* third = w->findChild<QWidget*>(QString::fromLatin1(c));
    // The pairs go front to back, since setTabOrder moves its second widget behind its first;
    // linking the later pair first would tear it apart again.
    QWidget::setTabOrder(first, second);
    QWidget::setTabOrder(second, third);
    first->setFocus();
}

frmRpt6::frmRpt6(QWidget* parent)
    : ListingReportWindow(parent, plain("frmRpt6", MSG_REPORT_PLU_LIST, "PLU_list"))
{
    tabOrder(this, "cmdExport", "cmdExit", "cmdFind");
}

ListingReport frmRpt6::buildReport()
{
    return PluListReport();
}

frmRpt7::frmRpt7(QWidget* parent)
    : ListingReportWindow(parent, plain("frmRpt7", 111101, "Out_of_stock"))
{
    tabOrder(this, "cmdFind", "cmdExit", "cmdExport");
}

ListingReport frmRpt7::buildReport()
{
    return OutOfStockReport();
}

frmRpt2::frmRpt2(QWidget* parent)
    : ListingReportWindow(parent, ranged("frmRpt2", DepartmentRecordsCaption(), "txtDepartId",
                                         GetMessage(MSG_DEPARTMENT), KeyFilter::Digits, "Department_records"))
{
}

bool frmRpt2::checkSelection()
{
    int depart = 0;
    return ParseDepartmentBox(entryText(), &depart) || refuse(this, "txtDepartId", MSG_ENTER_DEPARTMENT);
}

ListingReport frmRpt2::buildReport()
{
    int depart = 0;
    // The parse result is not looked at here: the number counts on checkSelection() having
    // accepted the same text.
    ParseDepartmentBox(entryText(), &depart);
    return DepartmentRecordsReport(rangeStartText(), rangeEndText(), depart, entryText().trimmed());
}

frmRpt3::frmRpt3(QWidget* parent)
    : ListingReportWindow(parent, ranged("frmRpt3", GetMessage(MSG_REPORT_PLU_RECORDS), "txtPLUId",
                                         QStringLiteral("PLU ID"), KeyFilter::DigitsSpace, "PLU_records"))
{
}

bool frmRpt3::checkSelection()
{
    return !entryText().isEmpty() || refuse(this, "txtPLUId", MSG_ENTER_PLU_CODE);
}

ListingReport frmRpt3::buildReport()
{
    return PluRecordsReport(rangeStartText(), rangeEndText(), entryText());
}

/*
 * Supplies the windows that build a report over a time range. RangeReportWindow hands its name,
 * caption and export name to ListingReportWindow and keeps a Build function; buildReport checks
 * the range and calls it. Each derived window adds little more than its texts and a function that
 * computes the figures and formats them, passing the same range to both steps.
 */
#include "reports/frmReports.h"

#include "core/Errors.h"
#include "core/Messages.h"
#include "reports/JournalListings.h"
#include "reports/SummaryReports.h"

RangeReportWindow::RangeReportWindow(QWidget* parent, const char* name, int caption, const char* exportName,
                                     Build build)
    : ListingReportWindow(parent,
                          [&] {
                              // The setup is made by a lambda called on the spot, because the base
                              // class is constructed before mBuild. For the same reason
                              // buildReport must not be needed while the base constructor runs.
                              Setup s;
                              s.objectName = QString::fromLatin1(name);
                              s.caption = GetMessage(caption);
                              s.range = true;
                              s.exportName = QString::fromLatin1(exportName);
                              return s;
                          }())
    , mBuild(std::move(build))
{
}

ReportRange RangeReportWindow::range() const
{
    return {rangeStartText(), rangeEndText()};
}

ListingReport RangeReportWindow::buildReport()
{
    // The range is read once, so the range that was checked is the one the report uses, even if
    // the pickers change later.
    const ReportRange r = range();
    // The pickers give whole dates and times; anything else is refused
    // rather than compared as text.
    if (!IsValidRange(r))
        throw QevError(0, RangeLine(r, "  "));
    return mBuild(r);
}

frmRpt5::frmRpt5(QWidget* parent)
    : RangeReportWindow(parent, "frmRpt5", MSG_REPORT_REFUND_RECORDS, "refunds",
                        [](const ReportRange& r) { return RefundRecordsOutput(RefundRecords(r), r); })
{
}

frmRpt4::frmRpt4(QWidget* parent)
    : RangeReportWindow(parent, "frmRpt4", MSG_REPORT_ALL_RECORDS, "sales_records",
                        [](const ReportRange& r) { return AllRecordsOutput(AllRecords(r), r); })
{
}

frmRpt1::frmRpt1(QWidget* parent)
    : RangeReportWindow(parent, "frmRpt1", MSG_REPORT_SALES_SUMMARY, "sales_summary",
                        [](const ReportRange& r) { return SalesSummaryOutput(SalesSummaryOf(r), r); })
{
}

// Replaces the base layout with the one for label and figure rows; the rows themselves still come
// from buildReport.
ReportDocument frmRpt1::buildDocument(const ListingReport& report)
{
    return SalesSummaryDocument(report);
}

frmRpt9::frmRpt9(QWidget* parent)
    : RangeReportWindow(parent, "frmRpt9", MSG_REPORT_CASHIER_SUMMARY, "cashier_summary",
                        [](const ReportRange& r) { return CashierReportOutput(CashierReportOf(r), r); })
{
}

frmRpt8::frmRpt8(QWidget* parent)
    : RangeReportWindow(parent, "frmRpt8", MSG_REPORT_DEPARTMENT, "department_report",
                        [](const ReportRange& r) { return DepartmentReportOutput(DepartmentReport(r), r); })
{
}

frmRpt12::frmRpt12(QWidget* parent)
    : RangeReportWindow(parent, "frmRpt12", MSG_REPORT_DEPARTMENT_SUMMARY, "department_summary",
                        [](const ReportRange& r) { return DepartmentSummaryOutput(DepartmentSummary(r), r); })
{
}

frmRpt11::frmRpt11(QWidget* parent)
    : RangeReportWindow(parent, "frmRpt11", MSG_REPORT_PLU_SUMMARY, "plu_summary",
                        [](const ReportRange& r) { return PluSummaryOutput(PluSummaryOf(r), r); })
{
}

// This build writes as well as reads: BuildTop25 refills rpt_top25plu each time the report is
// built, so its rows belong to the latest range.
frmRpt10::frmRpt10(QWidget* parent)
    : RangeReportWindow(parent, "frmRpt10", MSG_REPORT_TOP25_PLU, "top25_plu",
                        [](const ReportRange& r) { return Top25Output(BuildTop25(r), r); })
{
}

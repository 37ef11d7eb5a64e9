/*
 * Shows the member list chosen by the two radio buttons and the score box, as a print preview or
 * as a workbook. Both commands take the filter once, run MemberList with it and pass the rows to
 * MemberListOutput, so preview and export come from the same ListingReport. They part after that:
 * printing lays the report out with MemberListDocument, export writes it with
 * ExportListingWorkbook.
 */
#include "reports/frmMemberRpt.h"
#include "ui_frmMemberRpt.h"

#include "core/Messages.h"
#include "platform/MsgBox.h"
#include "widgets/FormHelper.h"
#include "widgets/KeyFilters.h"
#include "widgets/WidgetHelpers.h"
#include "widgets/frmPrint.h"

frmMemberRpt::frmMemberRpt(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmMemberRpt>())
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    SetKeyFilter(ui->txtScore, KeyFilter::Digits);
    // Reads the state of Option2 rather than the signal's argument, so it gives the right result
    // whichever of the two buttons reports its change first.
    auto follow = [this] { ui->txtScore->setEnabled(ui->Option2->isChecked()); };
    connect(ui->optAll, &QRadioButton::toggled, this, follow);
    connect(ui->Option2, &QRadioButton::toggled, this, follow);
    connect(ui->cmdPrint, &QPushButton::clicked, this, &frmMemberRpt::cmdPrint_Click);
    connect(ui->cmdExport, &QPushButton::clicked, this, &frmMemberRpt::cmdExport_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyForm(this);
}

frmMemberRpt::~frmMemberRpt() = default;

// The score text is passed on even when all members are chosen; the flag tells the two cases
// apart.
MemberFilter frmMemberRpt::filter() const
{
    return {ui->optAll->isChecked(), ui->txtScore->text()};
}

ReportDocument MemberListDocument(const ListingReport& report)
{
    ReportDocument doc = ReportDocument::WithTitle(report.title);
    doc.addParagraph(report.rangeLine, 11, false, Qt::AlignLeft);
    doc.addParagraph(QString());
    QVector<ReportColumn> columns;
    for (const ListingColumn& c : report.columns)
        columns.append({c.header, c.widthTwips, c.align});
    // The cells of each row must stand in the order of these columns, since they are matched by
    // position alone. The shown text is printed, not the value meant for the workbook.
    ReportTable& table = doc.addTable(columns);
    for (const QVector<ListingCell>& row : report.rows) {
        QStringList cells;
        for (const ListingCell& c : row)
            cells << c.shown;
        table.addRow(cells);
    }
    doc.addParagraph(QString());
    return doc;
}

void frmMemberRpt::cmdPrint_Click()
{
    ReportDocument doc;
    // One copy serves both the query and the report's filter line, so the two cannot disagree.
    const MemberFilter f = filter();
    if (!Guarded(this, "frmMemberRpt_PrintReport", [&] { doc = MemberListDocument(MemberListOutput(MemberList(f), f)); }))
        return;
    // An empty list is no failure here: the preview shows the header alone.
    ShowReportPreview(this, doc);
}

void frmMemberRpt::cmdExport_Click()
{
    QString path;
    const MemberFilter f = filter();
    // The path is filled only when the guarded work succeeds; on failure the method leaves before
    // announcing an export.
    if (!Guarded(this, "frmMemberRpt_ExportExcel",
                 [&] { path = ExportListingWorkbook(MemberListOutput(MemberList(f), f), "members"); }))
        return;
    ShowExportDone(this, path, GetMessage(MSG_BOX_TITLE));
}

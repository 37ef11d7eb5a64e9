/*
 * Turns one shared form into several report dialogs and sends their rows to a preview or a
 * workbook. The constructor deletes the controls the set-up does not ask for and leaves their
 * member pointers null, which is how the accessors and setRange recognise the variant. Query and
 * Export take the same path, checkSelection and then the derived class's buildReport inside
 * Guarded, so each click builds the rows anew.
 */
#include "widgets/ListingReportWindow.h"

#include "core/Messages.h"
#include "platform/MsgBox.h"
#include "widgets/FormHelper.h"
#include "widgets/WidgetHelpers.h"
#include "widgets/frmPrint.h"

#include "ui_ListingReportWindow.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>

namespace {

QString dateTimeText(const QDate& d, const QTime& t)
{
    // Every field is padded with zeros (month 3 gives 03, seven o'clock gives 07), so comparing
    // two such texts also compares their times.
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

ListingReportWindow::ListingReportWindow(QWidget* parent, const Setup& setup)
    : QDialog(parent)
    , mSetup(setup)
    , ui(std::make_unique<Ui::ListingReportWindow>())
{
    ui->setupUi(this);
    setObjectName(setup.objectName);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    mLayout = ui->top;

    // One form for every kind: what a window does not have goes.
    if (setup.range) {
        // These members are set only in this branch. Other methods test them for null and must not
        // reach for the ui pointers, which dangle once a control is deleted.
        mStartDate = ui->dtpStartDate_0;
        mStartTime = ui->dtpStartDate_1;
        mEndDate = ui->dtpEndDate_0;
        mEndTime = ui->dtpEndDate_1;
        for (QDateEdit* d : {mStartDate, mEndDate}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        }
        for (QTimeEdit* t : {mStartTime, mEndTime})
            t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        if (!setup.entryName.isEmpty()) {
            ui->Label2->setText(setup.entryLabel);
            mEntry = ui->txtEntry;
            mEntry->setObjectName(setup.entryName);
            SetKeyFilter(mEntry, setup.entryFilter);
        } else {
            delete ui->Label2;
            delete ui->txtEntry;
        }
        const QDate today = QDate::currentDate();
        setRange(QDateTime(today, QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59)));
    } else {
        // The list type is spelled out because the pointers have different classes and no common
        // type would be deduced.
        for (QWidget* w : std::initializer_list<QWidget*>{ui->dtpStartDate_0, ui->dtpStartDate_1, ui->Label4,
                                                          ui->dtpEndDate_0, ui->dtpEndDate_1, ui->Label2,
                                                          ui->txtEntry})
            delete w;
        if (setup.noteMessage) {
            // The start label becomes the note above the buttons.
            QLabel* note = ui->Label1;
            // Only the number is stored here. ApplyForm below looks up the text, so the property
            // must be set before that call.
            note->setProperty(kMsgProperty, setup.noteMessage);
            note->setWordWrap(true);
            QFont f = note->font();
            f.setBold(true);
            note->setFont(f);
            note->setMinimumSize(300, 110);
            note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        } else {
            delete ui->Label1;
        }
    }

    connect(ui->cmdFind, &QPushButton::clicked, this, &ListingReportWindow::cmdFind_Click);
    connect(ui->cmdExport, &QPushButton::clicked, this, &ListingReportWindow::cmdExport_Click);
    connect(ui->cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    // Must follow the deletions and the note's property, and come before the widths, because a
    // button's size hint depends on its final text and font.
    ApplyForm(this);
    for (QPushButton* b : {ui->cmdFind, ui->cmdExport, ui->cmdExit})
        b->setMinimumWidth(qMax(90, b->sizeHint().width() + 12));
    // Set after ApplyForm, which also handles captions, so that the caption from the set-up is the
    // one that stays.
    setWindowTitle(setup.caption);
}

// Defined here because unique_ptr needs the complete Ui class to delete it, and the header only
// declares that class.
ListingReportWindow::~ListingReportWindow() = default;

QString ListingReportWindow::rangeStartText() const
{
    return mStartDate ? dateTimeText(mStartDate->date(), mStartTime->time()) : QString();
}

QString ListingReportWindow::rangeEndText() const
{
    return mEndDate ? dateTimeText(mEndDate->date(), mEndTime->time()) : QString();
}

QString ListingReportWindow::entryText() const
{
    return mEntry ? mEntry->text() : QString();
}

void ListingReportWindow::setRange(const QDateTime& start, const QDateTime& end)
{
    if (!mStartDate)
        return;
    mStartDate->setDate(start.date());
    mStartTime->setTime(start.time());
    mEndDate->setDate(end.date());
    mEndTime->setTime(end.time());
}

void ListingReportWindow::cmdFind_Click()
{
    if (!checkSelection())
        return;
    ListingReport report;
    ReportDocument doc;
    // Rows and document are both made under the guard, and nothing is previewed if either step
    // fails.
    const bool built = Guarded(this, qPrintable(objectName() + "_PrintReport"), [&] {
        report = buildReport();
        doc = buildDocument(report);
    });
    if (!built)
        return;
    // An empty report is announced but still previewed.
    if (report.rows.isEmpty())
        MsgBox::Info(this, GetMessage(MSG_NO_DATA), GetMessage(MSG_BOX_TITLE));
    ShowReportPreview(this, doc);
}

void ListingReportWindow::cmdExport_Click()
{
    if (!checkSelection())
        return;
    QString path;
    const bool written = Guarded(this, qPrintable(objectName() + "_ExportExcel"), [&] {
        const ListingReport report = buildReport();
        path = ExportListingWorkbook(report, mSetup.exportName.isEmpty() ? objectName() : mSetup.exportName);
    });
    if (written)
        ShowExportDone(this, path, GetMessage(MSG_BOX_TITLE));
}

#include "widgets/ListingReportWindow.h"

#include "core/Messages.h"
#include "platform/DocumentOpener.h"
#include "platform/MsgBox.h"
#include "widgets/FormHelper.h"
#include "widgets/WidgetHelpers.h"
#include "widgets/frmPrint.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

QLabel* label(QWidget* parent, const char* name, int msg)
{
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    if (msg)
        l->setProperty(kMsgProperty, msg);
    return l;
}

QString dateTimeText(const QDate& d, const QTime& t)
{
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
}

} // namespace

ListingReportWindow::ListingReportWindow(QWidget* parent, const Setup& setup)
    : QDialog(parent)
    , mSetup(setup)
{
    setObjectName(setup.objectName);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* top = new QVBoxLayout(this);

    if (setup.range) {
        auto* grid = new QGridLayout;
        mStartDate = new QDateEdit(this);
        mStartDate->setObjectName("dtpStartDate_0");
        mStartTime = new QTimeEdit(this);
        mStartTime->setObjectName("dtpStartDate_1");
        mEndDate = new QDateEdit(this);
        mEndDate->setObjectName("dtpEndDate_0");
        mEndTime = new QTimeEdit(this);
        mEndTime->setObjectName("dtpEndDate_1");
        for (QDateEdit* d : {mStartDate, mEndDate}) {
            d->setCalendarPopup(true);
            d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        }
        for (QTimeEdit* t : {mStartTime, mEndTime})
            t->setDisplayFormat(QStringLiteral("HH:mm:ss"));
        grid->addWidget(label(this, "Label1", MSG_START_TIME), 0, 0);
        grid->addWidget(mStartDate, 0, 1);
        grid->addWidget(mStartTime, 0, 2);
        grid->addWidget(label(this, "Label4", MSG_END_TIME), 1, 0);
        grid->addWidget(mEndDate, 1, 1);
        grid->addWidget(mEndTime, 1, 2);
        if (!setup.entryName.isEmpty()) {
            QLabel* l = label(this, "Label2", 0);
            l->setText(setup.entryLabel);
            mEntry = new QLineEdit(QStringLiteral("0"), this);
            mEntry->setObjectName(setup.entryName);
            SetKeyFilter(mEntry, setup.entryFilter);
            grid->addWidget(l, 2, 0);
            grid->addWidget(mEntry, 2, 1);
        }
        top->addLayout(grid);
        const QDate today = QDate::currentDate();
        setRange(QDateTime(today, QTime(0, 0, 0)), QDateTime(today, QTime(23, 59, 59)));
    } else {
        QLabel* note = label(this, "Label1", setup.noteMessage);
        note->setWordWrap(true);
        QFont f = note->font();
        f.setBold(true);
        note->setFont(f);
        note->setMinimumSize(300, 110);
        note->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        top->addWidget(note);
    }
    top->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    QPushButton* find = MakeButton(this, "cmdFind", MSG_QUERY);
    QPushButton* exportButton = MakeButton(this, "cmdExport", MSG_EXPORT);
    QPushButton* exitButton = MakeButton(this, "cmdExit", MSG_QUIT);
    for (QPushButton* b : {find, exportButton, exitButton}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    top->addLayout(buttons);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(find, &QPushButton::clicked, this, &ListingReportWindow::cmdFind_Click);
    connect(exportButton, &QPushButton::clicked, this, &ListingReportWindow::cmdExport_Click);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);

    ApplyForm(this);
    for (QPushButton* b : {find, exportButton, exitButton})
        b->setMinimumWidth(qMax(90, b->sizeHint().width() + 12));
    setWindowTitle(setup.caption);
}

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
    const bool built = Guarded(this, qPrintable(objectName() + "_PrintReport"), [&] {
        report = buildReport();
        doc = buildDocument(report);
    });
    if (!built)
        return;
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
    if (!written)
        return;
    OpenDocument(path);
    MsgBox::Info(this, GetMessage(MSG_EXCEL_EXPORT_DONE) + QLatin1Char('\n') + path, GetMessage(MSG_BOX_TITLE));
}

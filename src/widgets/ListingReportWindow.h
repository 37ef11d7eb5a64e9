#pragma once
#include "platform/ListingReport.h"
#include "widgets/KeyFilters.h"

#include <QDateTime>
#include <QDialog>

#include <memory>

class QBoxLayout;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTimeEdit;
namespace Ui {
class ListingReportWindow;
}

// The frame of the listing report windows (laid out in
// ListingReportWindow.ui): a note or a time range (with an optional entry
// box), and Query, Export and Exit. Query previews the report, Export writes
// the same rows into a new workbook and opens it.
class ListingReportWindow : public QDialog {
    Q_OBJECT
public:
    struct Setup {
        QString objectName;
        QString caption;
        int noteMessage = 111199;       // the note above the buttons, without a range; 0: none
        bool range = false;             // start and end pickers, today 00:00:00 to 23:59:59
        QString entryName;              // an entry box under the range ("txtDepartId")
        QString entryLabel;             // its label, Label2
        KeyFilter entryFilter = KeyFilter::Digits;
        QString exportName;             // base of the workbook's file name
    };

    ListingReportWindow(QWidget* parent, const Setup& setup);
    ~ListingReportWindow() override;

    // The range as "yyyy-MM-dd HH:mm:ss", as queries bind it.
    QString rangeStartText() const;
    QString rangeEndText() const;
    QString entryText() const;
    void setRange(const QDateTime& start, const QDateTime& end);

    void cmdFind_Click();
    void cmdExport_Click();

protected:
    // The window's column of rows: a window with controls of its own puts
    // them in above the buttons (insertWidget / insertLayout at 0).
    QBoxLayout* formLayout() const { return mLayout; }
    // The report's rows; may throw QevError (shown and logged).
    virtual ListingReport buildReport() = 0;
    // False (after its own message) when the selection cannot run.
    virtual bool checkSelection() { return true; }
    virtual ReportDocument buildDocument(const ListingReport& report) { return ListingDocument(report); }

private:
    Setup mSetup;
    std::unique_ptr<Ui::ListingReportWindow> ui;
    QDateEdit* mStartDate = nullptr;
    QTimeEdit* mStartTime = nullptr;
    QDateEdit* mEndDate = nullptr;
    QTimeEdit* mEndTime = nullptr;
    QLineEdit* mEntry = nullptr;
    QBoxLayout* mLayout = nullptr;
};

#pragma once
#include "platform/PrintRange.h"
#include "platform/ReportDocument.h"

#include <QDialog>
#include <QPrinter>
#include <QVector>
#include <memory>

class QLabel;
class QLineEdit;
class QRadioButton;
class QToolBar;
class ReportPages;
class ReportPreview;

// Shows a report in the preview window and waits until the user closes it.
void ShowReportPreview(QWidget* parent, const ReportDocument& document);

// The print-range dialog: a page range, or the odd or the even pages.
class frmPrintSet : public QDialog {
    Q_OBJECT
public:
    frmPrintSet(QWidget* parent, int pageCount, QPrinter* printer);
    // Cancelled unless left by OK.
    PrintChoice choice() const { return mChoice; }

private:
    void accept() override;
    void printerSetup();

    int mPageCount;
    QPrinter* mPrinter;
    PrintChoice mChoice;
    QRadioButton* mOption[3] = {};
    QLineEdit* mPageNo[2] = {};
};

// The print-preview window: pages through one document, prints it by page
// range or odd/even pages, and saves it as PDF.
class frmPrint : public QDialog {
    Q_OBJECT
public:
    frmPrint(QWidget* parent, const ReportDocument& document);
    frmPrint(QWidget* parent, std::shared_ptr<const ReportPages> pages);
    ~frmPrint() override;

    ReportPreview* preview() const { return mPreview; }
    QPrinter* printer() { return &mPrinter; }
    // The pages handed to the printer by the last print, for the record.
    QVector<int> lastPrinted() const { return mLastPrinted; }

    void print();
    void savePdf();

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    void fitToSheet();
    void printerSetup();

    QPrinter mPrinter;
    ReportPreview* mPreview = nullptr;
    QToolBar* mToolbar = nullptr;
    QLabel* mPageLabel = nullptr;
    QVector<int> mLastPrinted;
};

// The listing report windows: Query previews, Export writes and opens a
// workbook, the entry boxes are checked before the selection runs.

#include "core/Database.h"
#include "core/Messages.h"
#include "core/Regional.h"
#include "platform/DocumentOpener.h"
#include "platform/ReportDocument.h"
#include "platform/ReportPreview.h"
#include "platform/ReportRenderer.h"
#include "platform/Spreadsheet.h"
#include "sales/DepartmentPluRecords.h"
#include "sales/PluListings.h"
#include "sales/frmListReports.h"
#include "support/MsgRecorder.h"
#include "support/PaintedText.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"
#include "widgets/frmPrint.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QTimer>
#include <QtTest>

namespace {

// The document that the next preview shows; empty when none was shown.
struct PreviewSpy {
    // Build the spy before the click that opens the preview, and keep it alive until that click
    // returns, because the callback writes through this. The document is copied while the dialog
    // exists, so it can be checked after the dialog is gone. A failed QVERIFY leaves only the
    // lambda; shown then stays false and the test's own check fails.
    PreviewSpy()
    {
        onNextDialog([this](QDialog* d) {
            auto* preview = qobject_cast<frmPrint*>(d);
            QVERIFY(preview);
            shown = true;
            doc = preview->preview()->pages()->document();
            pages = preview->preview()->pageCount();
        });
    }
    bool shown = false;
    ReportDocument doc;
    int pages = 0;
};

// Noon today lies inside the range a record window starts with, so a test need not touch the
// pickers. Each line is a plain sale of quantity 1 without tax.
void addLineToday(int bill, int depart, const QString& plu, double price)
{
    db::Exec("INSERT INTO plurecord (billnumber, pluid, pluname, unitprice, price, quantity, time, operation, "
             "depart, departname, taxvalue, cashier, opentable, sid) "
             "VALUES (?, ?, 'n', 0, ?, 1, ?, 0, ?, 'd', 0, 1, 0, 0)",
             {bill, plu, price, QDate::currentDate().toString("yyyy-MM-dd") + " 12:00:00", depart});
}

} // namespace

class TstReportWindows : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        mEnv.reset(new TestEnv);
        // Takes the place of opening the workbook: the path is noted and the export is told that
        // it worked, so no other program starts during the tests.
        DocumentOpener::SetHandler([this](const QString& path) {
            mOpened << path;
            return true;
        });
    }
    // One test object serves all the tests, so the list has to be emptied or the next test would
    // count old exports. The handler refers to this object and is removed here as well.
    void cleanup()
    {
        for (const QString& f : mOpened)
            QFile::remove(f);
        mOpened.clear();
        DocumentOpener::SetHandler({});
        mEnv.reset();
    }

    void emptyQueryStillPreviews();
    void exportWritesAndOpens();
    void recordWindowsStartOnToday();
    void boxesAreChecked();
    void departmentQuery();
    void formOfEachKind();
    void noteKeepsEveryLetter_data();
    void noteKeepsEveryLetter();

private:
    std::unique_ptr<TestEnv> mEnv;
    // The paths handed to the opener, in order. The list also tells cleanup which files to delete.
    QStringList mOpened;
};

// A query without rows gives a notice and still opens the preview: one page with the title, the
// footer date and a table of six columns and no rows.
void TstReportWindows::emptyQueryStillPreviews()
{
    MsgRecorder rec;
    frmRpt7 w;
    QCOMPARE(w.windowTitle(), GetMessage(111101));
    QCOMPARE(child<QPushButton>(&w, "cmdFind")->text(), GetMessage(MSG_QUERY));
    PreviewSpy spy;
    click(&w, "cmdFind");
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(rec.asked[0].text, GetMessage(MSG_NO_DATA));
    QCOMPARE(rec.asked[0].icon, QMessageBox::Information);
    QVERIFY(spy.shown);
    QCOMPARE(spy.pages, 1);
    QCOMPARE(spy.doc.paragraphs().first().text, GetMessage(MSG_REPORT_OUT_OF_STOCK));
    QCOMPARE(spy.doc.table(0).rowCount(), 0);
    QCOMPARE(spy.doc.table(0).columnCount(), 6);
    QCOMPARE(spy.doc.footer().left, RegionalDate(QDate::currentDate(), ReportDateFormat()));
}

// The message must name the file in the platform's own path form, hence toNativeSeparators. In the
// sheet, row 3 is the first item after title, blank row and headers.
void TstReportWindows::exportWritesAndOpens()
{
    MsgRecorder rec;
    db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, sid) "
             "VALUES ('12', 'Tea', 1, 2.5, 2, 1, 3, 4, 0, 0)");
    frmRpt6 w;
    click(&w, "cmdExport");
    QCOMPARE(mOpened.size(), 1);
    QCOMPARE(rec.asked.size(), 1);
    QVERIFY(rec.lastText().startsWith(GetMessage(MSG_EXCEL_EXPORT_DONE)));
    QVERIFY(rec.lastText().contains(QDir::toNativeSeparators(mOpened.first())));
    QVERIFY(mOpened.first().startsWith(ExportFolder()));
    const SheetData s = ReadFirstSheet(mOpened.first());
    QCOMPARE(s.text(0, 0), GetMessage(MSG_REPORT_PLU_LIST));
    QCOMPARE(s.text(3, 1), QString("Tea"));
    QCOMPARE(s.cell(3, 3).number, 2.5);
    // A second export makes a second file.
    click(&w, "cmdExport");
    QCOMPARE(mOpened.size(), 2);
    QVERIFY(mOpened[0] != mOpened[1]);
}

void TstReportWindows::recordWindowsStartOnToday()
{
    frmRpt2 w;
    // The title text has a place for the department. The window has none to put there yet, so the
    // placeholder is removed.
    QCOMPARE(w.windowTitle(), GetMessage(MSG_REPORT_DEPARTMENT_RECORDS).remove("%1"));
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    QCOMPARE(w.rangeStartText(), today + " 00:00:00");
    QCOMPARE(w.rangeEndText(), today + " 23:59:59");
    QCOMPARE(child<QLineEdit>(&w, "txtDepartId")->text(), QString("0"));
    // The seconds matter: an end of 23:59:00 would drop the sales of the day's last minute.
    QCOMPARE(child<QTimeEdit>(&w, "dtpEndDate_1")->time(), QTime(23, 59, 59));
    frmRpt3 p;
    QCOMPARE(p.windowTitle(), GetMessage(MSG_REPORT_PLU_RECORDS));
    QCOMPARE(child<QLabel>(&p, "Label2")->text(), QString("PLU ID"));
}

void TstReportWindows::boxesAreChecked()
{
    MsgRecorder rec;
    frmRpt2 w;
    QLineEdit* box = child<QLineEdit>(&w, "txtDepartId");
    box->clear();
    QTest::keyClicks(box, "a 1b");
    // The department box takes digits only and drops the blank too. The PLU box below keeps
    // blanks, so "1 x2" becomes "1 2".
    QCOMPARE(box->text(), QString("1"));
    box->clear();
    bool previewed = false;
    // Should a preview open by mistake, its event loop runs this timer, which notes the dialog and
    // closes it. The test then fails instead of hanging.
    QTimer::singleShot(0, [&] {
        if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            previewed = true;
            d->reject();
        }
    });
    click(&w, "cmdFind");
    click(&w, "cmdExport");
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.asked[0].text, AppMessage(MSG_ENTER_DEPARTMENT));
    QVERIFY(!previewed);
    QVERIFY(mOpened.isEmpty());
    // Lets the timer run out if it has not fired, so that it cannot act on a dialog opened later
    // or write to previewed after the test has ended.
    QApplication::processEvents();

    frmRpt3 p;
    QLineEdit* code = child<QLineEdit>(&p, "txtPLUId");
    code->clear();
    QTest::keyClicks(code, "1 x2");
    QCOMPARE(code->text(), QString("1 2"));
    code->clear();
    click(&p, "cmdFind");
    QCOMPARE(rec.lastText(), AppMessage(MSG_ENTER_PLU_CODE));
}

// Only the line of department 3 may appear, although both lines lie in the range. With a row found
// there is no notice before the preview.
void TstReportWindows::departmentQuery()
{
    MsgRecorder rec;
    addLineToday(5, 3, "9", 2.5);
    addLineToday(6, 4, "9", 1);
    frmRpt2 w;
    child<QLineEdit>(&w, "txtDepartId")->setText("3");
    PreviewSpy spy;
    click(&w, "cmdFind");
    QVERIFY(rec.asked.isEmpty());
    QVERIFY(spy.shown);
    QCOMPARE(spy.doc.paragraphs().first().text, DepartmentRecordsTitle("3"));
    QCOMPARE(spy.doc.table(0).rowCount(), 1);
    QCOMPARE(spy.doc.table(0).rows.first().at(7), QString("2.50"));
    QVERIFY(spy.doc.landscape());
}

void TstReportWindows::formOfEachKind()
{
    // One form for every listing window: a note window keeps only its note
    // and buttons, a range window its pickers, labels and entry box.
    frmRpt6 note;
    QCOMPARE(ShownText(child<QLabel>(&note, "Label1")), GetMessage(111199));
    QVERIFY(note.findChildren<QDateTimeEdit*>().isEmpty());
    QVERIFY(note.findChildren<QLineEdit*>().isEmpty());
    QVERIFY(!note.findChild<QLabel*>("Label4"));
    QCOMPARE(child<QPushButton>(&note, "cmdExport")->text(), GetMessage(MSG_EXPORT));
    QCOMPARE(child<QPushButton>(&note, "cmdExit")->text(), GetMessage(MSG_QUIT));
    frmRpt2 ranged;
    QCOMPARE(child<QLabel>(&ranged, "Label1")->text(), GetMessage(MSG_START_TIME));
    QCOMPARE(child<QLabel>(&ranged, "Label4")->text(), GetMessage(MSG_END_TIME));
    QCOMPARE(child<QLabel>(&ranged, "Label2")->text(), GetMessage(MSG_DEPARTMENT));
    // QDateEdit and QTimeEdit both derive from QDateTimeEdit, so a date and a time for each end of
    // the range count as 4.
    QCOMPARE(ranged.findChildren<QDateTimeEdit*>().size(), 4);
    // The date and time editors contain line edits of their own. Looking at direct children only
    // leaves the entry box.
    QCOMPARE(ranged.findChildren<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    QVERIFY(child<QDateEdit>(&ranged, "dtpStartDate_0")->calendarPopup());
    QVERIFY(!ranged.findChild<QLineEdit*>("txtEntry"));
}

void TstReportWindows::noteKeepsEveryLetter_data()
{
    AddLanguageRows();
}

// The listing note is as wide as its window, which its fonts decide; at no
// width a wrapped line loses its last letter.
void TstReportWindows::noteKeepsEveryLetter()
{
    QFETCH(int, lang);
    // Set before the window is built, so that its captions come out in the language under test.
    InLanguage shown(lang);
    frmRpt6 w;
    // The label gets its real width only once the window is laid out, and the wrapping depends on
    // that width.
    w.show();
    auto* note = child<QLabel>(&w, "Label1");
    QCOMPARE(ShownText(note), GetMessage(111199));
    const QString loss = FirstLetterLoss(note, note, GetMessage(111199));
    QVERIFY2(loss.isEmpty(), qPrintable(loss));
}

QTEST_MAIN(TstReportWindows)
#include "tst_reportwindows.moc"

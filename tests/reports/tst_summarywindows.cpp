// The report windows over the shared journal: each opens on today's range,
// previews its document (the empty-result message where it has one) and
// exports its workbook; the member list's filter; the main window's entries.

#include "app/Windows.h"
#include "JournalFixture.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Regional.h"
#include "core/Messages.h"
#include "platform/DocumentOpener.h"
#include "platform/ReportDocument.h"
#include "platform/ReportPreview.h"
#include "platform/ReportRenderer.h"
#include "platform/Spreadsheet.h"
#include "platform/WindowRegistry.h"
#include "reports/frmMemberRpt.h"
#include "reports/frmReports.h"
#include "support/MsgRecorder.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"
#include "widgets/frmPrint.h"

#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimeEdit>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Catches the next dialog through onNextDialog and copies out its document and page count, so a
// test can examine them after the click that opened it has returned. It must be built before that
// click and stay alive through it, since the callback writes through the captured this pointer.
struct PreviewSpy {
    PreviewSpy()
    {
        onNextDialog([this](QDialog* d) {
            auto* preview = qobject_cast<frmPrint*>(d);
            // A failed QVERIFY leaves only this lambda, not the test function. shown then stays
            // false, which is why the tests check spy.shown themselves.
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

// Maps a data row's name to its window type behind the common base, so one test body serves all
// eight windows. A name that matches nothing falls through to frmRpt12; the objectName comparison
// in opensOnToday would expose such a slip.
std::unique_ptr<RangeReportWindow> makeWindow(const QString& name)
{
    if (name == "frmRpt1")
        return std::make_unique<frmRpt1>();
    if (name == "frmRpt4")
        return std::make_unique<frmRpt4>();
    if (name == "frmRpt5")
        return std::make_unique<frmRpt5>();
    if (name == "frmRpt8")
        return std::make_unique<frmRpt8>();
    if (name == "frmRpt9")
        return std::make_unique<frmRpt9>();
    if (name == "frmRpt10")
        return std::make_unique<frmRpt10>();
    if (name == "frmRpt11")
        return std::make_unique<frmRpt11>();
    return std::make_unique<frmRpt12>();
}

// Keeps document order, so the first entry can be compared with the title.
QStringList paragraphTexts(const ReportDocument& doc)
{
    QStringList t;
    for (const ReportParagraph& p : doc.paragraphs())
        t << p.text;
    return t;
}

} // namespace

// Qt Test runs init and cleanup around each data row, so every row starts with a new environment,
// a refilled journal and an empty mOpened. The four table-driven tests take their rows from
// windows_data through their own _data slots, which Qt Test pairs with them by name; the member
// list and the registry have tests of their own.
class TstSummaryWindows : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void windows_data();
    void opensOnToday();
    void opensOnToday_data() { windows_data(); }
    void queryPreviewsTheJournal();
    void queryPreviewsTheJournal_data() { windows_data(); }
    void exportWritesTheWorkbook();
    void exportWritesTheWorkbook_data() { windows_data(); }
    void emptyRange();
    void emptyRange_data() { windows_data(); }
    void memberWindow();
    void mainWindowEntries();

private:
    std::unique_ptr<TestEnv> mEnv;
    // Paths passed to the document opener during the current test, collected by the handler set in
    // init. They are the only record of which files cleanup has to delete.
    QStringList mOpened;
};

void TstSummaryWindows::init()
{
    mEnv = std::make_unique<TestEnv>();
    gLang = LANG_ENGLISH;
    FillJournalFixture();
    // Replaces the real opening of an exported file with noting its path. The handler captures
    // this, so cleanup has to take it out again.
    DocumentOpener::SetHandler([this](const QString& path) {
        mOpened << path;
        return true;
    });
}

void TstSummaryWindows::cleanup()
{
    // Cleanup also runs after a failed test, so workbooks are removed even when a check stopped
    // the test early.
    for (const QString& f : mOpened)
        QFile::remove(f);
    mOpened.clear();
    DocumentOpener::SetHandler({});
    mEnv.reset();
}

// Expected values per window, all counted over the fixture's day. Each test fetches just the
// columns it needs by name. The title ids are cast because a value streamed into a row must have
// exactly the type its column was declared with.
void TstSummaryWindows::windows_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("title");
    QTest::addColumn<int>("rows");      // table rows over the fixture
    QTest::addColumn<int>("totals");    // total lines
    QTest::addColumn<bool>("noData");   // an empty table is reported
    QTest::newRow("refund records") << "frmRpt5" << int(MSG_REPORT_REFUND_RECORDS) << 3 << 3 << true;
    QTest::newRow("all sales records") << "frmRpt4" << int(MSG_REPORT_ALL_RECORDS) << 16 << 10 << true;
    QTest::newRow("sales summary") << "frmRpt1" << int(MSG_REPORT_SALES_SUMMARY) << 16 << 0 << false;
    QTest::newRow("cashier summary") << "frmRpt9" << int(MSG_REPORT_CASHIER_SUMMARY) << 4 << 0 << false;
    QTest::newRow("department report") << "frmRpt8" << int(MSG_REPORT_DEPARTMENT) << 5 << 2 << true;
    QTest::newRow("department summary") << "frmRpt12" << int(MSG_REPORT_DEPARTMENT_SUMMARY) << 4 << 2 << true;
    QTest::newRow("PLU summary") << "frmRpt11" << int(MSG_REPORT_PLU_SUMMARY) << 3 << 1 << true;
    QTest::newRow("top 25 PLUs") << "frmRpt10" << int(MSG_REPORT_TOP25_PLU) << 3 << 0 << true;
}

void TstSummaryWindows::opensOnToday()
{
    QFETCH(QString, name);
    QFETCH(int, title);
    auto w = makeWindow(name);
    QCOMPARE(w->objectName(), name);
    QCOMPARE(w->windowTitle(), GetMessage(title));
    QCOMPARE(child<QPushButton>(w.get(), "cmdFind")->text(), GetMessage(MSG_QUERY));
    QCOMPARE(child<QPushButton>(w.get(), "cmdExport")->text(), GetMessage(MSG_EXPORT));
    QCOMPARE(child<QPushButton>(w.get(), "cmdExit")->text(), GetMessage(MSG_QUIT));
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    QCOMPARE(w->range().start, today + " 00:00:00");
    QCOMPARE(w->range().end, today + " 23:59:59");
    // The date element's time and the time element's date play no part.
    child<QTimeEdit>(w.get(), "dtpStartDate_1")->setTime(QTime(7, 30, 5));
    child<QDateEdit>(w.get(), "dtpEndDate_0")->setDate(QDate(2026, 3, 10));
    // Each bound joins the date of one control with the time of another: the start keeps today's
    // date and takes 07:30:05, while the end takes 10 March and keeps 23:59:59. Once today is past
    // that day the end precedes the start, and range() is still expected to return both as set.
    QCOMPARE(w->range().start, today + " 07:30:05");
    QCOMPARE(w->range().end, QString("2026-03-10 23:59:59"));
}

void TstSummaryWindows::queryPreviewsTheJournal()
{
    QFETCH(QString, name);
    QFETCH(int, title);
    QFETCH(int, rows);
    QFETCH(int, totals);
    MsgRecorder rec;
    auto w = makeWindow(name);
    w->setRange(QDateTime(QDate(2026, 3, 10), QTime(8, 0)), QDateTime(QDate(2026, 3, 10), QTime(20, 0)));
    PreviewSpy spy;
    click(w.get(), "cmdFind");
    QVERIFY(rec.asked.isEmpty());
    QVERIFY(spy.shown);
    QVERIFY(spy.pages >= 1);
    const QStringList texts = paragraphTexts(spy.doc);
    QCOMPARE(texts.first(), GetMessage(title));
    // The range as the footer's date is written.
    const QString from = RegionalDateTime(QDate(2026, 3, 10), QTime(8, 0), ReportDateFormat());
    QVERIFY(texts.join('\n').contains(from));
    QCOMPARE(spy.doc.tables().size(), 1);
    QCOMPARE(spy.doc.table(0).rowCount(), rows);
    // Total lines are recognised by a colon followed by a space. The range line is left out by the
    // start time it contains, because it may hold the same pair. Any other paragraph with that
    // pair, even a title, would raise the count.
    int lines = 0;
    for (const QString& t : texts)
        lines += t.contains(": ") && !t.contains(from) ? 1 : 0;
    QCOMPARE(lines, totals);
    // The sales summary carries no print date or page number.
    QCOMPARE(spy.doc.footer().isEmpty(), name == "frmRpt1");
    // A second query builds a new document, not one after the other.
    PreviewSpy again;
    // The first spy was used up by the first dialog, so the second preview needs its own.
    click(w.get(), "cmdFind");
    QCOMPARE(again.doc.table(0).rowCount(), rows);
}

void TstSummaryWindows::exportWritesTheWorkbook()
{
    QFETCH(QString, name);
    QFETCH(int, title);
    QFETCH(int, rows);
    QFETCH(int, totals);
    MsgRecorder rec;
    auto w = makeWindow(name);
    w->setRange(QDateTime(QDate(2026, 3, 10), QTime(8, 0)), QDateTime(QDate(2026, 3, 10), QTime(20, 0)));
    click(w.get(), "cmdExport");
    QCOMPARE(mOpened.size(), 1);
    QCOMPARE(rec.asked.size(), 1);
    QVERIFY(rec.lastText().startsWith(GetMessage(MSG_EXCEL_EXPORT_DONE)));
    // The workbook must be read here, while it still exists; cleanup deletes it.
    const SheetData sheet = ReadFirstSheet(mOpened.first());
    QCOMPARE(sheet.text(0, 0), GetMessage(title));
    QVERIFY(sheet.text(1, 0).contains(RegionalDateTime(QDate(2026, 3, 10), QTime(8, 0), ReportDateFormat()) + "  "));
    // Three rows are fixed, the title and the range line among them; table rows and total lines
    // add to these. Refund records give 3 + 3 + 3 = 9, all sales records 3 + 16 + 10 = 29.
    QCOMPARE(sheet.rowCount(), 3 + rows + totals);
}

void TstSummaryWindows::emptyRange()
{
    QFETCH(QString, name);
    QFETCH(bool, noData);
    MsgRecorder rec;
    auto w = makeWindow(name);  // today: the fixture's day lies in the past
    PreviewSpy spy;
    click(w.get(), "cmdFind");
    QVERIFY(spy.shown);
    // The message does not replace the preview: windows with noData set are expected to show both.
    // This check also guards the index into rec.asked below, as a failed comparison ends the test.
    QCOMPARE(rec.asked.size(), noData ? 1 : 0);
    if (noData) {
        QCOMPARE(rec.asked[0].text, GetMessage(MSG_NO_DATA));
        QCOMPARE(spy.doc.table(0).rowCount(), 0);
    }
    // The export shows no such message.
    click(w.get(), "cmdExport");
    // The recorder accumulates over both clicks: one query message plus the export's makes 2,
    // otherwise the export's stands alone.
    QCOMPARE(rec.asked.size(), noData ? 2 : 1);
    QVERIFY(rec.lastText().startsWith(GetMessage(MSG_EXCEL_EXPORT_DONE)));
}

void TstSummaryWindows::memberWindow()
{
    MsgRecorder rec;
    frmMemberRpt w;
    QCOMPARE(w.windowTitle(), GetMessage(111293));
    QCOMPARE(child<QGroupBox>(&w, "Frame1")->title(), GetMessage(111296));
    auto* all = child<QRadioButton>(&w, "optAll");
    auto* above = child<QRadioButton>(&w, "Option2");
    auto* score = child<QLineEdit>(&w, "txtScore");
    QVERIFY(all->isChecked());
    QCOMPARE(score->text(), QString("0"));
    QVERIFY(!score->isEnabled());
    above->setChecked(true);
    QVERIFY(score->isEnabled());
    score->clear();
    // Typed key by key so that the field's input filter sees each character: the dash and the
    // letter are dropped, leaving 100. The field has to be enabled first, or it would take no
    // keys.
    QTest::keyClicks(score, "1-0a0");
    QCOMPARE(score->text(), QString("100"));

    PreviewSpy spy;
    click(&w, "cmdPrint");
    QVERIFY(rec.asked.isEmpty());
    QCOMPARE(spy.doc.table(0).rowCount(), 1);  // 100.5 only: 100 is not above 100
    QCOMPARE(spy.doc.table(0).rows[0].first(), QString("0005"));
    // The third paragraph states the filter in force, ending with the score when Option2 is
    // chosen. The export below carries the same line in its second row, without a score once
    // optAll is chosen.
    QCOMPARE(spy.doc.paragraphs()[2].text, GetMessage(111296) + ":   " + GetMessage(111295) + "  100");
    QCOMPARE(spy.doc.paragraphs()[2].align, Qt::Alignment(Qt::AlignLeft));

    // Back to all: the box keeps its text but counts for nothing.
    all->setChecked(true);
    QVERIFY(!score->isEnabled());
    QCOMPARE(score->text(), QString("100"));
    click(&w, "cmdExport");
    QCOMPARE(mOpened.size(), 1);
    const SheetData sheet = ReadFirstSheet(mOpened.first());
    QCOMPARE(sheet.text(1, 0), GetMessage(111296) + ":   " + GetMessage(111294));
    // Three fixed rows plus three members. The 100 still in the box would have left one member if
    // it were applied.
    QCOMPARE(sheet.rowCount(), 3 + 3);

    // No member above the score: no message, the header alone.
    above->setChecked(true);
    score->setText("1000");
    PreviewSpy none;
    click(&w, "cmdPrint");
    QCOMPARE(rec.asked.size(), 1);  // the export's message only
    QCOMPARE(none.doc.table(0).rowCount(), 0);
}

void TstSummaryWindows::mainWindowEntries()
{
    // Starts from an empty registry, so every name found below must come from RegisterAllWindows.
    WindowRegistry::Clear();
    RegisterAllWindows();
    for (const char* name : {"frmRpt1", "frmRpt4", "frmRpt5", "frmRpt8", "frmRpt9", "frmRpt10", "frmRpt11", "frmRpt12",
                             "frmMemberRpt", "frmFiscal"})
        QVERIFY2(WindowRegistry::Find(name), name);
    WindowRegistry::Clear();
}

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_MAIN(TstSummaryWindows)
#include "tst_summarywindows.moc"

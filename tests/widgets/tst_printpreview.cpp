// The print preview and the print-range dialog, driven through their controls.

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Regional.h"
#include "platform/ReportPreview.h"
#include "platform/ReportRenderer.h"
#include "support/MsgRecorder.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"
#include "widgets/frmPrint.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The page count must be predictable, since the tests compare against it: 5 gives paragraphs "page
// 1" to "page 5", each stretched by 40 line separators (U+2028), which break the line without
// ending the paragraph. Changing the 40, the size 11 or the page's body height can merge or split
// pages and shift the expected numbers in the tests.
ReportDocument pagesDoc(int wantedPages)
{
    ReportDocument doc = ReportDocument::WithTitle("Title");
    // One paragraph a page: each is as tall as the body of a page.
    for (int i = 0; i < wantedPages; ++i)
        doc.addParagraph(QString("page %1").arg(i + 1) + QString(40, QChar(0x2028)), 11);
    return doc;
}

// Counts page objects in the raw bytes, read as Latin-1 so that each byte becomes one character
// and binary data does no harm. The lookahead keeps out the page tree: "/Type /Page" counts,
// "/Type /Pages" does not. A file that can't be opened gives -1, which no expected count equals,
// so a missing file is told apart from one without pages.
int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    return int(QString::fromLatin1(f.readAll()).count(QRegularExpression("/Type\\s*/Page(?![s\\w])")));
}

// Fires the action itself rather than a click on its button. The tests read the outcome on the
// next line, so whatever is to answer a dialog must be set up with onNextDialog before this call.
void trigger(QWidget* w, const char* action)
{
    child<QAction>(w, action)->trigger();
}

} // namespace

class TstPrintPreview : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function, and before each data row of one, so no row sees state left
    // in the environment by another. As cleanup() has emptied the pointer by then, two
    // environments never exist at once.
    void init() { mEnv.reset(new TestEnv); }
    void cleanup() { mEnv.reset(); }

    void pagingStaysInTheDocument();
    void opensCentredOnTheScreen();
    void rangeDialogOpensOnTheWholeDocument();
    void printRanges_data();
    void printRanges();
    void badRangeIsRefused();
    void cancelPrintsNothing();
    void withoutPrinterPagesGoToPdf();
    void savesPdf();
    void fileErrorsNameThePathInOrder_data();
    void fileErrorsNameThePathInOrder();

private:
    std::unique_ptr<TestEnv> mEnv;
};

void TstPrintPreview::pagingStaysInTheDocument()
{
    frmPrint w(nullptr, pagesDoc(5));
    ReportPreview* vp = child<ReportPreview>(&w, "vp");
    QCOMPARE(vp->pageCount(), 5);
    QCOMPARE(vp->currentPage(), 1);
    QCOMPARE(w.windowTitle(), GetMessage(111086));
    QCOMPARE(child<QAction>(&w, "first")->text(), GetMessage(111081));
    QCOMPARE(child<QAction>(&w, "setup")->text(), QStringLiteral("设置"));
    // Already on page 1, so this must change nothing; the two "next" below then lead to page 3,
    // not 2.
    trigger(&w, "prev");
    QCOMPARE(vp->currentPage(), 1);
    trigger(&w, "next");
    trigger(&w, "next");
    QCOMPARE(vp->currentPage(), 3);
    QCOMPARE(child<QLabel>(&w, "lblPage")->text(), QStringLiteral("3 / 5"));
    trigger(&w, "first");
    QCOMPARE(vp->currentPage(), 1);
    trigger(&w, "last");
    QCOMPARE(vp->currentPage(), 5);
    // The actions can't ask for a page outside the document, so the setter is called directly:
    // with 5 pages, 6 is held at 5 and 0 at 1.
    vp->setCurrentPage(6);
    QCOMPARE(vp->currentPage(), 5);
    vp->setCurrentPage(0);
    QCOMPARE(vp->currentPage(), 1);
}

// Centred on the screen, not over the report window that shows it; the
// place is asked for the frame, so the title bar stays on the screen.
void TstPrintPreview::opensCentredOnTheScreen()
{
    QWidget report;
    // Small and in the corner, so that a preview centred over its parent would have its centre
    // near 100,75, far from that of the screen.
    report.setGeometry(0, 0, 200, 150);
    report.show();
    frmPrint w(&report, pagesDoc(2));
    w.show();
    // The frame's size and place can be relied on only once the window system has shown the
    // window, so the geometry is read after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QRect room = w.screen()->availableGeometry();
    const QRect frame = w.frameGeometry();
    QVERIFY(room.contains(frame));
    // Before it shows, the frame's size is not known: its centre may be off
    // by half the frame's extent.
    const QSize extra = frame.size() - w.size();
    const QPoint off = frame.center() - room.center();
    // The allowance grows with the frame: one that adds 10 pixels across and 30 down permits 6 and
    // 16 pixels off centre. The extra 1 covers the rounding of whole-pixel centres.
    QVERIFY2(qAbs(off.x()) <= extra.width() / 2 + 1 && qAbs(off.y()) <= extra.height() / 2 + 1,
             qPrintable(QString("frame at %1,%2, %3x%4, in %5x%6")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())
                            .arg(room.width())
                            .arg(room.height())));
}

void TstPrintPreview::rangeDialogOpensOnTheWholeDocument()
{
    // Declared before the dialog that is given its address, so it is destroyed after it.
    QPrinter printer;
    frmPrintSet d(nullptr, 7, &printer);
    QCOMPARE(child<QLineEdit>(&d, "txtPageNo_0")->text(), QStringLiteral("1"));
    QCOMPARE(child<QLineEdit>(&d, "txtPageNo_1")->text(), QStringLiteral("7"));
    QVERIFY(child<QRadioButton>(&d, "Option1_0")->isChecked());
    QCOMPARE(child<QRadioButton>(&d, "Option1_1")->text(), GetMessage(111090));
    QCOMPARE(child<QPushButton>(&d, "cmdOK")->text(), QStringLiteral("确 定"));
    // Letters are dropped, digits and Backspace work.
    QLineEdit* start = child<QLineEdit>(&d, "txtPageNo_0");
    start->clear();
    // Sent as key presses because setText() would bypass any filtering of typed keys; of "a2b"
    // just the 2 may remain.
    QTest::keyClicks(start, "a2b");
    QCOMPARE(start->text(), QStringLiteral("2"));
    QTest::keyClick(start, Qt::Key_Backspace);
    QCOMPARE(start->text(), QString());
    // Cancel and the close box cancel.
    QVERIFY(d.choice().cancel);
}

void TstPrintPreview::printRanges_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QVector<int>>("printed");
    // An empty start or end means the box is left as the dialog opened it, not that it is cleared;
    // here that is 1 to 5, the whole document.
    QTest::newRow("OK at once") << "Option1_0" << "" << "" << QVector<int>{1, 2, 3, 4, 5};
    QTest::newRow("range") << "Option1_0" << "2" << "3" << QVector<int>{2, 3};
    QTest::newRow("odd") << "Option1_1" << "" << "" << QVector<int>{1, 3, 5};
    // As a range, 9 to 1 would be refused; with the even pages chosen the boxes don't count, and 2
    // and 4 of the 5 pages print.
    QTest::newRow("even ignores the boxes") << "Option1_2" << "9" << "1" << QVector<int>{2, 4};
}

void TstPrintPreview::printRanges()
{
    QFETCH(QString, option);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QVector<int>, printed);
    MsgRecorder rec;
    QTemporaryDir dir;
    frmPrint w(nullptr, pagesDoc(5));
    // Sends the job to a file in the temporary folder, so the test needs no real printer and can
    // count the pages that came out.
    w.printer()->setOutputFormat(QPrinter::PdfFormat);
    w.printer()->setOutputFileName(dir.filePath("p.pdf"));
    // Registered before the action is triggered, because the dialog holds up that call until it is
    // answered. The locals captured by reference are still alive then.
    onNextDialog([&](QDialog* d) {
        QCOMPARE(d->objectName(), QStringLiteral("frmPrintSet"));
        child<QRadioButton>(d, option)->setChecked(true);
        if (!start.isEmpty())
            child<QLineEdit>(d, "txtPageNo_0")->setText(start);
        if (!end.isEmpty())
            child<QLineEdit>(d, "txtPageNo_1")->setText(end);
        click(d, "cmdOK");
    });
    trigger(&w, "print");
    QVERIFY(rec.asked.isEmpty());
    QCOMPARE(w.lastPrinted(), printed);
    // lastPrinted() is the window's own account of the job; the file confirms it. For the range 2
    // to 3, both must show two pages.
    QCOMPARE(pdfPages(dir.filePath("p.pdf")), printed.size());
}

void TstPrintPreview::badRangeIsRefused()
{
    MsgRecorder rec;
    frmPrint w(nullptr, pagesDoc(5));
    w.printer()->setOutputFormat(QPrinter::PdfFormat);
    QTemporaryDir dir;
    w.printer()->setOutputFileName(dir.filePath("p.pdf"));
    // Starts false, so the test also fails if the dialog never opens. The result is carried out of
    // the lambda because a failing QVERIFY in there would leave only the lambda, not the test.
    bool stayedOpen = false;
    onNextDialog([&](QDialog* d) {
        child<QLineEdit>(d, "txtPageNo_0")->setText("5");
        child<QLineEdit>(d, "txtPageNo_1")->setText("2");
        click(d, "cmdOK");
        stayedOpen = d->isVisible();
        // The end box still holds 2, so the empty start is the one thing wrong in this second try.
        child<QLineEdit>(d, "txtPageNo_0")->setText("");
        click(d, "cmdOK");
        stayedOpen = stayedOpen && d->isVisible();
    });
    trigger(&w, "print");
    QVERIFY(stayedOpen);
    // One message for each refused click, in order: first for 5 to 2, then for the empty box,
    // whose text has the page count, 5, filled in.
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.asked.at(0).text, GetMessage(MSG_END_PAGE_BEFORE_START));
    QCOMPARE(rec.asked.at(1).text, AppMessage(MSG_PAGES_FROM_TO).arg(5));
    QVERIFY(w.lastPrinted().isEmpty());
    QVERIFY(!QFile::exists(dir.filePath("p.pdf")));
}

void TstPrintPreview::cancelPrintsNothing()
{
    frmPrint w(nullptr, pagesDoc(2));
    QTemporaryDir dir;
    w.printer()->setOutputFormat(QPrinter::PdfFormat);
    w.printer()->setOutputFileName(dir.filePath("p.pdf"));
    onNextDialog([](QDialog* d) { click(d, "cmdCancel"); });
    trigger(&w, "print");
    QVERIFY(w.lastPrinted().isEmpty());
    // The close box must act like the Cancel button; the same window is used again, with a new
    // handler for its second dialog.
    onNextDialog([](QDialog* d) { d->close(); });
    trigger(&w, "print");
    QVERIFY(w.lastPrinted().isEmpty());
    QVERIFY(!QFile::exists(dir.filePath("p.pdf")));
    QCOMPARE(w.preview()->zoom(), 100.0);
}

void TstPrintPreview::withoutPrinterPagesGoToPdf()
{
    MsgRecorder rec;
    QTemporaryDir dir;
    // The answer for the file dialog, given without a suffix on purpose: the file is looked for
    // below as "printed.pdf", so the suffix has to be added on the way.
    rec.files << dir.filePath("printed");
    frmPrint w(nullptr, pagesDoc(3));
    w.printer()->setOutputFormat(QPrinter::PdfFormat);
    // With no output file named, the window has to ask for one, which the single recorded dialog
    // confirms.
    w.printer()->setOutputFileName(QString());
    onNextDialog([](QDialog* d) { click(d, "cmdOK"); });
    trigger(&w, "print");
    QCOMPARE(rec.dialogs.size(), 1);
    QCOMPARE(pdfPages(dir.filePath("printed.pdf")), 3);
}

void TstPrintPreview::savesPdf()
{
    MsgRecorder rec;
    QTemporaryDir dir;
    // Taken in order, one for each save: the first can be written, the second lies in a folder
    // that does not exist.
    rec.files << dir.filePath("saved.pdf") << "/nonexistent-dir/x.pdf";
    frmPrint w(nullptr, pagesDoc(4));
    trigger(&w, "pdf");
    QCOMPARE(pdfPages(dir.filePath("saved.pdf")), 4);
    // Checked between the two saves, so that the one message counted below must come from the
    // failing one.
    QVERIFY(rec.asked.isEmpty());
    trigger(&w, "pdf");
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(rec.asked.first().icon, QMessageBox::Critical);
}

void TstPrintPreview::fileErrorsNameThePathInOrder_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("lang");
    // Both ways of writing a file are crossed with both languages, giving four rows; the path must
    // come through whichever way the message's own text runs.
    for (const char* action : {"pdf", "print"}) {
        QTest::newRow(qPrintable(QString("%1, Farsi").arg(action))) << action << int(LANG_FARSI);
        QTest::newRow(qPrintable(QString("%1, English").arg(action))) << action << int(LANG_ENGLISH);
    }
}

// A file that cannot be written, in a folder of a Persian name that is not
// there: the message names the path as written, reading left to right.
void TstPrintPreview::fileErrorsNameThePathInOrder()
{
    QFETCH(QString, action);
    QFETCH(int, lang);
    gLang = lang;
    MsgRecorder rec;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("پرونده‌ها/گزارش.pdf"));
    rec.files << path;
    frmPrint w(nullptr, pagesDoc(2));
    w.printer()->setOutputFormat(QPrinter::PdfFormat);
    w.printer()->setOutputFileName(QString());
    // Only printing goes through the range dialog first; saving as PDF asks for the file straight
    // away.
    if (action == "print")
        onNextDialog([](QDialog* d) { click(d, "cmdOK"); });
    trigger(&w, qPrintable(action));
    QCOMPARE(rec.asked.size(), 1);
    const QString text = rec.asked[0].text;
    QCOMPARE(text, AppMessage(MSG_FILE_NOT_WRITTEN).arg(ShownPath(path, lang)));
    // The shown text must not hold the plain path, as ShownPath() alters it for display, yet
    // PathOfShown() must bring back the exact path.
    QVERIFY2(!text.contains(path) && PathOfShown(text).contains(path), qPrintable(text));
}

// Supplies main() with the application object that widgets need. The moc output is included after
// it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_MAIN(TstPrintPreview)
#include "tst_printpreview.moc"

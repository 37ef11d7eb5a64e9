// The report document: pagination without a printer, the PDF written from the
// same pages, and which pages a print choice sends to the printer.

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Regional.h"
#include "platform/PrintRange.h"
#include "platform/ReportDocument.h"
#include "platform/ReportRenderer.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Adds three columns of 1,200, 2,500 and 1,200 twips, then the rows, a blank paragraph and the
// total. The total goes in last: pagesHoldEveryRowOnce looks it up as paragraph 3, so a paragraph
// added before it here shifts that index.
ReportDocument listing(int rows, const QString& cell = QStringLiteral("cell"))
{
    ReportDocument doc = ReportDocument::WithTitle(QStringLiteral("Title"), QDate(2026, 3, 4));
    ReportTable& t = doc.addTable({{"Code", 1200, Qt::AlignLeft}, {"Name", 2500, Qt::AlignLeft},
                                   {"Price", 1200, Qt::AlignRight}});
    for (int r = 0; r < rows; ++r)
        t.addRow({QString::number(r + 1), cell, QStringLiteral("1.50")});
    doc.addParagraph(QString());
    doc.addParagraph(QStringLiteral("Total: 3"), 11, false, Qt::AlignRight);
    return doc;
}

// Counts the page objects in the raw bytes of the file. Returns -1 if the file cannot be opened or
// does not begin with "%PDF", a value no page count can equal.
int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = f.readAll();
    if (!data.startsWith("%PDF"))
        return -1;
    // Latin-1 turns each byte into one character, so binary streams do no harm to the search. The
    // lookahead leaves out "/Type /Pages", the page tree's node, which would otherwise be counted
    // as a page.
    return int(QString::fromLatin1(data).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
}

} // namespace

// Qt Test runs the slots in the order declared here and feeds each one from the slot of the same
// name ending in _data, if there is one. One TestEnv serves them all, so a test that changes
// process-wide state (gLang, the layout direction) has to put it back.
class TstReportDocument : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { mEnv.reset(new TestEnv); }
    void cleanupTestCase() { mEnv.reset(); }

    void pagesHoldEveryRowOnce_data();
    void pagesHoldEveryRowOnce();
    void wrappedCellsMakeTallerRows();
    void cellsKeepSeparators();
    void footerNumbersPages();
    void wideTablesTurnThePage();
    void pdfHasThePreviewPages();
    void pdfToUnwritablePathFails();
    void paintsSomething();
    void pagesToPrint_data();
    void pagesToPrint();
    void rangeCheck_data();
    void rangeCheck();
    void formatLocale_data();
    void formatLocale();
    void footerDateIsRegional();
    void tablesUseThePageWidth();
    void rightToLeftIsMirrored();
    void isolatedRuns_data();
    void isolatedRuns();

private:
    std::unique_ptr<TestEnv> mEnv;
};

void TstReportDocument::pagesHoldEveryRowOnce_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("landscape");
    QTest::newRow("empty table") << 0 << false;
    QTest::newRow("one row") << 1 << false;
    QTest::newRow("several pages") << 300 << false;
    QTest::newRow("landscape") << 300 << true;
}

// Walks the pages in order and checks that their row spans join without a gap or an overlap.
void TstReportDocument::pagesHoldEveryRowOnce()
{
    QFETCH(int, rows);
    QFETCH(bool, landscape);
    ReportDocument doc = listing(rows);
    doc.setLandscape(landscape);
    const ReportPages pages(doc);
    QVERIFY(pages.pageCount() >= 1);
    QCOMPARE(pages.pageOfParagraph(0), 1);  // the title
    // Spans are half open, from first up to but not including last. If page 1 held {0, 40}, the
    // next span would have to start at 40, and after the last page next must equal the number of
    // rows.
    int next = 0;
    for (int p = 1; p <= pages.pageCount(); ++p) {
        const auto spans = pages.rowsOnPage(p);
        for (const auto& s : spans) {
            QCOMPARE(s.first, next);
            // A span without rows is accepted only for the empty table; elsewhere it would mean a
            // table part with nothing in it.
            QVERIFY(s.last > s.first || rows == 0);
            next = s.last;
        }
    }
    QCOMPARE(next, rows);
    // The totals follow the last row.
    QCOMPARE(pages.pageOfParagraph(3), pages.pageCount());
    if (rows == 300) {
        // The bounds are wide because the exact count depends on the fonts: 4 to 29 pages, so on
        // average more than 10 rows a page.
        QVERIFY(pages.pageCount() > 3);
        QVERIFY(pages.pageCount() < 30);
        if (landscape)
            QVERIFY(pages.pageSizeTwips().width() > pages.pageSizeTwips().height());
    }
}

// Both documents have 120 rows and the same columns, so only taller rows can make the second one
// longer.
void TstReportDocument::wrappedCellsMakeTallerRows()
{
    const ReportPages shortCells(listing(120));
    // Sixty W's have no place to break between words, and the words after them do, so the name has
    // to wrap both ways to stay within its column.
    const ReportPages longCells(listing(120, QString(60, QLatin1Char('W')) + " and many more words in one name"));
    QVERIFY(longCells.pageCount() > shortCells.pageCount());
}

// A cell is stored as one string. Characters that could pass for separators, "|" and ";", must
// neither split it into more cells nor start another row.
void TstReportDocument::cellsKeepSeparators()
{
    ReportDocument doc = listing(0);
    // A reference into the document, so the row added through it is in doc when ReportPages lays
    // it out below.
    ReportTable& t = doc.table(0);
    t.addRow({"1", "Tea | Milk; hot", "2"});
    QCOMPARE(t.rowCount(), 1);
    QCOMPARE(t.rows.first().at(1), QStringLiteral("Tea | Milk; hot"));
    const ReportPages pages(doc);
    // The end of a half-open span: 1 means that row 0 is on the page.
    QCOMPARE(pages.rowsOnPage(1).first().last, 1);
}

// The footer keeps its page number as a pattern and text() fills it in for the page asked for:
// page 12 gives "- 12 -". The date stands at the left in the regional format and the centre stays
// empty.
void TstReportDocument::footerNumbersPages()
{
    const ReportDocument doc = ReportDocument::WithTitle("T", QDate(2026, 12, 17));
    QCOMPARE(doc.footer().left, RegionalDate(QDate(2026, 12, 17), ReportDateFormat()));
    QCOMPARE(doc.footer().text(doc.footer().right, 12), QStringLiteral("- 12 -"));
    QVERIFY(doc.footer().centre.isEmpty());
}

// fitWidestTable picks the orientation from the column widths: 4,900 twips stay upright, while
// nine columns of 1,200, together 10,800, turn the page.
void TstReportDocument::wideTablesTurnThePage()
{
    ReportDocument narrow = listing(1);  // 4,900 twips
    narrow.fitWidestTable();
    QVERIFY(!narrow.landscape());
    ReportDocument wide = ReportDocument::WithTitle("T");
    wide.addTable(QVector<ReportColumn>(9, ReportColumn{"H", 1200, Qt::AlignLeft}));
    wide.fitWidestTable();
    QVERIFY(wide.landscape());
    const ReportPages pages(wide);
    // At 1,440 twips to the inch, 16,000 is about 11.1 inches, so the turned page must report its
    // long side as its width.
    QVERIFY(pages.pageSizeTwips().width() > 16000);
}

// The PDF is written from the same ReportPages object whose pages are counted, so a difference can
// only come from the writing. The temporary folder and the file in it go when dir is destroyed.
void TstReportDocument::pdfHasThePreviewPages()
{
    const ReportPages pages(listing(200));
    QTemporaryDir dir;
    const QString path = dir.filePath("r.pdf");
    QString error;
    QVERIFY(WriteReportPdf(pages, path, &error));
    QCOMPARE(pdfPages(path), pages.pageCount());
}

// The parent folder does not exist, so the file cannot be created. The call must return false and
// name the file in the error text.
void TstReportDocument::pdfToUnwritablePathFails()
{
    const ReportPages pages(listing(2));
    QString error;
    QVERIFY(!WriteReportPdf(pages, "/nonexistent-dir/x/r.pdf", &error));
    QVERIFY(error.contains("r.pdf"));
}

void TstReportDocument::paintsSomething()
{
    const ReportPages pages(listing(5));
    QImage img(400, 566, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    pages.paintPage(p, 1, QRectF(0, 0, img.width(), img.height()));
    // The painter has to let go of the image before its pixels are read.
    p.end();
    // Counts pixels darker than middle grey; more than 200 means that text was really drawn, not
    // just a few specks.
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            dark += qGray(img.pixel(x, y)) < 128;
    QVERIFY(dark > 200);
    // Nothing is painted for a page the document lacks.
    QImage blank(100, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QPainter q(&blank);
    // Five rows fit on one page, so page 2 does not exist. The call must leave the image white.
    pages.paintPage(q, 2, QRectF(0, 0, 100, 100));
    q.end();
    QCOMPARE(blank.pixel(50, 50), QColor(Qt::white).rgb());
}

// Mode 0 takes the pages from start to end, 1 the odd ones, 2 the even ones, and another mode
// gives none. Only mode 0 heeds the two boxes: odd pages of 3 with the boxes at 4 and 2 are still
// 1 and 3. An end beyond the document is cut, so 4 to 9 of 5 gives 4 and 5.
void TstReportDocument::pagesToPrint_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<int>("count");
    QTest::addColumn<QVector<int>>("pages");
    QTest::newRow("whole document") << false << 0 << 1 << 5 << 5 << QVector<int>{1, 2, 3, 4, 5};
    QTest::newRow("part") << false << 0 << 2 << 3 << 5 << QVector<int>{2, 3};
    QTest::newRow("odd of 5") << false << 1 << 0 << 0 << 5 << QVector<int>{1, 3, 5};
    QTest::newRow("even of 5") << false << 2 << 0 << 0 << 5 << QVector<int>{2, 4};
    QTest::newRow("even of 1") << false << 2 << 0 << 0 << 1 << QVector<int>{};
    QTest::newRow("odd ignores the boxes") << false << 1 << 4 << 2 << 3 << QVector<int>{1, 3};
    QTest::newRow("cancel") << true << 0 << 1 << 5 << 5 << QVector<int>{};
    QTest::newRow("unknown mode") << false << 3 << 1 << 5 << 5 << QVector<int>{};
    QTest::newRow("past the end is cut") << false << 0 << 4 << 9 << 5 << QVector<int>{4, 5};
}

void TstReportDocument::pagesToPrint()
{
    QFETCH(bool, cancel);
    QFETCH(int, mode);
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(int, count);
    QFETCH(QVector<int>, pages);
    PrintChoice c;
    c.cancel = cancel;
    c.mode = mode;
    c.startPage = start;
    c.endPage = end;
    QCOMPARE(PagesToPrint(c, count), pages);
}

void TstReportDocument::rangeCheck_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("message");  // 0: accepted
    QTest::newRow("whole") << "1" << "5" << 0;
    QTest::newRow("one page") << "3" << "3" << 0;
    QTest::newRow("empty start") << "" << "5" << int(MSG_PAGES_FROM_TO);
    QTest::newRow("page 0") << "0" << "5" << int(MSG_PAGES_FROM_TO);
    QTest::newRow("past the end") << "1" << "6" << int(MSG_PAGES_FROM_TO);
    // Beyond 2,147,483,647, the largest 32-bit number: it must be refused like any page out of
    // range and not wrap round to one that looks valid.
    QTest::newRow("too large for 32 bits") << "1" << "99999999999" << int(MSG_PAGES_FROM_TO);
    QTest::newRow("start after end") << "5" << "2" << int(MSG_END_PAGE_BEFORE_START);
}

// Checks the typed texts against a document of 5 pages. The range message is compared with the 5
// filled in as its highest page; the message for a start after the end takes no number.
void TstReportDocument::rangeCheck()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(int, message);
    const QString problem = CheckPrintRange(PageNumberOf(start), PageNumberOf(end), 5);
    if (message == 0)
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    else if (message == MSG_PAGES_FROM_TO)
        QCOMPARE(problem, AppMessage(MSG_PAGES_FROM_TO).arg(5));
    else
        QCOMPARE(problem, GetMessage(message));
}

// "C" and "POSIX" name no region, so the interface language decides. A real locale wins whatever
// the language is: en_GB stays en_GB under Chinese.
void TstReportDocument::formatLocale_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("used");
    QTest::newRow("C, Chinese") << "C" << 1 << "zh_CN";
    QTest::newRow("POSIX, Traditional") << "POSIX" << 2 << "zh_TW";
    QTest::newRow("C, English") << "C" << 3 << "en_US";
    QTest::newRow("C, Farsi") << "C" << 5 << "fa_IR";
    QTest::newRow("C, Thai") << "C" << 7 << "th_TH";
    QTest::newRow("zh_CN, English") << "zh_CN" << 3 << "zh_CN";
    QTest::newRow("en_GB, Chinese") << "en_GB" << 1 << "en_GB";
    QTest::newRow("de_DE, Thai") << "de_DE" << 7 << "de_DE";
}

// The system's regional format, the interface language's where the system
// names none.
void TstReportDocument::formatLocale()
{
    QFETCH(QString, system);
    QFETCH(int, lang);
    QFETCH(QString, used);
    QCOMPARE(FormatLocale(QLocale(system), lang).name(), used);
}

// The printed date in the footer follows the regional format: under C with
// a Chinese interface "2026/12/17", not a fixed "2026-12-17".
void TstReportDocument::footerDateIsRegional()
{
    const int before = gLang;
    // Set before the document is built and kept until the footer has been compared, since the
    // expected text is worked out from gLang too.
    gLang = LANG_SIMPLIFIED;
    const ReportDocument doc = ReportDocument::WithTitle("T", QDate(2026, 12, 17));
    QCOMPARE(doc.footer().left, FormatLocale(gLang).toString(QDate(2026, 12, 17), DateFormatOf(FormatLocale(gLang))));
    // The literal date holds only where the system names no region; elsewhere the system's own
    // format is used and the comparison above covers it.
    if (QLocale::system().language() == QLocale::C)
        QCOMPARE(doc.footer().left, QStringLiteral("2026/12/17"));
    QCOMPARE(DateFormatOf(QLocale(QLocale::English, QLocale::UnitedStates)), QStringLiteral("M/d/yyyy"));
    QCOMPARE(TimeFormatOf(QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China)),
             QStringLiteral("HH:mm:ss"));
    gLang = before;
}

// A table narrower than a landscape page (the all-sales listing) spans it,
// and names that fit the page's width stay on one line.
void TstReportDocument::tablesUseThePageWidth()
{
    // Nine columns of 600 twips make 5,400, far less than a landscape page is wide. Only column 2
    // holds the name.
    auto allSales = [](const QString& name) {
        ReportDocument doc = ReportDocument::WithTitle("All sales records");
        doc.setLandscape(true);
        QVector<ReportColumn> columns;
        for (int c = 0; c < 9; ++c)
            columns.append({QStringLiteral("H%1").arg(c), 600, c == 2 ? Qt::AlignLeft : Qt::AlignRight});
        ReportTable& t = doc.addTable(columns);
        for (int r = 0; r < 60; ++r) {
            QStringList row;
            for (int c = 0; c < 9; ++c)
                row << (c == 2 ? name : QStringLiteral("12.50"));
            t.addRow(row);
        }
        return doc;
    };
    auto firstPageRows = [](const ReportPages& pages) {
        int rows = 0;
        for (const ReportPages::RowSpan& span : pages.rowsOnPage(1))
            rows += span.last - span.first;
        return rows;
    };
    const ReportPages pages(allSales("Jasmine green tea large cup 12"));
    const QRectF body = pages.body();
    // The first column must begin at the body's left edge and the last, column 8, end at its right
    // edge, within one unit for rounding.
    QVERIFY(qAbs(pages.columnSpan(0, 0).first - body.left()) < 1);
    QVERIFY(qAbs(pages.columnSpan(0, 8).second - body.right()) < 1);
    // One line a row: a page holds as many rows as with one-word names.
    const ReportPages oneWord(allSales("Tea"));
    QCOMPARE(firstPageRows(pages), firstPageRows(oneWord));
    // Equal counts alone would also hold if both listings were laid out badly, so the page must
    // hold a fair number of rows as well.
    QVERIFY(firstPageRows(pages) > 15);
}

namespace {

// Lays out and paints page 1 in one go, so the application's layout direction at the time of the
// call applies to both. The caller sets it beforehand.
QImage pageImage(const ReportDocument& doc)
{
    const ReportPages pages(doc);
    QImage img(827, 1170, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    pages.paintPage(p, 1, QRectF(0, 0, img.width(), img.height()));
    p.end();
    return img;
}

} // namespace

// Under a right-to-left interface a report reads from the right: the first
// column at the right, labels aligned right, the footer's date at the
// right, and numbers and dates in their own order ("-3.50", not "3.50-").
// It is the mirror image of the same report written for the left.
void TstReportDocument::rightToLeftIsMirrored()
{
    const QString lri(QChar(0x2066)), pdi(QChar(0x2069));
    const QString title = QStringLiteral("گزارش فروش");
    const QString date = QStringLiteral("تاریخ: ");
    const QString total = QStringLiteral("جمع: ");
    const QString tea = QStringLiteral("چای");
    const QString coffee = QStringLiteral("قهوه ");

    // The expected picture is mirrored by hand: columns, left and right alignments and the two
    // ends of the footer are swapped, and each number or date is wrapped in isolate marks to keep
    // its own order.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    ReportDocument left;
    left.addParagraph(title, 21, true, Qt::AlignHCenter);
    left.addParagraph(date + lri + "2026-12-17 08:00:00" + pdi, 11, false, Qt::AlignRight);
    ReportTable& l = left.addTable({{"مبلغ", 1500, Qt::AlignLeft}, {"نام", 3000, Qt::AlignRight}});
    l.addRow({lri + "-3.50" + pdi, tea});
    l.addRow({lri + "12.00" + pdi, coffee + lri + "500ml" + pdi});
    ReportParagraph line{total + lri + "-3.50" + pdi, 11, false, Qt::AlignLeft, true};
    left.addParagraph(line);
    left.setFooter({"- %d -", QString(), lri + "2026-12-17" + pdi});
    const QImage expected = pageImage(left);

    // From here the report is written in its natural order and without marks, so the mirroring and
    // the isolating are left to the report code. The direction is switched before the document is
    // built and drawn.
    QGuiApplication::setLayoutDirection(Qt::RightToLeft);
    ReportDocument right;
    right.addParagraph(title, 21, true, Qt::AlignHCenter);
    right.addParagraph(date + "2026-12-17 08:00:00", 11, false, Qt::AlignLeft);
    ReportTable& r = right.addTable({{"نام", 3000, Qt::AlignLeft}, {"مبلغ", 1500, Qt::AlignRight}});
    r.addRow({tea, "-3.50"});
    r.addRow({coffee + "500ml", "12.00"});
    line = {total + "-3.50", 11, false, Qt::AlignRight, true};
    right.addParagraph(line);
    right.setFooter({"2026-12-17", QString(), "- %d -"});
    const QImage shown = pageImage(right);
    // Put back before the check, because QVERIFY2 leaves the function when it fails and the
    // direction is shared by the whole application.
    QGuiApplication::setLayoutDirection(Qt::LeftToRight);

    // Slight differences in edge smoothing are let through: a pixel counts only when its grey
    // differs by more than 64, and up to 20 of the 967,590 pixels may do so.
    int differ = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            differ += qAbs(qGray(shown.pixel(x, y)) - qGray(expected.pixel(x, y))) > 64;
    // On a mismatch both pictures are saved to the folder named in QEV_GRAB_DIR, if it is set, for
    // comparing by eye.
    if (differ > 20 && qEnvironmentVariableIsSet("QEV_GRAB_DIR")) {
        shown.save(qEnvironmentVariable("QEV_GRAB_DIR") + "/rtl.png");
        expected.save(qEnvironmentVariable("QEV_GRAB_DIR") + "/rtl_expected.png");
    }
    QVERIFY2(differ <= 20, qPrintable(QString::number(differ)));
}

// A date and a time with a blank between them form one run, the full stop after a path stays
// outside it, and text that already carries a left-to-right mark comes back unchanged.
void TstReportDocument::isolatedRuns_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("isolated");  // [ and ] for the marks
    QTest::newRow("negative amount") << "-3.50" << "[-3.50]";
    QTest::newRow("label and amount") << "جمع: -3.50" << "جمع: [-3.50]";
    QTest::newRow("date and time") << "از 2026-12-17 08:00:00 تا" << "از [2026-12-17 08:00:00] تا";
    QTest::newRow("path") << "دستگاه /dev/ttyUSB0." << "دستگاه [/dev/ttyUSB0].";
    QTest::newRow("word alone") << "Drinks نوشیدنی" << "Drinks نوشیدنی";
    QTest::newRow("marked already") << QString(QChar(0x200E)) + "48 Keys" << QString(QChar(0x200E)) + "48 Keys";
}

// Numbers, dates, codes and paths become runs of their own; words do not.
void TstReportDocument::isolatedRuns()
{
    QFETCH(QString, text);
    QFETCH(QString, isolated);
    QString got = IsolateLeftToRightRuns(text);
    // The invisible marks become brackets, so that a failed comparison can be read.
    got.replace(QChar(0x2066), '[').replace(QChar(0x2069), ']');
    QCOMPARE(got, isolated);
}

QTEST_MAIN(TstReportDocument)
#include "tst_reportdocument.moc"

// The report document: pagination without a printer, the PDF written from the
// same pages, and which pages a print choice sends to the printer.

#include "core/Messages.h"
#include "platform/PrintRange.h"
#include "platform/ReportDocument.h"
#include "platform/ReportRenderer.h"
#include "support/TestEnv.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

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

int pdfPages(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray data = f.readAll();
    if (!data.startsWith("%PDF"))
        return -1;
    return int(QString::fromLatin1(data).count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
}

} // namespace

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
    void pdfHasThePreviewPages();
    void pdfToUnwritablePathFails();
    void paintsSomething();
    void pagesToPrint_data();
    void pagesToPrint();
    void rangeCheck_data();
    void rangeCheck();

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

void TstReportDocument::pagesHoldEveryRowOnce()
{
    QFETCH(int, rows);
    QFETCH(bool, landscape);
    ReportDocument doc = listing(rows);
    doc.setLandscape(landscape);
    const ReportPages pages(doc);
    QVERIFY(pages.pageCount() >= 1);
    QCOMPARE(pages.pageOfParagraph(0), 1);  // the title
    int next = 0;
    for (int p = 1; p <= pages.pageCount(); ++p) {
        const auto spans = pages.rowsOnPage(p);
        for (const auto& s : spans) {
            QCOMPARE(s.first, next);
            QVERIFY(s.last > s.first || rows == 0);
            next = s.last;
        }
    }
    QCOMPARE(next, rows);
    // The totals follow the last row.
    QCOMPARE(pages.pageOfParagraph(3), pages.pageCount());
    if (rows == 300) {
        QVERIFY(pages.pageCount() > 3);
        QVERIFY(pages.pageCount() < 30);
        if (landscape)
            QVERIFY(pages.pageSizeTwips().width() > pages.pageSizeTwips().height());
    }
}

void TstReportDocument::wrappedCellsMakeTallerRows()
{
    const ReportPages shortCells(listing(120));
    const ReportPages longCells(listing(120, QString(60, QLatin1Char('W')) + " and many more words in one name"));
    QVERIFY(longCells.pageCount() > shortCells.pageCount());
}

void TstReportDocument::cellsKeepSeparators()
{
    ReportDocument doc = listing(0);
    ReportTable& t = doc.table(0);
    t.addRow({"1", "Tea | Milk; hot", "2"});
    QCOMPARE(t.rowCount(), 1);
    QCOMPARE(t.rows.first().at(1), QStringLiteral("Tea | Milk; hot"));
    const ReportPages pages(doc);
    QCOMPARE(pages.rowsOnPage(1).first().last, 1);
}

void TstReportDocument::footerNumbersPages()
{
    const ReportDocument doc = ReportDocument::WithTitle("T", QDate(2026, 12, 17));
    QCOMPARE(doc.footer().left, QStringLiteral("2026-12-17"));
    QCOMPARE(doc.footer().text(doc.footer().right, 12), QStringLiteral("- 12 -"));
    QVERIFY(doc.footer().centre.isEmpty());
}

void TstReportDocument::pdfHasThePreviewPages()
{
    const ReportPages pages(listing(200));
    QTemporaryDir dir;
    const QString path = dir.filePath("r.pdf");
    QString error;
    QVERIFY(WriteReportPdf(pages, path, &error));
    QCOMPARE(pdfPages(path), pages.pageCount());
}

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
    p.end();
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            dark += qGray(img.pixel(x, y)) < 128;
    QVERIFY(dark > 200);
    // Nothing is painted for a page the document lacks.
    QImage blank(100, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QPainter q(&blank);
    pages.paintPage(q, 2, QRectF(0, 0, 100, 100));
    q.end();
    QCOMPARE(blank.pixel(50, 50), QColor(Qt::white).rgb());
}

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
    QTest::newRow("too large for 32 bits") << "1" << "99999999999" << int(MSG_PAGES_FROM_TO);
    QTest::newRow("start after end") << "5" << "2" << int(MSG_END_PAGE_BEFORE_START);
}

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

QTEST_MAIN(TstReportDocument)
#include "tst_reportdocument.moc"

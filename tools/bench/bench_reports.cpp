// Times the PLU list report over 10,240 items in a fresh copy of qev.db:
// building its rows and document, laying out its pages, writing its PDF,
// and turning pages in the preview (each page painted at once).
// qev_bench_reports [seed qev.db] [folder for the copy, default the temp folder]
#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/DbFiles.h"
#include "platform/FormFont.h"
#include "platform/ListingReport.h"
#include "platform/ReportPreview.h"
#include "platform/ReportRenderer.h"
#include "sales/PluListings.h"
#include "widgets/frmPrint.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kItems = 10240;

void fail(const QString& text)
{
    std::fprintf(stderr, "qev_bench_reports: %s\n", qPrintable(text));
    std::exit(1);
}

// Divides nanoseconds as a double, so fractions of a millisecond survive; QElapsedTimer's own
// elapsed() gives whole milliseconds only.
double ms(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin as it is constructed. The
    // preview then needs no display, while a value already set in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    const QString seed = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : QCoreApplication::applicationDirPath() + "/../seed/qev.db";
    QTemporaryDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) + "/qev_bench_XXXXXX" : QString());
    if (!dir.isValid() || !QFile::copy(seed, dir.filePath("qev.db")))
        fail("cannot copy " + seed);
    // QFile::copy carries the seed's permissions over, so a read-only seed would give a copy that
    // cannot be filled.
    QFile(dir.filePath("qev.db")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    SetProgramDir(dir.path());
    OpenProgramDatabase("qev.db");
    {
        // One transaction spares a commit per row, and the block ends before any timing starts.
        db::Transaction t;
        for (int i = 0; i < kItems; ++i) {
            // The ids step by 7 from 100000, so they stay unique. sid packs page and slot, 64
            // slots to a page: item 100 is page 1, slot 36, so its sid is 136.
            db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, "
                     "a0, sid) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)",
                     {QString::number(100000 + i * 7), QString("Item %1 茉莉花茶").arg(i), i % 99 + 1, 1.25 + i % 500,
                      1 + i % 400, 0.75 + i % 300, 10, 12.125, (i / 64) * 100 + i % 64});
        }
        t.commit();
    }

    QElapsedTimer t;
    t.start();
    const ListingReport report = PluListReport();
    const ReportDocument doc = ListingDocument(report);
    const double build = ms(t);

    t.restart();
    // Laid out once and shared by the PDF and the preview, so neither of their timings includes
    // the layout.
    auto pages = std::make_shared<const ReportPages>(doc);
    const double layout = ms(t);

    t.restart();
    if (!WriteReportPdf(*pages, dir.filePath("plu.pdf")))
        fail("cannot write the PDF");
    const double pdf = ms(t);
    const qint64 pdfBytes = QFileInfo(dir.filePath("plu.pdf")).size();

    frmPrint preview(nullptr, pages);
    preview.resize(1000, 900);
    preview.show();
    // Lets the window's first show and paint happen here, outside the timed page turns.
    QApplication::processEvents();
    ReportPreview* vp = preview.preview();
    // The first page is already showing, so n pages allow n - 1 turns. A one-page report gives 0,
    // which the average below guards against.
    const int turns = qMin(40, pages->pageCount() - 1);
    double worst = 0;
    double total = 0;
    for (int i = 0; i < turns; ++i) {
        t.restart();
        vp->setCurrentPage(vp->currentPage() + 1);
        // repaint() paints before it returns, whereas update() would only queue the work and the
        // timer would miss it.
        vp->widget()->repaint();
        const double one = ms(t);
        worst = qMax(worst, one);
        total += one;
    }

    std::printf("PLU list, %d items, %d rows, %d pages (database in %s)\n", kItems, int(report.rows.size()),
                pages->pageCount(), qPrintable(dir.path()));
    std::printf("  rows and document:   %8.1f ms  (goal < 200 ms)\n", build);
    std::printf("  page layout:         %8.1f ms\n", layout);
    std::printf("  PDF written:         %8.1f ms  (goal < 3000 ms, with the layout %.1f ms), %lld bytes\n", pdf,
                pdf + layout, pdfBytes);
    std::printf("  preview, next page:  %8.1f ms average, %.1f ms worst over %d pages  (goal < 50 ms)\n",
                turns ? total / turns : 0.0, worst, turns);
    // Closed while the folder still exists; dir removes it, copy and PDF included, when main
    // returns.
    db::Close();
    return 0;
}

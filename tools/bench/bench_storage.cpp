// Storage at the scale of a large shop: 100,000 PLU items in a copy of
// qev.db in a folder on disk. Times the database switch's checks, the PLU
// list's row count and department page, GetMessage, and measures the peak
// memory of the PLU workbook export and of refusing a 100,000-row import.
//   qev_bench_storage [--dir FOLDER]   (default: beside the program)
#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/DbFiles.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "items/PluItems.h"
#include "items/PluSheet.h"
#include "platform/Spreadsheet.h"

#include "ChildRun.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sys/resource.h>
#include <sys/vfs.h>

namespace {

constexpr int kItems = 100000;

void fail(const QString& text)
{
    std::fprintf(stderr, "qev_bench_storage: %s\n", qPrintable(text));
    std::exit(1);
}

// Median of `runs` timings of `work`, in milliseconds.
double medianMs(int runs, const std::function<void()>& work)
{
    QVector<double> t;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer c;
        c.start();
        work();
        t << c.nsecsElapsed() / 1e6;
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Runs `work` in a child process: its elapsed time and peak resident
// memory (MiB), the parent's memory not counted.
ChildRun inChild(const std::function<void()>& work)
{
    return RunInChild([&] {
        work();
        return QByteArray();
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString folder = QCoreApplication::applicationDirPath();
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--dir" && i + 1 < args.size())
            folder = args[++i];
        else
            fail("usage: qev_bench_storage [--dir FOLDER]");
    }
    QTemporaryDir dir(QDir(folder).filePath("qev-bench-XXXXXX"));
    if (!dir.isValid())
        fail("no temporary folder in " + folder);
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    const QString built = QStringLiteral(QEV_SEED_DB);
    if (!QFile::copy(built, QDir(dir.path()).filePath("qev.db")))
        fail("cannot copy " + built);
    QFile(QDir(dir.path()).filePath("qev.db")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    SetProgramDir(dir.path());
    OpenProgramDatabase("qev.db");
    gLang = LANG_ENGLISH;
    struct statfs st {};
    ::statfs(QFile::encodeName(dir.path()).constData(), &st);
    std::printf("database in %s (%s)\n", qPrintable(dir.path()), st.f_type == 0x01021994 ? "tmpfs" : "disk");

    {
        db::Transaction t;
        for (int i = 0; i < kItems; ++i)
            db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, "
                     "sid) VALUES (?,?,?,?,?,?,?,?,?,?)",
                     {QString::number(6900000000000LL + i), QString("PLU item %1").arg(i), i % 100 + 1, i * 0.01 + 1,
                      i * 0.01, 0.5, 5.0, 100.0, i % 2, (i / 64) * 100 + i % 64});
        t.commit();
    }
    db::Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    std::printf("%d PLU items, file %.1f MiB\n", kItems, QFileInfo(ProgramFile("qev.db")).size() / 1048576.0);

    // The switch: integrity check, layout check, upgrade check, reopen.
    const QString other = ProgramFile("other.db");
    const QString another = ProgramFile("another.db");
    BackupDatabase(other);
    BackupDatabase(another);
    std::printf("integrity_check alone:                 %8.1f ms\n", medianMs(3, [&] {
                    db::Open(other, true);
                    db::Scalar("PRAGMA integrity_check(1)");
                }));
    std::printf("quick_check alone (before):            %8.1f ms\n", medianMs(3, [&] {
                    db::Open(other, true);
                    db::Scalar("PRAGMA quick_check(1)");
                }));
    // Each run from one file to the other: choosing the open file again
    // only reconnects.
    bool toOther = true;
    std::printf("database switch, whole:                %8.1f ms\n", medianMs(3, [&] {
                    SwitchDatabase(toOther ? other : another);
                    toOther = !toOther;
                }));
    OpenProgramDatabase("qev.db");

    // The PLU list: row count, and a department node's first page.
    const QString cols = "SELECT id, name, price, depart, safestock, stockvalue, a0, memberprice, AveragePrice FROM plu ";
    std::printf("list row count, ordered subquery (before): %6.2f ms\n",
                medianMs(9, [&] { db::Scalar("SELECT count(*) FROM (" + cols + "ORDER BY id, rowid)"); }));
    std::printf("list row count, count(*) FROM plu:     %8.2f ms\n",
                medianMs(9, [&] { db::Scalar("SELECT count(*) FROM plu"); }));
    std::printf("list page 'all', first page:           %8.2f ms\n",
                medianMs(9, [&] { ReadPluPage("all", "", "", "first", 1); }));
    // Pages by key: a middle page read from the one before it, the last page,
    // and the page before the last; against the offset a page number gives.
    {
        const PluListPage firstPage = ReadPluPage("all", "", "", "first", 1);
        PluListPage at = firstPage;
        // The page shown before the middle one, found by its key row.
        const int middle = firstPage.pageCount / 2;
        QSqlQuery k = db::Query("SELECT id, rowid FROM plu ORDER BY id, rowid LIMIT 1 OFFSET ?",
                                {(middle - 2) * PLU_PAGE_SIZE});
        k.next();
        at.keys.first = {k.value(0), k.value(1).toLongLong(), true};
        at = ReadPluPage("all", "", "", "again", middle - 1, at.keys);
        const PluListPage lastPage = ReadPluPage("all", "", "", "last", 1);
        std::printf("list page 'all', next to page %d:      %8.2f ms\n", middle,
                    medianMs(9, [&] { ReadPluPage("all", "", "", "next", middle - 1, at.keys); }));
        std::printf("list page 'all', last page:            %8.2f ms\n",
                    medianMs(9, [&] { ReadPluPage("all", "", "", "last", middle); }));
        std::printf("list page 'all', before the last:      %8.2f ms\n",
                    medianMs(9, [&] { ReadPluPage("all", "", "", "prev", lastPage.curPage, lastPage.keys); }));
        const QString offsetPage = cols + "ORDER BY id, rowid LIMIT 30 OFFSET ?";
        for (int page : {middle, firstPage.pageCount})
            std::printf("list page %d by offset (before):     %8.2f ms\n", page, medianMs(9, [&] {
                            db::Scalar("SELECT count(*) FROM plu");
                            QSqlQuery q = db::Query(offsetPage, {(page - 1) * PLU_PAGE_SIZE});
                            while (q.next())
                                PluListTexts(q.record());
                        }));
    }
    std::printf("department node page (count + page + texts), with the index: %5.3f ms\n",
                medianMs(9, [&] { ReadPluPage("d_57", "", "", "first", 1); }));
    db::Exec("DROP INDEX plu_depart_id");
    const QString nodeQuery = cols + "WHERE depart = ? ORDER BY id, rowid LIMIT 100";
    const auto readNode = [&] {
        QSqlQuery q = db::Query(nodeQuery, {57});
        while (q.next()) {
        }
    };
    std::printf("department node first page query, with the index: %5.3f ms\n",
                medianMs(9, readNode));
    std::printf("department node page (count + page + texts), no index (before): %5.3f ms\n",
                medianMs(9, [&] { ReadPluPage("d_57", "", "", "first", 1); }));
    std::printf("department node first page query, no index (before): %5.3f ms\n",
                medianMs(9, readNode));
    db::Exec("CREATE INDEX plu_depart_id ON plu (depart, id)");

    // GetMessage, kept and read afresh.
    const int calls = 20000;
    const double cached = medianMs(3, [&] {
        for (int i = 0; i < calls; ++i)
            GetMessage(111000 + i % 600);
    });
    const double fresh = medianMs(3, [&] {
        for (int i = 0; i < calls; ++i) {
            ClearMessageCache();
            GetMessage(111000 + i % 600);
        }
    });
    std::printf("GetMessage per call: kept %.2f us, read afresh (before) %.2f us\n", cached * 1000 / calls,
                fresh * 1000 / calls);

    // The export, row by row and (for comparison) with every cell in memory.
    const ChildRun exp = inChild([] { ExportPluWorkbook(gLang, {}); });
    std::printf("PLU workbook export, %d rows: %.0f ms, peak %.0f MiB\n", kItems, exp.ms, exp.mib);
    const ChildRun expAll = inChild([] {
        XlsxWriter w(QDir(qEnvironmentVariable("TMPDIR")).filePath("all.xlsx"));
        w.addSheet("PLU");
        QSqlQuery q = db::Query("SELECT id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0 "
                                "FROM plu ORDER BY sid");
        for (int row = 1; q.next(); ++row) {
            w.writeText(row, 0, q.value(0).toString());
            w.writeText(row, 1, q.value(1).toString());
            for (int c = 2; c < 8; ++c)
                w.writeNumber(row, c, q.value(c).toDouble());
            w.writeText(row, 8, q.value(8).toInt() ? "Yes" : "No");
        }
        w.close();
    });
    std::printf("same rows, every cell kept (before): %.0f ms, peak %.0f MiB\n", expAll.ms, expAll.mib);
    const ChildRun base = inChild([] {});
    std::printf("(a child that does nothing: peak %.0f MiB)\n", base.mib);

    // Refusing an import of 100,000 rows (codes as shared strings).
    // Written in a child, so this process stays small for the children
    // that measure.
    const QString sheet = QDir(dir.path()).filePath("long.xlsx");
    inChild([&] {
        XlsxWriter w(sheet);
        w.addSheet("PLU");
        w.writeText(0, 0, "Code");
        for (int r = 1; r <= kItems; ++r) {
            w.writeText(r, 0, QString::number(6900000000000LL + r));
            w.writeText(r, 1, QString("Item %1").arg(r));
            w.writeNumber(r, 2, 1);
            w.writeNumber(r, 3, r * 0.01);
        }
        w.close();
    });
    const ChildRun idle = inChild([] {});
    std::printf("(a child that does nothing: peak %.0f MiB)\n", idle.mib);
    const ChildRun refuse = inChild([&] {
        if (ImportPluSheet(sheet, gLang) != PluImportResult::TooManyRows)
            std::_Exit(1);
    });
    std::printf("import of %d rows refused: %.0f ms, peak %.0f MiB\n", kItems, refuse.ms, refuse.mib);
    const ChildRun scanOnly = inChild([&] {
        SheetLimits limits;
        limits.maxLeadingRows = 1 + PLU_IMPORT_MAX_ROWS;
        try {
            ReadFirstSheet(sheet, limits);
        } catch (const SheetTooManyRows&) {
        }
    });
    std::printf("  of which the reader's refusal: %.0f ms, peak %.0f MiB\n", scanOnly.ms, scanOnly.mib);
    const ChildRun readAll = inChild([&] {
        SheetLimits limits;
        limits.maxRows = 1 + PLU_IMPORT_MAX_ROWS + 1;
        limits.maxColumns = 9;
        ReadFirstSheet(sheet, limits);
    });
    std::printf("same file read up to the limit without the early refusal (before): %.0f ms, peak %.0f MiB\n",
                readAll.ms, readAll.mib);
    db::Close();
    return 0;
}

// Times every report over a generated journal (40 cashiers, 100 departments,
// 5,000 PLUs) in a fresh copy of qev.db: the rows and totals, and the
// document (built and laid out in pages, as the preview gets it), over one
// day, 30 days and the whole journal. By default the journal holds 100,000
// lines over 30 days; --lines N fills N lines over a year instead (a busy
// shop's million lines). --plans prints the query plan of every statement
// the reports run. --dir puts the database in that folder (e.g. a tmpfs);
// the default is the system's temporary folder.
//   qev_bench_summaries [--lines N] [--plans] [--dir FOLDER] [--keep] [--fill-only]
//                        [--only REPORT]
#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/DbFiles.h"
#include "core/Globals.h"
#include "core/StatementLog.h"
#include "reports/JournalListings.h"
#include "platform/FormFont.h"
#include "platform/ReportRenderer.h"
#include "reports/SummaryReports.h"
#include "reports/frmReports.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <functional>
#include <sys/vfs.h>

namespace {

// Fills a temporary copy of the seed database with a generated journal, then measures how long
// each report takes over several date ranges. The command line sets the journal's size and span
// first, because the filling and the date ranges are both computed from them. Each report is a
// pair of functions, one for the figures alone and one that also builds the output, and both are
// timed in elapsed and processor time. Medians go to standard output, and the plan listing runs
// the figures functions once more under a statement log.
int kLines = 100000;
// Changes together with kLines: giving --lines stretches the journal to 365 days, whatever the
// number.
int kDays = 30;
constexpr int kCashiers = 40;
constexpr int kDeparts = 100;
constexpr int kPlus = 5000;
// An odd count, so the median is a sample that was really measured, the third of five.
constexpr int kRuns = 5;

// A fixed date rather than today, so the bills and the measured ranges fall on the same days in
// every run.
const QDate kFirstDay(2026, 3, 1);

// Does not return, so callers go on as if the failed condition had been ruled out.
void fail(const QString& text)
{
    std::fprintf(stderr, "qev_bench_reports: %s\n", qPrintable(text));
    std::exit(1);
}

// Writes the master rows first, then the journal, whose lines use the same PLU, department,
// cashier and bundle numbers.
void fillTables()
{
    // The fixed seed repeats the same sequence of draws, so timings from two runs are taken over
    // the same journal.
    QRandomGenerator rng(20261217);
    // One transaction around all the rows; committing each insert by itself would make the filling
    // far slower.
    db::Transaction tx;
    for (int d = 1; d <= kDeparts; ++d)
        db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (?, ?, 0, 1, 10, 0, 0)",
                 {d, QString("Department %1").arg(d)});
    for (int c = 1; c <= kCashiers; ++c)
        db::Exec("INSERT INTO cashier (id, name) VALUES (?, ?)", {c, QString("Cashier %1").arg(c)});
    // Bundle numbers 9001 to 9020; the journal's bundle lines below draw from the same twenty.
    for (int b = 1; b <= 20; ++b)
        db::Exec("INSERT INTO bundle (bundlenumber, bundlename, price, address, sid) VALUES (?, ?, 10, 0, ?)",
                 {QString::number(9000 + b), QString("Set %1").arg(b), b});
    db::Exec("INSERT INTO params (Price3, Price4, Price5, Price6, PayWay3NativeCurrency, PayWay3ForeignCurrency, "
             "PayWay4NativeCurrency, PayWay4ForeignCurrency, PayWay5NativeCurrency, PayWay5ForeignCurrency, "
             "PayWay6NativeCurrency, PayWay6ForeignCurrency) VALUES ('EUR', 'USD', 'JPY', 'GBP', 7, 1, 6, 1, 1, 20, "
             "9, 1)");
    // PLU 130 gets department 31, price 16 and sid 202: the sid counts 64 rows to a block and
    // starts each block at the next hundred, so 63 is followed by 100.
    for (int p = 0; p < kPlus; ++p)
        db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, sid) "
                 "VALUES (?, ?, ?, ?, 0, ?, 0, 100, 0, ?)",
                 {QString::number(6900000000000LL + p), QString("PLU item %1").arg(p), p % kDeparts + 1,
                  1 + p % 50 * 0.5, 0.5 + p % 50 * 0.25, p / 64 * 100 + p % 64});

    // Prepared once and run again with new values for each line, which saves parsing the statement
    // up to a million times.
    QSqlQuery insert(db::Connection());
    insert.prepare("INSERT INTO plurecord (billnumber, pluid, pluname, unitprice, price, \"quantity\", \"time\", "
                   "operation, depart, departname, taxvalue, cashier, opentable, sid) "
                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const QDateTime first(kFirstDay, QTime(8, 0));
    int bill = 0;
    int n = 0;
    // The add function advances n, and each call is guarded by n < kLines, so the journal ends at
    // exactly kLines lines even if the last bill is cut short.
    while (n < kLines) {
        ++bill;
        // Bills spread over the days of 12 open hours, in time order.
        const qint64 offset = qint64(n) * (kDays * 86400LL) / kLines;
        const QDateTime day = first.addDays(offset / 86400);
        // Halves the second of the day to fit 12 hours and drops it to a whole minute. Second
        // 50,001 becomes 25,000, then 416 minutes, so the bill is stamped 14:56; the latest
        // possible time is 19:59.
        const QString time = db::DateText(day.addSecs(offset % 86400 * 12 / 24 / 60 * 60));
        const int cashier = int(rng.bounded(kCashiers)) + 1;
        const int items = 2 + int(rng.bounded(5));
        double total = 0;
        // Appends one journal line to the current bill. The captured time and cashier are shared
        // by all lines of that bill.
        auto add = [&](const QString& pluid, const QString& name, double unit, double qty, int op, int depart,
                       double tax) {
            // Operations 8 to 14 store a negative price but keep the quantity positive: two pieces
            // at 2.5 under operation 9 give -5.
            const double price = unit * qty * (op >= 8 && op <= 14 ? -1 : 1);
            total += price;
            // The order must match the column list of the prepared insert, since the values are
            // bound by position. The line's running number n serves as its sid.
            const QVariantList values{bill, pluid, name, unit, price, qty, time, op, depart,
                                      depart ? QString("Department %1").arg(depart) : QString(), tax, cashier,
                                      0, n};
            for (int i = 0; i < values.size(); ++i)
                insert.bindValue(i, values[i]);
            if (!insert.exec())
                fail(insert.lastError().text());
            ++n;
        };
        for (int i = 0; i < items && n < kLines; ++i) {
            // Splits the lines by percentage: 0 to 2 is a bundle, 3 to 7 a PLU line with operation
            // 8 to 10, and the other 92 a PLU line with operation 0 to 2.
            const int r = int(rng.bounded(100));
            if (r < 3) {
                const int b = int(rng.bounded(20)) + 1;
                // About one bundle line in three gets operation 14, and so a negative price; the
                // others get 6. Bundles carry department 0 and no department name.
                add(QString::number(9000 + b), QString("Set %1").arg(b), 10, 1, r == 0 ? 14 : 6, 0, 10);
            } else {
                const int p = int(rng.bounded(kPlus));
                const int op = r < 8 ? 8 + p % 3 : p % 3;
                // Name, unit price and department repeat the formulas used for the plu table, so
                // journal and item list agree. Every fourth PLU has a tax value of 0.
                add(QString::number(6900000000000LL + p), QString("PLU item %1").arg(p), 1 + p % 50 * 0.5,
                    1 + int(rng.bounded(3)), op, p % kDeparts + 1, p % 4 ? 10 : 0);
            }
        }
        // About one bill in ten gets an extra line with operation 16 to 19 and no PLU.
        if (n < kLines && rng.bounded(10) == 0)
            add(QString(), QString(), 0, 1, 16 + int(rng.bounded(4)), 0, 0);
        // A line with operation 32 to 37 ends the bill, unless the journal is already full.
        if (n < kLines)
            add(QString(), QString(), 0, 1, 32 + int(rng.bounded(6)), 0, 0);
    }
    tx.commit();
}

struct Report {
    // Also the text that --only must match exactly, so a name with a space has to be quoted in the
    // shell. The sales summary is recognised by its name further down too.
    const char* name;
    std::function<ListingReport(const ReportRange&)> build;  // figures, then output
    // Computes the same figures as build and drops them, so the cost of the output can be told
    // apart.
    std::function<void(const ReportRange&)> figures;
};

// Processor time of the whole process, all threads together. Well below the elapsed time means
// waiting; above it means several threads at work. Only differences between two calls are of use.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Takes a copy, so the caller's samples keep their order. The list must not be empty; with an even
// count the upper of the two middle values is returned.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which chooses its platform when it is constructed. A
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    QString folder;
    const QStringList args = app.arguments();
    // Stops one short of the end so that an option's value can be read. Switches without a value,
    // and --only, are looked up later.
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--dir")
            folder = args[++i];
        else if (args[i] == "--lines") {
            kLines = args[++i].toInt();
            kDays = 365;
        }
    }
    // Also catches a value that is not a number, because toInt then returns 0.
    if (kLines < 1000)
        fail("--lines takes a number of at least 1000");
    QTemporaryDir dir(folder.isEmpty() ? QDir::tempPath() + "/qev_bench_XXXXXX" : folder + "/qev_bench_XXXXXX");
    if (!dir.isValid())
        fail("no temporary folder");
    // Without --keep the folder is deleted when main returns, so --fill-only leaves a database
    // behind only together with --keep.
    dir.setAutoRemove(!args.contains("--keep"));
    const QString built = QStringLiteral(QEV_SEED_DB);
    const QString path = QDir(dir.path()).filePath("qev.db");
    if (!QFile::copy(built, path))
        fail("cannot copy " + built);
    // QFile::copy carries the source's permissions over, so a read-only seed would give a copy
    // that cannot be filled.
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    SetProgramDir(dir.path());
    OpenProgramDatabase("qev.db");
    gLang = LANG_ENGLISH;

    // Zeroed first, so if the call fails the type is 0 and the line below reports a disk.
    struct statfs st {};
    ::statfs(QFile::encodeName(dir.path()).constData(), &st);
    std::printf("database in %s (%s)\nfilling %d journal lines over %d days...\n", qPrintable(dir.path()),
                st.f_type == 0x01021994 ? "tmpfs" : "disk", kLines, kDays);
    // Standard output is buffered when it goes to a pipe or file; flushing shows the notice before
    // the long filling starts.
    std::fflush(stdout);
    QElapsedTimer fillClock;
    fillClock.start();
    fillTables();
    // Gathers table statistics for SQLite's query planner. It has to follow the filling, or the
    // statistics would describe the nearly empty seed.
    db::Query("ANALYZE");
    std::printf("filled in %.0f ms\n", fillClock.nsecsElapsed() / 1e6);
    if (args.contains("--fill-only"))
        return 0;

    const std::vector<Report> reports = {
        {"sales summary", [](const ReportRange& r) { return SalesSummaryOutput(SalesSummaryOf(r), r); },
         [](const ReportRange& r) { SalesSummaryOf(r); }},
        {"cashier summary", [](const ReportRange& r) { return CashierReportOutput(CashierReportOf(r), r); },
         [](const ReportRange& r) { CashierReportOf(r); }},
        {"department report", [](const ReportRange& r) { return DepartmentReportOutput(DepartmentReport(r), r); },
         [](const ReportRange& r) { DepartmentReport(r); }},
        {"department summary", [](const ReportRange& r) { return DepartmentSummaryOutput(DepartmentSummary(r), r); },
         [](const ReportRange& r) { DepartmentSummary(r); }},
        {"PLU summary", [](const ReportRange& r) { return PluSummaryOutput(PluSummaryOf(r), r); },
         [](const ReportRange& r) { PluSummaryOf(r); }},
        {"top 25 PLUs", [](const ReportRange& r) { return Top25Output(BuildTop25(r), r); },
         [](const ReportRange& r) { BuildTop25(r); }},
        {"refund records", [](const ReportRange& r) { return RefundRecordsOutput(RefundRecords(r), r); },
         [](const ReportRange& r) { RefundRecords(r); }},
        {"all sales records", [](const ReportRange& r) { return AllRecordsOutput(AllRecords(r), r); },
         [](const ReportRange& r) { AllRecords(r); }},
    };
    // One day and 30 days in the middle of the journal, and all of it.
    auto dayText = [](const QDate& d, const char* time) { return d.toString("yyyy-MM-dd ") + time; };
    const QDate midDay = kFirstDay.addDays(kDays / 2);
    // Starts 15 days before the middle: for 365 days, day 167 is 15 August and the range runs to
    // 13 September. For 30 days it is the first day, so the range covers the whole journal.
    const QDate monthStart = kFirstDay.addDays(std::max(0, kDays / 2 - 15));
    // The one-day range must stay first, because the plan listing takes it by index. Both ends are
    // inclusive, and the fixed-width texts sort in time order.
    const std::pair<const char*, ReportRange> ranges[] = {
        {"one day", {dayText(midDay, "00:00:00"), dayText(midDay, "23:59:59")}},
        {"30 days", {dayText(monthStart, "00:00:00"), dayText(monthStart.addDays(29), "23:59:59")}},
        {"all days", {dayText(kFirstDay, "00:00:00"), dayText(kFirstDay.addDays(kDays - 1), "23:59:59")}},
    };
    for (const auto& [rangeName, range] : ranges)
        std::printf("%-8s %s to %s: %d lines\n", rangeName, qPrintable(range.start), qPrintable(range.end),
                    db::Scalar("SELECT count(*) FROM plurecord WHERE \"time\" >= ? AND \"time\" <= ?",
                               {range.start, range.end})
                        .toInt());
    // --only NAME measures one report, for a profiler.
    const int onlyAt = args.indexOf("--only");
    // Stays empty when --only is missing or has no value after it, and then all the reports are
    // measured.
    const QString only = onlyAt >= 0 && onlyAt + 1 < args.size() ? args[onlyAt + 1] : QString();
    // A whole year of listing documents takes long: measured once.
    const int wholeRuns = kLines > 200000 ? 1 : kRuns;
    std::printf("median of %d runs (all days of a large journal: %d), ms %-8s %18s %18s %8s\n", kRuns, wholeRuns,
                "range", "rows+totals", "document", "rows");
    std::printf("%-30s %-8s %18s %18s\n", "", "", "elapsed / cpu", "elapsed / cpu");
    for (const auto& [rangeName, range] : ranges) {
        // Over 30 days the whole journal is the 30 days.
        if (QLatin1String(rangeName) == QLatin1String("all days") && kDays <= 30)
            continue;
        for (const Report& rep : reports) {
            if (!only.isEmpty() && only != QLatin1String(rep.name))
                continue;
            std::vector<double> fig, figCpu, out, outCpu;
            int rows = 0;
            const int runs = QLatin1String(rangeName) == QLatin1String("all days") ? wholeRuns : kRuns;
            // Each run computes the figures twice, once alone and once inside build, so the
            // document column includes the figures' cost as well as the output and page layout.
            for (int i = 0; i < runs; ++i) {
                QElapsedTimer t;
                t.start();
                double cpu = cpuMs();
                rep.figures(range);
                fig.push_back(t.nsecsElapsed() / 1e6);
                figCpu.push_back(cpuMs() - cpu);
                t.restart();
                cpu = cpuMs();
                const ListingReport report = rep.build(range);
                rows = report.rows.size();
                // A document of a million lines is not what anyone previews.
                if (rows > 200000) {
                    // Zeros keep the lists non-empty, which median requires. A printed 0.0
                    // therefore means the document was not laid out, not that it was fast.
                    out.push_back(0);
                    outCpu.push_back(0);
                    continue;
                }
                // Constructing the pages does the layout being timed; nothing is painted. The
                // sales summary has a document form of its own.
                const ReportPages pages(rep.name == QLatin1String("sales summary") ? SalesSummaryDocument(report)
                                                                                    : ListingDocument(report));
                rows = report.rows.size();
                out.push_back(t.nsecsElapsed() / 1e6);
                outCpu.push_back(cpuMs() - cpu);
            }
            std::printf("%-30s %-8s %8.1f / %7.1f %8.1f / %7.1f %8d\n", rep.name, rangeName, median(fig),
                        median(figCpu), median(out), median(outCpu), rows);
        }
    }
    std::printf("goal: rows and totals under 100 ms over 30 days of 100,000 lines, under 10 ms (cashier summary) and\n"
                "50 ms (every report) over one day; the document under 300 ms (summary reports)\n");

    if (args.contains("--plans")) {
        // Every statement the reports run over one day, as they ran it.
        QStringList seen;
        // Goes through all the reports, even when --only limited the timing to one.
        for (const Report& rep : reports) {
            QStringList statements;
            {
                // The log lives only in this block, so it is gone before the EXPLAIN statements
                // below are run.
                db::StatementLog log;
                rep.figures(ranges[0].second);
                statements = log.statements();
            }
            std::printf("\n%s:\n", rep.name);
            for (const QString& sql : statements) {
                // A statement shared by several reports is printed under the first one only, so a
                // later heading can have few lines or none.
                if (!sql.contains("plurecord", Qt::CaseInsensitive) || seen.contains(sql))
                    continue;
                seen << sql;
                std::printf("  %s\n", qPrintable(sql.simplified()));
                QSqlQuery q = db::Query("EXPLAIN QUERY PLAN " + sql);
                // Column 3 of SQLite's plan rows is the readable detail text.
                while (q.next())
                    std::printf("    %s\n", qPrintable(q.value(3).toString()));
            }
        }
    }
    // Closes the database before the temporary folder is removed at the end of main.
    db::Close();
    return 0;
}

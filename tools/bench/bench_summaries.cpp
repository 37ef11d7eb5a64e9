// Times every report over a generated journal of 100,000 lines (30 days, 40
// cashiers, 100 departments, 5,000 PLUs) in a fresh copy of qev.db: the rows
// and totals, and the document (built and laid out in pages, as the preview
// gets it), over the whole 30 days and over one day. Prints the query plan of the
// slowest report's main statement. --dir puts the database in that folder
// (e.g. a tmpfs); the default is the system's temporary folder.
#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/DbFiles.h"
#include "core/Globals.h"
#include "reports/ListingReports.h"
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

namespace {

constexpr int kLines = 100000;
constexpr int kDays = 30;
constexpr int kCashiers = 40;
constexpr int kDeparts = 100;
constexpr int kPlus = 5000;
constexpr int kRuns = 5;

void fail(const QString& text)
{
    std::fprintf(stderr, "qev_bench_reports: %s\n", qPrintable(text));
    std::exit(1);
}

void fillTables()
{
    QRandomGenerator rng(20261217);
    db::Transaction tx;
    for (int d = 1; d <= kDeparts; ++d)
        db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (?, ?, 0, 1, 10, 0, 0)",
                 {d, QString("Department %1").arg(d)});
    for (int c = 1; c <= kCashiers; ++c)
        db::Exec("INSERT INTO cashier (id, name) VALUES (?, ?)", {c, QString("Cashier %1").arg(c)});
    for (int b = 1; b <= 20; ++b)
        db::Exec("INSERT INTO bundle (bundlenumber, bundlename, price, address, sid) VALUES (?, ?, 10, 0, ?)",
                 {QString::number(9000 + b), QString("Set %1").arg(b), b});
    db::Exec("INSERT INTO params (Price3, Price4, Price5, Price6, PayWay3NativeCurrency, PayWay3ForeignCurrency, "
             "PayWay4NativeCurrency, PayWay4ForeignCurrency, PayWay5NativeCurrency, PayWay5ForeignCurrency, "
             "PayWay6NativeCurrency, PayWay6ForeignCurrency) VALUES ('EUR', 'USD', 'JPY', 'GBP', 7, 1, 6, 1, 1, 20, "
             "9, 1)");
    for (int p = 0; p < kPlus; ++p)
        db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, sid) "
                 "VALUES (?, ?, ?, ?, 0, ?, 0, 100, 0, ?)",
                 {QString::number(6900000000000LL + p), QString("PLU item %1").arg(p), p % kDeparts + 1,
                  1 + p % 50 * 0.5, 0.5 + p % 50 * 0.25, p / 64 * 100 + p % 64});

    QSqlQuery insert(db::Connection());
    insert.prepare("INSERT INTO plurecord (billnumber, pluid, pluname, unitprice, price, \"quantity\", \"time\", "
                   "operation, depart, departname, taxvalue, cashier, opentable, sid) "
                   "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    const QDateTime first(QDate(2026, 3, 1), QTime(8, 0));
    int bill = 0;
    int n = 0;
    while (n < kLines) {
        ++bill;
        // Bills spread over 30 days of 12 open hours, in time order.
        const qint64 offset = qint64(n) * (kDays * 86400LL) / kLines;
        const QDateTime day = first.addDays(offset / 86400);
        const QString time = db::DateText(day.addSecs(offset % 86400 * 12 / 24 / 60 * 60));
        const int cashier = int(rng.bounded(kCashiers)) + 1;
        const int items = 2 + int(rng.bounded(5));
        double total = 0;
        auto add = [&](const QString& pluid, const QString& name, double unit, double qty, int op, int depart,
                       double tax) {
            const double price = unit * qty * (op >= 8 && op <= 14 ? -1 : 1);
            total += price;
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
            const int r = int(rng.bounded(100));
            if (r < 3) {
                const int b = int(rng.bounded(20)) + 1;
                add(QString::number(9000 + b), QString("Set %1").arg(b), 10, 1, r == 0 ? 14 : 6, 0, 10);
            } else {
                const int p = int(rng.bounded(kPlus));
                const int op = r < 8 ? 8 + p % 3 : p % 3;
                add(QString::number(6900000000000LL + p), QString("PLU item %1").arg(p), 1 + p % 50 * 0.5,
                    1 + int(rng.bounded(3)), op, p % kDeparts + 1, p % 4 ? 10 : 0);
            }
        }
        if (n < kLines && rng.bounded(10) == 0)
            add(QString(), QString(), 0, 1, 16 + int(rng.bounded(4)), 0, 0);
        if (n < kLines)
            add(QString(), QString(), 0, 1, 32 + int(rng.bounded(6)), 0, 0);
    }
    tx.commit();
}

struct Report {
    const char* name;
    std::function<ListingReport(const ReportRange&)> build;  // figures, then output
    std::function<void(const ReportRange&)> figures;
};

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterFontSubstitutions();
    QString folder;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--dir")
            folder = args[++i];
    }
    QTemporaryDir dir(folder.isEmpty() ? QDir::tempPath() + "/qev_bench_XXXXXX" : folder + "/qev_bench_XXXXXX");
    if (!dir.isValid())
        fail("no temporary folder");
    dir.setAutoRemove(!args.contains("--keep"));
    const QString built = QStringLiteral(QEV_SEED_DB);
    const QString path = QDir(dir.path()).filePath("qev.db");
    if (!QFile::copy(built, path))
        fail("cannot copy " + built);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    SetProgramDir(dir.path());
    OpenProgramDatabase("qev.db");
    gLang = LANG_ENGLISH;

    std::printf("database in %s\nfilling %d journal lines...\n", qPrintable(dir.path()), kLines);
    std::fflush(stdout);
    QElapsedTimer fillClock;
    fillClock.start();
    fillTables();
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
    const std::pair<const char*, ReportRange> ranges[] = {
        {"30 days", {"2026-03-01 00:00:00", "2026-03-30 23:59:59"}},
        {"one day", {"2026-03-15 00:00:00", "2026-03-15 23:59:59"}},
    };
    std::printf("median of %d runs, ms        %-8s %18s %18s %8s\n", kRuns, "range", "rows+totals", "document",
                "rows");
    std::printf("%-30s %-8s %18s %18s\n", "", "", "elapsed / cpu", "elapsed / cpu");
    for (const auto& [rangeName, range] : ranges) {
        for (const Report& rep : reports) {
            std::vector<double> fig, figCpu, out, outCpu;
            int rows = 0;
            for (int i = 0; i < kRuns; ++i) {
                QElapsedTimer t;
                t.start();
                double cpu = cpuMs();
                rep.figures(range);
                fig.push_back(t.nsecsElapsed() / 1e6);
                figCpu.push_back(cpuMs() - cpu);
                t.restart();
                cpu = cpuMs();
                const ListingReport report = rep.build(range);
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
    std::printf("goal: rows and totals under 100 ms, the document under 300 ms (summary reports)\n");

    if (args.contains("--plans")) {
        // The statements of the slowest reports, over the range in rpt_time.
        WriteReportRange(ranges[0].second);
        const char* const plans[] = {
            "SELECT cashier, COUNT(*) FROM q_plurecord_cashier GROUP BY cashier",
            "SELECT a.cashier, a.pricetotal, b.pricetotal, b.quantitytotal FROM rpt_cashier_summary1 a "
            "LEFT JOIN rpt_cashier_summary2 b ON a.cashier = b.cashier",
            "SELECT pluid FROM q_plu25_plurecord_top25",
            "SELECT COUNT(*) FROM q_plurecord",
            "SELECT pluid, pluname, operation, price, \"quantity\" FROM plurecord WHERE operation IN (0, 1, 2, 8, 9, "
            "10) AND billnumber > 0 AND opentable = 0 AND \"time\" >= '2026-03-01 00:00:00' AND \"time\" <= '2026-03-30 23:59:59'",
        };
        for (const char* sql : plans) {
            std::printf("\n%s\n", sql);
            QSqlQuery q = db::Query(QString("EXPLAIN QUERY PLAN ") + sql);
            while (q.next())
                std::printf("  %s\n", qPrintable(q.value(3).toString()));
        }
    }
    db::Close();
    return 0;
}

// Times the PLU and sales-journal pages of a full register: 160 PLU pages
// of 64 items and 768 journal pages of 128 lines, built for sending, read
// from the simulated register over a pseudo-terminal at the 115200 setting,
// and decoded and stored, into a fresh copy of qev.db opened as the program
// opens its own; then decodes and stores the same pages again, over the
// records just stored and over records that all differ. Elapsed time
// includes the disk's flush at each block's commit; processor time does not.
// Then reads both again through the simulator paced at the baud rate (10
// bits a byte) and reports the share of the line's rate the reads reach.
//   qev_bench_link [--dir FOLDER] [--baud N] [--no-paced] [--pragma SQL]...
// FOLDER (default: beside the program) should be on the disk to measure.
#include "SimRegister.h"

#include "core/AppPaths.h"
#include "core/Database.h"
#include "core/DbFiles.h"
#include "core/Globals.h"
#include "link/Comm.h"
#include "link/Records.h"
#include "link/TransferState.h"

#include <QCoreApplication>
#include <QDir>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QSerialPort>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <sys/vfs.h>
#include <ctime>

namespace {

constexpr int kPluPages = 160;
constexpr int kJournalPages = 768;

void fail(const QString& text)
{
    std::fprintf(stderr, "qev_bench_link: %s\n", qPrintable(text));
    std::exit(1);
}

QByteArray withChecksum(const QByteArray& block, int code)
{
    unsigned sum = unsigned(code & 0xFF) + unsigned(code >> 8);
    for (char c : block)
        sum += static_cast<unsigned char>(c);
    return block + char(255 - sum % 256);
}

void fillTables()
{
    db::Transaction tx;
    for (int d = 1; d <= 20; ++d)
        db::Exec("INSERT INTO depart (id, name, price, discounten, tax, addr, KitchenEn) VALUES (?, ?, 0, 1, ?, 0, 0)",
                 {d, QString("Department %1").arg(d), d % 4 ? 5.0 : -1.0});
    for (int page = 0; page < kPluPages; ++page) {
        for (int slot = 0; slot < 64; ++slot) {
            const int sid = page * 100 + slot;
            db::Exec("INSERT INTO plu (id, name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0, "
                     "sid) VALUES (?,?,?,?,?,?,?,?,?,?)",
                     {QString::number(6900000000000LL + sid), QString("PLU item %1").arg(sid), sid % 20 + 1,
                      sid * 0.25 + 1, sid * 0.25, sid * 0.125, 5.0, 100.0 - slot, slot % 2, sid});
        }
    }
    for (int page = 0; page < kJournalPages; ++page) {
        for (int slot = 0; slot < 128; ++slot) {
            const int n = page * 128 + slot;
            const int plu = n % (kPluPages * 64);
            const int sid = plu / 64 * 100 + plu % 64;
            db::Exec("INSERT INTO plurecord (billnumber, pluid, pluname, unitprice, price, quantity, \"time\", "
                     "operation, depart, departname, taxvalue, cashier, opentable, sid) "
                     "VALUES (?,?,'',0,?,?,?,?,?,'',0,?,0,?)",
                     {n / 4 + 1, QString::number(6900000000000LL + sid), n % 50 + 0.5, 1 + n % 3,
                      // Sales come in time order: a line every four minutes.
                      db::DateText(QDateTime(QDate(2012, 1, 1), QTime(0, 0)).addSecs(qint64(n) * 240)),
                      n % 3, sid % 20 + 1, n % 8, page * 1000 + slot});
        }
    }
    tx.commit();
}

struct Store {
    double ms = 0;
    double medianMs = 0;
    double cpuMs = 0;
};

struct Timing {
    double buildMs = 0;
    double buildCpuMs = 0;
    double lineMs = 0;
    double lineMedianMs = 0;
    Store again;    // over the same records
    Store changed;  // over records that differ
};

double median(QVector<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

QString fsKind(const QString& path)
{
    struct statfs st;
    if (::statfs(QFile::encodeName(path).constData(), &st) != 0)
        return "unknown";
    if (st.f_type == 0x01021994)
        return "tmpfs";
    if (st.f_type == 0x858458f6)
        return "ramfs";
    return QString("disk, filesystem 0x%1").arg(qulonglong(st.f_type), 0, 16);
}

// Processor time of this process in milliseconds (waits for the disk excluded).
double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double readOverLine(int base, int pages, QVector<double>* each);
void storeAll(const QVector<QByteArray>& blocks, int base, Store* s);

Timing run(SimRegister& sim, int base, int pages)
{
    Timing t;
    QElapsedTimer clock;
    QVector<QByteArray> blocks(pages);

    clock.start();
    double cpu = cpuMs();
    for (int page = 0; page < pages; ++page)
        blocks[page] = BuildBlock(base, page);
    t.buildMs = clock.nsecsElapsed() / 1e6 / pages;
    t.buildCpuMs = (cpuMs() - cpu) / pages;
    for (int page = 0; page < pages; ++page)
        sim.setBlock(base + page, blocks[page]);

    // Read every page over the line into emptied tables.
    db::Exec(base == CMD_PLU ? "DELETE FROM plu" : "DELETE FROM plurecord");
    QVector<double> each;
    t.lineMs = readOverLine(base, pages, &each);
    t.lineMedianMs = median(each);

    // Decoding and storing alone, the same pages again: first over the
    // records just read, then over records that all differ from them.
    storeAll(blocks, base, &t.again);
    db::Exec(base == CMD_PLU ? "UPDATE plu SET name = ''" : "UPDATE plurecord SET pluname = ''");
    storeAll(blocks, base, &t.changed);
    return t;
}

void storeAll(const QVector<QByteArray>& blocks, int base, Store* s)
{
    const int pages = blocks.size();
    QVector<double> each;
    QElapsedTimer clock;
    clock.start();
    const double cpu = cpuMs();
    for (int page = 0; page < pages; ++page) {
        QElapsedTimer one;
        one.start();
        const QString text = StoreBlock(base, page, withChecksum(blocks[page], base + page));
        if (!text.isEmpty())
            fail(text);
        each << one.nsecsElapsed() / 1e6;
    }
    s->ms = clock.nsecsElapsed() / 1e6 / pages;
    s->medianMs = median(each);
    s->cpuMs = (cpuMs() - cpu) / pages;
}

// Reads the pages over the line as a read window does (request, wait,
// decode, store); the mean time per page, each page's time in `each`.
double readOverLine(int base, int pages, QVector<double>* each)
{
    if (!InitComm(MSComm1()))
        fail("cannot open the port");
    QElapsedTimer clock;
    clock.start();
    for (int page = 0; page < pages; ++page) {
        QElapsedTimer one;
        one.start();
        SetTransferState(1, base, page, true);
        SendRequest(MSComm1());
        if (WaitReply() || !gErr.isEmpty())
            fail(QString("page %1 of 0x%2: %3").arg(page).arg(base, 0, 16).arg(gErr.isEmpty() ? "no reply" : gErr));
        each->push_back(one.nsecsElapsed() / 1e6);
    }
    const double ms = clock.nsecsElapsed() / 1e6 / pages;
    CloseComm(MSComm1());
    return ms;
}

struct Paced {
    double lineMs = 0;    // a page's request and reply on the line
    double medianMs = 0;  // a page read, at the median
    double share = 0;     // line time / elapsed, at the median page
    double overall = 0;   // line time / elapsed, all pages together
};

Paced runPaced(SimRegister& sim, int base, int pages, int baud)
{
    db::Exec(base == CMD_PLU ? "DELETE FROM plu" : "DELETE FROM plurecord");
    sim.setPace(baud);
    QVector<double> each;
    const double mean = readOverLine(base, pages, &each);
    sim.setPace(0);
    Paced p;
    // A 5-byte request and a 4102-byte reply, 10 bits a byte.
    p.lineMs = (5 + 4102) * 10 * 1000.0 / baud;
    p.medianMs = median(each);
    p.share = p.lineMs / p.medianMs;
    p.overall = p.lineMs / mean;
    return p;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString folder = QCoreApplication::applicationDirPath();
    int baud = 115200;
    bool paced = true;
    QStringList pragmas;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--dir" && i + 1 < args.size())
            folder = args[++i];
        else if (args[i] == "--baud" && i + 1 < args.size())
            baud = args[++i].toInt();
        else if (args[i] == "--no-paced")
            paced = false;
        else if (args[i] == "--pragma" && i + 1 < args.size())
            pragmas << args[++i];  // e.g. "PRAGMA journal_mode=DELETE" to compare settings
        else
            fail("usage: qev_bench_link [--dir FOLDER] [--baud N] [--no-paced] [--pragma SQL]...");
    }
    if (baud <= 0)
        fail("bad --baud");
    QTemporaryDir dir(QDir(folder).filePath("qev-bench-XXXXXX"));
    if (!dir.isValid())
        fail("no temporary folder in " + folder);
    const QString built = QStringLiteral(QEV_SEED_DB);
    if (!QFile::copy(built, QDir(dir.path()).filePath("qev.db")))
        fail("cannot copy " + built);
    QFile(QDir(dir.path()).filePath("qev.db")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    SetProgramDir(dir.path());
    OpenProgramDatabase("qev.db");
    for (const QString& sql : pragmas)
        db::Query(sql);
    std::printf("database in %s (%s), journal mode %s, synchronous %d\n", qPrintable(dir.path()),
                qPrintable(fsKind(dir.path())), qPrintable(db::Scalar("PRAGMA journal_mode").toString()),
                db::Scalar("PRAGMA synchronous").toInt());

    SimRegister sim;
    if (!sim.start())
        fail(sim.error());
    if (!sim.linkAs(ProgramFile("com1")))
        fail("cannot link com1");
    gPort = 1;
    gBaud = 115200;

    std::printf("filling %d PLU items and %d journal lines...\n", kPluPages * 64, kJournalPages * 128);
    std::fflush(stdout);
    fillTables();

    const Timing plu = run(sim, CMD_PLU, kPluPages);
    const Timing journal = run(sim, CMD_JOURNAL, kJournalPages);
    const int pluRows = db::Scalar("SELECT count(*) FROM plu").toInt();
    const int lines = db::Scalar("SELECT count(*) FROM plurecord").toInt();
    if (pluRows != kPluPages * 64 || lines != kJournalPages * 128)
        fail(QString("read back %1 PLU items and %2 journal lines").arg(pluRows).arg(lines));

    std::printf("per page, ms (mean elapsed / processor)  %14s %28s %28s %26s\n", "build",
                "decode+store again (median)", "over changed ones (median)", "read, unpaced (median)");
    const auto line = [](const char* what, const Timing& t) {
        std::printf("%-40s %7.3f / %6.3f %9.3f / %6.3f (%6.3f) %9.3f / %6.3f (%6.3f) %14.3f (%6.3f)\n", what,
                    t.buildMs, t.buildCpuMs, t.again.ms, t.again.cpuMs, t.again.medianMs, t.changed.ms,
                    t.changed.cpuMs, t.changed.medianMs, t.lineMs, t.lineMedianMs);
    };
    line("PLU, 160 pages of 64 items", plu);
    line("journal, 768 pages of 128 lines", journal);
    std::printf("goal: at most 5 ms per page for build and for decode+store\n");
    std::fflush(stdout);

    if (paced) {
        std::printf("\nthrough the simulator paced at %d baud (10 bits a byte):\n", baud);
        std::fflush(stdout);
        const Paced p = runPaced(sim, CMD_PLU, kPluPages, baud);
        const Paced j = runPaced(sim, CMD_JOURNAL, kJournalPages, baud);
        std::printf("%-34s %12s %14s %14s %12s\n", "", "line ms/page", "median ms/page", "median share", "overall");
        const auto show = [](const char* what, const Paced& r) {
            std::printf("%-34s %12.2f %14.2f %13.2f%% %11.2f%%\n", what, r.lineMs, r.medianMs, r.share * 100,
                        r.overall * 100);
        };
        show("PLU read, 160 pages", p);
        show("journal read, 768 pages", j);
        std::printf("goal: at least 99%% of line rate at the median\n");
    }
    sim.stop();
    db::Close();
    return 0;
}

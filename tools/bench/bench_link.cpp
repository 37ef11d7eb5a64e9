// Times the PLU and sales-journal pages of a full register: 160 PLU pages
// of 64 items and 768 journal pages of 128 lines, built for sending, read
// from the simulated register over a pseudo-terminal at the 115200 setting,
// and decoded and stored, into a fresh copy of qev.db. Elapsed time includes
// the disk's flush at each block's commit; processor time does not.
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

#include <cstdio>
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

struct Timing {
    double buildMs = 0;
    double buildCpuMs = 0;
    double lineMs = 0;
    double storeMs = 0;
    double storeCpuMs = 0;
};

// Processor time of this process in milliseconds (waits for the disk excluded).
double cpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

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
    if (!InitComm(MSComm1()))
        fail("cannot open the port");
    clock.restart();
    for (int page = 0; page < pages; ++page) {
        SetTransferState(1, base, page, true);
        SendRequest(MSComm1());
        if (WaitReply() || !gErr.isEmpty())
            fail(QString("page %1 of 0x%2: %3").arg(page).arg(base, 0, 16).arg(gErr.isEmpty() ? "no reply" : gErr));
    }
    t.lineMs = clock.nsecsElapsed() / 1e6 / pages;
    CloseComm(MSComm1());

    // Decoding and storing alone, the same pages again.
    clock.restart();
    cpu = cpuMs();
    for (int page = 0; page < pages; ++page) {
        const QString text = StoreBlock(base, page, withChecksum(blocks[page], base + page));
        if (!text.isEmpty())
            fail(text);
    }
    t.storeMs = clock.nsecsElapsed() / 1e6 / pages;
    t.storeCpuMs = (cpuMs() - cpu) / pages;
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        fail("no temporary folder");
    const QString built = QStringLiteral(QEV_SEED_DB);
    if (!QFile::copy(built, QDir(dir.path()).filePath("qev.db")))
        fail("cannot copy " + built);
    QFile(QDir(dir.path()).filePath("qev.db")).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    SetProgramDir(dir.path());
    OpenProgramDatabase("qev.db");
    // --pragma "PRAGMA journal_mode=WAL" and the like, to compare settings.
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--pragma")
            db::Query(args[++i]);
    }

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

    std::printf("per page, ms (elapsed / processor)  %16s %18s %20s\n", "build", "decode+store", "read over the line");
    const auto line = [](const char* what, const Timing& t) {
        std::printf("%-35s %8.3f / %6.3f %9.3f / %6.3f %20.3f\n", what, t.buildMs, t.buildCpuMs, t.storeMs,
                    t.storeCpuMs, t.lineMs);
    };
    line("PLU, 160 pages of 64 items", plu);
    line("journal, 768 pages of 128 lines", journal);
    std::printf("goal: at most 5 ms per page for build and for decode+store\n");
    sim.stop();
    db::Close();
    return 0;
}

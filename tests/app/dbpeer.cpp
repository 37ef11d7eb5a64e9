// qev_test_dbpeer <file> <sql>: another program's connection to a database
// file. Runs the statements, prints the first column of each row, closes.
// qev_test_dbpeer <file> <sql> --leave: runs the statements and then stops
// dead without closing the database, as a program that crashed or was
// killed: whatever log it was writing stays beside the file.
// qev_test_dbpeer <file> <sql> --hold: runs the statements, says "ready" and
// keeps the file open, with whatever transaction they left open, until its
// standard input closes; then commits and closes, as a program that is done.
// qev_test_dbpeer <file> <sql> --loop: runs the statements again and again,
// each run its own transaction, until its standard input closes.
// qev_test_dbpeer <file> <sql> --die-at-super-journal: runs the statements
// and stops dead the moment SQLite deletes a super-journal: a change over
// several attached files, killed when every file holds it and every
// journal still names the super-journal.
// qev_test_dbpeer <file> <sql> --pause: as --loop, with a pause of a few
// milliseconds after each run in which it holds no lock on the file.
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>
#include <unistd.h>

namespace {

bool run(sqlite3* h, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error ? error : "failed");
        sqlite3_free(error);
        return false;
    }
    return true;
}

sqlite3_vfs gDying;
sqlite3_vfs* gUnix = nullptr;

int deleteOrDie(sqlite3_vfs*, const char* name, int syncDir)
{
    // SQLite names a super-journal after the file and "-mj".
    if (std::strstr(name, "-mj")) {
        std::fflush(stdout);
        _exit(0);
    }
    return gUnix->xDelete(gUnix, name, syncDir);
}

void dieAtSuperJournalDeletion()
{
    gUnix = sqlite3_vfs_find(nullptr);
    gDying = *gUnix;
    gDying.zName = "die-at-super-journal";
    gDying.xDelete = deleteOrDie;
    sqlite3_vfs_register(&gDying, 1);
}

void waitForEndOfInput()
{
    char buffer[256];
    while (::read(0, buffer, sizeof buffer) > 0) {
    }
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = argc == 4 ? argv[3] : "";
    const bool leave = std::strcmp(mode, "--leave") == 0;
    const bool hold = std::strcmp(mode, "--hold") == 0;
    const bool pause = std::strcmp(mode, "--pause") == 0;
    const bool loop = pause || std::strcmp(mode, "--loop") == 0;
    const bool die = std::strcmp(mode, "--die-at-super-journal") == 0;
    if (argc != 3 && !leave && !hold && !loop && !die) {
        std::fprintf(stderr,
                     "usage: qev_test_dbpeer <file> <sql> [--leave | --hold | --loop | --pause | --die-at-super-journal]\n");
        return 2;
    }
    if (die)
        dieAtSuperJournalDeletion();
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(argv[1], &h, SQLITE_OPEN_READWRITE | (leave ? SQLITE_OPEN_CREATE : 0), nullptr) !=
        SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(h));
        sqlite3_close(h);
        return 1;
    }
    sqlite3_busy_timeout(h, 5000);
    if (die) {
        run(h, argv[2]);
        std::fprintf(stderr, "no super-journal was deleted\n");
        return 1;
    }
    if (leave) {
        if (!run(h, argv[2]))
            return 1;
        std::fflush(stdout);
        _exit(0);
    }
    if (hold) {
        if (!run(h, argv[2]))
            return 1;
        std::printf("ready\n");
        std::fflush(stdout);
        waitForEndOfInput();
        sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        return sqlite3_close(h) == SQLITE_OK ? 0 : 1;
    }
    if (loop) {
        std::atomic<bool> done{false};
        std::thread input([&] {
            waitForEndOfInput();
            done = true;
        });
        bool ok = run(h, argv[2]);
        std::printf("ready\n");
        std::fflush(stdout);
        while (ok && !done) {
            if (pause)
                std::this_thread::sleep_for(std::chrono::milliseconds(4));
            ok = run(h, argv[2]);
        }
        input.join();
        return sqlite3_close(h) == SQLITE_OK && ok ? 0 : 1;
    }
    // Each statement in turn, the rows of each printed.
    const char* sql = argv[2];
    int rc = SQLITE_DONE;
    while (rc == SQLITE_DONE && sql && *sql) {
        sqlite3_stmt* st = nullptr;
        rc = sqlite3_prepare_v2(h, sql, -1, &st, &sql);
        if (rc != SQLITE_OK)
            break;
        if (!st) {
            rc = SQLITE_DONE;
            continue;
        }
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            std::printf("%s\n", text ? reinterpret_cast<const char*>(text) : "");
        }
        sqlite3_finalize(st);
    }
    if (rc != SQLITE_DONE)
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(h));
    sqlite3_close(h);
    return rc == SQLITE_DONE ? 0 : 1;
}

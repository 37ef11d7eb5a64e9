// qev_test_dbpeer <file> <sql>: another program's connection to a database
// file. Runs one statement, prints the first column of each row, closes.
// qev_test_dbpeer <file> <sql> --leave: runs the statements and then stops
// dead without closing the database, as a program that crashed or was
// killed: whatever log it was writing stays beside the file.
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    const bool leave = argc == 4 && std::strcmp(argv[3], "--leave") == 0;
    if (argc != 3 && !leave) {
        std::fprintf(stderr, "usage: qev_test_dbpeer <file> <sql> [--leave]\n");
        return 2;
    }
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(argv[1], &h, SQLITE_OPEN_READWRITE | (leave ? SQLITE_OPEN_CREATE : 0), nullptr) !=
        SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(h));
        sqlite3_close(h);
        return 1;
    }
    sqlite3_busy_timeout(h, 5000);
    if (leave) {
        char* error = nullptr;
        if (sqlite3_exec(h, argv[2], nullptr, nullptr, &error) != SQLITE_OK) {
            std::fprintf(stderr, "%s\n", error ? error : "failed");
            return 1;
        }
        std::fflush(stdout);
        _exit(0);
    }
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(h, argv[2], -1, &st, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            const unsigned char* text = sqlite3_column_text(st, 0);
            std::printf("%s\n", text ? reinterpret_cast<const char*>(text) : "");
        }
    }
    if (rc != SQLITE_DONE)
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(h));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return rc == SQLITE_DONE ? 0 : 1;
}

// qev_test_dbpeer <file> <sql>: another program's connection to a database
// file. Runs one statement, prints the first column of each row, closes.
#include <sqlite3.h>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qev_test_dbpeer <file> <sql>\n");
        return 2;
    }
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(argv[1], &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(h));
        sqlite3_close(h);
        return 1;
    }
    sqlite3_busy_timeout(h, 5000);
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

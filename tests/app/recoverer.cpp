// qev_test_recoverer <folder> <file>: another program in the middle of a
// recovery. Makes its private folder in <folder>, copies <file> into it,
// prints the folder's path and works there until its standard input
// closes; then removes the folder, as a recovery that ended. Killed, it
// leaves the folder as a killed recovery does.
#include "core/RecoveryCopy.h"

#include <QFile>

#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qev_test_recoverer <folder> <file>\n");
        return 2;
    }
    try {
        RecoveryFolder work(QFile::decodeName(argv[1]));
        CopyKeepingHoles(QFile::decodeName(argv[2]), work.filePath("copy.db"));
        std::printf("%s\n", QFile::encodeName(work.path()).constData());
        std::fflush(stdout);
        char buffer[256];
        while (::read(0, buffer, sizeof buffer) > 0) {
        }
    } catch (const QevError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

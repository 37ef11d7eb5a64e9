// qev_test_recoverer <folder> <file>: another program in the middle of a
// recovery. Makes its private folder in <folder>, copies <file> into it,
// prints the folder's path and works there until its standard input
// closes; then removes the folder, as a recovery that ended. Killed, it
// leaves the folder as a killed recovery does.
// qev_test_recoverer <folder> <file> <n>: makes n such folders one after
// another, each with its copy, and fails at the first that cannot be made.
#include "core/RecoveryCopy.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: qev_test_recoverer <folder> <file> [<n>]\n");
        return 2;
    }
    const QString folder = QFile::decodeName(argv[1]);
    const QString file = QFile::decodeName(argv[2]);
    try {
        if (argc == 4) {
            for (int i = std::atoi(argv[3]); i > 0; --i) {
                RecoveryFolder work(folder);
                CopyKeepingHoles(file, work.filePath("copy.db"), FileIdentities());
            }
            return 0;
        }
        RecoveryFolder work(folder);
        CopyKeepingHoles(file, work.filePath("copy.db"), FileIdentities());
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

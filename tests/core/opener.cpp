// qev_test_opener <file> present|hidden: opens <file> as the program opens a
// chosen file it reads (no database open), in a mount namespace of its own
// where /proc is as the system has it ("present") or an empty folder
// ("hidden"). Prints "opened" or "refused: <reason>"; exits 77 when no
// mount namespace can be made here.
#include "core/RegularFile.h"
#include "support/OwnMountNamespace.h"

#include <QFile>

#include <cstdio>
#include <cstring>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qev_test_opener <file> present|hidden\n");
        return 2;
    }
    if (!EnterOwnMountNamespace(std::strcmp(argv[2], "hidden") == 0))
        return 77;
    QString error;
    const int fd = OpenRegularDescriptor(QFile::decodeName(argv[1]), FileIdentities(), &error);
    if (fd < 0) {
        std::printf("refused: %s\n", error.toLocal8Bit().constData());
        return 0;
    }
    ::close(fd);
    std::printf("opened\n");
    return 0;
}

// Builds the pristine qev.db: the schema, seed rows and text catalogues the
// program carries, through the same upgrade an older file gets.
#include "core/DbUpgrade.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: qev_mkdb <output file>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString tmp = out + ".tmp";
    QFile::remove(tmp);
    try {
        db::CreateDatabase(tmp);
    } catch (const QevError& e) {
        std::fprintf(stderr, "qev_mkdb: %s\n", qPrintable(e.description()));
        QFile::remove(tmp);
        return 1;
    }
    QFile::remove(out);
    if (!QFile::rename(tmp, out)) {
        std::fprintf(stderr, "qev_mkdb: cannot write %s\n", qPrintable(out));
        return 1;
    }
    return 0;
}

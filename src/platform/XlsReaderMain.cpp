// qev-xlsread: reads the first worksheet of an .xls file for the program and
// writes its cells to standard output in frames. It runs as a process of its
// own, with bounds on memory and time set by the program, so that a file
// that defeats the reader ends this process and not the program.

#include "core/RegularFile.h"
#include "platform/XlsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <new>

namespace {

void writeOut(const QByteArray& b)
{
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // No QCoreApplication: nothing here needs an event loop or plugins.
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: qev-xlsread FILE MAX_ROWS MAX_COLUMNS MAX_CELLS MAX_BYTES [KEPT_CHARS]\n");
        return 2;
    }
    SheetLimits limits;
    limits.maxRows = QByteArray(argv[2]).toInt();
    limits.maxColumns = QByteArray(argv[3]).toInt();
    limits.maxCells = QByteArray(argv[4]).toLongLong();
    limits.maxPartBytes = QByteArray(argv[5]).toLongLong();
    // Only the start of each text goes back when that is all the program keeps.
    if (argc == 7)
        limits.keptChars = QByteArray(argv[6]).toInt();
    const QString path = QString::fromLocal8Bit(argv[1]);
    try {
        QFile f;
        QString error;
        // This process has no database open: none of its descriptors holds
        // a lock of the program's.
        if (!OpenRegularFile(f, path, FileIdentities(), &error))
            throw SheetError("Cannot open " + path + ": " + error, 53);
        if (f.size() > limits.maxPartBytes)
            throw SheetError(QString("The workbook is larger than %1 MiB").arg(limits.maxPartBytes / (1024 * 1024)));
        const QByteArray bytes = f.readAll();
        writeOut(EncodeSheetFrames(ParseXls(bytes, limits), limits.keptChars));
    } catch (const SheetError& e) {
        writeOut(EncodeSheetError(e));
    } catch (const std::bad_alloc&) {
        writeOut(EncodeSheetError(SheetError("The workbook needs more memory than the reader may take")));
    }
    return 0;
}

// The reader of the first worksheet: .xlsx in this process, .xls in the
// reader process qev-xlsread under bounds of memory and time.
#include "platform/SheetReader.h"

#include "core/DbFiles.h"
#include "core/Messages.h"
#include "core/Regional.h"
#include "core/RegularFile.h"
#include "platform/XlsFile.h"
#include "platform/XlsxReader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

#include <cerrno>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// The reader process's bounds: room for a file of the size limit and what
// it holds, and far more time than any real sheet needs.
constexpr rlim_t kReaderMemoryBytes = 1024ull * 1024 * 1024;
constexpr rlim_t kReaderCpuSeconds = 20;
constexpr int kReaderWaitMs = 30000;

QString gReaderProgram;
int gReaderWaitMs = kReaderWaitMs;

SheetData readXls(const QString& path, const SheetLimits& limits)
{
    const QString program =
        gReaderProgram.isEmpty() ? QCoreApplication::applicationDirPath() + "/qev-xlsread" : gReaderProgram;
    QProcess reader;
    reader.setProgram(program);
    reader.setArguments({path, QString::number(limits.maxRows), QString::number(limits.maxColumns),
                         QString::number(limits.maxCells), QString::number(limits.maxPartBytes),
                         QString::number(limits.keptChars)});
    reader.setProcessChannelMode(QProcess::SeparateChannels);
    reader.setStandardInputFile(QProcess::nullDevice());
    reader.setStandardErrorFile(QProcess::nullDevice());
    reader.setChildProcessModifier([] {
        const rlimit memory{kReaderMemoryBytes, kReaderMemoryBytes};
        setrlimit(RLIMIT_AS, &memory);
        const rlimit cpu{kReaderCpuSeconds, kReaderCpuSeconds};
        setrlimit(RLIMIT_CPU, &cpu);
        const rlimit core{0, 0};
        setrlimit(RLIMIT_CORE, &core);
    });
    reader.start(QIODevice::ReadOnly);
    if (!reader.waitForStarted())
        throw SheetError("The .xls reader " + program + " could not be started: " + reader.errorString());

    // Its answer is bounded like the file it describes, and taken apart as
    // it arrives: only the cells are kept.
    const qint64 maxAnswer = 64 * 1024 * 1024 + limits.maxCells * 16;
    qint64 answered = 0;
    SheetFrameDecoder decoder(limits);
    auto take = [&] {
        const QByteArray bytes = reader.readAllStandardOutput();
        answered += bytes.size();
        if (answered > maxAnswer) {
            reader.kill();
            reader.waitForFinished();
            throw SheetError("The .xls reader's answer is larger than any sheet it may read; nothing was imported");
        }
        try {
            decoder.feed(bytes.constData(), bytes.size());
        } catch (...) {
            reader.kill();
            reader.waitForFinished();
            throw;
        }
    };
    QDeadlineTimer deadline(gReaderWaitMs);
    while (reader.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            reader.kill();
            reader.waitForFinished();
            throw SheetError("The .xls reader took too long over this file and was stopped; nothing was imported");
        }
        reader.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000)));
        take();
    }
    take();
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        throw SheetError("The .xls reader stopped on this file (it is damaged or needs more memory or time than "
                         "allowed); nothing was imported");
    return decoder.finish();
}

} // namespace

void SetXlsReader(const QString& program, int waitMs)
{
    gReaderProgram = program;
    gReaderWaitMs = program.isEmpty() ? kReaderWaitMs : waitMs;
}

SheetData ReadFirstSheet(const QString& path, const SheetLimits& limits)
{
    QFile f;
    QString error;
    if (!OpenRegularFile(f, path, OpenDatabaseIdentities(), &error))
        throw SheetError("Cannot open " + ShownPath(path, CatalogueLanguage()) + ": " + error, 53);
    const QByteArray head = f.read(8);
    const qint64 size = f.size();
    // The package is read through the file opened here, never again by its
    // name, which another process may have pointed elsewhere meanwhile.
    if (head.startsWith("PK\x03\x04")) {
        const int fd = ::dup(f.handle());
        f.close();
        if (fd < 0)
            throw SheetError("Cannot open " + ShownPath(path, CatalogueLanguage()) + ": " + QString::fromLocal8Bit(std::strerror(errno)), 53);
        return ReadXlsx(fd, path, limits);
    }
    f.close();
    if (head == QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
        // The older format is read whole into memory by its reader.
        if (size > limits.maxPartBytes)
            throw SheetError(QString("The workbook is larger than %1 MiB").arg(limits.maxPartBytes / (1024 * 1024)));
        return readXls(path, limits);
    }
    throw SheetError("The file is not a spreadsheet workbook (.xlsx or .xls): " + ShownPath(path, CatalogueLanguage()));
}

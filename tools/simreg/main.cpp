// A simulated register on a pseudo-terminal, for trying the program
// without hardware: link its device as the program's comN and transfer.
#include "SimRegister.h"

#include <QDir>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void usage()
{
    std::printf("usage: qev-simreg [--silent] [--pace BAUD] [FOLDER]\n"
                "  FOLDER  block image: <code>.bin files of 4096 bytes (e.g. 1060.bin);\n"
                "          read at start when it exists, written when the simulator ends\n"
                "  --silent  answer nothing (to try the program's time-outs)\n"
                "  --pace BAUD  send and take bytes at BAUD bits a second (10 bits a byte), as a real line\n");
}

} // namespace

// Exit codes: 0 after help or a normal end, 2 for a bad command line, 1 when loading, starting or
// saving fails.
int main(int argc, char** argv)
{
    QString folder;
    bool silent = false;
    int pace = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--silent") == 0) {
            silent = true;
        } else if (std::strcmp(argv[i], "--pace") == 0 && i + 1 < argc) {
            // atoi gives 0 for text without a leading number, so "--pace fast" is refused like
            // "--pace 0"; a pace of 0 below therefore means the option was not given.
            pace = std::atoi(argv[++i]);
            if (pace <= 0) {
                usage();
                return 2;
            }
        } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            usage();
            // A "--pace" with no value after it also lands here, as does a second folder.
            return 0;
        } else if (argv[i][0] == '-' || !folder.isEmpty()) {
            usage();
            return 2;
        } else {
            folder = QString::fromLocal8Bit(argv[i]);
        }
    }

    // Wait for Ctrl-C or a termination request on this thread; the
    // simulator serves on its own.
    sigset_t quit;
    sigemptyset(&quit);
    sigaddset(&quit, SIGINT);
    sigaddset(&quit, SIGTERM);
    // Must come before sim.start(): new threads inherit this mask, so a signal stays pending for
    // sigwait instead of ending the process before the image is saved.
    pthread_sigmask(SIG_BLOCK, &quit, nullptr);

    SimRegister sim;
    QString error;
    // A folder that does not exist yet is no error; its name is kept for the save at the end.
    if (!folder.isEmpty() && QDir(folder).exists() && !sim.loadImage(folder, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    if (silent)
        sim.setFault(SimRegister::Fault::Silent);
    sim.setPace(pace);
    sim.setLogger([](const QString& text) {
        std::printf("%s\n", qPrintable(text));
        // Flush each line so that it shows at once even when stdout is a pipe or file.
        std::fflush(stdout);
    });
    if (!sim.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(sim.error()));
        return 1;
    }
    std::printf("Simulated register on %s\n", qPrintable(sim.slaveName()));
    std::printf("Link it as the program's port, e.g.: ln -sf %s build/bin/com1\n", qPrintable(sim.slaveName()));
    std::printf("Ctrl-C ends it.\n");
    std::fflush(stdout);

    int sig = 0;
    sigwait(&quit, &sig);
    // Stop before saving, so the image is written after serving has ended.
    sim.stop();
    if (!folder.isEmpty() && !sim.saveImage(folder, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

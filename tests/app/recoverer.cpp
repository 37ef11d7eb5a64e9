// qev_test_recoverer <folder> <file>: another program in the middle of a
// recovery. Makes its private folder in <folder>, copies <file> into it,
// prints the folder's path and works there until its standard input
// closes; then removes the folder, as a recovery that ended. Killed, it
// leaves the folder as a killed recovery does.
// qev_test_recoverer <folder> <file> <n>: makes n such folders one after
// another, each with its copy, and fails at the first that cannot be made.
// qev_test_recoverer --on-a-stick <program folder> <file> [--appear]: the
// program with its qev.db in <program folder>, answering Yes to the offer
// of a recovered copy of <file>, on a system that names files as exFAT and
// FAT do: no hard links (link and linkat fail with EPERM), no renaming that
// refuses to replace (renameat2 fails with EINVAL), no permission bits
// (fchmod fails with EPERM). Prints the recovered copy's path. With
// --appear, another file lands under the name the copy is given at the
// moment the first way of naming is refused; with --with-bits, permission
// bits can be set, as on a network share.
#include "core/AppPaths.h"
#include "core/DbFiles.h"
#include "core/RecoveryCopy.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>
#include <vector>

namespace {

bool gAppeared = false;

// The first renameat2: a file lands at its new name, then the call fails
// as on exFAT.
void appearAndRefuse(int, siginfo_t*, void* context)
{
    auto* uc = static_cast<ucontext_t*>(context);
#if defined(__x86_64__)
    const int dir = int(uc->uc_mcontext.gregs[REG_RDX]);
    const char* name = reinterpret_cast<const char*>(uc->uc_mcontext.gregs[REG_R10]);
    greg_t& result = uc->uc_mcontext.gregs[REG_RAX];
#elif defined(__aarch64__)
    const int dir = int(uc->uc_mcontext.regs[2]);
    const char* name = reinterpret_cast<const char*>(uc->uc_mcontext.regs[3]);
    auto& result = uc->uc_mcontext.regs[0];
#endif
    if (!gAppeared) {
        gAppeared = true;
        static const char kText[] = "another program's file\n";
        const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            if (::write(fd, kText, sizeof kText - 1) < 0) {
            }
            ::close(fd);
        }
    }
    result = -EINVAL;
}

// Names files from now on as exFAT and FAT do. False where this machine
// cannot filter system calls.
bool nameAsOnAStick(bool appear, bool withBits)
{
#if defined(__x86_64__)
    const unsigned arch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
    const unsigned arch = AUDIT_ARCH_AARCH64;
#else
    return false;
#endif
    std::vector<sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, arch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    const auto answer = [&filter](long call, unsigned result) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, unsigned(call), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, result));
    };
#ifdef __NR_link
    answer(__NR_link, SECCOMP_RET_ERRNO | EPERM);
#endif
    answer(__NR_linkat, SECCOMP_RET_ERRNO | EPERM);
    answer(__NR_renameat2, appear ? SECCOMP_RET_TRAP : SECCOMP_RET_ERRNO | EINVAL);
    if (!withBits)
        answer(__NR_fchmod, SECCOMP_RET_ERRNO | EPERM);
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    if (appear) {
        struct sigaction sa {};
        sa.sa_sigaction = appearAndRefuse;
        sa.sa_flags = SA_SIGINFO;
        if (::sigaction(SIGSYS, &sa, nullptr) != 0)
            return false;
    }
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

int recoverOnAStick(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    SetProgramDir(QFile::decodeName(argv[2]));
    const QString file = QFile::decodeName(argv[3]);
    bool appear = false, withBits = false;
    for (int i = 4; i < argc; ++i) {
        appear = appear || std::strcmp(argv[i], "--appear") == 0;
        withBits = withBits || std::strcmp(argv[i], "--with-bits") == 0;
    }
    try {
        OpenProgramDatabase("qev.db");
        const auto refused = JudgeChosenFile(GatherChosenFileFacts(file));
        if (!refused || refused->why != DatabaseRefused::Leftover) {
            std::fprintf(stderr, "The file is not left in the middle of a change.\n");
            return 1;
        }
        if (!nameAsOnAStick(appear, withBits)) {
            std::fprintf(stderr, "cannot filter system calls here\n");
            return 3;
        }
        const QString copy = SwitchToRecoveredCopy(file, refused->stamp, refused->companions);
        std::printf("%s\n", QFile::encodeName(copy).constData());
    } catch (const QevError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 4 && std::strcmp(argv[1], "--on-a-stick") == 0)
        return recoverOnAStick(argc, argv);
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: qev_test_recoverer <folder> <file> [<n>]\n"
                             "       qev_test_recoverer --on-a-stick <program folder> <file> [--appear] [--with-bits]\n");
        return 2;
    }
    const QString folder = QFile::decodeName(argv[1]);
    const QString file = QFile::decodeName(argv[2]);
    try {
        if (argc == 4) {
            for (int i = std::atoi(argv[3]); i > 0; --i) {
                RecoveryFolder work(folder);
                CopyKeepingHoles(file, work.copyPath(), FileIdentities());
            }
            return 0;
        }
        RecoveryFolder work(folder);
        CopyKeepingHoles(file, work.copyPath(), FileIdentities());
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

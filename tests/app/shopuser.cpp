// qev_test_shopuser <uid> <gid> <umask> <program folder> backup|export|recover <where> [--no-proc]:
// the program run by the shop's own account. Drops to <uid>:<gid> with the
// umask (octal), opens qev.db in <program folder>, and backs it up to the
// file <where>, exports its PLU list into the folder <where>, or chooses the
// file <where>, left in the middle of a change, and takes its recovered
// copy as the user does when it is offered. With
// --no-proc it runs where /proc is an empty folder (a mount namespace of its
// own). Prints "done <path>" or "failed <reason>"; exits 77 when no mount
// namespace can be made here.
#include "core/AppPaths.h"
#include "core/DbFiles.h"
#include "core/Errors.h"
#include "core/Globals.h"
#include "items/PluSheet.h"
#include "platform/DocumentOpener.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 7) {
        std::fprintf(stderr, "usage: qev_test_shopuser <uid> <gid> <umask> <program folder> backup|export|recover "
                             "<where> [--no-proc]\n");
        return 2;
    }
    const uid_t uid = uid_t(std::atol(argv[1]));
    const gid_t gid = gid_t(std::atol(argv[2]));
    const bool noProc = argc > 7 && std::strcmp(argv[7], "--no-proc") == 0;
    if (noProc && (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                   ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)) {
        std::perror("qev_test_shopuser: hiding /proc");
        return 77;
    }
    if (::setgroups(1, &gid) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0) {
        std::perror("qev_test_shopuser: dropping to the shop's account");
        return 1;
    }
    ::umask(mode_t(std::strtol(argv[3], nullptr, 8)));
    QCoreApplication app(argc, argv);
    SetProgramDir(QFile::decodeName(argv[4]));
    const QString where = QFile::decodeName(argv[6]);
    try {
        OpenProgramDatabase("qev.db");
        QString path = where;
        if (std::strcmp(argv[5], "backup") == 0) {
            BackupDatabase(where);
        } else if (std::strcmp(argv[5], "recover") == 0) {
            try {
                SwitchDatabase(where);
                throw QevError(0, "no recovery was offered");
            } catch (const DatabaseRefused& offer) {
                if (offer.why != DatabaseRefused::Leftover)
                    throw;
                path = SwitchToRecoveredCopy(where, offer.stamp, offer.companions);
            }
        } else {
            SetExportFolder(where);
            path = ExportPluWorkbook(gLang, {});
        }
        std::printf("done %s\n", QFile::encodeName(path).constData());
    } catch (const QevError& e) {
        std::printf("failed %s\n", e.description().toUtf8().constData());
    }
    return 0;
}

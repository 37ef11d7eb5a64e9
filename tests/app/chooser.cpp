// qev_test_chooser <program folder> <file> present|hidden: the program with
// its qev.db in <program folder>, in a mount namespace of its own where /proc
// is as the system has it ("present") or an empty folder ("hidden"), in
// English. It chooses <file> in the database switch and answers No to an
// offer of a recovered copy, then prints what it was told and the file it
// has open: {"asked": [texts], "open": path}. Exits 77 when no mount
// namespace can be made here.
#include "app/Windows.h"
#include "core/AppPaths.h"
#include "core/DbFiles.h"
#include "core/Globals.h"
#include "support/OwnMountNamespace.h"
#include "support/SelectDb.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: qev_test_chooser <program folder> <file> present|hidden\n");
        return 2;
    }
    // Before the application starts its threads.
    if (!EnterOwnMountNamespace(std::strcmp(argv[3], "hidden") == 0))
        return 77;
    QApplication app(argc, argv);
    RegisterAllWindows();
    SetProgramDir(QFile::decodeName(argv[1]));
    gLang = LANG_ENGLISH;
    try {
        OpenProgramDatabase("qev.db");
    } catch (const QevError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    MsgRecorder rec;
    rec.answers << QMessageBox::No;
    choose(rec, QFile::decodeName(argv[2]));
    QJsonArray asked;
    for (const MsgBoxRequest& r : rec.asked)
        asked.append(r.text);
    const QJsonObject out{{"asked", asked}, {"open", gDbPath}};
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    return 0;
}

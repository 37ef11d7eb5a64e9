// The build places qev.db beside the program only when none is there: a
// rebuild after a change in db/ leaves the shop's file byte for byte.
#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Runs the placing step exactly as the build does.
int place(const QString& seed, const QString& target)
{
    QProcess p;
    p.start(QStringLiteral(QEV_CMAKE), {"-DSEED=" + seed, "-DTARGET=" + target, "-P", QStringLiteral(QEV_PLACE_DB_SCRIPT)});
    p.waitForFinished(30000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace

class TstPlaceDb : public QObject {
    Q_OBJECT
private slots:
    void placedOnlyWhenAbsent();
    void nothingElseInTheBuildWritesIt();
};

void TstPlaceDb::placedOnlyWhenAbsent()
{
    QTemporaryDir dir;
    const QString seed = dir.filePath("seed.db");
    const QString target = dir.filePath("bin/qev.db");
    write(seed, "first seed");
    QCOMPARE(place(seed, target), 0);
    QCOMPARE(contents(target), QByteArray("first seed"));

    // The shop's data, then a new seed from a change in db/.
    write(target, "the shop's data");
    const QDateTime stamp = QFileInfo(target).lastModified();
    write(seed, "second seed");
    QCOMPARE(place(seed, target), 0);
    QCOMPARE(contents(target), QByteArray("the shop's data"));
    QCOMPARE(QFileInfo(target).lastModified(), stamp);
    QVERIFY(!QFile::exists(target + ".part"));

    // A link the shop made to its file elsewhere is kept too.
    QFile::remove(target);
    write(dir.filePath("elsewhere.db"), "linked data");
    QVERIFY(QFile::link(dir.filePath("elsewhere.db"), target));
    QCOMPARE(place(seed, target), 0);
    QCOMPARE(contents(dir.filePath("elsewhere.db")), QByteArray("linked data"));
}

namespace {

// The build rules of the tree this test was built in: the commands that name
// `file` and the rules that have it as an output.
struct RulesNaming {
    QStringList commands;
    QStringList outputs;
};

// Ninja answers for its own build file.
RulesNaming ninjaRules(const QString& file)
{
    RulesNaming found;
    QProcess p;
    p.setWorkingDirectory(QStringLiteral(QEV_BINARY_DIR));
    p.start(QStringLiteral(QEV_MAKE_PROGRAM), {"-t", "commands"});
    if (!p.waitForFinished(30000))
        return found;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        if (line.contains(file))
            found.commands << line;
    }
    QProcess q;
    q.setWorkingDirectory(QStringLiteral(QEV_BINARY_DIR));
    q.start(QStringLiteral(QEV_MAKE_PROGRAM), {"-t", "query", file});
    if (q.waitForFinished(30000) && q.exitCode() == 0)
        found.outputs << file;
    return found;
}

// Make's rules are written out per target (build.make) and tied together
// by Makefile and Makefile2; targets are named relative to the build
// folder, commands with whole paths.
RulesNaming makeRules(const QString& file)
{
    RulesNaming found;
    const QDir top(QStringLiteral(QEV_BINARY_DIR));
    const QString relative = top.relativeFilePath(file);
    const auto names = [&](const QString& text) {
        for (QString token : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts)) {
            token.remove('"');
            token = token.mid(token.indexOf('=') + 1);
            if (token == file || token == relative)
                return true;
        }
        return false;
    };
    QDirIterator it(top.path(), {"build.make", "Makefile", "Makefile2"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
            if (line.startsWith('#'))
                continue;
            if (line.startsWith('\t')) {
                if (names(line))
                    found.commands << line.trimmed();
            } else if (line.contains(':') && names(line.left(line.indexOf(':')))) {
                found.outputs << line;
            }
        }
    }
    return found;
}

} // namespace

void TstPlaceDb::nothingElseInTheBuildWritesIt()
{
    // Every command of this build tree that names bin/qev.db is the placing
    // step, and no build rule has the file as its output (which would let a
    // newer seed replace it).
    const QString gen = QStringLiteral(QEV_GENERATOR);
    const QString db = QStringLiteral(QEV_BIN_DIR) + "/qev.db";
    RulesNaming rules;
    if (gen.contains("Ninja"))
        rules = ninjaRules(db);
    else if (gen.contains("Makefiles"))
        rules = makeRules(db);
    else
        QSKIP("the build rule check reads Ninja and Makefile build trees");
    QCOMPARE(rules.commands.size(), 1);
    QVERIFY2(rules.commands[0].contains(QStringLiteral(QEV_PLACE_DB_SCRIPT)) && rules.commands[0].contains("-DTARGET=" + db),
             qPrintable(rules.commands[0]));
    QVERIFY2(rules.outputs.isEmpty(), qPrintable(rules.outputs.join('\n')));
}

QTEST_GUILESS_MAIN(TstPlaceDb)
#include "tst_placedb.moc"

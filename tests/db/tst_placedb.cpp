// The build places qev.db beside the program only when none is there: a
// rebuild after a change in db/ leaves the shop's file byte for byte.
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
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

void TstPlaceDb::nothingElseInTheBuildWritesIt()
{
    // Every command of this build tree that names bin/qev.db is the placing
    // step, and no build rule has the file as its output (which would let a
    // newer seed replace it).
    const QString gen = QStringLiteral(QEV_GENERATOR);
    if (!gen.contains("Ninja"))
        QSKIP("the build rule check reads a Ninja build tree");
    QProcess p;
    p.setWorkingDirectory(QStringLiteral(QEV_BINARY_DIR));
    p.start(QStringLiteral(QEV_MAKE_PROGRAM), {"-t", "commands"});
    QVERIFY(p.waitForFinished(30000));
    const QString db = QStringLiteral(QEV_BIN_DIR) + "/qev.db";
    int naming = 0;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n')) {
        if (!line.contains(db))
            continue;
        ++naming;
        QVERIFY2(line.contains(QStringLiteral(QEV_PLACE_DB_SCRIPT)) && line.contains("-DTARGET=" + db), qPrintable(line));
    }
    QCOMPARE(naming, 1);
    QProcess q;
    q.setWorkingDirectory(QStringLiteral(QEV_BINARY_DIR));
    q.start(QStringLiteral(QEV_MAKE_PROGRAM), {"-t", "query", db});
    QVERIFY(q.waitForFinished(30000));
    QVERIFY(q.exitCode() != 0);  // not a target of any rule
}

QTEST_GUILESS_MAIN(TstPlaceDb)
#include "tst_placedb.moc"

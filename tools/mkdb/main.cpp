// Builds qev.db from the schema, views, seed rows and text tables in db/.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

[[noreturn]] void fail(const QString& what)
{
    std::fprintf(stderr, "qev_mkdb: %s\n", qPrintable(what));
    std::exit(1);
}

QString readText(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail("cannot read " + path);
    return QString::fromUtf8(f.readAll());
}

void runScript(QSqlDatabase& db, const QString& path)
{
    QStringList lines;
    for (const QString& line : readText(path).split('\n')) {
        if (!line.trimmed().startsWith("--"))
            lines << line;
    }
    for (const QString& stmt : lines.join('\n').split(';')) {
        if (stmt.trimmed().isEmpty())
            continue;
        QSqlQuery q(db);
        if (!q.exec(stmt))
            fail(path + ": " + q.lastError().text() + "\n" + stmt);
    }
}

// Loads a tab-separated UTF-8 file whose header names the columns.
void loadTsv(QSqlDatabase& db, const QString& path, const QString& table)
{
    QStringList lines = readText(path).split('\n');
    if (lines.isEmpty())
        fail(path + ": empty");
    const QStringList header = lines.takeFirst().trimmed().split('\t');
    QStringList marks;
    QStringList quoted;
    for (const QString& h : header) {
        marks << "?";
        quoted << '"' + h + '"';
    }
    QSqlQuery q(db);
    if (!q.prepare(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(table, quoted.join(','), marks.join(','))))
        fail(path + ": " + q.lastError().text());
    int lineNo = 1;
    for (QString line : lines) {
        ++lineNo;
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        const QStringList cells = line.split('\t');
        if (cells.size() != header.size())
            fail(QString("%1:%2: %3 fields, expected %4").arg(path).arg(lineNo).arg(cells.size()).arg(header.size()));
        for (int i = 0; i < cells.size(); ++i)
            q.bindValue(i, cells[i]);
        if (!q.exec())
            fail(QString("%1:%2: %3").arg(path).arg(lineNo).arg(q.lastError().text()));
    }
}

// An empty page table: every byte 0xFF, then the checksum a frame of that
// block code would carry.
QString emptyPageTable(int code)
{
    QStringList values;
    int sum = (code & 0xFF) + ((code >> 8) & 0xFF);
    for (int i = 0; i < 4096; ++i) {
        values << "255";
        sum += 255;
    }
    values << QString::number(255 - sum % 256);
    return values.join(',');
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        fail("usage: qev_mkdb <db folder> <output file>");
    const QString src = QString::fromLocal8Bit(argv[1]);
    const QString out = QString::fromLocal8Bit(argv[2]);
    const QString tmp = out + ".tmp";
    QFile::remove(tmp);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "mkdb");
        db.setDatabaseName(tmp);
        if (!db.open())
            fail(db.lastError().text());
        db.transaction();
        runScript(db, src + "/schema.sql");
        runScript(db, src + "/views.sql");
        runScript(db, src + "/seed.sql");
        loadTsv(db, src + "/messages.tsv", "msglist");
        loadTsv(db, src + "/buttontext.tsv", "buttontext");
        QSqlQuery q(db);
        q.prepare("INSERT INTO plurecordfat (fat1, fat2) VALUES (?, ?)");
        q.addBindValue(emptyPageTable(0x1026));
        q.addBindValue(emptyPageTable(0x1027));
        if (!q.exec())
            fail(q.lastError().text());
        if (!db.commit())
            fail(db.lastError().text());
        db.close();
    }
    QSqlDatabase::removeDatabase("mkdb");
    QFile::remove(out);
    if (!QFile::rename(tmp, out))
        fail("cannot write " + out);
    return 0;
}

// The seed texts of db/: every message number the program uses has a text in
// every language, and every key of the four key sheets has a legend.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStringDecoder>
#include <QtTest>

namespace {

const QString kRoot = QStringLiteral(QEV_SOURCE_DIR);

const QStringList kMessageHeader = {"msgid", "Simplified", "Traditional", "English",
                                    "Vietnam", "Farsi", "French", "Thailand"};
const QStringList kLegendHeader = {"keytype", "keycode", "chn_content", "eng_content",
                                   "vietnam_content", "french_content", "farsi_content",
                                   "thailand_content"};
constexpr int kSimplified = 1;
constexpr int kEnglish = 3;

// Message numbers are allocated in these blocks only; other numbers of that
// size in the source (register version 100320, baud rates) are not messages.
bool inMessageBlock(int n)
{
    return (n >= 99998 && n <= 100003) || (n >= 110010 && n <= 110070)
        || (n >= 111000 && n <= 111639) || (n >= 111700 && n <= 112999);
}

struct Row {
    int line = 0;
    QStringList cells;
};

struct Tsv {
    QStringList header;
    QList<Row> rows;
    QString error;
};

Tsv readTsv(const QString& path)
{
    Tsv t;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        t.error = path + ": " + f.errorString();
        return t;
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(f.readAll());
    if (utf8.hasError()) {
        t.error = path + ": not valid UTF-8";
        return t;
    }
    QStringList lines = text.split('\n');
    for (QString& l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
    }
    if (lines.isEmpty() || lines.first().isEmpty()) {
        t.error = path + ": no header";
        return t;
    }
    t.header = lines.first().split('\t');
    for (int i = 1; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        t.rows.append({i + 1, lines[i].split('\t')});
    }
    return t;
}

bool blank(const QString& s) { return s.trimmed().isEmpty(); }

// Keeps a failure message readable when many lines are wrong.
QString summary(const QStringList& problems)
{
    QStringList head = problems.mid(0, 15);
    if (problems.size() > head.size())
        head << QString("... and %1 more").arg(problems.size() - head.size());
    return head.join('\n');
}

QList<int> span(int from, int to)
{
    QList<int> v;
    for (int i = from; i <= to; ++i)
        v << i;
    return v;
}

// The function codes that the key editor offers; a key given one of them
// shows that code's legend.
const QList<int> kFunctionCodes = {147, 148, 136, 153, 154, 144, 151, 145, 124, 135, 142, 150,
                                   127, 126, 125, 123, 152, 140, 141, 128, 129, 130, 131, 132,
                                   133, 155, 156, 159, 160, 161, 157, 163, 164, 165, 166};

} // namespace

class TestCatalogue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void tableShape_data();
    void tableShape();
    void placeholders_data();
    void placeholders();
    void sourceNumbersHaveTexts();
    void keySheets_data();
    void keySheets();

private:
    Tsv m_messages;
    Tsv m_legends;
    QHash<int, QStringList> m_textById;
};

void TestCatalogue::initTestCase()
{
    m_messages = readTsv(kRoot + "/db/messages.tsv");
    QVERIFY2(m_messages.error.isEmpty(), qPrintable(m_messages.error));
    m_legends = readTsv(kRoot + "/db/buttontext.tsv");
    QVERIFY2(m_legends.error.isEmpty(), qPrintable(m_legends.error));
    for (const Row& r : std::as_const(m_messages.rows)) {
        if (r.cells.size() == kMessageHeader.size())
            m_textById.insert(r.cells[0].toInt(), r.cells);
    }
}

void TestCatalogue::tableShape_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("header");
    QTest::addColumn<int>("keyColumns");
    QTest::newRow("messages") << "messages.tsv" << kMessageHeader << 1;
    QTest::newRow("legends") << "buttontext.tsv" << kLegendHeader << 2;
}

// Every row has every column and a text in each language, and no key twice:
// the database builder would refuse the first, the lookup would silently fall
// back to another language for the second, and the unique index rejects the third.
void TestCatalogue::tableShape()
{
    QFETCH(QString, file);
    QFETCH(QStringList, header);
    QFETCH(int, keyColumns);
    const Tsv& t = file == "messages.tsv" ? m_messages : m_legends;
    QCOMPARE(t.header, header);
    QVERIFY(!t.rows.isEmpty());

    QStringList problems;
    QHash<QString, int> firstLine;
    int previousId = 0;
    for (const Row& r : t.rows) {
        const QString where = QString("%1:%2").arg(file).arg(r.line);
        if (r.cells.size() != header.size()) {
            problems << QString("%1: %2 fields, expected %3").arg(where).arg(r.cells.size()).arg(header.size());
            continue;
        }
        const QString key = r.cells.mid(0, keyColumns).join('/');
        if (firstLine.contains(key))
            problems << QString("%1: %2 again (first on line %3)").arg(where, key).arg(firstLine[key]);
        else
            firstLine.insert(key, r.line);

        bool ok = false;
        const int number = r.cells[keyColumns - 1].toInt(&ok);
        if (!ok)
            problems << QString("%1: key %2 is not a number").arg(where, r.cells[keyColumns - 1]);
        if (keyColumns == 1) {
            if (ok && !inMessageBlock(number))
                problems << QString("%1: %2 lies outside the message blocks").arg(where).arg(number);
            if (ok && number <= previousId)
                problems << QString("%1: %2 is out of order").arg(where).arg(number);
            previousId = number;
        }
        for (int c = keyColumns; c < header.size(); ++c) {
            if (blank(r.cells[c]))
                problems << QString("%1: %2 %3 is empty").arg(where, key, header[c]);
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(summary(problems)));
}

void TestCatalogue::placeholders_data()
{
    QTest::addColumn<QString>("placeholder");
    QTest::addColumn<QList<int>>("holders");
    QTest::newRow("department number") << "%1" << QList<int>{110045};
    QTest::newRow("page number") << "(x)"
                                 << QList<int>{111167, 111238, 111240, 111265, 111266,
                                               111352, 111353, 111383, 111516, 111517,
                                               111528, 111529, 111530, 111531};
}

// The callers replace the placeholder; a translation without it would show
// the text without the number.
void TestCatalogue::placeholders()
{
    QFETCH(QString, placeholder);
    QFETCH(QList<int>, holders);
    QSet<int> mustHold(holders.begin(), holders.end());
    for (auto it = m_textById.cbegin(); it != m_textById.cend(); ++it) {
        if (it.value()[kEnglish].contains(placeholder))
            mustHold.insert(it.key());
    }
    QStringList problems;
    for (int id : std::as_const(mustHold)) {
        if (!m_textById.contains(id)) {
            problems << QString("%1: no row").arg(id);
            continue;
        }
        const QStringList& cells = m_textById[id];
        for (int c = 1; c < kMessageHeader.size(); ++c) {
            if (!cells[c].contains(placeholder))
                problems << QString("%1 %2 lacks %3: %4").arg(id).arg(kMessageHeader[c], placeholder, cells[c]);
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(summary(problems)));
}

// Reads the numbers from the source, so every window added later is checked
// against the catalogue without touching this test.
void TestCatalogue::sourceNumbersHaveTexts()
{
    const QString srcDir = kRoot + "/src";
    if (!QDir(srcDir).exists())
        QSKIP("no src/ yet");

    QHash<QString, int> constants;
    QFile ids(srcDir + "/core/MsgIds.h");
    if (ids.open(QIODevice::ReadOnly)) {
        static const QRegularExpression def(R"(constexpr\s+int\s+(MSG_\w+)\s*=\s*(\d+)\s*;)");
        const QString text = QString::fromUtf8(ids.readAll());
        for (auto m = def.globalMatch(text); m.hasNext();) {
            const auto hit = m.next();
            constants.insert(hit.captured(1), hit.captured(2).toInt());
        }
    }

    // A decimal literal of five or six digits, not part of a name, a hex
    // literal or a decimal fraction.
    static const QRegularExpression literal(R"((?<![\w.])(\d{5,6})(?!\w|\.\d))");
    static const QRegularExpression name(R"(\bMSG_[A-Z0-9_]+\b)");
    QMap<int, QString> used; // number -> first place that uses it
    QDirIterator it(srcDir, {"*.cpp", "*.h"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n');
        const QString rel = QDir(kRoot).relativeFilePath(path);
        for (int i = 0; i < lines.size(); ++i) {
            const QString place = QString("%1:%2").arg(rel).arg(i + 1);
            for (auto m = literal.globalMatch(lines[i]); m.hasNext();) {
                const int n = m.next().captured(1).toInt();
                if (inMessageBlock(n) && !used.contains(n))
                    used.insert(n, place);
            }
            for (auto m = name.globalMatch(lines[i]); m.hasNext();) {
                const QString id = m.next().captured(0);
                const auto c = constants.constFind(id);
                if (c != constants.cend() && !used.contains(*c))
                    used.insert(*c, place + " (" + id + ")");
            }
        }
    }

    QStringList problems;
    for (auto u = used.cbegin(); u != used.cend(); ++u) {
        const auto row = m_textById.constFind(u.key());
        if (row == m_textById.cend())
            problems << QString("%1 (used at %2) has no row").arg(u.key()).arg(u.value());
        else if (blank((*row)[kEnglish]) || blank((*row)[kSimplified]))
            problems << QString("%1 (used at %2) lacks its English or Simplified Chinese text").arg(u.key()).arg(u.value());
    }
    QVERIFY2(problems.isEmpty(), qPrintable(summary(problems)));
}

void TestCatalogue::keySheets_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("keyCount");

    // Level keys 1..N, then the fixed keys of each sheet's drawing; the digit
    // keys 111..122 are on every sheet.
    const QList<int> digits = span(111, 122);
    QTest::newRow("39 keys") << "KEY39"
                             << span(1, 12) + QList<int>{136, 137, 138, 139, 143, 144, 145, 146,
                                                         147, 148, 149, 150, 151, 153, 154} + digits
                             << 39;
    QTest::newRow("48 keys") << "KEY48"
                             << span(1, 20) + QList<int>{134, 136, 137, 138, 139, 143, 144, 145,
                                                         146, 147, 148, 149, 150, 151, 153, 154} + digits
                             << 48;
    QTest::newRow("59 keys") << "KEY59"
                             << span(1, 32) + QList<int>{134, 136, 137, 138, 139, 143, 144, 145,
                                                         146, 147, 148, 149, 151, 153, 154} + digits
                             << 59;
    QTest::newRow("93 keys") << "KEY93"
                             << span(1, 50) + QList<int>{101} + span(123, 131) + span(134, 154) + digits
                             << 93;
}

// Every key shows a legend, every function a key can be given has a name on
// every sheet, and no legend row is for a key or sheet that does not exist.
void TestCatalogue::keySheets()
{
    QFETCH(QString, sheet);
    QFETCH(QList<int>, keys);
    QFETCH(int, keyCount);
    QCOMPARE(QSet<int>(keys.begin(), keys.end()).size(), keyCount);

    static const QSet<QString> sheets = {"KEY39", "KEY48", "KEY59", "KEY93"};
    QHash<int, QStringList> legends;
    QStringList problems;
    for (const Row& r : std::as_const(m_legends.rows)) {
        if (r.cells.size() != kLegendHeader.size())
            continue; // reported by tableShape
        if (!sheets.contains(r.cells[0]))
            problems << QString("line %1: unknown sheet %2").arg(r.line).arg(r.cells[0]);
        if (r.cells[0] == sheet)
            legends.insert(r.cells[1].toInt(), r.cells);
    }

    QSet<int> known(keys.begin(), keys.end());
    known.unite(QSet<int>(kFunctionCodes.begin(), kFunctionCodes.end()));
    for (int k : std::as_const(known)) {
        if (!legends.contains(k))
            problems << QString("%1 %2: no legend").arg(sheet).arg(k);
    }
    for (auto it = legends.cbegin(); it != legends.cend(); ++it) {
        if (!known.contains(it.key()))
            problems << QString("%1 %2: no such key or function").arg(sheet).arg(it.key());
        // A space breaks the cap's line: an outer or doubled space leaves an empty line.
        for (int c = 2; c < kLegendHeader.size(); ++c) {
            const QString& cap = it.value()[c];
            if (cap.startsWith(' ') || cap.endsWith(' ') || cap.contains("  "))
                problems << QString("%1 %2 %3: empty line in \"%4\"").arg(sheet).arg(it.key()).arg(kLegendHeader[c], cap);
        }
    }
    QVERIFY2(problems.isEmpty(), qPrintable(summary(problems)));
}

QTEST_GUILESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"

/*
 * Tests the path of a logo from a bitmap file to the register: loading and refusing files, sending
 * the picture as pages, and doing both from the frmDownLoad window. makeBmp builds each
 * well-formed or deliberately wrong bitmap in memory, writeFile puts it on disk, and expectedLogo
 * works out independently what the loader must produce. The link tests run against the simulated
 * register in LinkBench and compare the frames it received. The window tests read message boxes
 * and file choices from MsgRecorder, which has to exist before the click that needs it.
 */
#include "support/LinkBench.h"

#include "core/Messages.h"
#include "core/Regional.h"
#include "items/frmDownLoad.h"
#include "link/Logo.h"
#include "support/MsgRecorder.h"
#include "support/PaintedText.h"
#include "support/WindowDriver.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtEndian>
#include <QtTest>
#include <functional>

namespace {

using Pixel = std::function<bool(int x, int y)>;  // y counts from the top

// What a bitmap file says about itself; the defaults make a sound file.
struct BmpSpec {
    // With the defaults the file is 78 bytes long: 14 + 40 bytes of headers, 8 of colour table,
    // and 4 rows of 4 bytes.
    int width = 16;
    int height = 4;
    int bpp = 1;
    int compression = 0;
    int headerSize = 40;
    int gap = 0;  // bytes between the colour table and the rows
    int trailing = 0;  // bytes after the last row
    bool topDown = false;
    int offsetDelta = 0;  // added to the true data offset
    int heightDelta = 0;  // added to the height written in the header
    int widthOverride = 0;  // written in place of the width when not 0
};

void put32(QByteArray& b, int at, qint32 v)
{
    // Writes in place without growing the array, so the caller must already have four bytes at
    // `at`. Header fields in a bitmap file are little-endian and not aligned to their size.
    qToLittleEndian<qint32>(v, b.data() + at);
}

int strideOf(int width, int bpp)
{
    // Rows are padded to whole 32-bit words. At 1 bit per pixel, width 33 gives (33 + 31) / 32 = 2
    // words, or 8 bytes.
    return ((width * bpp + 31) / 32) * 4;
}

// A Windows bitmap file: file bit 1 where `pixel` is true.
QByteArray makeBmp(const BmpSpec& s, const Pixel& pixel)
{
    const int stride = strideOf(s.width, s.bpp);
    const int table = s.bpp == 1 ? 8 : 0;
    const int offset = 14 + s.headerSize + table + s.gap;
    // Everything before the rows starts as zero, so any header field not written below reads 0.
    QByteArray b(offset, '\0');
    b[0] = 'B';
    b[1] = 'M';
    // Only the written offset moves with offsetDelta; the rows stay where they are. The two
    // disagree on purpose when a test wants a wrong header.
    put32(b, 10, offset + s.offsetDelta);
    put32(b, 14, s.headerSize);
    // A shorter header lays its fields out differently, so nothing past its size field is filled
    // in for it.
    if (s.headerSize >= 40) {
        put32(b, 18, s.widthOverride ? s.widthOverride : s.width);
        // A negative height marks top-down rows. heightDelta changes the claim alone: the loop
        // below still writes s.height rows.
        put32(b, 22, (s.topDown ? -1 : 1) * (s.height + s.heightDelta));
        b[26] = 1;
        b[28] = char(s.bpp);
        put32(b, 30, s.compression);
        put32(b, 34, stride * s.height);
        if (table) {
            // A colour table that says 1 is black, the opposite of the
            // usual one: the register never looks at it.
            put32(b, 14 + s.headerSize, 0x00FFFFFF);
            put32(b, 14 + s.headerSize + 4, 0x00000000);
        }
    }
    for (int row = 0; row < s.height; ++row) {
        // Bottom-up: the file's first row is the picture's last.
        const int y = s.topDown ? row : s.height - 1 - row;
        QByteArray line(stride, '\0');
        for (int x = 0; x < s.width; ++x) {
            // At 1 bit per pixel the leftmost pixel is the highest bit: x = 10 sets 0x20 in byte
            // 1. At 24 bits only the first of the pixel's three bytes is set.
            if (s.bpp == 1 && pixel(x, y))
                line[x / 8] = char(quint8(line[x / 8]) | (0x80 >> (x % 8)));
            else if (s.bpp == 24 && pixel(x, y))
                line[x * 3] = char(0xFF);
        }
        b.append(line);
    }
    b.append(QByteArray(s.trailing, char(0x5A)));
    // The total size goes in last because it is known only after the rows and the trailing bytes
    // have been appended.
    put32(b, 2, b.size());
    return b;
}

// The register's picture, worked out pixel by pixel: a dot where the
// file's bit is 0, rows top down, no padding between rows.
QByteArray expectedLogo(int width, int height, const Pixel& pixel)
{
    // Rows are rounded up to bytes, not words: 10 pixels take 2 bytes. Bits 10 to 15 of such a row
    // stay 0 here, though the file's padding bits are 0 too, so a loader that merely inverted
    // whole bytes would not match.
    const int rowBytes = (width + 7) / 8;
    QByteArray out(rowBytes * height, '\0');
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (!pixel(x, y))
                out[y * rowBytes + x / 8] = char(quint8(out[y * rowBytes + x / 8]) | (0x80 >> (x % 8)));
    return out;
}

// A picture with no symmetry to hide a flipped row or a shifted bit.
bool pattern(int x, int y)
{
    // Modulo 5 the sum equals 2 * (x - y), so the set pixels are diagonals five apart: x = 0, 5,
    // 10 in row 0 and x = 1, 6, 11 in row 1. Each row is the one above moved by one pixel.
    return ((x * 7 + y * 13) % 5 == 0) || (x == y);
}

QString writeFile(const TestEnv& env, const QString& name, const QByteArray& bytes)
{
    // The file is closed when f goes out of scope, so the bytes are on disk by the time the caller
    // uses the path. A folder inside `name` must exist already; opening a file does not create it.
    QFile f(env.file(name));
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(name));
    return f.fileName();
}

} // namespace

// Qt Test runs the private slots as tests and pairs each one with the slot of the same name plus
// _data, which supplies its rows. Renaming one of a pair without the other leaves the test without
// its columns.
class TstLogo : public QObject {
    Q_OBJECT
private slots:
    void lastByteMask_data();
    void lastByteMask();
    void goodBitmaps_data();
    void goodBitmaps();
    void refusedFiles_data();
    void refusedFiles();
    void sendPages();
    void sendStopsAtFirstFailure_data();
    void sendStopsAtFirstFailure();
    void windowTexts();
    void chooseFile();
    void downloadFromWindow_data();
    void downloadFromWindow();
    void closeRefusedWhileSending();
    void notesKeepEveryLetter_data();
    void notesKeepEveryLetter();
};

void TstLogo::lastByteMask_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("mask");
    // The mask keeps the n highest bits: 3 gives 0xE0. A full byte (8) and counts outside 1 to 7
    // give 0, so 0 does not mean that a row's last byte is to be cleared.
    const int masks[] = {0, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE, 0, 0};
    for (int n = 0; n <= 9; ++n)
        QTest::addRow("%d", n) << n << masks[n];
    QTest::newRow("-1") << -1 << 0;
}

void TstLogo::lastByteMask()
{
    QFETCH(int, n);
    QFETCH(int, mask);
    QCOMPARE(int(LastByteMask(n)), mask);
}

void TstLogo::goodBitmaps_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("fileSize");
    QTest::addColumn<int>("stride");
    QTest::newRow("384 x 200, the suggested size") << 384 << 200 << 0 << 9662 << 48;
    QTest::newRow("10 wide: 2 bytes a row, 4 in the file") << 10 << 3 << 0 << 74 << 4;
    QTest::newRow("33 wide: 5 bytes a row, 8 in the file") << 33 << 5 << 0 << 102 << 8;
    QTest::newRow("one pixel") << 1 << 1 << 0 << 66 << 4;
    // The largest file accepted: 62 bytes of headers and table, a gap of 2, and 3056 rows of 4
    // bytes. One more gap byte makes the first refused file below.
    QTest::newRow("exactly 12288 bytes") << 32 << 3056 << 2 << 12288 << 4;
    // The rows start at 92, not 62, so the loader passes only if it follows the data offset in the
    // header.
    QTest::newRow("rows after a gap") << 8 << 2 << 30 << 100 << 4;
}

void TstLogo::goodBitmaps()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, gap);
    QFETCH(int, fileSize);
    QFETCH(int, stride);
    TestEnv env;
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.gap = gap;
    const QByteArray file = makeBmp(spec, pattern);
    // The sizes in the table are worked out by hand, so this checks makeBmp itself before the
    // loader is judged by its output.
    QCOMPARE(file.size(), fileSize);
    QByteArray bitmap;
    BmpInfo info;
    // An empty text is the loader's success; anything else is the message to show.
    QCOMPARE(LoadLogoBmp(writeFile(env, "logo.bmp", file), bitmap, info), QString());
    QCOMPARE(bitmap, expectedLogo(width, height, pattern));
    QCOMPARE(info.FileSize, fileSize);
    QCOMPARE(info.Width, width);
    QCOMPARE(info.Height, height);
    QCOMPARE(info.Stride, stride);
    // ImageSize counts the file's padded rows, unlike the size of `bitmap`: 10 x 3 gives 12 here
    // and 6 bytes there.
    QCOMPARE(info.ImageSize, stride * height);
}

void TstLogo::refusedFiles_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("message");  // 0: the size text
    // Each file starts from the sound default and differs only in what `change` sets, which ties
    // the refusal to that one difference.
    auto bmp = [](std::function<void(BmpSpec&)> change) {
        BmpSpec s;
        change(s);
        return makeBmp(s, pattern);
    };
    QByteArray big = bmp([](BmpSpec& s) { s.width = 32; s.height = 3056; s.gap = 3; });
    QTest::newRow("12289 bytes") << big << 0;
    QTest::newRow("JPEG") << QByteArray::fromHex("ffd8ffe000104a46494600010100000100010000") + QByteArray(200, 'j')
                          << 111215;
    QTest::newRow("empty file") << QByteArray() << 111215;
    QTest::newRow("BM and no header") << QByteArray("BM") + QByteArray(20, '\0') << 111215;
    QTest::newRow("24-bit colour") << bmp([](BmpSpec& s) { s.bpp = 24; }) << 111216;
    QTest::newRow("compressed") << bmp([](BmpSpec& s) { s.compression = 1; }) << 111215;
    QTest::newRow("top-down rows") << bmp([](BmpSpec& s) { s.topDown = true; }) << MSG_BITMAP_TOP_DOWN;
    QTest::newRow("more rows than the file holds") << bmp([](BmpSpec& s) { s.heightDelta = 1000; }) << 111215;
    // The header claims 5 rows, which would end at 62 + 20 = 82, but the file has 78 bytes.
    QTest::newRow("one row too few in the file") << bmp([](BmpSpec& s) { s.heightDelta = 1; }) << 111215;
    // The rows must end exactly where the file ends, so extra bytes are refused just as missing
    // ones are.
    QTest::newRow("bytes after the rows") << bmp([](BmpSpec& s) { s.trailing = 4; }) << 111215;
    QTest::newRow("data offset past the rows' start") << bmp([](BmpSpec& s) { s.offsetDelta = 4; }) << 111215;
    QByteArray noWidth = bmp([](BmpSpec&) {});
    // Written straight into the bytes because a widthOverride of 0 means "no override".
    put32(noWidth, 18, 0);
    QTest::newRow("width 0") << noWidth << 111215;
    QTest::newRow("negative width") << bmp([](BmpSpec& s) { s.widthOverride = -16; }) << 111215;
    // The stride formula would overflow a 32-bit int at this width. makeBmp only writes the value
    // and sizes its own rows from the real width, 16.
    QTest::newRow("width beyond any file") << bmp([](BmpSpec& s) { s.widthOverride = 0x7FFFFFFF; }) << 111215;
    // The gap of 40 brings the file to 90 bytes, longer than the sound default, so it is not
    // refused for being short.
    QTest::newRow("OS/2 header") << bmp([](BmpSpec& s) { s.headerSize = 12; s.gap = 40; }) << 111215;
    // Rows that end at the end of the file but would start inside the header.
    QByteArray overlap = bmp([](BmpSpec& s) { s.width = 32; s.height = 4; });
    put32(overlap, 10, 30);
    // The 78-byte file now claims (78 - 30) / 4 = 12 rows from offset 30, ending exactly at 78.
    // The check on the end of the rows cannot catch this one; only the start can.
    put32(overlap, 22, (overlap.size() - 30) / 4);
    QTest::newRow("data offset inside the header") << overlap << 111215;
}

void TstLogo::refusedFiles()
{
    QFETCH(QByteArray, file);
    QFETCH(int, message);
    TestEnv env;
    // Filled beforehand so that the last check proves a refusal empties the output instead of
    // leaving an earlier picture in it.
    QByteArray bitmap("left over");
    BmpInfo info;
    const QString expected = message ? GetMessage(message) : QString("图片太大! ");
    QCOMPARE(LoadLogoBmp(writeFile(env, "x.bmp", file), bitmap, info), expected);
    QVERIFY(bitmap.isEmpty());
}

void TstLogo::sendPages()
{
    LinkBench bench(3000);
    BmpSpec spec;
    spec.width = 384;
    spec.height = 200;
    const QString path = writeFile(bench.env, "logo.bmp", makeBmp(spec, pattern));
    QCOMPARE(SendLogo(path), QString());
    QVERIFY(!MSComm1().isOpen());

    const QByteArray logo = expectedLogo(384, 200, pattern);
    QCOMPARE(logo.size(), 9600);
    const QList<QByteArray> frames = bench.sim.frames();
    QCOMPARE(frames.size(), 3);
    for (int p = 0; p < 3; ++p) {
        const QByteArray& f = frames[p];
        // 5 bytes of head, 4096 of picture and 1 check byte.
        QCOMPARE(f.size(), 4102);
        QCOMPARE(f.left(5), Bytes({0xAA, 0xBB, 0x09, 0x20 + p, 0x10}));
        // mid() stops at the end of the picture, so the third page yields 9600 - 8192 = 1408 bytes
        // and is filled up with zeros.
        QByteArray page = logo.mid(p * 4096, 4096);
        page.append(QByteArray(4096 - page.size(), '\0'));
        QCOMPARE(f.mid(5, 4096), page);
        unsigned sum = 0;
        // The sum starts at the two code bytes, leaving out AA BB 09, and runs to the last picture
        // byte. A sum of 4660 leaves 52 modulo 256, so the check byte would be 203.
        for (int i = 3; i < 4101; ++i)
            sum += quint8(f[i]);
        QCOMPARE(int(quint8(f[4101])), int(255 - sum % 256));
    }
    // The third page: 1408 bytes of picture, then 2688 bytes 0x00.
    QCOMPARE(frames[2].mid(5 + 1408), QByteArray(2688, '\0') + frames[2].right(1));
    QCOMPARE(gCmd, CMD_LOGO);
}

void TstLogo::sendStopsAtFirstFailure_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("arg");
    // Number of pages answered properly before the fault sets in; 0 makes the very first page
    // fail.
    QTest::addColumn<int>("goodPages");
    QTest::addColumn<int>("message");  // 0: the literal refusal
    QTest::newRow("second page unanswered") << int(SimRegister::Fault::Silent) << 0 << 1 << 111117;
    QTest::newRow("first page refused 0x0A") << int(SimRegister::Fault::Refuse) << 0x0A << 0 << 0;
    QTest::newRow("third page refused 0x03") << int(SimRegister::Fault::Refuse) << 0x03 << 2 << 111213;
}

void TstLogo::sendStopsAtFirstFailure()
{
    QFETCH(int, fault);
    QFETCH(int, arg);
    QFETCH(int, goodPages);
    QFETCH(int, message);
    LinkBench bench(1000);
    BmpSpec spec;
    spec.width = 384;
    spec.height = 200;
    const QString path = writeFile(bench.env, "logo.bmp", makeBmp(spec, pattern));
    bench.sim.setFault(SimRegister::Fault(fault), arg, goodPages);
    QCOMPARE(SendLogo(path), message ? GetMessage(message) : QString("result = &HA"));
    // Nothing is sent after the page that failed.
    QCOMPARE(bench.sim.frames().size(), goodPages + 1);
}

void TstLogo::windowTexts()
{
    TestEnv env;
    frmDownLoad w;
    // The object names are part of what is checked, since the other window tests find the controls
    // by them.
    QCOMPARE(w.objectName(), QString("frmDownLoad"));
    QCOMPARE(w.windowTitle(), GetMessage(110015));
    const QList<QPair<const char*, int>> labels = {{"Label2", 111041}, {"Label3", 111040}, {"Label1", 111043}};
    for (const auto& [name, msg] : labels) {
        QCOMPARE(ShownText(child<QLabel>(&w, name)), GetMessage(msg));
    }
    const QList<QPair<const char*, int>> buttons = {{"cmdOpenFile", 111042}, {"cmdDownload", 111015}, {"cmdExit", 111019}};
    for (const auto& [name, msg] : buttons) {
        QCOMPARE(child<QPushButton>(&w, name)->text(), GetMessage(msg));
    }
    QVERIFY(child<QLineEdit>(&w, "txtFileName"));
    QVERIFY(child<QLabel>(&w, "Image1"));
}

void TstLogo::chooseFile()
{
    TestEnv env;
    MsgRecorder rec;
    BmpSpec spec;
    spec.width = 40;
    spec.height = 12;
    const QString path = writeFile(env, "logo.bmp", makeBmp(spec, pattern));
    frmDownLoad w;
    auto* name = child<QLineEdit>(&w, "txtFileName");
    auto* image = child<QLabel>(&w, "Image1");

    // Cancelled before anything was chosen: no name, and the box says so.
    click(&w, "cmdOpenFile");
    // This cancel has to come first: once a file has been chosen, cancelling is silent, as the
    // third click shows.
    QCOMPARE(name->text(), QString());
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(rec.asked[0].text, GetMessage(111127));
    QCOMPARE(rec.asked[0].icon, QMessageBox::Critical);
    QCOMPARE(rec.asked[0].title, GetMessage(111115));
    QVERIFY(rec.dialogs[0].filter.contains("*.bmp"));
    QVERIFY(rec.dialogs[0].filter.startsWith(GetMessage(111129).left(4)));

    rec.files = {path};
    click(&w, "cmdOpenFile");
    QCOMPARE(name->text(), path);
    QCOMPARE(image->pixmap().size(), QSize(40, 12));
    QCOMPARE(rec.asked.size(), 1);

    // Cancelled later: the file chosen before stays.
    click(&w, "cmdOpenFile");
    QCOMPARE(name->text(), path);
    QCOMPARE(rec.asked.size(), 1);

    // A chosen file that is gone by now.
    rec.files = {env.file("gone.bmp")};
    click(&w, "cmdOpenFile");
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.asked[1].text, GetMessage(111127));
}

void TstLogo::downloadFromWindow_data()
{
    QTest::addColumn<QString>("file");  // "" none typed, "missing", or a kind of bitmap
    QTest::addColumn<bool>("portWorks");
    QTest::addColumn<int>("pages");
    // Also 0 when the port cannot open, because the box shown then belongs to the port and is
    // checked separately.
    QTest::addColumn<int>("message");  // 0: no box of the window
    QTest::addColumn<int>("icon");
    QTest::newRow("384 x 200 logo") << "good" << true << 3 << 111128 << int(QMessageBox::Information);
    QTest::newRow("nothing typed") << "" << true << 0 << 0 << 0;
    QTest::newRow("no such file") << "missing" << true << 0 << 111127 << int(QMessageBox::Critical);
    QTest::newRow("colour bitmap") << "colour" << true << 0 << 111216 << int(QMessageBox::Critical);
    QTest::newRow("port cannot open") << "good" << false << 0 << 0 << 0;
    // Chosen in Farsi: the box shows the path with marks, the send reads the file.
    QTest::newRow("chosen in a Persian folder") << "persian" << true << 3 << 111128 << int(QMessageBox::Information);
}

void TstLogo::downloadFromWindow()
{
    QFETCH(QString, file);
    QFETCH(bool, portWorks);
    QFETCH(int, pages);
    QFETCH(int, message);
    QFETCH(int, icon);
    LinkBench bench(3000);
    MsgRecorder rec;
    InstallNotifyHandler();
    if (!portWorks) {
        // The link has to be removed first because QFile::link does not replace an existing file.
        // The new one points to a device that does not exist, so opening the port fails.
        QVERIFY(QFile::remove(ProgramFile("com1")));
        QVERIFY(QFile::link("/nonexistent/ttyQEV", ProgramFile("com1")));
    }
    BmpSpec spec;
    spec.width = 384;
    spec.height = 200;
    if (file == "colour") {
        // 40 x 40 in colour is 54 + 40 * 120 = 4854 bytes, well under the size limit. At 384 x 200
        // the file would be refused for its size before its colours mattered.
        spec.bpp = 24;
        spec.width = 40;
        spec.height = 40;
    }
    QString path;
    if (file == "missing")
        path = bench.env.file("missing.bmp");
    else if (file == "persian") {
        QVERIFY(QDir(bench.env.dir()).mkdir(QStringLiteral("پرونده‌ها")));
        path = writeFile(bench.env, QStringLiteral("پرونده‌ها/لوگو.bmp"), makeBmp(spec, pattern));
    } else if (!file.isEmpty())
        path = writeFile(bench.env, "logo.bmp", makeBmp(spec, pattern));

    frmDownLoad w;
    if (file == "persian") {
        gLang = LANG_FARSI;
        rec.files << path;
        click(&w, "cmdOpenFile");
        const QString shown = child<QLineEdit>(&w, "txtFileName")->text();
        // The field holds a display form that is not itself the path, so PathOfShown must give
        // back exactly the path that was chosen.
        QCOMPARE(shown, ShownPath(path, LANG_FARSI));
        QCOMPARE(PathOfShown(shown), path);
        // The field keeps its Farsi form after the switch back, and the download below still has
        // to find the file from it.
        gLang = LANG_ENGLISH;
    } else {
        child<QLineEdit>(&w, "txtFileName")->setText(path);
    }
    click(&w, "cmdDownload");

    // Holds for each row: sent, refused or never opened, the port is not left open.
    QVERIFY(!MSComm1().isOpen());
    QCOMPARE(bench.sim.frames().size(), pages);
    if (!portWorks) {
        // Only the port's own box.
        QCOMPARE(rec.asked.size(), 1);
        QCOMPARE(rec.asked[0].title, AppMessage(MSG_ERROR_TITLE));
        QCOMPARE(rec.asked[0].icon, QMessageBox::Critical);
        QVERIFY(bench.env.log().contains("Comm_InitComm"));
        return;
    }
    QCOMPARE(rec.asked.size(), message ? 1 : 0);
    if (message) {
        QCOMPARE(rec.asked[0].text, GetMessage(message));
        QCOMPARE(rec.asked[0].title, GetMessage(111115));
        QCOMPARE(int(rec.asked[0].icon), icon);
    }
}

void TstLogo::closeRefusedWhileSending()
{
    LinkBench bench(3000);
    MsgRecorder rec;
    InstallNotifyHandler();
    BmpSpec spec;
    spec.width = 384;
    spec.height = 200;
    const QString path = writeFile(bench.env, "logo.bmp", makeBmp(spec, pattern));
    // The late reply keeps the first page waiting long enough for the 10 ms timer to fire in the
    // middle of the send.
    bench.sim.setFault(SimRegister::Fault::Late, 200);

    frmDownLoad w;
    w.show();
    child<QLineEdit>(&w, "txtFileName")->setText(path);
    // While the first page waits for its reply: a close and a second send.
    QObject scope;
    // Starts as true so that the test fails if the timer never fires.
    bool sendEnabled = true;
    // Armed before the click because that click returns only when the send is over; the lambda
    // runs inside it. `scope` is destroyed before the window, which cancels a timer still pending
    // if the test ends early.
    QTimer::singleShot(10, &scope, [&] {
        w.close();
        // Read here, during the send, because the button is enabled again by the time the outer
        // click returns.
        sendEnabled = child<QPushButton>(&w, "cmdDownload")->isEnabled();
        click(&w, "cmdDownload");
    });
    click(&w, "cmdDownload");

    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.asked[0].text, GetMessage(111609));
    QCOMPARE(rec.asked[0].title, GetMessage(111608));
    QCOMPARE(rec.asked[0].icon, QMessageBox::Information);
    // The second click found the button disabled: no second attempt, no
    // port error.
    QVERIFY(!sendEnabled);
    QVERIFY(!bench.env.log().contains("Comm_InitComm"));
    // The first send went on to the end; the window is usable again.
    QCOMPARE(rec.asked[1].text, GetMessage(111128));
    QCOMPARE(bench.sim.frames().size(), 3);
    QVERIFY(child<QPushButton>(&w, "cmdDownload")->isEnabled());
    QVERIFY(w.isVisible());
    QVERIFY(!MSComm1().isOpen());
    // With no send in progress the same call closes the window and adds no box.
    w.close();
    QVERIFY(!w.isVisible());
    QCOMPARE(rec.asked.size(), 2);
}

void TstLogo::notesKeepEveryLetter_data()
{
    AddLanguageRows();
}

// The notes under the picture wrap with the window's width; at no width a
// line's last letter falls outside its label (Farsi did at two widths).
void TstLogo::notesKeepEveryLetter()
{
    QFETCH(int, lang);
    TestEnv env;
    // Set before the window is built, so that its texts are created in this language, and kept
    // until the window is gone.
    InLanguage shown(lang);
    frmDownLoad w;
    w.show();
    for (const auto& [name, msg] : {std::pair{"Label3", 111040}, std::pair{"Label1", 111043}}) {
        const QString loss = FirstLetterLoss(&w, child<QLabel>(&w, name), GetMessage(msg));
        QVERIFY2(loss.isEmpty(), qPrintable(QString("%1: %2").arg(name, loss)));
    }
}

// The window tests create widgets, which need the application object that this main provides.
QTEST_MAIN(TstLogo)
#include "tst_logo.moc"

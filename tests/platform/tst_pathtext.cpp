// A file's path as messages and boxes show it: absolute, with the system's
// separators, reading left to right in every language, and given back
// exactly by the box that shows it.

#include "core/DbFiles.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Regional.h"
#include "platform/MsgBox.h"
#include "platform/PathBox.h"
#include "support/PaintedText.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QtTest>

namespace {

const QString kPersianFirst = QStringLiteral("/پرونده‌ها/sheet.xlsx");
const QString kPersianFolders = QStringLiteral("/home/shop/اسناد/ب/2024/sheet.xlsx");

bool readsInOrder(QWidget* widget, const QString& path)
{
    for (const QString& line : ReadLeftToRight(PaintedText(widget)))
        if (line.contains(path))
            return true;
    return false;
}

QString described(QWidget* widget)
{
    return ReadLeftToRight(PaintedText(widget)).join(" | ");
}

// How a paragraph laid out right to left reads from left to right: its
// words and marks from the last to the first, each word as written, a path
// isolated in it as one whole. Blanks are left out, as a line's last one
// is not painted.
QString readFromItsEnd(const QString& paragraph)
{
    QStringList tokens;
    QString path;
    bool inPath = false;
    for (const QChar c : paragraph) {
        if (c == QChar(0x2066)) {
            inPath = true;
        } else if (c == QChar(0x2069)) {
            tokens.prepend(PathOfShown(path));
            path.clear();
            inPath = false;
        } else if (inPath) {
            path += c;
        } else if (c.isLetter() || c.isMark() || c == QChar(0x200C) || (c >= QChar(0x0600) && c <= QChar(0x06FF))) {
            // Letters of one word, a zero-width non-joiner within it and the
            // Arabic script's own comma after it too: they are shaped with it.
            if (tokens.isEmpty() || !tokens.first().startsWith('w'))
                tokens.prepend("w");
            tokens.first() += c;
        } else if (!c.isSpace()) {
            tokens.prepend(QString(c));
        } else if (!tokens.isEmpty() && tokens.first().startsWith('w')) {
            tokens.first().replace(0, 1, "-");  // the word ends
        }
    }
    for (QString& token : tokens)
        if (token.size() > 1 && (token.startsWith('w') || token.startsWith('-')))
            token.remove(0, 1);
    return tokens.join(QString());
}

} // namespace

class TstPathText : public QObject {
    Q_OBJECT
private slots:
    void shownPath_data();
    void shownPath();
    void readsLeftToRight_data();
    void readsLeftToRight();
    void boxGivesThePathBack();
    void paragraphsRunAsTheLanguage_data();
    void paragraphsRunAsTheLanguage();
};

void TstPathText::shownPath_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("shown");  // [ ] the isolate, | a left-to-right mark
    const QString latin = "/home/shop/Documents/PLU_20261217.xlsx";
    QTest::newRow("English, Latin names") << int(LANG_ENGLISH) << latin << latin;
    QTest::newRow("Simplified Chinese, Chinese names")
        << int(LANG_SIMPLIFIED) << QStringLiteral("/home/店/文件.xlsx") << QStringLiteral("/home/店/文件.xlsx");
    // As the database refusals have always shown a path.
    QTest::newRow("Farsi, Latin names") << int(LANG_FARSI) << latin << "[" + latin + "]";
    QTest::newRow("Farsi, Persian first folder")
        << int(LANG_FARSI) << kPersianFirst << QStringLiteral("[/پرونده‌ها|/sheet.xlsx]");
    QTest::newRow("English, Persian first folder")
        << int(LANG_ENGLISH) << kPersianFirst << QStringLiteral("[/پرونده‌ها|/sheet.xlsx]");
    QTest::newRow("Thai, Persian folders and a number")
        << int(LANG_THAILAND) << kPersianFolders << QStringLiteral("[/home/shop/اسناد|/ب|/2024/sheet.xlsx]");
    QTest::newRow("Farsi, Persian file name")
        << int(LANG_FARSI) << QStringLiteral("/home/پرونده.xlsx") << QStringLiteral("[/home/پرونده.xlsx]");
    QTest::newRow("Farsi, Arabic-Indic digits")
        << int(LANG_FARSI) << QStringLiteral("/home/١٤٠٢/x.xlsx") << QStringLiteral("[/home/١٤٠٢|/x.xlsx]");
    QTest::newRow("English, relative") << int(LANG_ENGLISH) << "sheet.xlsx" << QDir::current().filePath("sheet.xlsx");
    QTest::newRow("English, dots") << int(LANG_ENGLISH) << "/home/shop/../x.db" << "/home/x.db";
    QTest::newRow("Farsi, nothing") << int(LANG_FARSI) << "" << "";
}

void TstPathText::shownPath()
{
    QFETCH(int, lang);
    QFETCH(QString, path);
    QFETCH(QString, shown);
    QString got = ShownPath(path, lang);
    QCOMPARE(PathOfShown(got), shown.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath());
    got.replace(QChar(0x2066), '[').replace(QChar(0x2069), ']').replace(QChar(0x200E), '|');
    QCOMPARE(got, shown);
}

void TstPathText::readsLeftToRight_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("path");
    QTest::newRow("Farsi, Latin names") << int(LANG_FARSI) << "/root/Documents/PLU_20261217.xlsx";
    QTest::newRow("Farsi, Persian first folder") << int(LANG_FARSI) << kPersianFirst;
    QTest::newRow("Farsi, Persian folders and a number") << int(LANG_FARSI) << kPersianFolders;
    QTest::newRow("English, Persian first folder") << int(LANG_ENGLISH) << kPersianFirst;
    QTest::newRow("English, Persian folders and a number") << int(LANG_ENGLISH) << kPersianFolders;
    QTest::newRow("Simplified Chinese, Persian first folder") << int(LANG_SIMPLIFIED) << kPersianFirst;
}

// What is painted, read from left to right, holds the path as written: in
// a message box's text of the language and in a path box.
void TstPathText::readsLeftToRight()
{
    QFETCH(int, lang);
    QFETCH(QString, path);
    TestEnv env;
    InLanguage shown(lang);

    const QString text = AppMessage(MSG_FILE_SAVED_AS).arg(ShownPath(path, lang));
    QString message;
    bool inOrder = false;
    onNextDialog([&](QDialog* box) {
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        QVERIFY(label);
        // Wide enough that the path does not wrap after one of its separators.
        label->resize(2000, label->heightForWidth(2000));
        inOrder = readsInOrder(label, path);
        message = described(label);
    });
    MsgBox::Info(nullptr, text, GetMessage(MSG_BOX_TITLE));
    QVERIFY2(inOrder, qPrintable(message));

    PathBox box;
    box.setReadOnly(true);
    box.resize(500, box.sizeHint().height());
    box.setPath(path);
    box.show();
    QVERIFY2(readsInOrder(&box, path), qPrintable(described(&box)));
}

// The box shows the path with its marks and hands back the path itself;
// what is typed or put into it is taken without marks.
void TstPathText::boxGivesThePathBack()
{
    TestEnv env;
    InLanguage shown(LANG_FARSI);
    PathBox box;
    box.setPath(kPersianFirst);
    QVERIFY(box.text() != kPersianFirst);
    QCOMPARE(PathOfShown(box.text()), kPersianFirst);
    QCOMPARE(box.path(), kPersianFirst);

    box.show();
    box.setFocus();
    box.end(false);
    QTest::keyClicks(&box, ".bak");
    QCOMPARE(box.path(), kPersianFirst + ".bak");
    box.selectAll();
    QTest::keyClicks(&box, "/tmp/logo.bmp");
    QCOMPARE(box.path(), QString("/tmp/logo.bmp"));
    box.setText(QStringLiteral("/tmp/پرونده.bmp"));
    QCOMPARE(box.path(), QStringLiteral("/tmp/پرونده.bmp"));
    box.clear();
    QCOMPARE(box.path(), QString());
}

void TstPathText::paragraphsRunAsTheLanguage_data()
{
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("path");
    QTest::newRow("Farsi, short path") << int(LANG_FARSI) << "/tmp/shop.db";
    QTest::newRow("Farsi, Persian folder") << int(LANG_FARSI) << QStringLiteral("/home/shop/اسناد/shop.db");
    QTest::newRow("English, Persian first folder") << int(LANG_ENGLISH) << kPersianFirst;
}

// A refusal whose paragraph begins with a path is laid out in the
// language's direction, as every paragraph of the message is: in Farsi the
// path it begins with stands at the right, the log's path further left,
// each whole; in English a path whose first name is Persian leaves the
// paragraph left to right.
void TstPathText::paragraphsRunAsTheLanguage()
{
    QFETCH(int, lang);
    QFETCH(QString, path);
    TestEnv env;
    InLanguage shown(lang);
    DatabaseRefused refused(DatabaseRefused::Leftover, "left in the middle of a change");
    refused.file = path + "-journal";
    const QString text = AppMessage(111464) + "\n" + RefusalReason(path, refused) + "\n\n" + RecoveryOffer(path);
    QVERIFY(text.split('\n').at(1).startsWith(ShownPath(path, lang)));

    QStringList read;
    onNextDialog([&](QDialog* box) {
        auto* label = box->findChild<QLabel*>("qt_msgbox_label");
        QVERIFY(label);
        label->resize(3000, label->heightForWidth(3000));
        read = ReadLeftToRight(PaintedText(label));
    });
    MsgBox::Show(nullptr, {text, GetMessage(MSG_BOX_TITLE), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
                           QMessageBox::No});
    QStringList expected;
    for (const QString& paragraph : text.split('\n', Qt::SkipEmptyParts))
        expected << (lang == LANG_FARSI ? readFromItsEnd(paragraph) : PathOfShown(paragraph).remove(' '));
    for (QString& line : read)
        line.remove(QRegularExpression("\\s"));
    QCOMPARE(read, expected);
}

QTEST_MAIN(TstPathText)
#include "tst_pathtext.moc"

// The PLU import window: its controls, choosing the file, and every way an
// import ends, with the message boxes it shows.

#include "app/Windows.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Regional.h"
#include "items/PluSheet.h"
#include "items/SheetFiles.h"
#include "items/frmImport.h"
#include "platform/Spreadsheet.h"
#include "platform/WindowRegistry.h"
#include "support/MsgRecorder.h"
#include "support/PaintedText.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A PLU sheet of `count` items, codes from 1000 on; `bad` puts a department
// the register cannot hold into the last row.
QString pluFile(const QTemporaryDir& dir, const QString& name, int count, bool bad = false)
{
    const QString path = dir.filePath(name);
    XlsxWriter w(path);
    w.addSheet("PLU");
    w.writeText(0, 0, "code");
    // Row 0 is the heading, so the items start at sheet row 1 with the code 999 + i: a count of 4
    // gives 1000 to 1003. importEnds needs 1000 among them, because the old row it puts into plu
    // has that code.
    for (int i = 1; i <= count; ++i) {
        w.writeText(i, 0, QString::number(999 + i));
        w.writeText(i, 1, "Item");
        // With `bad` and a count of 3 the 300 lands at row index 3, column index 2, the cell a
        // spreadsheet calls C4; importEnds looks for "Row 4, column C" in the refusal. The rows
        // before it hold good values, so the unchanged row count there shows that none of them was
        // kept.
        w.writeNumber(i, 2, bad && i == count ? 300 : 1);
        w.writeNumber(i, 3, 2.5);
        w.writeText(i, 8, "YES");
    }
    // Closed before the path is handed out, so that the window reads a finished file.
    w.close();
    return path;
}

// The same items as an .xls workbook of older spreadsheet programs.
QString pluXlsFile(const QTemporaryDir& dir, const QString& name, int count)
{
    // The sheet starts with its heading cell alone; the loop appends five cells an item under the
    // same column numbers as pluFile. The codes are whole numbers here and texts there, so the two
    // helpers cover both kinds of code cell.
    XlsSheet sheet{"PLU", {{0, 0, QString("code")}}};
    for (int i = 1; i <= count; ++i) {
        // Numbers as codes keep the shared string table small.
        sheet.cells << XlsCell{i, 0, 999 + i} << XlsCell{i, 1, QString("Item")}
                    << XlsCell{i, 2, 1} << XlsCell{i, 3, 2.5} << XlsCell{i, 8, QString("YES")};
    }
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(BuildXls({sheet}));
    return path;
}

// The instructions as the window composes them.
QString instructions()
{
    // The empty strings become blank lines once joined: one after the first message and one before
    // the last two, 14 lines in all. The numbers are listed one by one because 111456 and 111457
    // belong between 111139 and 111140. Three tests compare the label with this text, so a change
    // to the window's wording order has to be made here too.
    QStringList lines{GetMessage(111135), ""};
    for (int n : {111136, 111137, 111138, 111139, 111456, 111457, 111140, 111141, 111142})
        lines << GetMessage(n);
    lines << "" << GetMessage(111143) << GetMessage(111144);
    return lines.join('\n');
}

} // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name ending in
// _data, which supplies its rows. The tests drive the real window through its buttons; a
// MsgRecorder or a responder stands in for the user at file dialogs and message boxes, so nothing
// waits for input.
class TstFrmImport : public QObject {
    Q_OBJECT
private slots:
    void init();
    void controlsAndTexts();
    void chooseFile();
    void importEnds_data();
    void importEnds();
    void refusedWhileImporting();
    void registered();
    void officeSuiteFiles_data();
    void officeSuiteFiles();
    void instructionsKeepEveryLetter_data();
    void instructionsKeepEveryLetter();
    void chosenPathImported_data();
    void chosenPathImported();
    void instructionsWholeWhileImporting_data();
    void instructionsWholeWhileImporting();
};

// Qt Test calls this slot by its name before each test function, and again before each data row.
void TstFrmImport::init()
{
    InstallNotifyHandler();
}

void TstFrmImport::controlsAndTexts()
{
    TestEnv env;
    // Set before the window is built, so that the window's texts and the GetMessage calls below
    // use the same language.
    gLang = LANG_ENGLISH;
    frmImport w;
    QCOMPARE(w.objectName(), QString("frmImport"));
    QCOMPARE(w.windowTitle(), GetMessage(111044));
    QCOMPARE(child<QGroupBox>(w, "Frame1")->title(), GetMessage(111045));
    QCOMPARE(ShownText(child<QLabel>(w, "Label1")), instructions());
    QCOMPARE(child<QLabel>(w, "Label2")->text(), GetMessage(111046));
    QVERIFY(child<QLineEdit>(w, "txtFileName")->isReadOnly());
    QCOMPARE(child<QPushButton>(w, "cmdOpenFile")->text(), GetMessage(MSG_CHOOSE_FILE));
    QCOMPARE(child<QPushButton>(w, "cmdImport")->text(), GetMessage(111047));
    QCOMPARE(child<QPushButton>(w, "cmdExit")->text(), GetMessage(MSG_EXIT));
    QVERIFY(child<QWidget>(w, "fraProgress")->isHidden());
    child<QLabel>(w, "lblProgress");
    child<QProgressBar>(w, "ProgressBar1");

    w.show();
    // Leaving through the button must work without a file chosen or an import run.
    child<QPushButton>(w, "cmdExit")->click();
    QVERIFY(!w.isVisible());
}

// Paths put into rec.files answer the file dialogs, and the requests made are kept in rec.dialogs.
// A click with no path queued stands for Cancel.
void TstFrmImport::chooseFile()
{
    TestEnv env;
    MsgRecorder rec;
    QTemporaryDir dir;
    const QString path = pluFile(dir, "items.xlsx", 1);
    frmImport w;
    auto* name = child<QLineEdit>(w, "txtFileName");

    rec.files << path;
    child<QPushButton>(w, "cmdOpenFile")->click();
    QCOMPARE(name->text(), path);
    QCOMPARE(rec.dialogs.size(), 1);
    QCOMPARE(rec.dialogs[0].kind, FileDialogRequest::Open);
    // The export's own .xlsx files and older .xls files.
    QVERIFY(rec.dialogs[0].filter.contains("*.xls "));
    // The blank after "*.xls" in the check above matters: without it "*.xlsx" alone would satisfy
    // that check, and a filter without the older format would pass.
    QVERIFY(rec.dialogs[0].filter.contains("*.xlsx"));
    QVERIFY(rec.asked.isEmpty());

    // Cancel keeps the name.
    child<QPushButton>(w, "cmdOpenFile")->click();
    QCOMPARE(name->text(), path);

    // A path that does not exist still goes into the box, together with an error box. That is how
    // the "missing file" row of importEnds can reach the import with such a name.
    const QString gone = dir.filePath("gone.xls");
    rec.files << gone;
    child<QPushButton>(w, "cmdOpenFile")->click();
    QCOMPARE(name->text(), gone);
    QCOMPARE(rec.asked.size(), 1);
    QCOMPARE(rec.asked[0].text, GetMessage(MSG_FILE_NOT_FOUND));
    QCOMPARE(rec.asked[0].title, GetMessage(MSG_BOX_TITLE));
    QCOMPARE(rec.asked[0].icon, QMessageBox::Critical);
}

// One row for each way an import can end. `stored` counts the old row 1000 that importEnds inserts
// first, so 1 means that nothing was added.
void TstFrmImport::importEnds_data()
{
    QTest::addColumn<QString>("file");   // what the chosen file is
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<int>("boxes");      // message boxes after the question
    QTest::addColumn<int>("textMsg");    // the last box: message it starts with, 0: `fixed`
    QTest::addColumn<QString>("fixed");
    QTest::addColumn<QString>("detail"); // ... and holds after it; empty: nothing more
    QTest::addColumn<int>("titleMsg");   // 0: the fixed title
    QTest::addColumn<int>("icon");
    QTest::addColumn<int>("stored");     // rows of plu afterwards
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("logged");

    // Kept as int because the icon column is declared int, and Qt Test rejects a value whose type
    // differs from its column's.
    const int info = QMessageBox::Information, critical = QMessageBox::Critical;
    // -1 boxes means that not even the question appears; 0, as in the next row, means that the
    // question is the only box.
    QTest::newRow("no file name") << "none" << true << -1 << 0 << "" << "" << 0 << 0 << 1 << false << false;
    QTest::newRow("answered no") << "good" << false << 0 << 0 << "" << "" << 0 << 0 << 1 << false << false;
    // Four rows and not five: the file brings 1000 to 1003, and its 1000 takes the place of the
    // old item with that code.
    QTest::newRow("imported") << "good" << true << 1 << 111133 << "" << "" << MSG_BOX_TITLE << info << 4 << true
                              << false;
    // 10241 items are one more than the limit the message names. The import is refused as a whole
    // instead of being cut off at 10240, so the old row stays alone and the window stays open. No
    // log entry is expected, unlike for the failures further down.
    QTest::newRow("too many rows") << "many" << true << 1 << 0 << "记录条数太多, 超过10240条! 无法新增!" << ""
                                   << 0 << info << 1 << false << false;
    QTest::newRow("too many rows, .xls") << "many xls" << true << 1 << 0 << "记录条数太多, 超过10240条! 无法新增!"
                                         << "" << 0 << info << 1 << false << false;
    QTest::newRow("value refused") << "bad" << true << 1 << 111134 << "" << "Row 4, column C" << 111236 << critical
                                   << 1 << false << true;
    // The name ends in .xls but the content is plain text, so the refusal has to come from what
    // the file holds and not from its extension.
    QTest::newRow("not a spreadsheet") << "text" << true << 1 << 111134 << "" << "not a spreadsheet" << 111236
                                       << critical << 1 << false << true;
    QTest::newRow("missing file") << "missing" << true << 1 << 111134 << "" << "Cannot open" << 111236 << critical
                                  << 1 << false << true;
    QTest::newRow("statement fails") << "trigger" << true << 1 << 111134 << "" << "" << 111236 << critical << 1
                                     << false << true;
}

void TstFrmImport::importEnds()
{
    QFETCH(QString, file);
    QFETCH(bool, answerYes);
    QFETCH(int, boxes);
    QFETCH(int, textMsg);
    QFETCH(QString, fixed);
    QFETCH(QString, detail);
    QFETCH(int, titleMsg);
    QFETCH(int, icon);
    QFETCH(int, stored);
    QFETCH(bool, closed);
    QFETCH(bool, logged);

    TestEnv env;
    gLang = LANG_ENGLISH;
    // Has the first code of pluFile, so the test can tell an item overwritten by the import
    // ("Item") from one left alone ("Old").
    db::Exec("INSERT INTO plu (id, name, depart, price, a0, sid) VALUES ('1000', 'Old', 1, 1, 0, 0)");
    QTemporaryDir dir;
    QString path;
    if (file == "good" || file == "trigger")
        path = pluFile(dir, "good.xlsx", 4);
    else if (file == "many")
        path = pluFile(dir, "many.xlsx", 10241);
    else if (file == "many xls")
        path = pluXlsFile(dir, "many.xls", 10241);
    else if (file == "bad")
        path = pluFile(dir, "bad.xlsx", 3, true);
    else if (file == "text") {
        path = dir.filePath("list.xls");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("1000;Old\n");
    } else if (file == "missing")
        path = dir.filePath("missing.xlsx");
    // The trigger lets 1000 and 1001 through and aborts at 1002, the third of four items. The
    // statement therefore fails in the middle of the import, and the expected count of 1 shows
    // that 1001 does not stay behind.
    if (file == "trigger")
        db::Exec("CREATE TRIGGER refuse BEFORE INSERT ON plu WHEN NEW.id = '1002' "
                 "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");

    MsgRecorder rec;
    frmImport w;
    w.show();
    // The path goes in through the button, as a user would do it. For "none" the button is not
    // pressed and the box stays empty.
    if (!path.isEmpty()) {
        rec.files << path;
        child<QPushButton>(w, "cmdOpenFile")->click();
        // Choosing the missing file has already raised a "not found" box; dropped here, or the
        // count of boxes below would be one too high.
        rec.asked.clear();
    }
    rec.answers << (answerYes ? QMessageBox::Yes : QMessageBox::No);
    // Lets the events of showing the window run first, so that the size taken next is the settled
    // one the later comparison needs.
    QCoreApplication::processEvents();
    const QSize sizeBefore = w.size();
    child<QPushButton>(w, "cmdImport")->click();

    if (boxes < 0) {
        QVERIFY(rec.asked.isEmpty());
    } else {
        // The question itself comes on top of `boxes`: an import that ends with one message gives
        // two.
        QCOMPARE(rec.asked.size(), boxes + 1);
        const MsgBoxRequest& q = rec.asked[0];
        QCOMPARE(q.text, GetMessage(111130));
        QCOMPARE(q.title, GetMessage(MSG_BOX_TITLE));
        QCOMPARE(q.icon, QMessageBox::Information);
        QCOMPARE(q.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(q.defaultButton, QMessageBox::Yes);
    }
    if (boxes > 0) {
        const QString text = textMsg ? GetMessage(textMsg) : fixed;
        const QString title = titleMsg ? GetMessage(titleMsg) : QString("提示");
        // Every text starts with an empty one, so a message number without text would let the
        // startsWith check pass for nothing.
        QVERIFY(!text.trimmed().isEmpty());
        const MsgBoxRequest& last = rec.asked.last();
        QVERIFY2(last.text.startsWith(text), qPrintable(last.text));
        // Without a detail the box must hold exactly the text; with one, the text comes first and
        // the detail may stand anywhere in the box.
        if (detail.isEmpty())
            QCOMPARE(last.text, text);
        else
            QVERIFY2(last.text.contains(detail), qPrintable(last.text));
        QCOMPARE(last.title, title);
        QCOMPARE(int(last.icon), icon);
    }
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), stored);
    QCOMPARE(w.isVisible(), !closed);
    // The window closes itself, with Accepted, after a successful import and in no other row. In
    // the others it has to stay open, enabled and without its progress frame, so that the user can
    // try again.
    QCOMPARE(w.result() == QDialog::Accepted, closed);
    QVERIFY(w.isEnabled());
    QVERIFY(child<QWidget>(w, "fraProgress")->isHidden());
    if (!closed)
        QCOMPARE(w.size(), sizeBefore);  // shrunk back after the progress frame
    QCOMPARE(env.log().contains("Location:      frmImport_cmdImport_Click"), logged);
    // Covers both "imported" and "answered no". The row count alone would not show whether the old
    // item got the file's name.
    if (file == "good") {
        QCOMPARE(Sql("SELECT name FROM plu WHERE id = '1000'").toString(), answerYes ? QString("Item") : QString("Old"));
    }
    // For 4 items the bar runs from 1 to 5 and ends at 5, one more than the items, while the label
    // gives the count as 4.
    if (closed) {
        QCOMPARE(child<QLabel>(w, "lblProgress")->text(), GetMessage(111131) + "(" + GetMessage(111132) + "4)");
        QCOMPARE(child<QProgressBar>(w, "ProgressBar1")->minimum(), 1);
        QCOMPARE(child<QProgressBar>(w, "ProgressBar1")->maximum(), 5);
        QCOMPARE(child<QProgressBar>(w, "ProgressBar1")->value(), 5);
    }
}

// Checks that the window cannot be closed or used while an import runs. The row-limit box gives
// the test its chance: it is shown from inside the import, so the responder runs while the import
// still holds the window.
void TstFrmImport::refusedWhileImporting()
{
    TestEnv env;
    QTemporaryDir dir;
    const QString path = pluFile(dir, "many.xlsx", 10241);
    frmImport w;
    w.show();
    MsgRecorder rec;
    rec.files << path;
    child<QPushButton>(w, "cmdOpenFile")->click();

    // The row-limit box comes while the import still holds the window.
    bool enabled = true, progressShown = false, closedMeanwhile = true;
    // Replaces the recorder's own answering, so the lambda adds the boxes to rec.asked itself. The
    // three flags start at the failing values: if the row-limit box never came, the checks below
    // would fail instead of passing unnoticed.
    MsgBox::SetResponder([&](const MsgBoxRequest& r) {
        rec.asked << r;
        if (r.text.startsWith("记录条数太多")) {
            enabled = w.isEnabled();
            progressShown = !child<QWidget>(w, "fraProgress")->isHidden();
            // Both ways out of a dialog are tried, closing the window and rejecting it; neither
            // may hide it now.
            w.close();
            w.reject();
            closedMeanwhile = !w.isVisible();
        }
        return QMessageBox::Yes;
    });
    child<QPushButton>(w, "cmdImport")->click();
    QCOMPARE(rec.asked.size(), 2);
    QVERIFY(!enabled);
    QVERIFY(progressShown);
    QVERIFY(!closedMeanwhile);
    QVERIFY(w.isVisible());
    QVERIFY(w.isEnabled());
    QVERIFY(child<QWidget>(w, "fraProgress")->isHidden());

    // Usable afterwards: the next import runs.
    rec.files << pluFile(dir, "few.xlsx", 2);
    child<QPushButton>(w, "cmdOpenFile")->click();
    child<QPushButton>(w, "cmdImport")->click();
    // Two rows: the refused file left nothing behind. The responder is still in place and answers
    // this second question with Yes as well.
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 2);
    QVERIFY(!w.isVisible());
}

void TstFrmImport::registered()
{
    // The registry is shared by the whole program, so it is emptied before the check, to see what
    // RegisterAllWindows adds, and after it, to leave nothing for other tests.
    WindowRegistry::Clear();
    RegisterAllWindows();
    QVERIFY(bool(WindowRegistry::Find("frmImport")));
    WindowRegistry::Clear();
}

void TstFrmImport::officeSuiteFiles_data()
{
    QTest::addColumn<QString>("file");  // saved by LibreOffice Calc from the .fods beside it
    QTest::addColumn<int>("lang");
    QTest::addColumn<QString>("refused");  // the cell the refusal names; empty: imported
    QTest::newRow("items.xls") << "items.xls" << int(LANG_ENGLISH) << "";
    QTest::newRow("items.xlsx") << "items.xlsx" << int(LANG_SIMPLIFIED) << "";
    QTest::newRow("formulas.xlsx") << "formulas.xlsx" << int(LANG_ENGLISH) << "";
    // Its text formulas keep 0 as their result: refused, not five items made one.
    QTest::newRow("formulas.xls, English") << "formulas.xls" << int(LANG_ENGLISH) << "A2";
    QTest::newRow("formulas.xls, Thai") << "formulas.xls" << int(LANG_THAILAND) << "A2";
}

// The expected items are read from the .fods source of the same base name, so "formulas.xlsx" is
// held against formulas.fods and no values are repeated here.
void TstFrmImport::officeSuiteFiles()
{
    QFETCH(QString, file);
    QFETCH(int, lang);
    QFETCH(QString, refused);
    const QString folder = QStringLiteral(QEV_SOURCE_DIR "/tests/items/office/");
    const SheetData source = ReadFlatOds(folder + QFileInfo(file).completeBaseName() + ".fods");

    TestEnv env;
    gLang = lang;
    MsgRecorder rec;
    frmImport w;
    w.show();
    rec.files << folder + file;
    child<QPushButton>(w, "cmdOpenFile")->click();
    rec.answers << QMessageBox::Yes;
    child<QPushButton>(w, "cmdImport")->click();
    QCOMPARE(rec.asked.size(), 2);
    if (!refused.isEmpty()) {
        // The refusal is two lines: the general failure message, then the reason with the cell,
        // here A2, the code of the first item under the heading.
        QCOMPARE(rec.asked[1].text, GetMessage(111134) + "\n" + GetMessage(MSG_XLS_TEXT_FORMULA_LOST).arg(refused));
        // The message has to point to .xlsx, the format in which the same formulas do import.
        QVERIFY(GetMessage(MSG_XLS_TEXT_FORMULA_LOST).contains(".xlsx"));
        QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 0);
        return;
    }
    QCOMPARE(rec.asked[1].text, GetMessage(111133));

    // Every item as the source says it.
    const int items = source.rowCount() - 1;
    // Guards the loop below: a source read as empty would otherwise compare nothing and pass.
    QVERIFY(items >= 5);
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), items);
    for (int r = 1; r <= items; ++r) {
        const QString id = source.text(r, 0);
        QSqlQuery q = db::Query("SELECT name, depart, price, memberprice, AveragePrice, safestock, stockvalue, a0 "
                                "FROM plu WHERE id = ?",
                                {id});
        QVERIFY2(q.next(), qPrintable(id));
        QCOMPARE(q.value(0).toString(), source.text(r, 1));
        QCOMPARE(q.value(1).toDouble(), source.cell(r, 2).number);
        // The query leaves out the code, sheet column 0, so sheet column c is query column c - 1:
        // price is 3 in the sheet and 2 here, stockvalue 7 and 6.
        for (int c = 3; c <= 7; ++c)
            QCOMPARE(q.value(c - 1).toDouble(), source.cell(r, c).number);
        QCOMPARE(q.value(7).toInt(), IsLooseSaleMark(source.text(r, 8)) ? 1 : 0);
    }
}

void TstFrmImport::instructionsKeepEveryLetter_data()
{
    AddLanguageRows();
}

// At every width of the window each letter of the instructions is painted,
// and inside the label: a line broken where its last word only just fits
// must not lose that word's edge (a Farsi line lost its last letter at the
// width a 1366 or 1024 pixel screen gives the window).
void TstFrmImport::instructionsKeepEveryLetter()
{
    QFETCH(int, lang);
    TestEnv env;
    InLanguage shown(lang);
    frmImport w;
    w.show();
    // Gives back an empty text when no letter is lost, otherwise a description that becomes the
    // failure message.
    const QString loss = FirstLetterLoss(&w, child<QLabel>(w, "Label1"), instructions());
    QVERIFY2(loss.isEmpty(), qPrintable(loss));
}

void TstFrmImport::chosenPathImported_data()
{
    AddLanguageRows();
}

// A file in a folder of a Persian name: the box shows the path reading left
// to right and the import reads the file chosen, not the text shown.
void TstFrmImport::chosenPathImported()
{
    QFETCH(int, lang);
    TestEnv env;
    gLang = lang;
    MsgRecorder rec;
    QTemporaryDir dir;
    // The folder has to exist before pluFile writes into it.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("پرونده‌ها")));
    const QString path = pluFile(dir, QStringLiteral("پرونده‌ها/کالاها.xlsx"), 3);
    frmImport w;
    w.show();
    rec.files << path;
    click(&w, "cmdOpenFile");
    const QString shown = child<QLineEdit>(w, "txtFileName")->text();
    QCOMPARE(shown, ShownPath(path, lang));
    // The shown text must differ from the path, or the way back through PathOfShown and the import
    // after it would prove nothing.
    QVERIFY(shown != path);
    QCOMPARE(PathOfShown(shown), path);
    rec.answers << QMessageBox::Yes;
    click(&w, "cmdImport");
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.asked[1].text, GetMessage(111133));
    QCOMPARE(Sql("SELECT count(*) FROM plu").toInt(), 3);
}

void TstFrmImport::instructionsWholeWhileImporting_data()
{
    AddLanguageRows();
}

// While the progress frame shows, the instructions keep the height their
// lines need at the label's width, and every letter: the window grew only
// to its minimum height, which counts a paragraph as one line.
void TstFrmImport::instructionsWholeWhileImporting()
{
    QFETCH(int, lang);
    TestEnv env;
    InLanguage shown(lang);
    QTemporaryDir dir;
    // More rows than one import takes: the refusal comes while the frame shows.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("پرونده‌ها")));
    const QString path = pluFile(dir, QStringLiteral("پرونده‌ها/many.xlsx"), PLU_IMPORT_MAX_ROWS + 1);
    frmImport w;
    w.show();
    MsgRecorder rec;
    rec.files << path;
    click(&w, "cmdOpenFile");
    auto* label = child<QLabel>(w, "Label1");
    const QSize before = w.size();
    // The responder only stores what it sees, and the checks follow after the import. QVERIFY
    // leaves its function with a plain return, which does not fit a lambda that has to return a
    // button.
    bool progressShown = false;
    int height = 0, needed = 0;
    QString loss;
    MsgBox::SetResponder([&](const MsgBoxRequest& r) {
        rec.asked << r;
        // The second box is the row-limit refusal, after the question. The label is measured here
        // because the frame is hidden again once the import ends.
        if (rec.asked.size() == 2) {
            progressShown = child<QWidget>(w, "fraProgress")->isVisible();
            height = label->height();
            needed = label->heightForWidth(label->width());
            loss = LetterLoss(label, instructions());
            // To look at the window: QEV_GRAB_DIR=/tmp/x tst_frmimport instructionsWholeWhileImporting
            if (qEnvironmentVariableIsSet("QEV_GRAB_DIR"))
                w.grab().save(qEnvironmentVariable("QEV_GRAB_DIR") + QString("/frmImport_importing_%1.png").arg(lang));
        }
        return QMessageBox::Yes;
    });
    click(&w, "cmdImport");
    QCOMPARE(rec.asked.size(), 2);
    QVERIFY(progressShown);
    QVERIFY2(height >= needed, qPrintable(QString("%1 high, needs %2").arg(height).arg(needed)));
    QVERIFY2(loss.isEmpty(), qPrintable(loss));
    // The window has to give back the height it took for the progress frame.
    QCOMPARE(w.size(), before);
}

// Supplies a main function with a QApplication, which the widgets need. The .moc include after it
// is required because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TstFrmImport)
#include "tst_frmimport.moc"

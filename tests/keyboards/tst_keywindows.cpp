// The key grids, the key editor, the layout windows with their transfers
// against the simulated register, the dispatch and the keyboard kind window.

#include "app/Windows.h"
#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "keyboards/KeyDefinitions.h"
#include "keyboards/frmDefineKey.h"
#include "keyboards/frmDefineKey_S.h"
#include "keyboards/ucKey.h"
#include "link/BlockCodes.h"
#include "support/LinkBench.h"
#include "link/Records.h"
#include "app/frmMain.h"
#include "platform/FormFont.h"
#include "platform/WindowRegistry.h"
#include "support/MsgRecorder.h"
#include "support/PaintedText.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QFile>
#include <QGroupBox>
#include <QToolBar>
#include <QtTest>

// Drives the key definition windows the way a user would and checks the result in the hotkey
// table, on the keys and in the bytes a simulated register receives. A test sets up its
// environment first, then the language and usually the table, and builds the window after that,
// because the grid takes its captions when it is constructed. Rows added later stay invisible
// until something redraws the grid, and some tests rely on this. Dialogs are handled by a callback
// that is queued before the click that opens them.
Q_DECLARE_METATYPE(KeySheetId)

using Fault = SimRegister::Fault;

namespace {

// A P row keeps its code in content2, one hex digit per decimal digit, each raised by one: 123 is
// stored as 0x234, which is 564, and 0123 as 0x1234, which is 4660. The raise keeps leading zeros
// apart from unused places. An F row keeps its function number in content and has 0 in content2.
void addKey(qint64 address, qint64 content, qint64 content2, const QString& function)
{
    db::Exec("INSERT INTO hotkey (keyaddress, content, content2, function) VALUES (?,?,?,?)",
             {address, content, content2, function});
}

// Puts the whole table into one string of address:content:content2:function entries, so a single
// comparison also catches rows that should have gone or should not have been touched. The expected
// strings list the rows by rising address, whatever the order of insertion.
QString rows()
{
    QStringList out;
    for (const KeyRow& r : AllKeyRows())
        out << QString("%1:%2:%3:%4").arg(r.address).arg(r.content).arg(r.content2).arg(r.function);
    return out.join(' ');
}

QPushButton* key(frmDefineKey& w, int tag)
{
    // The result can be null for a tag the sheet does not have. QVERIFY cannot be used here
    // because it returns without a value, so a wrong tag ends the whole run instead of crashing at
    // the caller.
    QPushButton* b = w.grid()->GetButtonByTag(tag);
    if (!b)
        qFatal("no key %d", tag);
    return b;
}

// Clicks a key of the grid and runs `step` on the editor it opens.
void editKey(frmDefineKey& w, int tag, std::function<void(frmDefineKey_S*)> step)
{
    bool opened = false;
    // The callback has to be in place before the click, since control comes back from the click
    // only after the editor has been dealt with.
    onNextDialog([&](QDialog* d) {
        auto* editor = qobject_cast<frmDefineKey_S*>(d);
        // A failed check inside the lambda leaves only the lambda. The flag is set after this
        // check, so a dialog of the wrong type also fails the test of the flag after the click.
        QVERIFY(editor);
        opened = true;
        step(editor);
    });
    key(w, tag)->click();
    QVERIFY(opened);
}

} // namespace

// QTest finds the tests through the private slots and runs them in the order of declaration. A
// slot ending in _data supplies the rows for the slot of the same name without the ending, so the
// two must be renamed together.
class TstKeyWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void gridDraws_data();
    void gridDraws();
    void gridShowsDefinitions();
    void refillClearsStaleTooltips();
    void clickOpensEditor_data();
    void clickOpensEditor();
    void editorSaves();
    void editorRefusesBlanks();
    void editorFunctionAndUnlisted();
    void editorDefault();
    void editorUnknownDigits();
    void restoreAll();
    void keyTransfers_data();
    void keyTransfers();
    void readFailureRedraws();
    void sendLeavesOutRowsOutsideBlock();
    void busyWhileWaiting();
    void portNotOpened();
    void dispatch_data();
    void dispatch();
    void keyboardTypeWindow();
    void mainWindowEntries();
    void hintKeepsEveryLetter_data();
    void hintKeepsEveryLetter();
};

void TstKeyWindows::initTestCase()
{
    // Runs once before the other slots. The substitutions are registered before the design font is
    // applied, and both come before any window exists, so the measurements in the layout tests use
    // the final fonts.
    RegisterFontSubstitutions();
    ApplyDesignFont(*qApp);
}

void TstKeyWindows::gridDraws_data()
{
    QTest::addColumn<KeySheetId>("id");
    QTest::addColumn<int>("lang");
    // Four sheets in seven languages give 28 rows, because legend lengths and fonts differ with
    // both.
    for (KeySheetId id : {KeySheetId::Key39, KeySheetId::Key48, KeySheetId::Key59, KeySheetId::Key93})
        for (int lang = 1; lang <= 7; ++lang)
            QTest::addRow("%s language %d", Sheet(id).keytype, lang) << id << lang;
}

void TstKeyWindows::gridDraws()
{
    QFETCH(KeySheetId, id);
    QFETCH(int, lang);
    TestEnv env;
    gLang = lang;
    // With no definitions stored, the keys show their plain legends and have no tooltips, which is
    // what the loop below expects.
    db::Exec("DELETE FROM hotkey");
    const KeySheet& s = Sheet(id);
    frmDefineKey w(id);
    QCOMPARE(w.objectName(), QString(s.layoutWindow));
    QCOMPARE(w.grid()->objectName(), QString(s.instance));
    QCOMPARE(w.windowTitle(), GetMessage(111020));
    QCOMPARE(child<QPushButton>(&w, "cmdUpload")->text(), GetMessage(MSG_READ_FROM_REGISTER));
    QCOMPARE(child<QPushButton>(&w, "cmdDownload")->text(), GetMessage(MSG_UPDATE_TO_REGISTER));
    QCOMPARE(child<QPushButton>(&w, "cmdRestore")->text(), GetMessage(111022));
    QCOMPARE(child<QPushButton>(&w, "cmdExit")->text(), GetMessage(MSG_EXIT));
    w.show();
    const QHash<int, QString> legends = SheetLegends(s, lang);
    const GridFont font = KeyFont(lang);
    QCOMPARE(w.grid()->keys().size(), s.keys.size());
    QGroupBox* frame = child<QGroupBox>(w.grid(), "Frame1");
    QCOMPARE(frame->title(), QString());
    QLabel* hint = child<QLabel>(w.grid(), "Label1");
    QCOMPARE(ShownText(hint), GetMessage(111021));
    for (int i = 0; i < s.keys.size(); ++i) {
        const SheetKey& k = s.keys[i];
        // The object name carries the position in the sheet's key list, while the tag is a
        // separate number that the hotkey addresses are built on. Both are checked, since a mix-up
        // would attach definitions to the wrong key.
        auto* b = child<QPushButton>(w.grid(), QString("cmdKey_%1").arg(i));
        const QString what = QString("key %1").arg(k.tag);
        QCOMPARE(ucKey::TagOf(b), k.tag);
        QCOMPARE(b->parentWidget(), frame);
        QCOMPARE(b->geometry(), QRect(TwipsToPixels(k.rect.left), TwipsToPixels(k.rect.top),
                                      TwipsToPixels(k.rect.width), TwipsToPixels(k.rect.height)));
        QCOMPARE(b->text(), legends.value(k.tag));
        QVERIFY(b->toolTip().isEmpty());
        QCOMPARE(b->font().family(), font.family);
        QCOMPARE(b->font().bold(), font.bold);
        // The size may be reduced to make a long legend fit, but never below 6 points and never
        // above the size set for the language. Family and weight have to stay as they are.
        QVERIFY2(b->font().pointSizeF() <= font.pointSize && b->font().pointSizeF() >= 6, qPrintable(what));
        // No legend is cut.
        const QFontMetrics fm(b->font());
        for (const QString& line : b->text().split('\n'))
            QVERIFY2(fm.horizontalAdvance(line) <= b->width() - 4, qPrintable(what + ": " + line));
        QVERIFY2(fm.lineSpacing() * b->text().split('\n').size() <= b->height() - 2, qPrintable(what));
        QVERIFY2(!hint->geometry().intersects(b->geometry()), qPrintable(what));
    }
    // The hint's geometry is relative to the frame, as is that of the keys, so the overlap test
    // above needs no conversion. The frame's own geometry is relative to its parent, hence the
    // shift by the frame's position.
    QVERIFY(frame->geometry().contains(hint->geometry().translated(frame->pos())));
}

void TstKeyWindows::gridShowsDefinitions()
{
    TestEnv env;
    gLang = 3;
    db::Exec("DELETE FROM hotkey");
    addKey(5, 0, 564, "P");
    // Levels lie 32 addresses apart on this sheet, so address 40 is the second level of key 8 (8 +
    // 32). The eight digits are too long for the key: the caption shows 1234... and the tooltip
    // the full code.
    addKey(40, 0, 0x23456789, "P");
    // 97 is 1 + 96, one step beyond the third level of key 1, so this row must not show on any
    // key. Key 1 is checked below to keep its legend DEPT 01.
    addKey(97, 0, 564, "P");
    addKey(111, 145, 0, "F");
    // A row whose function is neither P nor F. The key must still get a tooltip, namely its own
    // legend.
    addKey(143, 1, 1, "X");
    frmDefineKey w(KeySheetId::Key59);
    QCOMPARE(key(w, 5)->text(), QString("<<  >>\n123"));
    QCOMPARE(key(w, 5)->toolTip(), QString("123"));
    QCOMPARE(key(w, 8)->text(), QString("<<  >>\n1234..."));
    QCOMPARE(key(w, 8)->toolTip(), QString("12345678"));
    // Compares each button with the faces computed straight from the table, so the grid is shown
    // to pass them on unchanged, including for keys without a definition.
    const QHash<int, KeyFace> faces = SheetFaces(Sheet(KeySheetId::Key59), 3);
    for (QPushButton* b : w.grid()->keys()) {
        QCOMPARE(b->text(), faces[ucKey::TagOf(b)].caption);
        QCOMPARE(b->toolTip(), faces[ucKey::TagOf(b)].tooltip);
    }
    QCOMPARE(key(w, 111)->text(), "<<  >>\n" + ButtonText(Sheet(KeySheetId::Key59), 145, 3));
    QCOMPARE(key(w, 143)->toolTip(), ButtonText(Sheet(KeySheetId::Key59), 143, 3));
    QCOMPARE(w.grid()->GetButtonText(1), QString("DEPT\n01"));
    QCOMPARE(w.grid()->GetButtonText(999), QString());
}

void TstKeyWindows::refillClearsStaleTooltips()
{
    TestEnv env;
    gLang = 1;
    db::Exec("DELETE FROM hotkey");
    addKey(5, 0, 564, "P");
    frmDefineKey w(KeySheetId::Key59);
    QCOMPARE(key(w, 5)->toolTip(), QString("123"));
    db::Exec("DELETE FROM hotkey");
    // Filling again reads the table anew. A key that has lost its definition must have its tooltip
    // emptied explicitly, otherwise the old code 123 would stay on a key that shows its legend
    // again.
    w.grid()->FillButtonText();
    QCOMPARE(key(w, 5)->text(), QString("部类\n05"));
    QCOMPARE(key(w, 5)->toolTip(), QString());
}

void TstKeyWindows::clickOpensEditor_data()
{
    QTest::addColumn<KeySheetId>("id");
    QTest::addColumn<int>("tag");
    QTest::addColumn<int>("boxes");
    for (KeySheetId id : {KeySheetId::Key39, KeySheetId::Key48, KeySheetId::Key59, KeySheetId::Key93}) {
        const KeySheet& s = Sheet(id);
        // The sheet's levelKeys number is used directly as a tag: a key at that position still
        // offers a box for each level, while key 145 offers one.
        QTest::addRow("%s level key", s.keytype) << id << s.levelKeys << s.levels;
        QTest::addRow("%s fixed key", s.keytype) << id << 145 << 1;
    }
    QTest::newRow("93 key 101") << KeySheetId::Key93 << 101 << 1;
}

void TstKeyWindows::clickOpensEditor()
{
    QFETCH(KeySheetId, id);
    QFETCH(int, tag);
    QFETCH(int, boxes);
    TestEnv env;
    gLang = 3;
    db::Exec("DELETE FROM hotkey");
    const KeySheet& s = Sheet(id);
    frmDefineKey w(id);
    w.show();
    // Kept so that the end of the test can show that leaving by Exit changed neither the key nor
    // the table.
    const QString captionBefore = key(w, tag)->text();
    editKey(w, tag, [&](frmDefineKey_S* e) {
        QCOMPARE(e->objectName(), QString(s.editor));
        QCOMPARE(e->mButton, key(w, tag));
        QCOMPARE(e->windowTitle(), GetMessage(MSG_KEY_DEFINITION));
        QCOMPARE(child<QPushButton>(e, "lblDefaultKey")->text(), ButtonText(s, tag, 3));
        QCOMPARE(child<QLabel>(e, "Label1")->text(), GetMessage(111023));
        QCOMPARE(child<QGroupBox>(e, "Frame3")->title(), GetMessage(111024));
        QCOMPARE(child<QRadioButton>(e, "optPLU")->text(), QString("PLU"));
        QCOMPARE(child<QRadioButton>(e, "optFunction")->text(), GetMessage(111026));
        QCOMPARE(child<QPushButton>(e, "cmdModify")->text(), GetMessage(MSG_MODIFY));
        QCOMPARE(child<QPushButton>(e, "cmdRestore")->text(), GetMessage(111022));
        QVERIFY(child<QRadioButton>(e, "optPLU")->isChecked());
        QVERIFY(child<QWidget>(e, "Frame1")->isVisible());
        QVERIFY(!child<QWidget>(e, "Frame2")->isVisible());
        QVERIFY(!child<QPushButton>(e, "cmdRestore")->isEnabled());
        for (int l = 0; l < 3; ++l) {
            // The number of boxes that exist depends on the sheet, the number that is visible on
            // the key. On a sheet with three levels, key 145 has three boxes and shows only the
            // first. A plain findChild is used because null is an expected answer here.
            QLineEdit* box = e->findChild<QLineEdit*>(QString("txtPluID%1").arg(l));
            QCOMPARE(box != nullptr, l < s.levels);
            if (box) {
                QCOMPARE(box->isVisible(), l < boxes);
                QCOMPARE(box->maxLength(), 16);
                QVERIFY(box->text().isEmpty());
            }
        }
        QCOMPARE(e->findChild<QLabel*>("Label6") != nullptr, s.levels == 3);
        QCOMPARE(e->focusWidget(), child<QWidget>(e, "txtPluID0"));
        auto* list = child<QComboBox>(e, "cboFuncKey");
        // The count is the fixed list without an extra entry. The position in the list matters as
        // well, since the editor works with positions and not with function numbers.
        QCOMPARE(list->count(), 35);
        QCOMPARE(list->currentIndex(), 0);
        QCOMPARE(list->itemText(2), GetMessage(MSG_CASHIER));
        QCOMPARE(list->itemText(7), QString("PLU"));
        // Exit changes nothing.
        click(e, "cmdExit");
        QVERIFY(!e->isVisible());
    });
    QCOMPARE(key(w, tag)->text(), captionBefore);
    QCOMPARE(rows(), QString());
}

void TstKeyWindows::editorSaves()
{
    TestEnv env;
    MsgRecorder rec;
    gLang = 3;
    db::Exec("DELETE FROM hotkey");
    // This address belongs to no level of key 5, whose levels are 5, 37 and 69. It must come
    // through both saves below unchanged, which shows that a save touches only the key's own
    // addresses.
    addKey(97, 1, 1, "P");
    frmDefineKey w(KeySheetId::Key59);
    w.show();
    editKey(w, 5, [&](frmDefineKey_S* e) {
        QLineEdit* box = child<QLineEdit>(e, "txtPluID0");
        QTest::keyClicks(box, "1a2 3.");  // digits and blanks only
        QCOMPARE(box->text(), QString("12 3"));
        // Enter moves on to the next box.
        QApplication::setActiveWindow(e);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(e, "txtPluID1"));
        box->setText("123");
        child<QLineEdit>(e, "txtPluID2")->setText("0123");
        click(e, "cmdModify");
        QVERIFY(!e->isVisible());
        QCOMPARE(e->result(), int(QDialog::Accepted));
    });
    // The first box gives 564 at address 5 and the third gives 4660 at 69 (5 + 64). The second was
    // left empty, so there is no row at 37 rather than one holding 0.
    QCOMPARE(rows(), QString("5:0:564:P 69:0:4660:P 97:1:1:P"));
    // With more than one level defined, the key shows the highest one, here 0123 from the third
    // level and not 123 from the first.
    QCOMPARE(key(w, 5)->text(), QString("<<  >>\n0123"));
    QCOMPARE(key(w, 5)->toolTip(), QString("0123"));
    // Opened again: the boxes hold what was saved; emptied, the key goes back to its legend.
    editKey(w, 5, [&](frmDefineKey_S* e) {
        QCOMPARE(child<QLineEdit>(e, "txtPluID0")->text(), QString("123"));
        QCOMPARE(child<QLineEdit>(e, "txtPluID1")->text(), QString());
        QCOMPARE(child<QLineEdit>(e, "txtPluID2")->text(), QString("0123"));
        QVERIFY(child<QPushButton>(e, "cmdRestore")->isEnabled());
        child<QLineEdit>(e, "txtPluID0")->clear();
        child<QLineEdit>(e, "txtPluID2")->clear();
        click(e, "cmdModify");
    });
    QCOMPARE(rows(), QString("97:1:1:P"));
    QCOMPARE(key(w, 5)->text(), QString("DEPT\n05"));
    QCOMPARE(key(w, 5)->toolTip(), QString());
    QVERIFY(rec.asked.isEmpty());
}

void TstKeyWindows::editorRefusesBlanks()
{
    TestEnv env;
    MsgRecorder rec;
    gLang = 3;
    db::Exec("DELETE FROM hotkey");
    addKey(5, 0, 564, "P");
    frmDefineKey w(KeySheetId::Key59);
    w.show();
    editKey(w, 5, [&](frmDefineKey_S* e) {
        // A box holding only blanks is refused, unlike an empty one. The refusal comes although
        // the function option is chosen, so the boxes are checked before the choice between code
        // and function is looked at.
        child<QLineEdit>(e, "txtPluID1")->setText("  ");
        child<QRadioButton>(e, "optFunction")->setChecked(true);
        click(e, "cmdModify");
        QVERIFY(e->isVisible());
        QCOMPARE(rec.asked.size(), 1);
        QCOMPARE(rec.asked[0].text, GetMessage(111122));
        QCOMPARE(rec.asked[0].title, GetMessage(MSG_BOX_TITLE));
        QCOMPARE(rec.asked[0].icon, QMessageBox::Information);
        // A pasted code that is not digits and blanks.
        child<QLineEdit>(e, "txtPluID1")->setText("12a");
        child<QRadioButton>(e, "optPLU")->setChecked(true);
        click(e, "cmdModify");
        QVERIFY(e->isVisible());
        QCOMPARE(rec.lastText(), AppMessage(MSG_CODE_NOT_DIGITS));
    });
    QCOMPARE(rows(), QString("5:0:564:P"));
}

void TstKeyWindows::editorFunctionAndUnlisted()
{
    TestEnv env;
    gLang = 3;
    db::Exec("DELETE FROM hotkey");
    // Definitions only on the second and third levels of key 5 (5 + 32 and 5 + 64). The editor has
    // to find them even though address 5 itself has no row.
    addKey(37, 0, 564, "P");
    addKey(69, 0, 565, "P");
    addKey(143, 137, 0, "F");
    frmDefineKey w(KeySheetId::Key59);
    w.show();
    editKey(w, 5, [&](frmDefineKey_S* e) {
        QCOMPARE(child<QLineEdit>(e, "txtPluID1")->text(), QString("123"));
        child<QRadioButton>(e, "optFunction")->setChecked(true);
        QVERIFY(!child<QWidget>(e, "Frame1")->isVisible());
        QVERIFY(child<QWidget>(e, "Frame2")->isVisible());
        // The list is addressed by position, so the function number 151 has to be converted first.
        child<QComboBox>(e, "cboFuncKey")->setCurrentIndex(FunctionPosition(151));
        click(e, "cmdModify");
    });
    // A function belongs to the key as a whole: saving it writes one row at address 5 and removes
    // the codes at 37 and 69.
    QCOMPARE(rows(), QString("5:151:0:F 143:137:0:F"));
    QCOMPARE(key(w, 5)->text(), "<<  >>\n" + ButtonText(Sheet(KeySheetId::Key59), 151, 3));
    // A function the list does not carry shows as such and stays on save.
    editKey(w, 143, [&](frmDefineKey_S* e) {
        QVERIFY(child<QRadioButton>(e, "optFunction")->isChecked());
        QVERIFY(child<QWidget>(e, "Frame2")->isVisible());
        auto* list = child<QComboBox>(e, "cboFuncKey");
        // One more than the usual 35, because the unlisted function 137 is added for this key.
        // Without that entry, a save with nothing changed would replace 137 by some listed
        // function.
        QCOMPARE(list->count(), 36);
        QCOMPARE(list->currentText(), AppMessage(MSG_FUNCTION_NOT_LISTED).arg(137));
        click(e, "cmdModify");
    });
    QCOMPARE(rows(), QString("5:151:0:F 143:137:0:F"));
    // Picking another entry replaces it.
    editKey(w, 143, [&](frmDefineKey_S* e) {
        child<QComboBox>(e, "cboFuncKey")->setCurrentIndex(0);
        click(e, "cmdModify");
    });
    // Position 0 of the list stands for function 147.
    QCOMPARE(rows(), QString("5:151:0:F 143:147:0:F"));
}

void TstKeyWindows::editorDefault()
{
    TestEnv env;
    MsgRecorder rec;
    gLang = 3;
    db::Exec("DELETE FROM hotkey");
    addKey(5, 0, 564, "P");
    addKey(69, 0, 564, "P");
    frmDefineKey w(KeySheetId::Key59);
    w.show();
    // The answers are used up in order: the first click on restore is declined and must leave the
    // editor open with both rows in place, the second is confirmed and removes every level of the
    // key.
    rec.answers = {QMessageBox::No, QMessageBox::Yes};
    editKey(w, 5, [&](frmDefineKey_S* e) {
        click(e, "cmdRestore");
        QVERIFY(e->isVisible());
        QCOMPARE(rows(), QString("5:0:564:P 69:0:564:P"));
        click(e, "cmdRestore");
        QVERIFY(!e->isVisible());
    });
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.asked[0].text, GetMessage(111123));
    QCOMPARE(rec.asked[0].title, GetMessage(MSG_BOX_TITLE));
    QCOMPARE(rec.asked[0].defaultButton, QMessageBox::Yes);
    QCOMPARE(rec.asked[0].icon, QMessageBox::Information);
    QCOMPARE(rows(), QString());
    QCOMPARE(key(w, 5)->text(), QString("DEPT\n05"));
    QCOMPARE(key(w, 5)->toolTip(), QString());
}

void TstKeyWindows::editorUnknownDigits()
{
    TestEnv env;
    gLang = 3;
    db::Exec("DELETE FROM hotkey");
    addKey(5, 0, 0x2B3C, "P");  // digits B and C, from a register read
    frmDefineKey w(KeySheetId::Key59);
    w.show();
    QCOMPARE(key(w, 5)->text(), QString("<<  >>\n1?2?"));
    editKey(w, 5, [&](frmDefineKey_S* e) {
        QCOMPARE(child<QLineEdit>(e, "txtPluID0")->text(), QString("1?2?"));
        child<QLineEdit>(e, "txtPluID1")->setText("5");
        click(e, "cmdModify");
        QVERIFY(!e->isVisible());
    });
    // 0x2B3C is 11068. The box shows 1?2? for it, which cannot be turned back into the stored
    // value and would not pass as digits, so an unchanged box must keep its row as it was. The 5
    // entered for the second level is stored as 6 at address 37.
    QCOMPARE(rows(), QString("5:0:11068:P 37:0:6:P"));
}

void TstKeyWindows::restoreAll()
{
    TestEnv env;
    MsgRecorder rec;
    gLang = 3;
    db::Exec("DELETE FROM hotkey");
    addKey(5, 0, 564, "P");
    addKey(97, 0, 564, "P");   // written under another kind
    // No level of a key on this sheet. Restoring from the layout window empties the whole table
    // and not just the addresses the sheet can show, in contrast to the restore button in the
    // editor.
    addKey(300, 145, 0, "F");
    frmDefineKey w(KeySheetId::Key59);
    rec.answers = {QMessageBox::No};
    click(&w, "cmdRestore");
    QCOMPARE(rows(), QString("5:0:564:P 97:0:564:P 300:145:0:F"));
    QCOMPARE(key(w, 5)->text(), QString("<<  >>\n123"));
    rec.answers = {QMessageBox::Yes};
    click(&w, "cmdRestore");
    QCOMPARE(rows(), QString());
    QCOMPARE(key(w, 5)->text(), QString("DEPT\n05"));
    QCOMPARE(rec.asked.size(), 2);
    QCOMPARE(rec.asked[1].text, GetMessage(111123));
    QCOMPARE(rec.asked[1].defaultButton, QMessageBox::Yes);
    QCOMPARE(rec.asked[1].icon, QMessageBox::Information);
}

void TstKeyWindows::keyTransfers_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("message");  // 0: the link's error text
    QTest::addColumn<bool>("replaced");
    QTest::newRow("read") << true << int(Fault::None) << int(MSG_READ_SUCCEEDED) << true;
    // A failed read must leave the table as it was; replaced is true only for the read that
    // succeeds.
    QTest::newRow("read, no reply") << true << int(Fault::Silent) << int(MSG_READ_TIMEOUT) << false;
    QTest::newRow("read, bad checksum") << true << int(Fault::WrongChecksum) << 0 << false;
    QTest::newRow("send") << false << int(Fault::None) << int(MSG_TRANSFER_SUCCEEDED) << false;
    QTest::newRow("send, no reply") << false << int(Fault::Silent) << int(MSG_TRANSFER_TIMEOUT) << false;
    QTest::newRow("send, refused") << false << int(Fault::Refuse) << 0 << false;
}

void TstKeyWindows::keyTransfers()
{
    QFETCH(bool, read);
    QFETCH(int, fault);
    QFETCH(int, message);
    QFETCH(bool, replaced);
    // A silent register makes the window wait until the time runs out, so those rows get a short
    // wait. The others need enough room for the reply to arrive.
    LinkBench bench(fault == int(Fault::Silent) ? 300 : kReplyRoomMs);
    MsgRecorder rec;
    gLang = 3;
    db::Exec("DELETE FROM hotkey");
    // These rows describe the register's side. BuildBlock turns the current table into bytes, so
    // the table is filled for the register first, then emptied and filled for the program. The two
    // sets share no address, which makes it plain afterwards whose data is in the table.
    addKey(3, 0, 564, "P");
    addKey(200, 151, 0, "F");
    bench.sim.setBlock(CMD_KEYS, BuildBlock(CMD_KEYS, 0));
    db::Exec("DELETE FROM hotkey");
    addKey(5, 0, 2, "P");
    // Taken before the transfer, so that the bytes the register received can be compared with the
    // table as it stood when the button was clicked.
    const QByteArray pcBlock = BuildBlock(CMD_KEYS, 0);
    bench.sim.setFault(Fault(fault), 0x03);
    frmDefineKey w(KeySheetId::Key59);
    click(&w, read ? "cmdUpload" : "cmdDownload");
    QCOMPARE(rec.asked.size(), 1);
    if (message)
        QCOMPARE(rec.lastText(), GetMessage(message));
    else
        QVERIFY(!rec.lastText().isEmpty());
    QCOMPARE(rec.asked[0].icon, fault == int(Fault::None) ? QMessageBox::Information : QMessageBox::Critical);
    QCOMPARE(rec.asked[0].title, GetMessage(MSG_BOX_TITLE));
    QVERIFY(!MSComm1().isOpen());
    QVERIFY(child<QWidget>(&w, "cmdExit")->isEnabled());
    QVERIFY(key(w, 1)->isEnabled());
    // One attempt, one frame.
    QCOMPARE(bench.sim.frames().size(), 1);
    if (read)
        QCOMPARE(bench.sim.frames().first(), Bytes({0xAA, 0xBB, 0x08, 0x13, 0x10}));
    if (replaced) {
        QCOMPARE(rows(), QString("3:0:564:P 200:151:0:F"));
        QCOMPARE(key(w, 3)->text(), QString("<<  >>\n123"));
        // A read replaces the table and does not merge into it: the definition of key 5 existed
        // only on the program's side and is gone.
        QCOMPARE(key(w, 5)->text(), QString("DEPT\n05"));
    } else {
        QCOMPARE(rows(), QString("5:0:2:P"));
        QCOMPARE(key(w, 5)->text(), QString("<<  >>\n1"));
    }
    if (!read && fault == int(Fault::None))
        QVERIFY(bench.sim.received(CMD_KEYS).value(0) == pcBlock);
}

void TstKeyWindows::readFailureRedraws()
{
    LinkBench bench(300);
    MsgRecorder rec;
    gLang = 3;
    db::Exec("DELETE FROM hotkey");
    frmDefineKey w(KeySheetId::Key59);
    // Added after the window was built, so key 6 still shows its legend at this point. Its caption
    // can change to 123 only if the grid is redrawn after the failed read.
    addKey(6, 0, 564, "P");  // changed behind the grid
    bench.sim.setFault(Fault::Silent);
    click(&w, "cmdUpload");
    QCOMPARE(rec.lastText(), GetMessage(MSG_READ_TIMEOUT));
    QCOMPARE(rows(), QString("6:0:564:P"));
    QCOMPARE(key(w, 6)->text(), QString("<<  >>\n123"));
}

void TstKeyWindows::sendLeavesOutRowsOutsideBlock()
{
    LinkBench bench(kReplyRoomMs);
    MsgRecorder rec;
    gLang = 3;
    db::Exec("DELETE FROM hotkey");
    frmDefineKey w(KeySheetId::Key59);
    // An empty table sends a block without a definition.
    click(&w, "cmdDownload");
    QCOMPARE(rec.lastText(), GetMessage(MSG_TRANSFER_SUCCEEDED));
    QVERIFY(bench.sim.received(CMD_KEYS).value(0) == QByteArray(4096, char(0xFF)));
    rec.asked.clear();
    // Neither 385 nor -1 has a place in the block. They are inserted out of order, and the warning
    // lists them by rising address.
    addKey(385, 0, 9, "P");
    addKey(3, 0, 564, "P");
    addKey(-1, 0, 9, "P");
    click(&w, "cmdDownload");
    QCOMPARE(rec.asked.size(), 2);
    // The warning does not stop the transfer: it comes first, the remaining rows are sent, and the
    // success message follows.
    QCOMPARE(rec.asked[0].text, AppMessage(MSG_KEYS_OUTSIDE_BLOCK).arg("-1, 385"));
    QCOMPARE(rec.asked[0].icon, QMessageBox::Warning);
    QCOMPARE(rec.asked[1].text, GetMessage(MSG_TRANSFER_SUCCEEDED));
    QByteArray expected(4096, char(0xFF));
    // A definition takes ten bytes at ten times its address, so address 3 starts at byte 30.
    // Content and content2 follow as four bytes each with the lowest first, which makes 564
    // (0x234) the bytes 34 02 00 00. Then come the letter P (0x50) and a zero. Places without a
    // definition stay 0xFF.
    expected.replace(30, 10, Bytes({0, 0, 0, 0, 0x34, 0x02, 0, 0, 0x50, 0}));
    QVERIFY(bench.sim.received(CMD_KEYS).value(1) == expected);
    // Rows left out of the block are not deleted from the table.
    QCOMPARE(rows(), QString("-1:0:9:P 3:0:564:P 385:0:9:P"));
}

void TstKeyWindows::busyWhileWaiting()
{
    LinkBench bench(5000);
    MsgRecorder rec;
    gLang = 3;
    frmDefineKey w(KeySheetId::Key59);
    w.show();
    bench.sim.setFault(Fault::Silent);
    // Both flags start as true, so the test also fails if the callback below never runs.
    bool enabledDuring = true;
    bool keyEnabledDuring = true;
    // The callback runs when the first frame arrives, while the click on cmdUpload further down is
    // still waiting for a reply. It has to be registered before that click.
    atFrame(bench.sim, 1, [&] {
        enabledDuring = child<QWidget>(&w, "cmdDownload")->isEnabled();
        keyEnabledDuring = key(w, 1)->isEnabled();
        click(&w, "cmdUpload");  // a second click starts nothing
        w.close();               // the close box while the wait goes on
        QVERIFY(w.isVisible());
        // Ends the wait from inside, so the test does not sit through the full 5000. After it, the
        // port must be closed and the buttons and keys enabled again.
        StopTransfer();
    });
    click(&w, "cmdUpload");
    QVERIFY(!enabledDuring);
    QVERIFY(!keyEnabledDuring);
    QCOMPARE(bench.sim.frames().size(), 1);
    QCOMPARE(rec.asked[0].text, GetMessage(MSG_PORT_STILL_OPEN));
    QCOMPARE(rec.asked[0].title, GetMessage(MSG_CANNOT_CLOSE_TITLE));
    QCOMPARE(rec.asked[0].icon, QMessageBox::Information);
    QVERIFY(!MSComm1().isOpen());
    QVERIFY(child<QWidget>(&w, "cmdDownload")->isEnabled());
    QVERIFY(key(w, 1)->isEnabled());
    // The same call that was refused during the wait has to work now, so the refusal depends on
    // the transfer and does not stick.
    w.close();
    QVERIFY(!w.isVisible());
}

void TstKeyWindows::portNotOpened()
{
    LinkBench bench(300);
    MsgRecorder rec;
    gLang = 3;
    // The port is looked up as a link named com2 beside the program. It points to a device that
    // does not exist, so opening port 2 fails before any transfer starts.
    QVERIFY(QFile::link("/nonexistent/ttyQEV", ProgramFile("com2")));
    gPort = 2;
    db::Exec("DELETE FROM hotkey");
    frmDefineKey w(KeySheetId::Key59);
    addKey(6, 0, 564, "P");
    click(&w, "cmdUpload");
    click(&w, "cmdDownload");
    QVERIFY(rec.asked.isEmpty());  // the link reported the port
    // One notice for each of the two clicks. The window adds no message of its own, since the user
    // would otherwise be told twice.
    QCOMPARE(bench.notices.size(), 2);
    QCOMPARE(key(w, 6)->text(), QString("DEPT\n06"));  // not redrawn
    QVERIFY(child<QWidget>(&w, "cmdUpload")->isEnabled());
}

void TstKeyWindows::dispatch_data()
{
    // A QVariant holding 0 is valid, so a stored 0 stays distinct from a missing row: 0 opens the
    // 39 key window, no row the one with 59 keys.
    QTest::addColumn<QVariant>("stored");  // invalid: info has no row
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("grid");
    QTest::newRow("no row") << QVariant() << "frmDefineKey59" << "ucKey591";
    QTest::newRow("0") << QVariant(0) << "frmDefineKey39" << "ucKey391";
    QTest::newRow("1") << QVariant(1) << "frmDefineKey48" << "ucKey481";
    QTest::newRow("2") << QVariant(2) << "frmDefineKey59" << "ucKey591";
    QTest::newRow("3") << QVariant(3) << "frmDefineKey93" << "ucKey931";
    // Numbers outside 0 to 3, above or below, fall back to the 59 key window.
    QTest::newRow("7") << QVariant(7) << "frmDefineKey59" << "ucKey591";
    QTest::newRow("-1") << QVariant(-1) << "frmDefineKey59" << "ucKey591";
}

void TstKeyWindows::dispatch()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, window);
    QFETCH(QString, grid);
    TestEnv env;
    db::Exec("DELETE FROM info");
    if (stored.isValid())
        db::Exec("INSERT INTO info (keyboard) VALUES (?)", {stored});
    QString opened;
    onNextDialog([&](QDialog* d) {
        // If no window opens, the name stays empty and the comparison at the end fails.
        opened = d->objectName();
        QVERIFY(d->findChild<ucKey*>(grid));
    });
    ShowKeyDefineForm(nullptr);
    QCOMPARE(opened, window);
}

void TstKeyWindows::keyboardTypeWindow()
{
    TestEnv env;
    gLang = 3;
    db::Exec("UPDATE info SET keyboard = 2");
    addKey(5, 0, 564, "P");
    {
        // The block ends the life of this window before the next one is built, so the second one
        // takes its selection from the stored setting.
        frmKeyboardType k;
        QCOMPARE(k.windowTitle(), GetMessage(MSG_KEYBOARD_SELECTION));
        QCOMPARE(child<QLabel>(&k, "Label2")->text(), GetMessage(111384));
        QCOMPARE(child<QPushButton>(&k, "cmdModify")->text(), GetMessage(MSG_SAVE));
        auto* list = child<QComboBox>(&k, "cboKeyboard");
        QVERIFY(!list->isEditable());
        QCOMPARE(list->count(), 4);
        QCOMPARE(list->currentText(), QString("59 Keys"));
        list->setCurrentIndex(1);
        click(&k, "cmdExit");
        // Exit must drop the new selection: position 1 was chosen, but the stored kind is still 2.
        QCOMPARE(GetKeyboardType(), 2);
    }
    {
        frmKeyboardType k;
        child<QComboBox>(&k, "cboKeyboard")->setCurrentIndex(1);
        k.show();
        click(&k, "cmdModify");
        QVERIFY(!k.isVisible());
        QCOMPARE(k.result(), int(QDialog::Accepted));
        QCOMPARE(GetKeyboardType(), 1);
        QCOMPARE(rows(), QString("5:0:564:P"));  // key rows survive a change of kind
    }
    // A file without a settings row: 59 keys shown, the choice stored.
    db::Exec("DELETE FROM info");
    frmKeyboardType k;
    QCOMPARE(child<QComboBox>(&k, "cboKeyboard")->currentIndex(), 2);
    click(&k, "cmdModify");
    // Saving has to create the missing row. An update alone would match nothing and the choice
    // would be lost without an error.
    QCOMPARE(Sql("SELECT count(*) FROM info").toInt(), 1);
    QCOMPARE(GetKeyboardType(), 2);
}

void TstKeyWindows::mainWindowEntries()
{
    TestEnv env;
    MsgRecorder rec;
    gLang = 3;
    db::Exec("UPDATE info SET keyboard = 3");
    // The windows are registered before the entries are updated, as the test expects the entries
    // to be enabled and to open them.
    RegisterAllWindows();
    frmMain w;
    w.UpdateEntries();
    QStringList opened;
    for (const char* entry : {"mnuKey", "hotkey", "mnuKeyboard"}) {
        auto* a = w.findChild<QAction*>(entry);
        QVERIFY2(a && a->isEnabled(), entry);
        onNextDialog([&](QDialog* d) { opened << d->objectName(); });
        a->trigger();
    }
    // Two of the entries lead to the same layout window, and the stored kind 3 makes it the one
    // with 93 keys.
    QCOMPARE(opened, (QStringList{"frmDefineKey93", "frmDefineKey93", "frmKeyboardType"}));
    // The registry is shared by the whole process, so it is emptied to keep these windows out of
    // later tests.
    WindowRegistry::Clear();
}

void TstKeyWindows::hintKeepsEveryLetter_data()
{
    AddLanguageRows();
}

// The hint above the keys wraps where the keys leave it too little room
// (which the fonts decide); then no line loses its last letter at any
// width the room may have.
void TstKeyWindows::hintKeepsEveryLetter()
{
    QFETCH(int, lang);
    TestEnv env;
    InLanguage shown(lang);
    for (KeySheetId id : {KeySheetId::Key39, KeySheetId::Key48, KeySheetId::Key59, KeySheetId::Key93}) {
        frmDefineKey w(id);
        w.show();
        auto* hint = child<QLabel>(w.grid(), "Label1");
        QCOMPARE(ShownText(hint), GetMessage(111021));
        // A wrapped label breaks its lines differently at each width, so it needs a different
        // measurement from one that stays on a single line. Both return an empty string when
        // nothing is cut off.
        const QString loss = hint->wordWrap() ? FirstLetterLoss(hint, hint, GetMessage(111021))
                                              : LetterLoss(hint, GetMessage(111021));
        QVERIFY2(loss.isEmpty(), qPrintable(QString("%1: %2").arg(Sheet(id).keytype, loss)));
    }
}

// Supplies main with a QApplication, which widgets need. The class with Q_OBJECT is defined in a
// source file, so its moc output has to be included below it or the program will not link.
QTEST_MAIN(TstKeyWindows)
#include "tst_keywindows.moc"

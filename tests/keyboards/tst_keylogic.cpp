// Key sheets, key addresses, what a key shows, the key editor's rows and
// the keyboard kind, without windows.

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "keyboards/KeyDefinitions.h"
#include "link/Codecs.h"
#include "support/TestEnv.h"

#include <QSet>
#include <QtTest>

// Data-driven and plain Qt Test cases for the keyboard logic: sheet geometry, mapping of key
// addresses to tags and levels, captions and tooltips, loading and saving of a key's rows, and the
// stored keyboard kind. The database cases create a TestEnv, empty the table they use, insert
// known rows, call the function and compare what comes back or what is stored. Two encodings run
// through the expected values. A level key's address is its tag plus level times the sheet's level
// key count, and a code is stored as hex nibbles, each holding digit plus one.
Q_DECLARE_METATYPE(KeySheetId)

namespace {

// Writes a row straight into the table without going through SaveKeyForm, so tests can also store
// words and function kinds that the editor would refuse or never produce.
void addKey(qint64 address, qint64 content, qint64 content2, const QString& function)
{
    db::Exec("INSERT INTO hotkey (keyaddress, content, content2, function) VALUES (?,?,?,?)",
             {address, content, content2, function});
}

// Flattens the whole table into one string of address:content:content2:function items, so a single
// comparison catches a missing, changed or surplus row anywhere. A PLU code 123 on address 5 reads
// "5:0:564:P".
QString rows()
{
    QStringList out;
    for (const KeyRow& r : AllKeyRows())
        out << QString("%1:%2:%3:%4").arg(r.address).arg(r.content).arg(r.content2).arg(r.function);
    return out.join(' ');
}

// The index is the level, so the second argument ends up on the key's level 1 address. The
// function fields keep their defaults, which SaveKeyForm treats as a PLU code form.
KeyEditForm plu(const QString& l0, const QString& l1 = {}, const QString& l2 = {})
{
    KeyEditForm f;
    f.codes[0] = l0;
    f.codes[1] = l1;
    f.codes[2] = l2;
    return f;
}

const KeySheet& s59()
{
    return Sheet(KeySheetId::Key59);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data feeds its rows to
// the slot of the same name without that ending. A new slot must be private too or it won't be
// called as a test.
class TstKeyLogic : public QObject {
    Q_OBJECT
private slots:
    void sheets_data();
    void sheets();
    void sheetPlaces();
    void everyKeyHasLegends();
    void tagOfAddress_data();
    void tagOfAddress();
    void keyAddresses();
    void faces_data();
    void faces();
    void facesOverLevelsAndOtherSheets();
    void legendsByLanguage();
    void functionList();
    void editorRows_data();
    void editorRows();
    void saveReplacesOnlyTheKeysRows();
    void editorLoads_data();
    void editorLoads();
    void refusedForms_data();
    void refusedForms();
    void unknownDigitsKeepStoredWords();
    void unlistedFunctionKept();
    void failedSaveKeepsRows();
    void restore();
    void outsideBlock();
    void keyboardKind_data();
    void keyboardKind();
    void keyboardKindSaved();
};

void TstKeyLogic::sheets_data()
{
    // An enum can be a column type only because Q_DECLARE_METATYPE registers it above; QFETCH
    // reads it back through the same type.
    QTest::addColumn<KeySheetId>("id");
    QTest::addColumn<int>("keys");
    QTest::addColumn<int>("levelKeys");
    QTest::addColumn<int>("levels");
    QTest::addColumn<int>("fixed");
    QTest::addColumn<QString>("keytype");
    // The counts tie together: level keys plus fixed keys give the total, here 12 + 27 = 39. Level
    // keys times levels give the last level address, 12 * 3 = 36; the other sheets reach 60, 96
    // and 100, all below the first fixed tag 101.
    QTest::newRow("39") << KeySheetId::Key39 << 39 << 12 << 3 << 27 << "KEY39";
    QTest::newRow("48") << KeySheetId::Key48 << 48 << 20 << 3 << 28 << "KEY48";
    QTest::newRow("59") << KeySheetId::Key59 << 59 << 32 << 3 << 27 << "KEY59";
    QTest::newRow("93") << KeySheetId::Key93 << 93 << 50 << 2 << 43 << "KEY93";
}

void TstKeyLogic::sheets()
{
    QFETCH(KeySheetId, id);
    QFETCH(int, keys);
    QFETCH(int, levelKeys);
    QFETCH(int, levels);
    QFETCH(int, fixed);
    QFETCH(QString, keytype);
    const KeySheet& s = Sheet(id);
    QCOMPARE(s.keys.size(), keys);
    QCOMPARE(s.levelKeys, levelKeys);
    QCOMPARE(s.levels, levels);
    QCOMPARE(s.fixedKeyCount(), fixed);
    QCOMPARE(QString(s.keytype), keytype);
    QSet<int> tags;
    // Key rectangles are relative to the frame, so the frame is tested with its origin at 0,0 and
    // not at its own left and top, which matter only for the client area check further down.
    const SheetRect frame{0, 0, s.frame.width, s.frame.height};
    for (int i = 0; i < s.keys.size(); ++i) {
        const SheetKey& k = s.keys[i];
        QVERIFY2(!tags.contains(k.tag), qPrintable(QString::number(k.tag)));
        tags << k.tag;
        QVERIFY(s.isLevelKey(k.tag) || (k.tag >= 101 && k.tag <= 159));
        // Addresses between the last level key and the last level address belong to upper levels.
        // On the 59 sheet those are 33 to 96, so a key with tag 40 would share its address with
        // level 1 of key 8.
        QVERIFY(k.tag <= levelKeys || k.tag > s.lastLevelAddress());
        QVERIFY2(frame.contains(k.rect), qPrintable(QString::number(k.tag)));
        QVERIFY(!k.designCaption.isEmpty());
        // Starting at i + 1 checks each pair once and never compares a key with itself.
        for (int j = i + 1; j < s.keys.size(); ++j)
            QVERIFY2(!k.rect.intersects(s.keys[j].rect),
                     qPrintable(QString("%1 and %2").arg(k.tag).arg(s.keys[j].tag)));
    }
    // Level tags must run from 1 without gaps, because the address arithmetic relies on it. A gap
    // would leave addresses that resolve to a tag with no key.
    for (int t = 1; t <= levelKeys; ++t)
        QVERIFY(tags.contains(t));
    QVERIFY(s.frame.left + s.frame.width <= s.clientWidth && s.frame.top + s.frame.height <= s.clientHeight);
    // The hint label sits where no key is.
    const SheetRect label{s.labelLeft, s.labelTop, kLabelWidth, kLabelHeight};
    for (const SheetKey& k : s.keys)
        QVERIFY2(!label.intersects(k.rect), qPrintable(QString::number(k.tag)));
    // Compares addresses, not contents: looking a sheet up by its kind has to return the very same
    // object as looking it up by its id.
    QCOMPARE(&SheetOfKind(s.kind), &s);
}

void TstKeyLogic::sheetPlaces()
{
    // QVERIFY can't be used here because it expands to a bare return, which a lambda returning a
    // key can't have. qFatal ends the whole run instead, so a missing tag is never dereferenced.
    const auto key = [](KeySheetId id, int tag) {
        const SheetKey* k = Sheet(id).keyByTag(tag);
        if (!k)
            qFatal("no key %d", tag);
        return *k;
    };
    // Tall and wide keys.
    QCOMPARE(key(KeySheetId::Key39, 154).rect.height, 1485);
    // A wide key spans two normal ones and the gap between them: 2 * 795 + 15 = 1605. On this
    // sheet key 153 has normal width, unlike on the other three.
    QCOMPARE(key(KeySheetId::Key39, 153).rect.width, 795);
    for (KeySheetId id : {KeySheetId::Key48, KeySheetId::Key59, KeySheetId::Key93}) {
        QCOMPARE(key(id, 153).rect.width, 1605);
        QCOMPARE(key(id, 154).rect.width, 1605);
    }
    QCOMPARE(key(KeySheetId::Key59, 145).rect.width, 1605);
    QCOMPARE(key(KeySheetId::Key93, 145).rect.width, 1605);
    QCOMPARE(key(KeySheetId::Key48, 145).rect.width, 795);
    // Places, colours and the wider steps between groups.
    QCOMPARE(key(KeySheetId::Key39, 1).rect.left, 1920);
    QCOMPARE(key(KeySheetId::Key39, 1).colour, 0xFFFF80u);
    QCOMPARE(key(KeySheetId::Key39, 154).rect.top, 3060);
    QCOMPARE(key(KeySheetId::Key48, 6).rect.left, 960);   // column by column
    QCOMPARE(key(KeySheetId::Key48, 144).colour, 0xFF8080u);
    QCOMPARE(key(KeySheetId::Key59, 17).rect.left, 3450);
    QCOMPARE(key(KeySheetId::Key59, 137).rect.left, 6750);
    QCOMPARE(key(KeySheetId::Key59, 117).colour, 0x808080u);
    QCOMPARE(key(KeySheetId::Key93, 101).rect.left, 6630);
    QCOMPARE(key(KeySheetId::Key93, 101).rect.top, 2100);
    QCOMPARE(key(KeySheetId::Key93, 47).colour, 0xE0E0E0u);
    QCOMPARE(key(KeySheetId::Key93, 46).colour, 0xFF8080u);
    QCOMPARE(key(KeySheetId::Key39, 117).colour, 0xFFC0FFu);
    // Keys some sheets lack.
    for (int tag : {101, 123, 124, 125, 126, 127, 128, 129, 130, 131, 135, 140, 141, 142, 152}) {
        QVERIFY(Sheet(KeySheetId::Key93).keyByTag(tag));
        QVERIFY(!Sheet(KeySheetId::Key59).keyByTag(tag));
        QVERIFY(!Sheet(KeySheetId::Key48).keyByTag(tag));
        QVERIFY(!Sheet(KeySheetId::Key39).keyByTag(tag));
    }
    QVERIFY(!Sheet(KeySheetId::Key59).keyByTag(150));
    QVERIFY(!Sheet(KeySheetId::Key39).keyByTag(134));
    // Design captions by sheet.
    QCOMPARE(key(KeySheetId::Key93, 136).designCaption, QString("变价"));
    QCOMPARE(key(KeySheetId::Key59, 136).designCaption, QString("收款员"));
    QCOMPARE(key(KeySheetId::Key59, 144).designCaption, QString("中"));
    QCOMPARE(key(KeySheetId::Key48, 144).designCaption, QString("切换"));
    QCOMPARE(key(KeySheetId::Key39, 121).designCaption, QString("00"));
    // The 59-key sheet's first row is empty left of the key 134.
    for (const SheetKey& k : Sheet(KeySheetId::Key59).keys)
        QVERIFY(k.rect.top != 330 || k.rect.left >= 6750);
    // Any other kind opens the 59 keys.
    QCOMPARE(SheetOfKind(7).id, KeySheetId::Key59);
    QCOMPARE(SheetOfKind(-1).id, KeySheetId::Key59);
}

void TstKeyLogic::everyKeyHasLegends()
{
    TestEnv env;
    for (KeySheetId id : {KeySheetId::Key39, KeySheetId::Key48, KeySheetId::Key59, KeySheetId::Key93})
        for (int lang = 1; lang <= 7; ++lang) {
            // value() gives an empty string for a tag that isn't in the hash, so a legend that is
            // absent and one that is blank both fail the check below.
            const QHash<int, QString> legends = SheetLegends(Sheet(id), lang);
            for (const SheetKey& k : Sheet(id).keys)
                QVERIFY2(!legends.value(k.tag).isEmpty(),
                         qPrintable(QString("%1 %2 language %3").arg(Sheet(id).keytype).arg(k.tag).arg(lang)));
        }
}

void TstKeyLogic::tagOfAddress_data()
{
    QTest::addColumn<KeySheetId>("id");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("onKey");
    QTest::addColumn<int>("level");
    // Address 40 is 8 + 1 * 32, hence key 8 on level 1.
    QTest::newRow("59 level 1") << KeySheetId::Key59 << 40 << 8 << true << 1;
    // The last key of a level is where a plain remainder goes wrong: 96 % 32 is 0, yet the address
    // belongs to key 32 on level 2, as 32 + 2 * 32.
    QTest::newRow("59 level 2 last") << KeySheetId::Key59 << 96 << 32 << true << 2;
    QTest::newRow("59 level 0 last") << KeySheetId::Key59 << 32 << 32 << true << 0;
    QTest::newRow("59 level 1 first") << KeySheetId::Key59 << 33 << 1 << true << 1;
    QTest::newRow("59 fixed") << KeySheetId::Key59 << 111 << 111 << true << 0;
    // One past the last level address. An address that belongs to no level comes back unchanged as
    // the tag, and the caller learns from keyByTag that no such key exists.
    QTest::newRow("59 past levels") << KeySheetId::Key59 << 97 << 97 << false << 0;
    QTest::newRow("59 address 0") << KeySheetId::Key59 << 0 << 0 << false << 0;
    QTest::newRow("93 level 1 last") << KeySheetId::Key93 << 100 << 50 << true << 1;
    QTest::newRow("93 fixed 101") << KeySheetId::Key93 << 101 << 101 << true << 0;
    // The 93 sheet has two levels, so its level addresses end at 100. 110 is therefore taken as a
    // fixed tag, and the sheet has no key with it.
    QTest::newRow("93 no level 2") << KeySheetId::Key93 << 110 << 110 << false << 0;
    QTest::newRow("39 level 2") << KeySheetId::Key39 << 36 << 12 << true << 2;
    QTest::newRow("39 past levels") << KeySheetId::Key39 << 37 << 37 << false << 0;
    QTest::newRow("48 level 2") << KeySheetId::Key48 << 60 << 20 << true << 2;
    // The same row can be valid on one sheet and homeless on another: 61 is key 11 on level 1 of
    // the 93 sheet, but lies just past the 48 sheet's last level address 60.
    QTest::newRow("48 from a 93 layout") << KeySheetId::Key48 << 61 << 61 << false << 0;
    QTest::newRow("beyond the block") << KeySheetId::Key59 << 385 << 385 << false << 0;
}

void TstKeyLogic::tagOfAddress()
{
    QFETCH(KeySheetId, id);
    QFETCH(int, address);
    QFETCH(int, tag);
    QFETCH(bool, onKey);
    QFETCH(int, level);
    const KeySheet& s = Sheet(id);
    QCOMPARE(TagOfAddress(s, address), tag);
    QCOMPARE(s.keyByTag(tag) != nullptr, onKey);
    // The level is compared only for addresses that hit a key; for the others the column is just
    // filler. The last check closes the circle, as the tag's own address list must contain the
    // address it came from.
    if (onKey) {
        QCOMPARE(LevelOfAddress(s, address), level);
        QVERIFY(KeyAddresses(s, tag).contains(address));
    }
}

void TstKeyLogic::keyAddresses()
{
    // Addresses come in level order, so the position in the list is the level: 5, 5 + 32, 5 + 64.
    // Fixed keys have a single address, equal to their tag.
    QCOMPARE(KeyAddresses(s59(), 5), (QVector<int>{5, 37, 69}));
    QCOMPARE(KeyAddresses(s59(), 32), (QVector<int>{32, 64, 96}));
    QCOMPARE(KeyAddresses(s59(), 111), (QVector<int>{111}));
    QCOMPARE(KeyAddresses(Sheet(KeySheetId::Key93), 50), (QVector<int>{50, 100}));
    QCOMPARE(KeyAddresses(Sheet(KeySheetId::Key93), 101), (QVector<int>{101}));
    QCOMPARE(KeyAddresses(Sheet(KeySheetId::Key39), 12), (QVector<int>{12, 24, 36}));
    QCOMPARE(LevelsOfKey(Sheet(KeySheetId::Key93), 1), 2);
    QCOMPARE(LevelsOfKey(s59(), 143), 1);
}

void TstKeyLogic::faces_data()
{
    QTest::addColumn<qint64>("content");
    QTest::addColumn<qint64>("content2");
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("tooltip");
    // Rows whose function is neither exactly "P" nor "F" show this legend as both caption and
    // tooltip. The match is case-sensitive, as the "p" row proves.
    const QString legend = "LEG\nEND";
    // 564 is 0x234, and taking one from each nibble gives 1, 2, 3.
    QTest::newRow("code 123") << qint64(0) << qint64(564) << "P" << "<<  >>\n123" << "123";
    // Storing digit plus one is what keeps leading zeros: 0123 becomes 0x1234 = 4660 and stays
    // distinct from 123, while a zero nibble can mean that no digit is there.
    QTest::newRow("code 0123") << qint64(0) << qint64(4660) << "P" << "<<  >>\n0123" << "0123";
    QTest::newRow("7 characters whole") << qint64(0) << qint64(0x02345678) << "P" << "<<  >>\n1234567"
                                        << "1234567";
    // Seven characters still fit on the key. From eight on, the caption keeps four and adds dots,
    // while the tooltip shows the full code.
    QTest::newRow("8 characters cut") << qint64(0) << qint64(0x23456789) << "P" << "<<  >>\n1234..."
                                      << "12345678";
    // content holds the first eight digits and content2 the last eight. A leading 9 is nibble A,
    // which sets the top bit, so the word is negative as a signed 32-bit number and must still
    // decode by its bits.
    QTest::newRow("16 digits, negative word")
        << qint64(qint32(0xA2345678)) << qint64(qint32(0x9A234567)) << "P" << "<<  >>\n9123..."
        << "9123456789123456";
    // Nibbles B to E match no digit and show as question marks: 2, B, 3, C reads 1?2?.
    QTest::newRow("digits B to E") << qint64(0) << qint64(0x2B3C) << "P" << "<<  >>\n1?2?" << "1?2?";
    QTest::newRow("function") << qint64(145) << qint64(0) << "F" << "<<  >>\nPLU" << "<<  >>\nPLU";
    // Code 160 gets no text from the lambda in the test, so the second line stays empty instead of
    // falling back to the key's own legend.
    QTest::newRow("function without legend") << qint64(160) << qint64(0) << "F" << "<<  >>\n" << "<<  >>\n";
    QTest::newRow("other kind") << qint64(1) << qint64(2) << "X" << legend << legend;
    QTest::newRow("lower-case p") << qint64(0) << qint64(564) << "p" << legend << legend;
}

void TstKeyLogic::faces()
{
    QFETCH(qint64, content);
    QFETCH(qint64, content2);
    QFETCH(QString, function);
    QFETCH(QString, caption);
    QFETCH(QString, tooltip);
    const auto legend = [](qint64 code) { return code == 145 ? QString("PLU") : QString(); };
    // The address 5 plays no part in the expected texts; the face follows from the two words, the
    // function kind and the two legend sources.
    const KeyFace face = FaceOfRow({5, content, content2, function}, "LEG\nEND", legend);
    QCOMPARE(face.caption, caption);
    QCOMPARE(face.tooltip, tooltip);
}

void TstKeyLogic::facesOverLevelsAndOtherSheets()
{
    TestEnv env;
    gLang = 3;
    db::Exec("DELETE FROM hotkey");
    addKey(5, 0, 0x2, "P");    // "1"
    addKey(37, 0, 0x3, "P");   // "2"
    addKey(69, 0, 0x4, "P");   // "3": the highest level shows
    addKey(97, 0, 564, "P");   // no key of the 59 sheet
    addKey(385, 0, 564, "P");
    addKey(111, 145, 0, "F");
    addKey(143, 1, 1, "Z");
    const QHash<int, QString> legends = SheetLegends(s59(), 3);
    const QHash<int, KeyFace> faces = SheetFaces(s59(), 3);
    // One face per key of the sheet, with or without rows. The rows at 97 and 385 match no key
    // here and must not add entries.
    QCOMPARE(faces.size(), 59);
    QCOMPARE(faces[5], (KeyFace{"<<  >>\n3", "3"}));
    QCOMPARE(faces[111], (KeyFace{"<<  >>\n" + legends[145], "<<  >>\n" + legends[145]}));
    QCOMPARE(faces[143], (KeyFace{legends[143], legends[143]}));
    // A key without a row shows its legend but has an empty tooltip, whereas a key with a row of
    // an unknown kind repeats the legend as tooltip.
    QCOMPARE(faces[1], (KeyFace{legends[1], QString()}));
    // The same rows on the 93 sheet: 37 and 69 are level 0 keys there, 97 a level-1 row of key 47.
    const QHash<int, KeyFace> f93 = SheetFaces(Sheet(KeySheetId::Key93), 3);
    QCOMPARE(f93[5].caption, QString("<<  >>\n1"));
    QCOMPARE(f93[37].caption, QString("<<  >>\n2"));
    // Address 69 is 19 + 50 on this sheet, so the code that topped key 5 on the 59 sheet now shows
    // on key 19. Key 5 is left with its own level 0 row.
    QCOMPARE(f93[19].caption, QString("<<  >>\n3"));
    QCOMPARE(f93[47].caption, QString("<<  >>\n123"));
}

void TstKeyLogic::legendsByLanguage()
{
    TestEnv env;
    QCOMPARE(LegendText("A B"), QString("A\nB"));
    // Each blank becomes its own line break; runs of blanks are not merged, so legends can be
    // spaced apart vertically.
    QCOMPARE(LegendText("A  B"), QString("A\n\nB"));
    // Traditional Chinese has no legend column: the English one serves.
    QCOMPARE(SheetLegends(s59(), 2), SheetLegends(s59(), 3));
    QCOMPARE(ButtonText(s59(), 1, 1), QString("部类\n01"));
    QCOMPARE(ButtonText(s59(), 1, 3), QString("DEPT\n01"));
    // A tag the sheet doesn't have gives an empty text, not an error.
    QCOMPARE(ButtonText(s59(), 999, 3), QString());
    QVERIFY(!ButtonText(Sheet(KeySheetId::Key93), 150, 7).isEmpty());
    const GridFont zh = KeyFont(1);
    QCOMPARE(zh.family, QString("宋体"));
    QCOMPARE(zh.pointSize, 9);
    QVERIFY(zh.bold);
    // Only language 1 gets the Chinese font. Traditional Chinese, which is 2, and the out-of-range
    // 0 take the default one.
    for (int lang : {2, 3, 7, 0}) {
        const GridFont f = KeyFont(lang);
        QCOMPARE(f.family, QString("MS Sans Serif"));
        QCOMPARE(f.pointSize, 8);
        QVERIFY(!f.bold);
    }
}

void TstKeyLogic::functionList()
{
    const QVector<int> codes{147, 148, 136, 153, 154, 144, 151, 145, 124, 135, 142, 150, 127, 126, 125, 123, 152, 140,
                             141, 128, 129, 130, 131, 132, 133, 155, 156, 159, 160, 161, 157, 163, 164, 165, 166};
    // The size is checked first because the loop walks the expected codes: a longer list would
    // pass unnoticed and a shorter one would be indexed past its end.
    QCOMPARE(KeyFunctions().size(), 35);
    for (int i = 0; i < codes.size(); ++i) {
        QCOMPARE(KeyFunctions()[i].code, codes[i]);
        QCOMPARE(FunctionPosition(codes[i]), i);
    }
    // Code 137 is not on the list, and -1 tells the caller so. A stored row may still carry such a
    // code.
    QCOMPARE(FunctionPosition(137), -1);
    // This text is available before TestEnv exists, while the two entries compared after it take
    // their text from messages.
    QCOMPARE(FunctionText(KeyFunctions()[7]), QString("PLU"));
    TestEnv env;
    gLang = 3;
    QCOMPARE(FunctionText(KeyFunctions()[2]), GetMessage(MSG_CASHIER));
    QCOMPARE(FunctionText(KeyFunctions()[34]), GetMessage(111620));
}

void TstKeyLogic::editorRows_data()
{
    QTest::addColumn<KeySheetId>("id");
    QTest::addColumn<int>("tag");
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<int>("function");  // 0: PLU codes
    QTest::addColumn<QString>("rows");
    QTest::newRow("59 level 0") << KeySheetId::Key59 << 5 << QStringList{"123", "", ""} << 0 << "5:0:564:P";
    QTest::newRow("59 level 2") << KeySheetId::Key59 << 5 << QStringList{"", "", "123"} << 0 << "69:0:564:P";
    QTest::newRow("59 levels 0 and 2") << KeySheetId::Key59 << 5 << QStringList{"123", "", "0123"} << 0
                                       << "5:0:564:P 69:0:4660:P";
    // Digits 1, 2 and 3 are stored as 2, 3 and 4, at addresses 12 apart because this sheet has 12
    // level keys.
    QTest::newRow("39 every level") << KeySheetId::Key39 << 12 << QStringList{"1", "2", "3"} << 0
                                    << "12:0:2:P 24:0:3:P 36:0:4:P";
    QTest::newRow("48 level 1") << KeySheetId::Key48 << 20 << QStringList{"", "9", ""} << 0 << "40:0:10:P";
    QTest::newRow("93 level 1") << KeySheetId::Key93 << 50 << QStringList{"", "123", ""} << 0 << "100:0:564:P";
    QTest::newRow("93 fixed 101") << KeySheetId::Key93 << 101 << QStringList{"123", "", ""} << 0 << "101:0:564:P";
    // The blank between the digits becomes a zero nibble: 1, blank, 2 is 0x203 = 515. It must
    // survive loading too, so the box shows "1 2" again.
    QTest::newRow("inner blank kept") << KeySheetId::Key59 << 1 << QStringList{"1 2", "", ""} << 0
                                      << "1:0:515:P";
    // The digit 9 is nibble A and 0 is nibble 1, so the halves are 0xA1111111 and 0x11111112. The
    // first is expected as a negative signed 32-bit value.
    QTest::newRow("16 digits") << KeySheetId::Key59 << 1 << QStringList{"9000000000000001", "", ""} << 0
                               << QString("1:%1:%2:P").arg(qint32(0xA1111111)).arg(0x11111112);
    // A function takes the whole key: one row at the level 0 address, the typed codes dropped, and
    // the rows of levels 1 and 2 removed.
    QTest::newRow("function on a level key") << KeySheetId::Key59 << 5 << QStringList{"123", "4", "5"} << 151
                                             << "5:151:0:F";
    QTest::newRow("function on a fixed key") << KeySheetId::Key59 << 143 << QStringList{} << 145 << "143:145:0:F";
    // Truly empty boxes are accepted and leave the key without rows, unlike boxes that hold only
    // blanks, which the form check refuses.
    QTest::newRow("every box empty") << KeySheetId::Key59 << 5 << QStringList{"", "", ""} << 0 << "";
}

void TstKeyLogic::editorRows()
{
    QFETCH(KeySheetId, id);
    QFETCH(int, tag);
    QFETCH(QStringList, codes);
    QFETCH(int, function);
    QFETCH(QString, rows);
    TestEnv env;
    db::Exec("DELETE FROM hotkey");
    const KeySheet& s = Sheet(id);
    // Every address of the key starts with an old row, so the comparison also proves that levels
    // left empty in the form lose theirs.
    for (int a : KeyAddresses(s, tag))
        addKey(a, 0, 99, "P");
    // value() returns an empty string past the end of the list, which lets the fixed key row pass
    // no codes at all.
    KeyEditForm form = plu(codes.value(0), codes.value(1), codes.value(2));
    form.function = function != 0;
    form.functionCode = function;
    QCOMPARE(CheckKeyForm(s, tag, form), 0);
    SaveKeyForm(s, tag, form);
    QCOMPARE(::rows(), rows);
    // What is stored loads back into the same boxes.
    const KeyEditForm back = LoadKeyForm(s, tag);
    QCOMPARE(back.hasRows, !rows.isEmpty());
    QCOMPARE(back.function, form.function);
    // With a function the typed codes were never stored, so there is nothing to compare the boxes
    // with.
    if (!form.function)
        for (int l = 0; l < 3; ++l)
            QCOMPARE(back.codes[l], codes.value(l).trimmed());
}

void TstKeyLogic::saveReplacesOnlyTheKeysRows()
{
    TestEnv env;
    db::Exec("DELETE FROM hotkey");
    // Key 32 owns 32, 64 and 96. The list also holds the neighbours on both sides of each, so a
    // range that is one too wide would delete a row the test expects to keep.
    for (int a : {31, 32, 33, 63, 64, 65, 95, 96, 97, 111})
        addKey(a, 0, a, "P");
    SaveKeyForm(s59(), 32, plu("", "7", ""));
    // 64 was written last but is listed between 63 and 65, so the rows are expected in address
    // order and not in insertion order.
    QCOMPARE(rows(), QString("31:0:31:P 33:0:33:P 63:0:63:P 64:0:8:P 65:0:65:P 95:0:95:P 97:0:97:P 111:0:111:P"));
}

void TstKeyLogic::editorLoads_data()
{
    QTest::addColumn<KeySheetId>("id");
    QTest::addColumn<int>("tag");
    QTest::addColumn<bool>("hasRows");
    QTest::addColumn<bool>("function");
    QTest::addColumn<qint64>("functionCode");
    QTest::addColumn<QStringList>("codes");
    // Rows: 5 "1", 37 F 151, 50 "5", 100 "6", 111 "111", 143 "143".
    QTest::newRow("93 key 50 on two levels") << KeySheetId::Key93 << 50 << true << false << qint64(147)
                                             << QStringList{"5", "6", ""};
    QTest::newRow("59 fixed 111 alone") << KeySheetId::Key59 << 111 << true << false << qint64(147)
                                        << QStringList{"111", "", ""};
    QTest::newRow("59 key without rows") << KeySheetId::Key59 << 6 << false << false << qint64(147)
                                         << QStringList{"", "", ""};
    // Row 37 is key 5 on level 1 and is read after row 5, so its function decides the form. The
    // code already read from level 0 stays in its box.
    QTest::newRow("59 PLU and function: last read wins") << KeySheetId::Key59 << 5 << true << true << qint64(151)
                                                         << QStringList{"1", "", ""};
    // Row 50 is 18 + 32 on this sheet, so its code lands in the second box; on the 93 sheet the
    // same row is level 0 of key 50.
    QTest::newRow("59 key 18: 50 is level 1") << KeySheetId::Key59 << 18 << true << false << qint64(147)
                                              << QStringList{"", "5", ""};
}

void TstKeyLogic::editorLoads()
{
    QFETCH(KeySheetId, id);
    QFETCH(int, tag);
    QFETCH(bool, hasRows);
    QFETCH(bool, function);
    QFETCH(qint64, functionCode);
    QFETCH(QStringList, codes);
    TestEnv env;
    db::Exec("DELETE FROM hotkey");
    addKey(5, 0, 0x2, "P");
    addKey(37, 151, 0, "F");
    addKey(50, 0, 0x6, "P");
    addKey(100, 0, 0x7, "P");
    addKey(111, 0, 0x222, "P");
    addKey(143, 0, 0x254, "P");
    const KeyEditForm f = LoadKeyForm(Sheet(id), tag);
    QCOMPARE(f.hasRows, hasRows);
    QCOMPARE(f.function, function);
    QCOMPARE(f.functionCode, functionCode);
    for (int l = 0; l < 3; ++l)
        QCOMPARE(f.codes[l], codes[l]);
}

void TstKeyLogic::refusedForms_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<bool>("function");
    QTest::addColumn<int>("message");
    QTest::newRow("blanks only") << QStringList{"  ", "", ""} << false << 111122;
    // The blank check comes before the function choice matters, so a stray blank in one box is
    // refused even when a function is selected.
    QTest::newRow("blanks only, function chosen") << QStringList{"", "", " "} << true << 111122;
    QTest::newRow("pasted letters") << QStringList{"12a", "", ""} << false << int(MSG_CODE_NOT_DIGITS);
    // Sixteen digits fill both 32-bit words, so a seventeenth has no place to go. It is refused
    // with the same message as letters.
    QTest::newRow("17 digits") << QStringList{"", "12345678901234567", ""} << false << int(MSG_CODE_NOT_DIGITS);
    // Codes aren't stored for a function, so their content isn't checked and the result is 0,
    // which means accepted.
    QTest::newRow("letters ignored for a function") << QStringList{"12a", "", ""} << true << 0;
    QTest::newRow("outer blanks") << QStringList{" 12 ", "", ""} << false << 0;
}

void TstKeyLogic::refusedForms()
{
    QFETCH(QStringList, codes);
    QFETCH(bool, function);
    QFETCH(int, message);
    KeyEditForm f = plu(codes[0], codes[1], codes[2]);
    f.function = function;
    QCOMPARE(CheckKeyForm(s59(), 5, f), message);
}

void TstKeyLogic::unknownDigitsKeepStoredWords()
{
    TestEnv env;
    db::Exec("DELETE FROM hotkey");
    addKey(5, 0, 0x2B3C, "P");        // "1?2?" from the register
    addKey(37, 0x0F000000, 0x2, "P"); // an F nibble, which shows as nothing: "1"
    KeyEditForm f = LoadKeyForm(s59(), 5);
    QCOMPARE(f.codes[0], QString("1?2?"));
    QCOMPARE(f.codes[1], QString("1"));
    // Saved unchanged: the stored words stay as they were.
    QCOMPARE(CheckKeyForm(s59(), 5, f), 0);
    f.codes[2] = "3";
    SaveKeyForm(s59(), 5, f);
    // 11068 is 0x2B3C and 251658240 is 0x0F000000. Encoding the displayed texts again would have
    // lost the B, C and F nibbles.
    QCOMPARE(rows(), QString("5:0:11068:P 37:251658240:2:P 69:0:4:P"));
    // Another code is written as typed; an edited one that still holds '?' is refused.
    f = LoadKeyForm(s59(), 5);
    f.codes[0] = "1?2";
    QCOMPARE(CheckKeyForm(s59(), 5, f), int(MSG_CODE_NOT_DIGITS));
    f.codes[0] = "12";
    // Typing the same text that is already shown counts as unchanged, so the F nibble of row 37
    // survives this save as well, while 12 becomes 0x23 = 35.
    f.codes[1] = "1";
    SaveKeyForm(s59(), 5, f);
    QCOMPARE(rows(), QString("5:0:35:P 37:251658240:2:P 69:0:4:P"));
}

void TstKeyLogic::unlistedFunctionKept()
{
    TestEnv env;
    db::Exec("DELETE FROM hotkey");
    // 137 isn't in the function list, so an editor has no entry to select for it. Loading and
    // saving must carry the code through untouched.
    addKey(143, 137, 0, "F");
    KeyEditForm f = LoadKeyForm(s59(), 143);
    QVERIFY(f.function);
    QCOMPARE(f.functionCode, qint64(137));
    SaveKeyForm(s59(), 143, f);
    QCOMPARE(rows(), QString("143:137:0:F"));
}

void TstKeyLogic::failedSaveKeepsRows()
{
    TestEnv env;
    db::Exec("DELETE FROM hotkey");
    addKey(5, 0, 564, "P");
    addKey(37, 0, 4660, "P");
    // Created after the two rows, or it would refuse those as well. ABORT takes back only the
    // failing statement, so rows deleted before it come back only if the save undoes its earlier
    // steps too.
    db::Exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON hotkey BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    bool thrown = false;
    try {
        SaveKeyForm(s59(), 5, plu("9"));
    } catch (const QevError&) {
        thrown = true;
    }
    // The error has to reach the caller; intact rows alone would hide that nothing was saved.
    QVERIFY(thrown);
    QCOMPARE(rows(), QString("5:0:564:P 37:0:4660:P"));
}

void TstKeyLogic::restore()
{
    TestEnv env;
    db::Exec("DELETE FROM hotkey");
    for (int a : {5, 37, 69, 101, 143, 300})
        addKey(a, 0, a, "P");
    RestoreKey(s59(), 5);
    // Clears all three levels of key 5. Rows 101 and 300 match no key on this sheet and stay until
    // every key is restored.
    QCOMPARE(rows(), QString("101:0:101:P 143:0:143:P 300:0:300:P"));
    RestoreKey(s59(), 143);
    QCOMPARE(rows(), QString("101:0:101:P 300:0:300:P"));
    RestoreAllKeys();
    QCOMPARE(rows(), QString());
}

void TstKeyLogic::outsideBlock()
{
    TestEnv env;
    db::Exec("DELETE FROM hotkey");
    QCOMPARE(KeyAddressesOutsideBlock(), QStringList());
    addKey(0, 1, 1, "P");
    addKey(384, 1, 1, "P");
    addKey(385, 1, 1, "P");
    addKey(-2, 1, 1, "P");
    // The block covers 0 to 384 inclusive, so 0 and 384 are not reported although no sheet has a
    // key there. The result is ascending, even though -2 was inserted last.
    QCOMPARE(KeyAddressesOutsideBlock(), (QStringList{"-2", "385"}));
}

void TstKeyLogic::keyboardKind_data()
{
    QTest::addColumn<QVariant>("stored");  // invalid: no row
    QTest::addColumn<int>("entry");
    QTest::addColumn<KeySheetId>("dispatched");
    // entry is the selected position in the list of kinds and dispatched the sheet that opens.
    // With no settings row, or a value outside 0 to 3, both mean the 59 keys.
    QTest::newRow("no row") << QVariant() << 2 << KeySheetId::Key59;
    QTest::newRow("39") << QVariant(0) << 0 << KeySheetId::Key39;
    QTest::newRow("48") << QVariant(1) << 1 << KeySheetId::Key48;
    QTest::newRow("59") << QVariant(2) << 2 << KeySheetId::Key59;
    QTest::newRow("93") << QVariant(3) << 3 << KeySheetId::Key93;
    QTest::newRow("7") << QVariant(7) << 2 << KeySheetId::Key59;
    QTest::newRow("-1") << QVariant(-1) << 2 << KeySheetId::Key59;
}

void TstKeyLogic::keyboardKind()
{
    QFETCH(QVariant, stored);
    QFETCH(int, entry);
    QFETCH(KeySheetId, dispatched);
    TestEnv env;
    db::Exec("DELETE FROM info");
    if (stored.isValid())
        db::Exec("INSERT INTO info (keyboard) VALUES (?)", {stored});
    QCOMPARE(KeyboardKindEntry(), entry);
    QCOMPARE(SheetOfKind(GetKeyboardType()).id, dispatched);
}

void TstKeyLogic::keyboardKindSaved()
{
    TestEnv env;
    db::Exec("DELETE FROM info");
    db::Exec("INSERT INTO info (keyboard) VALUES (NULL)");
    // A null differs from a missing row: it selects entry 0, whereas no row at all selects entry
    // 2.
    QCOMPARE(KeyboardKindEntry(), 0);  // an empty column selects the first entry
    db::Exec("UPDATE info SET keyboard = '3 keys'");
    // Text with a leading number counts as that number, so "3 keys" selects the 93 keys.
    QCOMPARE(KeyboardKindEntry(), 3);
    SaveKeyboardKind(1);
    QCOMPARE(GetKeyboardType(), 1);
    // A file without a settings row gets one.
    db::Exec("DELETE FROM info");
    SaveKeyboardKind(3);
    // An update alone would change nothing in an empty table, so the save has to insert the row,
    // and exactly one.
    QCOMPARE(Sql("SELECT count(*) FROM info").toInt(), 1);
    QCOMPARE(GetKeyboardType(), 3);
    // The order is fixed, as the position of a name is the kind that gets stored: 0 for 39 keys up
    // to 3 for 93.
    QCOMPARE(KeyboardKindNames(), (QStringList{"39 Keys", "48 Keys", "59 Keys", "93 Keys"}));
}

// Generates the main function that runs the slots. The moc file has to be included here because a
// class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TstKeyLogic)
#include "tst_keylogic.moc"

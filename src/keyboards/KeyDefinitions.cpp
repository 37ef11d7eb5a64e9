/*
 * Translates between table hotkey, which stores what each key does by address, and what a keyboard
 * sheet shows and edits. A key with levels owns one address per level: KeyAddresses spreads its
 * tag out to them, TagOfAddress and LevelOfAddress lead back. A row marked "P" holds an item code
 * packed into two words, one marked "F" a function code. To edit a key, LoadKeyForm builds a form,
 * CheckKeyForm tests it and SaveKeyForm replaces the key's rows. A key without rows shows its
 * legend from buttontext.
 */
#include "keyboards/KeyDefinitions.h"

#include "core/Database.h"
#include "core/Messages.h"
#include "link/Codecs.h"

#include <QtEndian>
#include <climits>

namespace {

// The last address that still counts as inside: 384 is accepted and 385 is reported.
constexpr int kLastBlockAddress = 384;

// Gives one placeholder per value, so three values become "?,?,?". The values themselves are bound
// through asParams, which must get the same vector for the counts to agree.
QString inList(const QVector<int>& values)
{
    QStringList marks;
    for (int i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    return marks.join(',');
}

QVariantList asParams(const QVector<int>& values)
{
    QVariantList params;
    for (int v : values)
        params << v;
    return params;
}

// Reads by position, so each query using it must select keyaddress, content, content2 and function
// in this order.
KeyRow rowOf(const QSqlQuery& q)
{
    return {q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toLongLong(), q.value(3).toString()};
}

// Low byte first on any machine. The cast keeps the lower 32 bits, so a negative word survives: -2
// becomes FE FF FF FF.
QByteArray wordBytes(qint64 value)
{
    QByteArray b(4, '\0');
    qToLittleEndian(quint32(value), b.data());
    return b;
}

} // namespace

GridFont KeyFont(int lang)
{
    if (lang == 1)
        return {QStringLiteral("宋体"), 9, true};
    return {QStringLiteral("MS Sans Serif"), 8, false};
}

// Each blank starts a new line on the key, so "NO SALE" takes two. replace works in place, hence
// the copy.
QString LegendText(const QString& stored)
{
    QString text = stored;
    return text.replace(QLatin1Char(' '), QLatin1Char('\n'));
}

// The column depends on the language and cannot be bound as a parameter, so its name goes into the
// statement's text. If a code has several rows, the first one delivered counts.
QHash<int, QString> SheetLegends(const KeySheet& sheet, int lang)
{
    QHash<int, QString> legends;
    QSqlQuery q = db::Query(QStringLiteral("SELECT keycode, %1 FROM buttontext WHERE keytype = ?").arg(LegendColumn(lang)),
                            {QString::fromLatin1(sheet.keytype)});
    while (q.next()) {
        const int code = q.value(0).toInt();
        if (!legends.contains(code))
            legends.insert(code, LegendText(q.value(1).toString()));
    }
    return legends;
}

QString ButtonText(const KeySheet& sheet, qint64 keyCode, int lang)
{
    const QVariant v = db::Scalar(
        QStringLiteral("SELECT %1 FROM buttontext WHERE keytype = ? AND keycode = ? LIMIT 1").arg(LegendColumn(lang)),
        {QString::fromLatin1(sheet.keytype), keyCode});
    return LegendText(v.toString());
}

// Levels lie levelKeys apart: with 60 level keys and 3 levels, tag 5 owns addresses 5, 65 and 125.
// A key without levels owns just its tag.
QVector<int> KeyAddresses(const KeySheet& sheet, int tag)
{
    if (!sheet.isLevelKey(tag))
        return {tag};
    QVector<int> addresses;
    for (int l = 0; l < sheet.levels; ++l)
        addresses << tag + l * sheet.levelKeys;
    return addresses;
}

// The way back from KeyAddresses. With 60 level keys, 60 stays 60 and 65 gives 5; 125 gives 5 on a
// sheet of three levels and stays 125 on one of two.
int TagOfAddress(const KeySheet& sheet, qint64 address)
{
    const int n = sheet.levelKeys;
    if (address > n && address <= 2 * n)
        return int(address - n);
    if (sheet.levels == 3 && address > 2 * n && address <= 3 * n)
        return int(address - 2 * n);
    // Cutting a huge address down to int could hit the tag of a real key.
    if (address < INT_MIN || address > INT_MAX)
        return 0;
    return int(address);
}

// Levels count from 0. With 60 level keys and a last level address of 180, 60 gives 0, 61 gives 1
// and 121 gives 2. Addresses beyond the levels give 0, so LoadKeyForm can use the result as an
// index for keys without levels too.
int LevelOfAddress(const KeySheet& sheet, qint64 address)
{
    const int n = sheet.levelKeys;
    if (address <= n || address > sheet.lastLevelAddress())
        return 0;
    return address <= 2 * n ? 1 : 2;
}

int LevelsOfKey(const KeySheet& sheet, int tag)
{
    return sheet.isLevelKey(tag) ? sheet.levels : 1;
}

QVector<KeyRow> AllKeyRows()
{
    QVector<KeyRow> rows;
    QSqlQuery q = db::Query("SELECT keyaddress, content, content2, function FROM hotkey ORDER BY keyaddress");
    while (q.next())
        rows << rowOf(q);
    return rows;
}

QVector<KeyRow> KeyRowsOf(const KeySheet& sheet, int tag)
{
    const QVector<int> addresses = KeyAddresses(sheet, tag);
    QVector<KeyRow> rows;
    QSqlQuery q = db::Query("SELECT keyaddress, content, content2, function FROM hotkey WHERE keyaddress IN ("
                                + inList(addresses) + ") ORDER BY keyaddress",
                            asParams(addresses));
    while (q.next())
        rows << rowOf(q);
    return rows;
}

QString PluCodeOfWords(qint64 content, qint64 content2)
{
    return DecodeDigitCode(wordBytes(content), wordBytes(content2), QLatin1Char('?'));
}

// A code of up to 7 characters is shown whole, while 12345678 is cut to "1234..." in the caption
// and kept in full in the second text. A row with any other function leaves the current caption
// standing.
KeyFace FaceOfRow(const KeyRow& row, const QString& current, const std::function<QString(qint64)>& legend)
{
    static const QString marker = QStringLiteral("<<  >>\n");
    if (row.function == QLatin1String("P")) {
        const QString code = PluCodeOfWords(row.content, row.content2);
        return {marker + (code.size() <= 7 ? code : code.left(4) + QStringLiteral("...")), code};
    }
    if (row.function == QLatin1String("F")) {
        const QString caption = marker + legend(row.content);
        return {caption, caption};
    }
    return {current, current};
}

// Starts each key with its legend and then lays the stored rows over it. Rows whose tag is not on
// this sheet are passed over.
QHash<int, KeyFace> SheetFaces(const KeySheet& sheet, int lang)
{
    const QHash<int, QString> legends = SheetLegends(sheet, lang);
    QHash<int, KeyFace> faces;
    for (const SheetKey& k : sheet.keys)
        faces.insert(k.tag, {legends.value(k.tag), QString()});
    const auto legend = [&](qint64 code) {
        return code >= INT_MIN && code <= INT_MAX ? legends.value(int(code)) : QString();
    };
    // Rows arrive in address order and those of several levels lead to the same tag, so the
    // highest level with a row decides what the key shows.
    for (const KeyRow& row : AllKeyRows()) {
        auto face = faces.find(TagOfAddress(sheet, row.address));
        if (face == faces.end())
            continue;
        *face = FaceOfRow(row, face->caption, legend);
    }
    return faces;
}

// The order matters: FunctionPosition returns places in this list. An entry has either a message
// number or, with 0 there, a fixed text.
const QVector<KeyFunction>& KeyFunctions()
{
    static const QVector<KeyFunction> list{
        {147, 111224, nullptr}, {148, 111225, nullptr},
        {136, MSG_CASHIER, nullptr}, {153, 111229, nullptr},
        {154, 111231, nullptr}, {144, 111222, nullptr},
        {151, MSG_DISCOUNT, nullptr}, {145, 0, "PLU"},
        {124, 111368, nullptr}, {135, 111369, nullptr},
        {142, 111370, nullptr}, {150, 111371, nullptr},
        {127, 111372, nullptr}, {126, 111373, nullptr},
        {125, 111399, nullptr}, {123, 111400, nullptr},
        {152, MSG_SERVICE_CHARGE, nullptr}, {140, 111416, nullptr},
        {141, 111417, nullptr}, {128, 111418, nullptr},
        {129, 111419, nullptr}, {130, 111420, nullptr},
        {131, 111421, nullptr}, {132, 111422, nullptr},
        {133, 111423, nullptr}, {155, MSG_FUNCTION_155, nullptr},
        {156, MSG_FUNCTION_156, nullptr}, {159, 111575, nullptr},
        {160, 111576, nullptr}, {161, 111577, nullptr},
        {157, 111610, nullptr}, {163, MSG_DISCOUNT1_NAME, nullptr},
        {164, MSG_DISCOUNT2_NAME, nullptr}, {165, MSG_SERVICE_CHARGE1_NAME, nullptr},
        {166, MSG_SERVICE_CHARGE2_NAME, nullptr},
    };
    return list;
}

// Gives -1 for a code that is not listed. The parameter is 64 bits wide so that an oversized
// stored code is not cut down to a listed one.
int FunctionPosition(qint64 code)
{
    const QVector<KeyFunction>& list = KeyFunctions();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].code == code)
            return i;
    return -1;
}

QString FunctionText(const KeyFunction& f)
{
    return f.message ? GetMessage(f.message) : QString::fromLatin1(f.literal);
}

// Keeps the raw words beside each decoded code, so that an unchanged code can be written back as
// it was. Should a key have both kinds of row, the one with the highest address decides whether
// the form is for a function. Without rows the form keeps its defaults.
KeyEditForm LoadKeyForm(const KeySheet& sheet, int tag)
{
    KeyEditForm form;
    const QVector<KeyRow> rows = KeyRowsOf(sheet, tag);
    form.hasRows = !rows.isEmpty();
    for (const KeyRow& row : rows) {
        if (row.function == QLatin1String("P")) {
            const int level = LevelOfAddress(sheet, row.address);
            const QString code = PluCodeOfWords(row.content, row.content2);
            form.codes[level] = code;
            form.stored[level] = {true, code, row.content, row.content2};
            form.function = false;
        } else {
            form.function = true;
            form.functionCode = row.content;
        }
    }
    return form;
}

// Empty text is not blank: it means that a level has no code, which is allowed, whereas a code of
// nothing but blanks is refused.
bool IsBlankText(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

namespace {

// True while the code's text is as it was loaded. Such a code is saved from its stored words,
// whether or not the text could be encoded again.
bool keepsStoredWords(const KeyEditForm& form, int level)
{
    return form.stored[level].present && form.codes[level] == form.stored[level].text;
}

} // namespace

// Returns 0 when the form can be saved, otherwise the number of the message to show. The blank
// test comes before the function test, so blanks in a code are refused for a function key as well.
int CheckKeyForm(const KeySheet& sheet, int tag, const KeyEditForm& form)
{
    const int levels = LevelsOfKey(sheet, tag);
    for (int l = 0; l < levels; ++l)
        if (IsBlankText(form.codes[l]))
            return 111122;
    if (form.function)
        return 0;
    for (int l = 0; l < levels; ++l) {
        qint32 w1 = 0, w2 = 0;
        if (!form.codes[l].isEmpty() && !keepsStoredWords(form, l) && !EncodeDigitCode(form.codes[l], w1, w2))
            return MSG_CODE_NOT_DIGITS;
    }
    return 0;
}

// A function takes one row at the key's own tag, whatever its levels. Codes take one row per
// filled level: with 60 level keys, tag 5 with codes on levels 0 and 2 gives rows at 5 and 125.
QVector<KeyRow> RowsOfForm(const KeySheet& sheet, int tag, const KeyEditForm& form)
{
    if (form.function)
        return {{tag, form.functionCode, 0, QStringLiteral("F")}};
    QVector<KeyRow> rows;
    const int levels = LevelsOfKey(sheet, tag);
    for (int l = 0; l < levels; ++l) {
        if (form.codes[l].isEmpty())
            continue;
        const qint64 address = tag + l * sheet.levelKeys;
        if (keepsStoredWords(form, l)) {
            rows.append({address, form.stored[l].content, form.stored[l].content2, QStringLiteral("P")});
            continue;
        }
        // CheckKeyForm refuses such a code with a message; for a form that was not checked, the
        // exception stops SaveKeyForm before it deletes anything.
        qint32 w1 = 0, w2 = 0;
        if (!EncodeDigitCode(form.codes[l], w1, w2))
            throw QevError(5, QStringLiteral("Key %1: code '%2' is not a code of up to 16 digits")
                                  .arg(tag)
                                  .arg(form.codes[l]));
        rows.append({address, w1, w2, QStringLiteral("P")});
    }
    return rows;
}

// The rows are built before the transaction starts, so a code that cannot be encoded leaves the
// table untouched. The old rows of all levels go first; otherwise a level emptied in the form, or
// codes replaced by a function, would leave rows behind.
void SaveKeyForm(const KeySheet& sheet, int tag, const KeyEditForm& form)
{
    const QVector<KeyRow> rows = RowsOfForm(sheet, tag, form);
    const QVector<int> addresses = KeyAddresses(sheet, tag);
    db::Transaction t;
    db::Exec("DELETE FROM hotkey WHERE keyaddress IN (" + inList(addresses) + ")", asParams(addresses));
    for (const KeyRow& r : rows)
        db::Exec("INSERT INTO hotkey (keyaddress, content, content2, function) VALUES (?,?,?,?)",
                 {r.address, r.content, r.content2, r.function});
    t.commit();
}

// Stores no default: with its rows gone, the key falls back to its legend.
void RestoreKey(const KeySheet& sheet, int tag)
{
    const QVector<int> addresses = KeyAddresses(sheet, tag);
    db::Exec("DELETE FROM hotkey WHERE keyaddress IN (" + inList(addresses) + ")", asParams(addresses));
}

// Has no condition, so it also removes rows for addresses that no sheet shows.
void RestoreAllKeys()
{
    db::Exec("DELETE FROM hotkey");
}

// Returns the addresses as text, so that one too large for an int still appears as stored.
QStringList KeyAddressesOutsideBlock()
{
    QStringList addresses;
    QSqlQuery q = db::Query("SELECT keyaddress FROM hotkey WHERE keyaddress < 0 OR keyaddress > ? ORDER BY keyaddress",
                            {kLastBlockAddress});
    while (q.next())
        addresses << q.value(0).toString();
    return addresses;
}

// Reads a leading number and ignores what follows: "3-old" gives 3. A missing row or a number
// outside 0 to 3 gives 2, while text without a number, such as "abc", gives 0.
int KeyboardKindEntry()
{
    QSqlQuery q = db::Query("SELECT keyboard FROM info LIMIT 1");
    if (!q.next())
        return 2;
    // The number at the start of the stored text, as the kind was always read.
    const QString text = q.value(0).toString().trimmed();
    int end = 0;
    if (end < text.size() && (text[end] == QLatin1Char('-') || text[end] == QLatin1Char('+')))
        ++end;
    while (end < text.size() && text[end].isDigit())
        ++end;
    // Fails for empty text, a lone sign or a number too large for int.
    bool ok = false;
    const int kind = text.left(end).toInt(&ok);
    if (!ok)
        return 0;
    return kind >= 0 && kind <= 3 ? kind : 2;
}

// An update on an empty table would change nothing, so a row is inserted then. With rows present
// all of them get the kind, and it does not matter which one KeyboardKindEntry reads.
void SaveKeyboardKind(int kind)
{
    if (db::Scalar("SELECT count(*) FROM info").toInt() > 0)
        db::Exec("UPDATE info SET keyboard = ?", {kind});
    else
        db::Exec("INSERT INTO info (keyboard) VALUES (?)", {kind});
}

const QStringList& KeyboardKindNames()
{
    static const QStringList names{"39 Keys", "48 Keys", "59 Keys", "93 Keys"};
    return names;
}

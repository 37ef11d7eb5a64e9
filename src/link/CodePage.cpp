#include "link/CodePage.h"

#include "core/CodePages.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Settings.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Other names under which a converter library may know a code page.
QStringList candidates(const QString& name)
{
    QStringList names{name};
    const QString n = name.toLower();
    if (n == "windows-936" || n == "cp936" || n == "gbk")
        names << "GBK" << "CP936" << "GB18030";
    else if (n == "windows-950" || n == "cp950" || n == "big5")
        names << "Big5" << "CP950";
    else if (n == "windows-932" || n == "cp932" || n == "shift_jis")
        names << "Shift_JIS" << "CP932";
    else if (n == "windows-949" || n == "cp949")
        names << "CP949" << "EUC-KR";
    else if (n == "windows-874" || n == "cp874")
        names << "CP874" << "TIS-620";
    else if (n.startsWith("windows-125"))
        names << "cp" + n.mid(8);
    names << "windows-1252" << "cp1252";
    return names;
}

struct Converter {
    QString name;
    QStringEncoder encoder;
    QStringDecoder decoder;
    QString ffText;
    // What the encoder writes for a character it cannot map: 0x1A in most
    // code pages, the pair FC FC in 932.
    QByteArray substitute;
    bool vietnamese = false;  // 1258: tone marks travel as combining marks
    // Letters the code page lacks that the system conversion writes as a
    // letter it has (1256: the Farsi yeh as the Arabic yeh).
    QList<QPair<QChar, QChar>> bestFit;
};

// The Farsi letters an Arabic code page may lack, with the Arabic letter the
// system conversion writes instead: ی as ي, ک as ك.
constexpr char16_t kFarsiBestFit[][2] = {{u'\u06CC', u'\u064A'}, {u'\u06A9', u'\u0643'}};

Converter makeConverter(const QString& wanted)
{
    const auto flags = QStringConverter::Flag::Stateless;
    Converter c;
    for (const QString& n : candidates(wanted)) {
        QStringEncoder e(n.toLatin1().constData(), flags);
        QStringDecoder d(n.toLatin1().constData(), flags);
        if (e.isValid() && d.isValid()) {
            c.name = n;
            c.encoder = std::move(e);
            c.decoder = std::move(d);
            break;
        }
    }
    if (c.name.isEmpty()) {
        c.name = "ISO-8859-1";
        c.encoder = QStringEncoder(QStringConverter::Latin1, flags);
        c.decoder = QStringDecoder(QStringConverter::Latin1, flags);
    }
    const char ff = char(0xFF);
    c.ffText = c.decoder.decode(QByteArrayView(&ff, 1));
    c.substitute = c.encoder.encode(QStringView(u"\uFFFF"));
    if (c.substitute == "?")
        c.substitute.clear();
    c.vietnamese = c.name.contains("1258");
    if (c.name.contains("1256")) {
        const auto encodes = [&c](QChar ch) {
            const QByteArray b = c.encoder.encode(QStringView(&ch, 1));
            return b.size() == 1 && b != "?" && b != c.substitute;
        };
        for (const auto& pair : kFarsiBestFit) {
            if (!encodes(QChar(pair[0])) && encodes(QChar(pair[1])))
                c.bestFit.append({QChar(pair[0]), QChar(pair[1])});
        }
    }
    return c;
}

// What a run uses before its code page is applied (tests, tools): what a
// new shop would start with.
QString defaultCodePage()
{
    const int cp = FirstCodePage(QLocale::system(), gLang);
    return CodePageName(cp ? cp : 1252);
}

// The code page QEV_CODEPAGE gives this run, 0 for none.
int& variableCodePage()
{
    static int cp = 0;
    return cp;
}

QString& chosenName()
{
    static QString name;
    return name;
}

Converter& converter()
{
    static Converter c = makeConverter(chosenName().isEmpty() ? defaultCodePage() : chosenName());
    return c;
}

// The tone marks of Vietnamese, which 1258 keeps as combining characters.
bool isToneMark(QChar c)
{
    switch (c.unicode()) {
    case 0x0300: case 0x0301: case 0x0303: case 0x0309: case 0x0323:
        return true;
    default:
        return false;
    }
}

// A letter 1258 lacks as one character: its base letter, composed with its
// vowel mark where 1258 has that (ơ, ư, â, ê, ô, ă), then its tone marks.
// Empty when that does not encode either.
QByteArray vietnameseDecomposed(Converter& c, QStringView ch)
{
    const QString d = ch.toString().normalized(QString::NormalizationForm_D);
    QString base;
    QString tones;
    for (const QChar x : d)
        (isToneMark(x) ? tones : base) += x;
    if (tones.isEmpty() || base.isEmpty())
        return {};
    base = base.normalized(QString::NormalizationForm_C);
    const QByteArray out = c.encoder.encode(base + tones);
    if (out.size() != base.size() + tones.size() || (!c.substitute.isEmpty() && out.contains(c.substitute)))
        return {};
    return out;
}

struct LostTextWatch {
    QStringList records;
    QSet<QString> seen;
};

LostTextWatch& lostTextWatch()
{
    static LostTextWatch w;
    return w;
}

} // namespace

QString UseCodePageVariable(const QString& value)
{
    variableCodePage() = CodePageNamed(value);
    if (value.trimmed().isEmpty() || variableCodePage())
        return QString();
    LogError("CodePage_UseCodePageVariable",
             QevError(0, QString("%1=%2 names no code page the program knows; not used").arg(kCodePageVariable, value)));
    return AppMessage(MSG_CODE_PAGE_VARIABLE_REFUSED).arg(value);
}

int CodePageVariable()
{
    return variableCodePage();
}

QString ApplyRegisterCodePage(const QLocale& system, int lang)
{
    const QString text = StoredRegisterCodePageText();
    const int stored = CodePageNamed(text);
    const int cp = stored ? stored : FirstCodePage(system, lang);
    // In use before anything is stored: a store that fails must not leave
    // the previous file's code page in force.
    const int used = variableCodePage() ? variableCodePage() : cp;
    SetRegisterCodePage(used ? CodePageName(used) : QString());
    if (stored)
        return QString();
    if (text.trimmed().isEmpty()) {
        if (cp)
            SaveRegisterCodePage(cp);
        return QString();
    }
    // Another program's value, or a damaged one: said, never overwritten.
    QString shown = text.simplified();
    if (shown.size() > 40)
        shown = shown.left(40) + QChar(0x2026);
    LogError("CodePage_ApplyRegisterCodePage",
             QevError(0, QString("The stored register code page \"%1\" is none the program knows; %2 is used for now")
                             .arg(shown, RegisterCodePage())));
    return GetMessage(MSG_CODE_PAGE_STORED_UNKNOWN)
        .arg(shown, used ? CodePageLabel(used) : RegisterCodePage());
}

void SetRegisterCodePage(const QString& name)
{
    chosenName() = name;
    converter() = makeConverter(name.isEmpty() ? defaultCodePage() : name);
}

QString RegisterCodePage()
{
    return converter().name;
}

RegisterCodePageScope::RegisterCodePageScope(const QString& name)
    : mBefore(chosenName())
{
    SetRegisterCodePage(name);
}

RegisterCodePageScope::~RegisterCodePageScope()
{
    SetRegisterCodePage(mBefore);
}

QByteArray ToRegisterBytes(QStringView input, bool* lost)
{
    Converter& c = converter();
    // 1258 lacks most toned letters as one character; composed input keeps
    // decomposed tone marks on letters it has (e + U+0301 goes as é).
    QString changed;
    if (c.vietnamese)
        changed = input.toString().normalized(QString::NormalizationForm_C);
    for (const auto& [from, to] : c.bestFit) {
        if (input.contains(from)) {
            if (changed.isNull())
                changed = input.toString();
            changed.replace(from, to);
        }
    }
    const QStringView text = changed.isNull() ? input : QStringView(changed);
    QByteArray bytes = c.encoder.encode(text);
    if (lost)
        *lost = false;
    // Windows writes '?' for a character its code page lacks; the converter
    // library writes its substitute, which a register prints as junk and which
    // may take two bytes of a field. Only then go character by character.
    if (c.substitute.isEmpty() || !bytes.contains(c.substitute)) {
        // Also a character the converter maps to a look-alike is lost.
        if (lost && QString(c.decoder.decode(bytes)) != text)
            *lost = true;
        return bytes;
    }
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        const QStringView ch = text.mid(i, n);
        QByteArray one = c.encoder.encode(ch);
        // The control character 0x1A maps to itself.
        if (one == c.substitute && ch != QStringView(u"\u001A")) {
            one = c.vietnamese ? vietnameseDecomposed(c, ch) : QByteArray();
            if (one.isEmpty()) {
                one = "?";
                if (lost)
                    *lost = true;
            }
        }
        out += one;
        i += n;
    }
    return out;
}

QString FromRegisterBytes(QByteArrayView bytes)
{
    Converter& c = converter();
    QString text = c.decoder.decode(bytes);
    if (c.vietnamese)
        text = text.normalized(QString::NormalizationForm_C);
    return text;
}

void BeginLostTextWatch()
{
    lostTextWatch() = {};
}

void NoteLostText(const QString& record, const QString& text)
{
    LostTextWatch& w = lostTextWatch();
    if (!w.seen.contains(record)) {
        w.seen.insert(record);
        w.records << (text.isEmpty() ? record : record + " " + text);
    }
}

QStringList TakeLostTextRecords()
{
    QStringList records = std::move(lostTextWatch().records);
    lostTextWatch() = {};
    return records;
}

QString RegisterFFText()
{
    return converter().ffText;
}

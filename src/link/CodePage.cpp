#include "link/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {

int windowsCodePage(const QLocale& locale)
{
    const QLocale::Script script = locale.script();
    switch (locale.language()) {
    case QLocale::Chinese: {
        const QLocale::Territory t = locale.territory();
        if (script == QLocale::TraditionalHanScript || t == QLocale::Taiwan || t == QLocale::HongKong
            || t == QLocale::Macao)
            return 950;
        return 936;
    }
    case QLocale::Japanese:
        return 932;
    case QLocale::Korean:
        return 949;
    case QLocale::Thai:
        return 874;
    case QLocale::Vietnamese:
        return 1258;
    case QLocale::Arabic:
    case QLocale::Persian:
    case QLocale::Urdu:
        return 1256;
    case QLocale::Hebrew:
        return 1255;
    case QLocale::Greek:
        return 1253;
    case QLocale::Turkish:
        return 1254;
    case QLocale::Azerbaijani:
    case QLocale::Uzbek:
        return script == QLocale::CyrillicScript ? 1251 : 1254;
    case QLocale::Russian:
    case QLocale::Ukrainian:
    case QLocale::Belarusian:
    case QLocale::Bulgarian:
    case QLocale::Macedonian:
    case QLocale::Kazakh:
    case QLocale::Kyrgyz:
    case QLocale::Tajik:
    case QLocale::Mongolian:
    case QLocale::Tatar:
    case QLocale::Bashkir:
    case QLocale::Chechen:
    case QLocale::Ossetic:
        return 1251;
    case QLocale::Serbian:
    case QLocale::Bosnian:
        return script == QLocale::LatinScript ? 1250 : 1251;
    case QLocale::Polish:
    case QLocale::Czech:
    case QLocale::Slovak:
    case QLocale::Hungarian:
    case QLocale::Slovenian:
    case QLocale::Croatian:
    case QLocale::Romanian:
    case QLocale::Albanian:
        return 1250;
    case QLocale::Lithuanian:
    case QLocale::Latvian:
    case QLocale::Estonian:
        return 1257;
    default:
        return 1252;
    }
}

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
};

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
    return c;
}

QString& chosenName()
{
    static QString name;
    return name;
}

Converter& converter()
{
    static Converter c = makeConverter(chosenName().isEmpty() ? CodePageForLocale(QLocale::system()) : chosenName());
    return c;
}

} // namespace

QString CodePageForLocale(const QLocale& locale)
{
    return "windows-" + QString::number(windowsCodePage(locale));
}

void SetRegisterCodePage(const QString& name)
{
    chosenName() = name;
    converter() = makeConverter(name.isEmpty() ? CodePageForLocale(QLocale::system()) : name);
}

QString RegisterCodePage()
{
    return converter().name;
}

QByteArray ToRegisterBytes(QStringView text)
{
    Converter& c = converter();
    QByteArray bytes = c.encoder.encode(text);
    // Windows writes '?' for a character its code page lacks; the converter
    // library writes its substitute, which a register prints as junk and which
    // may take two bytes of a field. Only then go character by character.
    if (c.substitute.isEmpty() || !bytes.contains(c.substitute))
        return bytes;
    QByteArray out;
    out.reserve(bytes.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype n =
            (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) ? 2 : 1;
        const QStringView ch = text.mid(i, n);
        const QByteArray one = c.encoder.encode(ch);
        // The control character 0x1A maps to itself.
        out += (one == c.substitute && ch != QStringView(u"\u001A")) ? QByteArray(1, '?') : one;
        i += n;
    }
    return out;
}

QString FromRegisterBytes(QByteArrayView bytes)
{
    return converter().decoder.decode(bytes);
}

QString RegisterFFText()
{
    return converter().ffText;
}

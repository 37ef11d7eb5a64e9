/*
 * Maps locales, interface languages and written names to Windows code page numbers, and those
 * numbers to names and labels. One table, kKnown, decides which pages count as known: the list,
 * the script messages and the check on a written name all read it. The locale and language
 * mappings are separate switches whose results are all in that table, with 0 meaning no answer,
 * and FirstCodePage tries the first before the second.
 */
#include "core/CodePages.h"

#include "core/Globals.h"
#include "core/Messages.h"

namespace {

struct Known {
    int codePage;
    int scriptMessage;
};

// A page added here is at once listed and accepted by name. Keep the rows in ascending order,
// since KnownCodePages hands them out as they stand.
const Known kKnown[] = {
    {874, 112010},  {932, 112011},  {936, 112012},  {949, 112013},  {950, 112014},
    {1250, 112015}, {1251, 112016}, {1252, 112017}, {1253, 112018}, {1254, 112019},
    {1255, 112020}, {1256, 112021}, {1257, 112022}, {1258, 112023},
};

} // namespace

const QVector<int>& KnownCodePages()
{
    // Built at the first call and kept, so the returned reference stays valid.
    static const QVector<int> pages = [] {
        QVector<int> out;
        for (const Known& k : kKnown)
            out << k.codePage;
        return out;
    }();
    return pages;
}

int CodePageScriptMessage(int codePage)
{
    for (const Known& k : kKnown) {
        if (k.codePage == codePage)
            return k.scriptMessage;
    }
    return 0;
}

int LocaleCodePage(const QLocale& locale)
{
    const QLocale::Script script = locale.script();
    switch (locale.language()) {
    case QLocale::Chinese: {
        const QLocale::Territory t = locale.territory();
        // Script or territory alone is enough: zh_Hant with another territory gives 950 as zh_TW
        // does.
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
        // Written in two scripts, so the language alone does not settle it: uz_Cyrl gives 1251,
        // uz_Latn 1254.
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
        return 0;
    }
}

int LanguageCodePage(int lang)
{
    switch (lang) {
    case LANG_SIMPLIFIED: return 936;
    case LANG_TRADITIONAL: return 950;
    case LANG_ENGLISH: return 1252;
    case LANG_VIETNAM: return 1258;
    case LANG_FARSI: return 1256;
    case LANG_FRENCH: return 1252;
    case LANG_THAILAND: return 874;
    default: return 0;
    }
}

int FirstCodePage(const QLocale& system, int lang)
{
    const int cp = LocaleCodePage(system);
    // A Japanese system with the English interface gives 932; the C locale with the same interface
    // gives 0 first and so 1252.
    return cp ? cp : LanguageCodePage(lang);
}

int CodePageNamed(const QString& name)
{
    QString n = name.trimmed().toLower();
    if (n == "gbk")
        return 936;
    if (n == "big5")
        return 950;
    // "windows-874" and "cp874" both leave "874" for the number test below.
    if (n.startsWith("windows-"))
        n = n.mid(8);
    else if (n.startsWith("cp"))
        n = n.mid(2);
    bool number = false;
    const int cp = n.toInt(&number);
    // Only digits: "+936" or " 936" inside a name is no name of it.
    if (!number || n.isEmpty() || !n.front().isDigit())
        return 0;
    // A number is not enough: "65001" parses but is not in the table, so it gives 0.
    return KnownCodePages().contains(cp) ? cp : 0;
}

QString CodePageName(int codePage)
{
    return "windows-" + QString::number(codePage);
}

QString CodePageLabel(int codePage)
{
    return QString("%1 – %2").arg(codePage).arg(AppMessage(CodePageScriptMessage(codePage)));
}

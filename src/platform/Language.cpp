/*
 * Swaps the Qt translators installed in the application for those of one interface language and
 * sets the layout direction along with them.
 */
#include "platform/Language.h"

#include "core/Globals.h"
#include "core/Regional.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>
#include <vector>

QLocale InterfaceLocale(int lang)
{
    return LanguageLocale(lang);
}

namespace {

std::vector<std::unique_ptr<QTranslator>>& installed()
{
    // installTranslator takes no ownership, so this list keeps the translators alive for as long
    // as they are installed.
    static std::vector<std::unique_ptr<QTranslator>> t;
    return t;
}

} // namespace

bool InstallQtTranslations(int lang)
{
    for (auto& t : installed())
        QCoreApplication::removeTranslator(t.get());
    installed().clear();
    // Set before the switch, because the default case returns early and must still turn the
    // windows back to left to right after Farsi.
    QGuiApplication::setLayoutDirection(lang == LANG_FARSI ? Qt::RightToLeft : Qt::LeftToRight);

    // Qt's texts come in two files, its base and its serial port; the
    // program's own file holds both where the system has neither.
    QStringList files;
    QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    switch (lang) {
    case LANG_SIMPLIFIED: files = {"qtbase_zh_CN", "qtserialport_zh_CN"}; break;
    case LANG_TRADITIONAL: files = {"qtbase_zh_TW"}; break;
    case LANG_FARSI: files = {"qtbase_fa"}; break;
    case LANG_FRENCH: files = {"qtbase_fr"}; break;
    case LANG_VIETNAM: files = {"qev_vi"}; folder = ":/i18n"; break;
    case LANG_THAILAND: files = {"qev_th"}; folder = ":/i18n"; break;
    default: return true;  // Qt's own texts are English
    }
    bool all = true;
    for (const QString& file : files) {
        auto t = std::make_unique<QTranslator>();
        // A missing file does not stop the loop: without qtserialport_zh_CN, qtbase_zh_CN stays
        // installed and the result is false.
        if (!t->load(file, folder)) {
            all = false;
            continue;
        }
        QCoreApplication::installTranslator(t.get());
        installed().push_back(std::move(t));
    }
    return all;
}

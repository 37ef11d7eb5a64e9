#include "platform/Language.h"

#include "core/Globals.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

QLocale InterfaceLocale(int lang)
{
    switch (lang) {
    case LANG_SIMPLIFIED: return QLocale(QLocale::Chinese, QLocale::SimplifiedHanScript, QLocale::China);
    case LANG_TRADITIONAL: return QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
    case LANG_VIETNAM: return QLocale(QLocale::Vietnamese, QLocale::Vietnam);
    case LANG_FARSI: return QLocale(QLocale::Persian, QLocale::Iran);
    case LANG_FRENCH: return QLocale(QLocale::French, QLocale::France);
    case LANG_THAILAND: return QLocale(QLocale::Thai, QLocale::Thailand);
    default: return QLocale(QLocale::English, QLocale::UnitedStates);
    }
}

namespace {

std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> t;
    return t;
}

} // namespace

bool InstallQtTranslations(int lang)
{
    if (installed()) {
        QCoreApplication::removeTranslator(installed().get());
        installed().reset();
    }
    QGuiApplication::setLayoutDirection(lang == LANG_FARSI ? Qt::RightToLeft : Qt::LeftToRight);

    QString file;
    QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    switch (lang) {
    case LANG_SIMPLIFIED: file = "qtbase_zh_CN"; break;
    case LANG_TRADITIONAL: file = "qtbase_zh_TW"; break;
    case LANG_FARSI: file = "qtbase_fa"; break;
    case LANG_FRENCH: file = "qtbase_fr"; break;
    case LANG_VIETNAM: file = "qev_vi"; folder = ":/i18n"; break;
    case LANG_THAILAND: file = "qev_th"; folder = ":/i18n"; break;
    default: return true;  // Qt's own texts are English
    }
    auto t = std::make_unique<QTranslator>();
    if (!t->load(file, folder))
        return false;
    QCoreApplication::installTranslator(t.get());
    installed() = std::move(t);
    return true;
}

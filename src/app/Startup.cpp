#include "app/Startup.h"

#include "app/frmLogin.h"
#include "app/frmMain.h"
#include "core/DbFiles.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "link/CodePage.h"
#include "platform/Language.h"
#include "platform/MsgBox.h"

namespace {
void startupFailed(const QevError& e)
{
    LogError("Main", e);
    MsgBox::Critical(nullptr, "Data file path is failed, please check file install path!", "Error Message");
}
} // namespace

void ApplyLanguage(int lang)
{
    if (!InstallQtTranslations(lang))
        LogError("ApplyLanguage", QevError(53, "No translation of Qt's own texts for language " + QString::number(lang)));
    // Where the locale names no code page of its own, the language decides.
    SetRegisterCodePage(QString());
}

frmMain* Main(const std::function<void(frmLogin&)>& runLogin)
{
    try {
        OpenProgramDatabase("qev.db");
        LoadStartupSettings();
        ApplyLanguage(gLang);
        if (gLoginMode == 2) {
            ApplyOemSettings();
        } else {
            frmLogin login;
            if (runLogin)
                runLogin(login);
            else
                login.exec();
            if (!login.LoginSucceeded)
                return nullptr;
            ApplyLanguage(gLang);
        }
    } catch (const QevError& e) {
        startupFailed(e);
        return nullptr;
    }

    auto* main = new frmMain;
    main->setAttribute(Qt::WA_DeleteOnClose, false);
    main->showMaximized();
    main->SetPanelText(2, CommStatusText());
    main->SetPanelText(3, gDbFileName);
    main->SetAboutVisible(gLoginMode == 2);
    return main;
}

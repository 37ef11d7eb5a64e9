#include "app/Startup.h"

#include "app/frmLogin.h"
#include "app/frmMain.h"
#include "core/DbFiles.h"
#include "core/DbUpgrade.h"
#include "core/Messages.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Settings.h"
#include "link/CodePage.h"
#include "platform/Language.h"
#include "platform/MsgBox.h"

namespace {
// `reason`: why, read before the file was closed; empty while it is still
// open.
void startupFailed(const QevError& e, QString reason = QString())
{
    LogError("Main", e);
    QString text = "Data file path is failed, please check file install path!";
    // The path is fine when a value in the file is not: say which one.
    if (dynamic_cast<const UnusableValue*>(&e) || dynamic_cast<const DatabaseRefused*>(&e))
        text += "\n" + (reason.isEmpty() ? RefusalReason(gDbPath, e) : reason);
    MsgBox::Critical(nullptr, text, "Error Message");
}

// The shop's file is never changed by a program that cannot read it right.
bool openDatabase()
{
    QString reason;
    try {
        OpenProgramDatabase("qev.db", &reason);
        return true;
    } catch (const db::NewerFileError& e) {
        LogError("Main", e);
        MsgBox::Critical(nullptr, AppMessage(MSG_DATABASE_NEWER), "Error Message");
    } catch (const db::UpgradeError& e) {
        LogError("Main", e);
        MsgBox::Critical(nullptr, AppMessage(MSG_DATABASE_UPGRADE_FAILED), "Error Message");
    } catch (const QevError& e) {
        startupFailed(e, reason);
    }
    return false;
}
} // namespace

void ApplyLanguage(int lang)
{
    if (!InstallQtTranslations(lang))
        LogError("ApplyLanguage", QevError(53, "No translation of Qt's own texts for language " + QString::number(lang)));
}

frmMain* Main(const std::function<void(frmLogin&)>& runLogin)
{
    if (!openDatabase())
        return nullptr;
    try {
        LoadStartupSettings();
        ApplyLanguage(gLang);
        const QString refused = UseCodePageVariable(qEnvironmentVariable(kCodePageVariable));
        if (!refused.isEmpty())
            MsgBox::Warning(nullptr, refused, GetMessage(MSG_BOX_TITLE));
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
        // A new file takes the first login's language where the locale
        // names no code page (an OEM start: the language read above).
        const QString notice = ApplyRegisterCodePage(QLocale::system(), gLang);
        if (!notice.isEmpty())
            MsgBox::Warning(nullptr, notice, GetMessage(MSG_BOX_TITLE));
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

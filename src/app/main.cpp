/*
 * Sets up the application object, style, fonts, handlers and windows before Main() makes the main
 * window, then runs the event loop.
 */
#include "app/Startup.h"
#include "app/Windows.h"
#include "app/frmMain.h"
#include "platform/AppStyle.h"
#include "platform/DesktopOpener.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"
#include "widgets/WindowBehaviour.h"

#include <QApplication>
#include <memory>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    InstallAppStyle(app);
    app.setApplicationName("qev");
    RegisterFontSubstitutions();
    ApplyDesignFont(app);
    InstallNotifyHandler();
    InstallDesktopOpener();
    InstallWindowBehaviour();
    RegisterAllWindows();
    // Declared after app, so the window is destroyed while the QApplication still exists.
    std::unique_ptr<frmMain> window(Main());
    if (!window)
        return 0;
    return app.exec();
}

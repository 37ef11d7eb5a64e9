/*
 * Fills the window registry with an opener for each name, so that menus and toolbar can open a
 * window without knowing its class. An opener made by the template builds its window when called,
 * runs it modally and destroys it on return. Registration has to come before the main window is
 * constructed, because that is when its entries are enabled or disabled by looking up their
 * targets.
 */
#include "app/Windows.h"

#include "app/DbFileWindows.h"
#include "app/frmAbout.h"
#include "app/frmCommSet.h"
#include "app/frmModifyLoginPasswd.h"
#include "items/frmCashierStruct.h"
#include "items/frmDepart.h"
#include "items/frmDownLoad.h"
#include "items/frmImport.h"
#include "items/frmPLU.h"
#include "keyboards/frmDefineKey.h"
#include "offers/frmBundle.h"
#include "offers/frmFlashCash.h"
#include "offers/frmMember.h"
#include "offers/frmPromotion.h"
#include "platform/WindowRegistry.h"
#include "parameters/frmPara.h"
#include "reports/frmFiscal.h"
#include "reports/frmMemberRpt.h"
#include "reports/frmReports.h"
#include "sales/frmListReports.h"
#include "sales/frmSaleData.h"

#include <QWidget>

namespace {
// Window must have a constructor taking a parent widget and an exec(). The type is fixed at
// compile time, so the lambda needs no captures.
template <class Window>
void registerDialog(const char* name)
{
    WindowRegistry::Register(name, [](QWidget* parent) {
        // A local object: each opening runs the constructor afresh, and nothing typed into the
        // window outlives exec(). The dialog's result is not passed on.
        Window w(parent);
        w.exec();
    });
}
} // namespace

void RegisterAllWindows()
{
    // The strings must equal the targets in frmMain's menu and tool tables letter for letter; an
    // entry whose target is not found stays disabled.
    registerDialog<frmSelectDb>("frmSelectDb");
    registerDialog<frmBackupDb>("frmBackupDb");
    registerDialog<frmCommSet>("frmCommSet");
    registerDialog<frmAbout>("frmAbout");
    registerDialog<frmModifyLoginPasswd>("frmModifyLoginPasswd");
    registerDialog<frmCashierStruct>("frmCashierStruct");
    registerDialog<frmDepart>("frmDepart");
    registerDialog<frmDownLoad>("frmDownLoad");
    registerDialog<frmPLU>("frmPLU");
    registerDialog<frmImport>("frmImport");
    registerDialog<frmPara>("frmPara");
    registerDialog<frmKeyboardType>("frmKeyboardType");
    // A routine rather than a dialog class, so it is registered directly instead of through the
    // template.
    WindowRegistry::Register("ShowKeyDefineForm", [](QWidget* parent) { ShowKeyDefineForm(parent); });
    registerDialog<frmMember>("frmMember");
    registerDialog<frmPromotion>("frmPromotion");
    registerDialog<frmBundle>("frmBundle");
    registerDialog<frmFlashCash>("frmFlashCash");
    registerDialog<frmFiscal>("frmFiscal");
    registerDialog<frmMemberRpt>("frmMemberRpt");
    registerDialog<frmRpt1>("frmRpt1");
    registerDialog<frmRpt4>("frmRpt4");
    registerDialog<frmRpt5>("frmRpt5");
    // No menu entry opens the department report; it is registered all the same.
    registerDialog<frmRpt8>("frmRpt8");
    registerDialog<frmRpt9>("frmRpt9");
    registerDialog<frmRpt10>("frmRpt10");
    registerDialog<frmRpt11>("frmRpt11");
    registerDialog<frmRpt12>("frmRpt12");
    registerDialog<frmSaleData>("frmSaleData");
    registerDialog<frmRpt6>("frmRpt6");
    registerDialog<frmRpt7>("frmRpt7");
    registerDialog<frmRpt2>("frmRpt2");
    registerDialog<frmRpt3>("frmRpt3");
}

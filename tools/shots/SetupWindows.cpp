// The key layout windows, their key editors and the parameter window's
// pages, as PNG files in several languages.
#include "SetupWindows.h"

#include "core/Database.h"
#include "core/Globals.h"
#include "keyboards/KeySheets.h"
#include "keyboards/frmDefineKey.h"
#include "keyboards/frmDefineKey_S.h"
#include "keyboards/ucKey.h"
#include "parameters/frmPara.h"

#include <QApplication>
#include <QDir>
#include <QTabWidget>

namespace {

// Pictures the key layout windows, their editors and the parameter pages in four languages. The
// hotkey table is refilled first so the keys have something to show, and every window is built
// anew after the language global changes. Each one is shown, given a turn of the event loop to lay
// itself out, and then grabbed.
void save(QWidget& w, const QString& path)
{
    w.show();
    QApplication::processEvents();
    w.grab().save(path);
}

} // namespace

void ShootSetupWindows(const QString& out)
{
    const QDir dir(out);
    const int lang0 = gLang;
    const int ver0 = gVer;
    // A PLU key, a department key and two function keys.
    db::Exec("DELETE FROM hotkey");
    // Keys 5 and 111 are the ones whose editors are opened below, one with a PLU row and one with
    // a function row.
    db::Exec("INSERT INTO hotkey VALUES (5, 0, 564, 'P'), (40, 1164413, 591751049, 'P'), (111, 151, 0, 'F'), "
             "(145, 147, 0, 'F')");
    gVer = 322;
    for (int lang : {1, 3, 5, 7}) {
        gLang = lang;
        for (KeySheetId id : {KeySheetId::Key39, KeySheetId::Key48, KeySheetId::Key59, KeySheetId::Key93}) {
            const KeySheet& sheet = Sheet(id);
            frmDefineKey w(id);
            save(w, dir.filePath(QString("%1_%2.png").arg(sheet.layoutWindow).arg(lang)));
            {
                frmDefineKey_S e(sheet, w.grid(), w.grid()->GetButtonByTag(5), &w);
                save(e, dir.filePath(QString("%1_%2.png").arg(sheet.editor).arg(lang)));
            }
            {
                frmDefineKey_S f(sheet, w.grid(), w.grid()->GetButtonByTag(111), &w);
                save(f, dir.filePath(QString("%1_F_%2.png").arg(sheet.editor).arg(lang)));
            }
        }
        frmKeyboardType k;
        save(k, dir.filePath(QString("frmKeyboardType_%1.png").arg(lang)));
        frmPara p;
        p.show();
        for (int page = 0; page < p.SSTab1->count(); ++page) {
            p.SSTab1->setCurrentIndex(page);
            save(p, dir.filePath(QString("para_lang%1_page%2.png").arg(lang).arg(page)));
        }
    }
    // Puts the caller's language and version back; the hotkey rows stay replaced.
    gLang = lang0;
    gVer = ver0;
}

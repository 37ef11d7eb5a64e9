// The key grids, the key editor, the layout windows with their transfers
// against the simulated register, the dispatch and the keyboard kind window.

#include "core/Database.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "keyboards/KeyDefinitions.h"
#include "keyboards/frmDefineKey.h"
#include "keyboards/frmDefineKey_S.h"
#include "keyboards/ucKey.h"
#include "link/BlockCodes.h"
#include "link/LinkBench.h"
#include "link/Records.h"
#include "platform/FormFont.h"
#include "support/MsgRecorder.h"
#include "support/TestEnv.h"
#include "support/WindowDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

class TstKeyWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void screenshots();
};

void TstKeyWindows::initTestCase()
{
    RegisterFontSubstitutions();
    ApplyDesignFont(*qApp);
}

// Set QEV_KEY_SHOTS to a folder to look at every sheet and the editor.
void TstKeyWindows::screenshots()
{
    const QString folder = qEnvironmentVariable("QEV_KEY_SHOTS");
    if (folder.isEmpty())
        QSKIP("QEV_KEY_SHOTS not set");
    TestEnv env;
    db::Exec("INSERT INTO hotkey VALUES (5, 0, 564, 'P'), (40, 1164413, 591751049, 'P'), (111, 151, 0, 'F'), "
             "(145, 147, 0, 'F')");
    for (int lang : {1, 3, 7}) {
        gLang = lang;
        for (KeySheetId id : {KeySheetId::Key39, KeySheetId::Key48, KeySheetId::Key59, KeySheetId::Key93}) {
            frmDefineKey w(id);
            w.show();
            QTest::qWait(20);
            w.grab().save(QDir(folder).filePath(QString("%1_%2.png").arg(Sheet(id).layoutWindow).arg(lang)));
            frmDefineKey_S e(Sheet(id), w.grid(), w.grid()->GetButtonByTag(5), &w);
            e.show();
            QTest::qWait(20);
            e.grab().save(QDir(folder).filePath(QString("%1_%2.png").arg(Sheet(id).editor).arg(lang)));
            e.close();
        }
        frmKeyboardType k;
        k.show();
        QTest::qWait(20);
        k.grab().save(QDir(folder).filePath(QString("frmKeyboardType_%1.png").arg(lang)));
    }
}

QTEST_MAIN(TstKeyWindows)
#include "tst_keywindows.moc"

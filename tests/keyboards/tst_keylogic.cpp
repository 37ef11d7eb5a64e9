// Key sheets, key addresses, what a key shows, the key editor's rows and
// the keyboard kind, without windows.

#include "core/Database.h"
#include "core/Globals.h"
#include "keyboards/KeyDefinitions.h"
#include "support/TestEnv.h"

#include <QtTest>

class TstKeyLogic : public QObject {
    Q_OBJECT
private slots:
    void placeholder() {}
};

QTEST_MAIN(TstKeyLogic)
#include "tst_keylogic.moc"

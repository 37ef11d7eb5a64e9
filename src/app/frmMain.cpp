/*
 * Builds the main window from static tables and opens the program's other windows by name. Table
 * rows become actions that carry a target; a click passes it to open, which runs the InitData
 * routine or looks up an opener in the window registry. Rows with a caption are also kept in
 * mEntries, the list that enabling and retranslation both walk. Settings and serial events arrive
 * as signals and end up in the status panels. Menus must be built before captions are refreshed,
 * because that step indexes the language actions directly.
 */
#include "app/frmMain.h"

#include "app/Startup.h"

#include "core/DbFiles.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "link/CodePage.h"
#include "link/Comm.h"
#include "platform/FormFont.h"
#include "platform/Language.h"
#include "platform/MsgBox.h"
#include "platform/WindowRegistry.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

namespace {

// The menu tree; parent empty = the menu bar. msg 0 marks a separator; a
// target names the window (or routine) the entry opens.
struct MenuDef {
    // Becomes the action's object name, and is what the rows below use as their parent.
    const char* name;
    // Must name a row further up that became a menu.
    const char* parent;
    int msg;
    // Empty in a row with a caption makes that row a menu instead of an entry.
    const char* target;
};

// Order matters: buildMenus goes through the rows once and finds parents among the menus made so
// far. mnuRpt10, for example, needs mnuRpt1 above it. An entry with an unknown parent would land
// on the menu bar, and a separator would have no menu to go into.
const MenuDef kMenus[] = {
    {"mnuM1", "", 110010, ""},
    {"mnuSysPara", "mnuM1", 110011, "frmPara"},
    {"mnuKey", "mnuM1", 110012, "ShowKeyDefineForm"},
    {"mnuSp3", "mnuM1", 0, ""},
    {"mnuSeller", "mnuM1", 110013, "frmCashierStruct"},
    {"mnuDept", "mnuM1", 110014, "frmDepart"},
    {"mnuBmpDownload", "mnuM1", 110015, "frmDownLoad"},
    {"mnuM2", "", 110020, ""},
    {"mnuSetPLU", "mnuM2", 110021, "frmPLU"},
    {"mnuImport", "mnuM2", 110022, "frmImport"},
    {"mnuSaleData", "", 110030, ""},
    {"mnuSaleDataView", "mnuSaleData", 110031, "frmSaleData"},
    {"mnuCash", "mnuSaleData", 111547, "frmFlashCash"},
    {"mnuReport", "", 110040, ""},
    {"mnuRpt1", "mnuReport", 110041, ""},
    {"mnuRpt10", "mnuRpt1", 110044, "frmRpt1"},
    {"mnuRpt101", "mnuRpt1", 111437, "frmRpt11"},
    {"mnuRpt102", "mnuRpt1", 111438, "frmRpt12"},
    {"mnuRpt11", "mnuRpt1", 110045, "frmRpt2"},
    {"mnuRpt12", "mnuRpt1", 110046, "frmRpt3"},
    {"mnuRpt17", "mnuRpt1", 111630, "frmRpt10"},
    {"mnuRpt13", "mnuRpt1", 110047, "frmRpt4"},
    {"mnuRpt14", "mnuRpt1", 110048, "frmRpt5"},
    {"mnuRpt16", "mnuRpt1", 111622, "frmRpt9"},
    {"mnuRpt3", "mnuReport", 110042, "frmRpt7"},
    {"mnuRpt4", "mnuReport", 110043, "frmRpt6"},
    {"mnuBundle", "", 111316, ""},
    {"mnuBundleInfo", "mnuBundle", 111351, "frmBundle"},
    {"mnuMember", "", 111242, ""},
    {"mnuMemberInfo", "mnuMember", 111243, "frmMember"},
    {"mnuMemberRpt", "mnuMember", 111244, "frmMemberRpt"},
    {"mnuFiscal", "", 111359, ""},
    {"mnuFiscalData", "mnuFiscal", 111360, "frmFiscal"},
    {"mnuPromotion", "", 111491, "frmPromotion"},
    {"mnuSystem", "", 110050, ""},
    {"mnuLanguage", "mnuSystem", 110051, ""},
    {"mnuKeyboard", "mnuSystem", 111468, "frmKeyboardType"},
    {"mnusp99", "mnuSystem", 0, ""},
    {"mnuDbBackup", "mnuSystem", 110052, "frmBackupDb"},
    {"mnuSelectDb", "mnuSystem", 110053, "frmSelectDb"},
    {"mnuInitData", "mnuSystem", 111595, "InitData"},
    {"mnuSP5", "mnuSystem", 0, ""},
    {"mnuComm", "mnuSystem", 111306, "frmCommSet"},
    {"mnuChangePassword", "mnuSystem", 111585, "frmModifyLoginPasswd"},
    {"mnuAbout", "", 110060, "frmAbout"},
};

// Entries of the language submenu, language 1..7 in order.
const char* const kLanguageEntries[] = {"mnuSimplified", "mnuTraditional", "mnuEnglish", "mnuVietnam",
                                        "mnuFarsi",      "mnuFrench",      "mnuThailand"};

// One toolbar button. The key becomes its object name, and the key "exit" closes the window
// instead of opening a target.
struct ToolDef {
    const char* key;
    int msg;
    const char* target;
    QColor colour;
    QChar glyph;
};

const ToolDef kTools[] = {
    {"sys", 110011, "frmPara", QColor(0x3b, 0x6e, 0xa5), QChar(0x2699)},
    {"cashier", 110013, "frmCashierStruct", QColor(0x4a, 0x8f, 0x3c), QChar(0x263A)},
    {"depa", 110014, "frmDepart", QColor(0x8a, 0x5a, 0x2b), QChar(0x2637)},
    {"hotkey", 110012, "ShowKeyDefineForm", QColor(0x6a, 0x4c, 0x9c), QChar(0x2328)},
    {"plu", 110021, "frmPLU", QColor(0xc0, 0x7a, 0x12), QChar(0x2630)},
    {"download", 110015, "frmDownLoad", QColor(0x1f, 0x8a, 0x8a), QChar(0x2B07)},
    {"saledata", 110031, "frmSaleData", QColor(0xb0, 0x3a, 0x2e), QChar(0x2211)},
    {"member", 111243, "frmMember", QColor(0x2e, 0x7d, 0x5b), QChar(0x2605)},
    {"exit", 110070, "", QColor(0x70, 0x70, 0x70), QChar(0x2716)},
};

// Toolbar pictures are drawn, not shipped.
QIcon toolIcon(const QColor& colour, QChar glyph)
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(colour.darker(130));
    // The square runs from 1.5 to 30.5, so the outline, half a pixel wide on either side, stays
    // inside the 32-pixel picture.
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    QFont f("DejaVu Sans");
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(pm.rect(), Qt::AlignCenter, QString(glyph));
    return QIcon(pm);
}

// The decorative background: a calm gradient with a stylised register.
class Background : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, width(), height());
        g.setColorAt(0, QColor(0xe8, 0xf0, 0xf8));
        g.setColorAt(1, QColor(0xb8, 0xcc, 0xe0));
        p.fillRect(rect(), g);
        // The register is drawn in units of an 800 by 600 area. Taking the smaller ratio keeps it
        // whole and undistorted: a 1600 by 900 window gives min(2, 1.5) = 1.5.
        const double s = std::min(width() / 800.0, height() / 600.0);
        // Moving the origin to the centre comes before scaling, so the offset is in widget pixels;
        // after the scale it would be multiplied by s as well.
        p.translate(width() / 2.0, height() / 2.0);
        p.scale(s, s);
        p.setPen(QPen(QColor(0x5a, 0x78, 0x98, 90), 4));
        p.setBrush(QColor(255, 255, 255, 60));
        p.drawRoundedRect(QRectF(-180, -40, 360, 170), 18, 18);  // body
        p.drawRoundedRect(QRectF(-150, -150, 200, 90), 10, 10);  // display
        // Keys are 38 wide at steps of 50. The last column ends at -150 + 250 + 38 = 138 and the
        // last row at -10 + 80 + 28 = 98, both inside the body, which ends at 180 and 130.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 6; ++c)
                p.drawRoundedRect(QRectF(-150 + c * 50, -10 + r * 40, 38, 28), 5, 5);
        p.drawRect(QRectF(80, -120, 70, 80));  // receipt
    }
};

} // namespace

frmMain::frmMain(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName("frmMain");
    auto* image = new Background(this);
    image->setObjectName("Image1");
    setCentralWidget(image);
    buildMenus();
    buildToolbar();
    buildStatusBar();
    // Needs mEntries complete, so it follows both the menus and the toolbar.
    UpdateEntries();

    // Passing this as the context object ends the connection when the window is destroyed, so the
    // lambda cannot run on a dead window.
    connect(SettingsEvents::instance(), &SettingsEvents::commSettingsChanged, this,
            [this](const QString& text) { SetPanelText(2, text); });
    connect(SettingsEvents::instance(), &SettingsEvents::databaseChanged, this, [this](const QString& name) {
        SetPanelText(3, name);
        // The register's code page is the open file's.
        try {
            const QString notice = ApplyRegisterCodePage(QLocale::system(), gLang);
            if (!notice.isEmpty())
                MsgBox::Warning(this, notice, GetMessage(MSG_BOX_TITLE));
        } catch (const QevError& e) {
            // Only logged: the switch of database has already happened, and the panel already
            // shows the new name.
            LogError("frmMain_databaseChanged", e);
        }
    });
    connect(CommEvents::instance(), &CommEvents::commEvent, this, &frmMain::ShowCommEvent);

    SetFormFont(this);
    // Languages count from 1 and the actions from 0. The test keeps a value outside 1 to 7 from
    // indexing past the list; no entry is then marked.
    if (gLang >= 1 && gLang <= 7)
        mLanguageActions[gLang - 1]->setChecked(true);
    RefreshCaptions();
    resize(1024, 700);
}

void frmMain::buildMenus()
{
    QHash<QString, QMenu*> menus;
    for (const MenuDef& def : kMenus) {
        const QString name = def.name;
        // value() gives a null pointer for a name it does not hold, and the code below takes that
        // to mean the menu bar.
        QMenu* parentMenu = menus.value(def.parent);
        // A caption without a target makes a menu, as mnuRpt1 does. mnuPromotion has no parent but
        // has a target, so it becomes a plain entry directly on the menu bar.
        const bool isMenu = def.msg != 0 && QString(def.target).isEmpty() && name != "mnuInitData";
        QAction* action = nullptr;
        if (def.msg == 0) {
            action = parentMenu->addSeparator();
        } else if (isMenu) {
            QMenu* menu = parentMenu ? parentMenu->addMenu(QString()) : menuBar()->addMenu(QString());
            menu->setObjectName(name);
            menus.insert(name, menu);
            // A menu's own action lets menus and plain entries share the naming and caption code
            // that follows.
            action = menu->menuAction();
        } else {
            action = parentMenu ? parentMenu->addAction(QString()) : menuBar()->addAction(QString());
            const QString target = def.target;
            connect(action, &QAction::triggered, this, [this, target] { open(target); });
        }
        action->setObjectName(name);
        // Separators stay out of mEntries, since they have no message to show as a caption.
        if (def.msg != 0)
            mEntries.push_back({action, def.msg, def.target});
        // The submenu's entries are not in kMenus. They are added in language order, so that
        // language n sits at mLanguageActions[n - 1], which SetLanguage and RefreshCaptions count
        // on.
        if (name == "mnuLanguage") {
            for (int lang = 1; lang <= 7; ++lang) {
                QAction* la = menus[name]->addAction(QString());
                la->setObjectName(kLanguageEntries[lang - 1]);
                la->setCheckable(true);
                if (lang == LANG_FRENCH)
                    la->setEnabled(false);  // French is chosen at login only
                // setChecked does not emit triggered, so changing marks here and in SetLanguage
                // cannot start this handler again.
                connect(la, &QAction::triggered, this, [this, lang, la] {
                    la->setChecked(false);  // SetLanguage decides the mark
                    SetLanguage(lang);
                });
                mLanguageActions.push_back(la);
            }
        }
    }
}

void frmMain::buildToolbar()
{
    mToolbar = addToolBar(QString());
    mToolbar->setObjectName("Toolbar1");
    mToolbar->setMovable(false);
    mToolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    mToolbar->setIconSize(QSize(32, 32));
    for (const ToolDef& def : kTools) {
        QAction* a = mToolbar->addAction(toolIcon(def.colour, def.glyph), QString());
        a->setObjectName(def.key);
        a->setData(QString(def.key));
        const QString key = def.key;
        const QString target = def.target;
        connect(a, &QAction::triggered, this, [this, key, target] {
            // close() goes through closeEvent, so the button asks the same question as closing the
            // window does.
            if (key == "exit")
                close();
            else
                open(target);
        });
        mEntries.push_back({a, def.msg, target});
    }
}

void frmMain::buildStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName("StatusBar1");
    bar->setSizeGripEnabled(false);
    // Panels are numbered from 1 but stored from 0. Panel 4 holds the long status text, so it gets
    // the larger minimum width and the only stretch factor, which gives it the spare room.
    for (int i = 1; i <= 5; ++i) {
        auto* label = new QLabel(bar);
        label->setObjectName(QString("StatusBar1_%1").arg(i));
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(i == 4 ? 260 : 110);
        bar->addPermanentWidget(label, i == 4 ? 1 : 0);
        mPanels.push_back(label);
    }
    // Panel 1 keeps the date by itself, also across midnight.
    auto* clock = new QTimer(this);
    connect(clock, &QTimer::timeout, this, &frmMain::showDate);
    // Checking once a minute means the date changes about a minute after midnight at the latest.
    clock->start(60 * 1000);
    showDate();
}

void frmMain::showDate()
{
    SetPanelText(1, InterfaceLocale(gLang).toString(QDate::currentDate(), QLocale::ShortFormat));
}

void frmMain::UpdateEntries()
{
    for (const Entry& e : mEntries) {
        // Menus and the exit button have no target, and open handles InitData itself. The registry
        // knows none of them, so a lookup would disable them.
        if (e.target.isEmpty() || e.target == "InitData")
            continue;
        e.action->setEnabled(bool(WindowRegistry::Find(e.target)));
    }
}

void frmMain::SetAboutVisible(bool visible)
{
    // The result is used without a check, so the mnuAbout row in kMenus must keep its name.
    findChild<QAction*>("mnuAbout")->setVisible(visible);
}

void frmMain::SetLanguage(int lang)
{
    // The actions are in no exclusive group, so the old mark has to be removed by hand before the
    // new one is set.
    for (QAction* a : mLanguageActions)
        a->setChecked(false);
    if (lang >= 1 && lang <= 7) {
        mLanguageActions[lang - 1]->setChecked(true);
        try {
            SaveLanguage(lang);
        } catch (const QevError& e) {
            LogError("frmMain_SetLanguage", e);
            MsgBox::Critical(this, e.description(), GetMessage(MSG_BOX_TITLE));
        }
        // Uses gLang rather than lang, as RefreshCaptions does, so that Qt's dialog texts and the
        // captions follow the same language.
        ApplyLanguage(gLang);
    }
    RefreshCaptions();
}

void frmMain::RefreshCaptions()
{
    const bool chinese = gLang == LANG_SIMPLIFIED || gLang == LANG_TRADITIONAL;
    // The two Chinese entries show Chinese names only while the interface is Chinese. The other
    // five, below, read the same in every language.
    mLanguageActions[0]->setText(chinese ? QStringLiteral("中文") : QStringLiteral("Simplified Chinese"));
    mLanguageActions[1]->setText(chinese ? QStringLiteral("繁體") : QStringLiteral("Traditional Chinese"));
    const char* const fixed[] = {"English", "Vietnamese", "Farsi", "French", "Thailand"};
    // The first two positions are taken, so fixed[0], English, goes to index 2, which is language
    // 3.
    for (int i = 0; i < 5; ++i)
        mLanguageActions[i + 2]->setText(fixed[i]);
    for (const Entry& e : mEntries) {
        QString text = GetMessage(e.msg);
        // A menu caption has no value to put in for a %1, so the marker is cut out of this one.
        if (e.action->objectName() == "mnuRpt11")
            text.remove("%1");
        e.action->setText(text);
        // Actions created by the toolbar have it as their parent, which tells them from menu
        // actions; only they get a tooltip.
        if (e.action->parent() == mToolbar)
            e.action->setToolTip(text);
    }
    setWindowTitle(GetMessage(MSG_MAIN_TITLE) + "    Version " + QString::number(gVer) + " - " + gBuildDate);
    // This panel and the date depend on the language and are written again here; panels 2, 3 and 5
    // keep what their events last set.
    SetPanelText(4, GetMessage(MSG_MAIN_STATUS));
    if (!mPanels.isEmpty())
        showDate();
}

void frmMain::SetPanelText(int panel, const QString& text)
{
    // A number without a panel is ignored, which also covers calls made before buildStatusBar has
    // run.
    if (panel >= 1 && panel <= mPanels.size())
        mPanels[panel - 1]->setText(text);
}

QString frmMain::PanelText(int panel) const
{
    if (panel >= 1 && panel <= mPanels.size())
        return mPanels[panel - 1]->text();
    return {};
}

QString frmMain::CommEventName(int code)
{
    // Codes not listed, 1005 among them, come out as "Other Error".
    switch (code) {
    case 1: return "EvSend";
    case 2: return "EvReceive";
    case 3: return "EvCTS";
    case 4: return "EvDSR";
    case 5: return "EvCD";
    case 6: return "EvRing";
    case 7: return "EvEOF";
    case 1001: return "Break Error";
    case 1002: return "CTSTO Error";
    case 1003: return "DSRTO Error";
    case 1004: return "Frame Error";
    case 1006: return "Overrun Error";
    case 1007: return "CDTO Error";
    case 1008: return "RxOver Error";
    case 1009: return "RxParity Error";
    case 1010: return "TxFull Error";
    case 1011: return "DCB Error";
    default: return "Other Error";
    }
}

void frmMain::ShowCommEvent(int code)
{
    SetPanelText(5, CommEventName(code));
}

void frmMain::open(const QString& windowName)
{
    // Must come before the lookup: no window is registered under this name, so the call would
    // otherwise return without doing anything.
    if (windowName == "InitData") {
        initData();
        return;
    }
    WindowRegistry::Opener opener = WindowRegistry::Find(windowName);
    // A name that is not registered does nothing. UpdateEntries disables such entries, so a click
    // does not normally get this far.
    if (!opener)
        return;
    // A window that fails while it loads must not take the program down.
    try {
        opener(this);
    } catch (const QevError& e) {
        LogError("frmMain_" + windowName, e);
        MsgBox::Critical(this, e.description(), GetMessage(MSG_BOX_TITLE));
    }
}

void frmMain::initData()
{
    // No is the default button, so pressing Enter by habit does not start the routine.
    if (!MsgBox::Ask(this, GetMessage(111596), GetMessage(MSG_BOX_TITLE), QMessageBox::Information, QMessageBox::No))
        return;
    try {
        // The capital letter matters: this is the routine that does the work, while the member
        // initData only asks and reports. Calling the member here would recurse.
        InitData();
    } catch (const QevError& e) {
        LogError("frmMain_mnuInitData_Click", e);
        MsgBox::Critical(this, e.description(), GetMessage(MSG_BOX_TITLE));
        // Leaves before the success message below.
        return;
    }
    MsgBox::Info(this, GetMessage(111597), GetMessage(MSG_BOX_TITLE));
}

void frmMain::closeEvent(QCloseEvent* event)
{
    const bool yes = MsgBox::Ask(this, GetMessage(MSG_EXIT_QUESTION), GetMessage(MSG_EXIT_TITLE),
                                 QMessageBox::Information, QMessageBox::Yes);
    if (!yes) {
        // An ignored close event keeps the window open and the program running.
        event->ignore();
        return;
    }
    event->accept();
    // Ends the event loop explicitly. Closing only hides the window object, because Main turned
    // WA_DeleteOnClose off for it.
    QCoreApplication::quit();
}

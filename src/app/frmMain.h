#pragma once
#include <QMainWindow>
#include <QVector>

class QAction;
class QLabel;
class QMenu;
class QToolBar;

// The program's hub: menus, toolbar, status bar and the background picture.
// Every other window is opened from here, modally.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

    void SetLanguage(int lang);
    void RefreshCaptions();
    // Writes a status-bar panel, 1..5.
    void SetPanelText(int panel, const QString& text);
    QString PanelText(int panel) const;
    // The serial port's event of the given code, shown in panel 5.
    void ShowCommEvent(int code);
    static QString CommEventName(int code);
    // The About entry: hidden after a normal start, shown after an OEM one.
    void SetAboutVisible(bool visible);
    // Enables the entries whose windows exist.
    void UpdateEntries();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusBar();
    void showDate();
    void open(const QString& windowName);
    void initData();

    struct Entry {
        QAction* action;
        int msg;
        QString target;
    };
    QVector<Entry> mEntries;
    QVector<QAction*> mLanguageActions;  // index = language - 1
    QToolBar* mToolbar = nullptr;
    QVector<QLabel*> mPanels;
};

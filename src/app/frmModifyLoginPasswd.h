/*
 * Three password boxes feed one OK handler, which accepts the dialog only after saving.
 */
#pragma once
#include <QDialog>

class QLineEdit;

// Changes the login password.
class frmModifyLoginPasswd : public QDialog {
    Q_OBJECT
public:
    explicit frmModifyLoginPasswd(QWidget* parent = nullptr);
    void cmdOK_Click();

private:
    QLineEdit* mOld;
    QLineEdit* mNew;
    QLineEdit* mNewAgain;
};

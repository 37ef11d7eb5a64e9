#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;

// Login at start-up: language, register model and password.
class frmLogin : public QDialog {
    Q_OBJECT
public:
    explicit frmLogin(QWidget* parent = nullptr);
    bool LoginSucceeded = false;

    void cmdOK_Click();

private:
    QComboBox* mLanguage;
    QComboBox* mModel;
    QLineEdit* mPassword;
};

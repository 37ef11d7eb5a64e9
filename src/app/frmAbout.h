#pragma once
#include <QDialog>

// The about box: one fixed picture.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);
};

#include "app/frmCommSet.h"

#include "core/CommRates.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "platform/MsgBox.h"

#include "ui_frmCommSet.h"
#include "widgets/FormHelper.h"

frmCommSet::frmCommSet(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::frmCommSet>())
{
    ui->setupUi(this);
    for (int i = 1; i <= 8; ++i)
        ui->cboComm->addItem(QString("COM%1").arg(i));
    for (int i = 0; i < 4; ++i)
        ui->cboRate->addItem(QString::number(IndexToRate(i)));
    // A port the list cannot show selects COM1.
    ui->cboComm->setCurrentIndex(gPort >= 1 && gPort <= 8 ? gPort - 1 : 0);
    ui->cboRate->setCurrentIndex(RateToIndex(gBaud));
    connect(ui->cmdSave, &QPushButton::clicked, this, &frmCommSet::cmdSave_Click);
    connect(ui->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    ApplyForm(this);
}

frmCommSet::~frmCommSet() = default;

void frmCommSet::cmdSave_Click()
{
    try {
        SaveCommSetting(ui->cboComm->currentIndex() + 1, IndexToRate(ui->cboRate->currentIndex()));
    } catch (const QevError& e) {
        LogError("frmCommSet_cmdSave_Click", e);
        MsgBox::Critical(this, e.description(), GetMessage(MSG_BOX_TITLE));
        return;
    }
    accept();
}

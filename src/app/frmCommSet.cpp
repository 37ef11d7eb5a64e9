#include "app/frmCommSet.h"

#include "core/CommRates.h"
#include "core/ErrorLog.h"
#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "platform/FormFont.h"
#include "platform/MsgBox.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

frmCommSet::frmCommSet(QWidget* parent)
    : QDialog(parent)
{
    setObjectName("frmCommSet");
    setWindowTitle(GetMessage(111306));
    auto* label1 = new QLabel(GetMessage(111520), this);
    label1->setObjectName("Label1");
    auto* label2 = new QLabel(GetMessage(MSG_BAUD_RATE), this);
    label2->setObjectName("Label2");
    mPort = new QComboBox(this);
    mPort->setObjectName("cboComm");
    for (int i = 1; i <= 8; ++i)
        mPort->addItem(QString("COM%1").arg(i));
    mRate = new QComboBox(this);
    mRate->setObjectName("cboRate");
    for (int i = 0; i < 4; ++i)
        mRate->addItem(QString::number(IndexToRate(i)));
    // A port the list cannot show selects COM1.
    mPort->setCurrentIndex(gPort >= 1 && gPort <= 8 ? gPort - 1 : 0);
    mRate->setCurrentIndex(RateToIndex(gBaud));

    auto* save = new QPushButton(GetMessage(MSG_SAVE), this);
    save->setObjectName("cmdSave");
    save->setDefault(true);
    auto* cancel = new QPushButton(GetMessage(MSG_CANCEL), this);
    cancel->setObjectName("cmdCancel");
    connect(save, &QPushButton::clicked, this, &frmCommSet::cmdSave_Click);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label1, 0, 0);
    grid->addWidget(mPort, 0, 1);
    grid->addWidget(label2, 1, 0);
    grid->addWidget(mRate, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    SetFormFont(this);
}

void frmCommSet::cmdSave_Click()
{
    try {
        SaveCommSetting(mPort->currentIndex() + 1, IndexToRate(mRate->currentIndex()));
    } catch (const QevError& e) {
        LogError("frmCommSet_cmdSave_Click", e);
        MsgBox::Critical(this, e.description(), GetMessage(MSG_BOX_TITLE));
        return;
    }
    accept();
}

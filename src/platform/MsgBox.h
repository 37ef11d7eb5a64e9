#pragma once
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

// Every message box of the program goes through here, so tests can answer
// them and read what was asked.
struct MsgBoxRequest {
    QString text;
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

namespace MsgBox {

QMessageBox::StandardButton Show(QWidget* parent, const MsgBoxRequest& request);

// Shorthands for the usual boxes.
void Info(QWidget* parent, const QString& text, const QString& title);
void Warning(QWidget* parent, const QString& text, const QString& title);
void Critical(QWidget* parent, const QString& text, const QString& title);
// A Yes/No question; true for Yes.
bool Ask(QWidget* parent, const QString& text, const QString& title, QMessageBox::Icon icon,
         QMessageBox::StandardButton defaultButton);

// Tests: answer boxes without showing them. Pass {} to show real boxes again.
using Responder = std::function<QMessageBox::StandardButton(const MsgBoxRequest&)>;
void SetResponder(Responder responder);

} // namespace MsgBox

// Routes notices of the logic layer to message boxes.
void InstallNotifyHandler();

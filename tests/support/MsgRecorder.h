#pragma once
#include "platform/FileDialog.h"
#include "platform/MsgBox.h"

#include <QList>
#include <QStringList>

// Answers message boxes (and file dialogs) in tests and keeps what was asked.
class MsgRecorder {
public:
    MsgRecorder()
    {
        MsgBox::SetResponder([this](const MsgBoxRequest& r) {
            asked.append(r);
            return answers.isEmpty() ? QMessageBox::Ok : answers.takeFirst();
        });
        FileDialog::SetResponder([this](const FileDialogRequest& r) {
            dialogs.append(r);
            return files.isEmpty() ? QString() : files.takeFirst();
        });
    }
    ~MsgRecorder()
    {
        MsgBox::SetResponder({});
        FileDialog::SetResponder({});
    }
    QString lastText() const { return asked.isEmpty() ? QString() : asked.last().text; }

    QList<MsgBoxRequest> asked;
    QList<QMessageBox::StandardButton> answers;  // given in order, then Ok
    QList<FileDialogRequest> dialogs;
    QStringList files;  // chosen in order, then cancel
};

#include "platform/PathBox.h"

#include "core/Globals.h"
#include "core/Regional.h"

PathBox::PathBox(QWidget* parent)
    : QLineEdit(parent)
{
    // The marks that order the shown path are no part of a typed one.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!mSetting)
            mPath = PathOfShown(text);
    });
}

void PathBox::setPath(const QString& path)
{
    mPath = path;
    mSetting = true;
    setText(ShownPath(path, gLang));
    mSetting = false;
}

#pragma once
#include <QString>
#include <stdexcept>

// An error that carries a number and a description, the way every trap of
// the program logs it.
class QevError : public std::runtime_error {
public:
    QevError(int number, const QString& description)
        : std::runtime_error(description.toStdString()), mNumber(number), mDescription(description)
    {
    }
    int number() const { return mNumber; }
    const QString& description() const { return mDescription; }
    // The text for the user where it differs from the logged description
    // (a refusal in the interface language); else the description.
    QString shownText() const { return mShown.isEmpty() ? mDescription : mShown; }
    void setShownText(const QString& text) { mShown = text; }

private:
    int mNumber;
    QString mDescription;
    QString mShown;
};

// A copy that cannot fit on the disk of `folder`: refused before anything is
// written. `what` names the copy in the logged description.
class NoSpaceError : public QevError {
public:
    NoSpaceError(const char* what, qint64 needed, qint64 available, const QString& folder)
        : QevError(61, QString("%1 needs %2 bytes; the disk of %3 has %4 bytes free.")
                           .arg(QString::fromLatin1(what))
                           .arg(needed)
                           .arg(folder)
                           .arg(available)),
          needed(needed),
          available(available),
          folder(folder)
    {
    }
    qint64 needed;
    qint64 available;
    QString folder;
};

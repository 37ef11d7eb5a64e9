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

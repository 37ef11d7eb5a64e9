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

private:
    int mNumber;
    QString mDescription;
};

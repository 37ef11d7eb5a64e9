#pragma once
#include <QString>
#include <QVector>

// What the print-range dialog hands to the preview's print button.
struct PrintChoice {
    enum Mode { Range = 0, Odd = 1, Even = 2 };
    bool cancel = true;
    int mode = Range;
    int startPage = 0;
    int endPage = 0;
};

// The pages a choice prints from a document of `pageCount` pages, in order.
QVector<int> PagesToPrint(const PrintChoice& choice, int pageCount);

// A page box's number; -1 when the text is empty or no whole number that
// fits 32 bits.
int PageNumberOf(const QString& text);

// Empty when the range can be printed; otherwise the message to show.
QString CheckPrintRange(int start, int end, int pageCount);

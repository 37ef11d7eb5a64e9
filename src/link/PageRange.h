#pragma once
#include <QString>

// The page range typed into a paged transfer window (pages counted from 1):
// the start is raised to 1 and the end lowered to the page count. `ok` is
// false for a box that holds no whole number and for an end before the
// start; the boxes then show `startText` and `endText`, and `refusal` is the
// message to show: an empty box or one without a whole number has its own.
struct PageRange {
    bool ok = false;
    int refusal = 0;  // message number while not ok
    int firstPage = 0;  // block pages, from 0
    int lastPage = 0;
    QString startText;
    QString endText;
};
PageRange CheckPageRange(const QString& startText, const QString& endText, int pageCount);
// A page caption template with every "(x)" replaced by the page shown.
QString PageCaption(const QString& templ, int pageShown);

/*
 * Reads and checks the page numbers typed for printing and turns a choice into a page list.
 */
#include "platform/PrintRange.h"

#include "core/Messages.h"

QVector<int> PagesToPrint(const PrintChoice& choice, int pageCount)
{
    QVector<int> pages;
    if (choice.cancel)
        return pages;
    switch (choice.mode) {
    case PrintChoice::Range:
        // The range is cut to the document: 0 to 9 of 5 pages gives 1 to 5, and an end before the
        // start gives none.
        for (int p = qMax(1, choice.startPage); p <= qMin(choice.endPage, pageCount); ++p)
            pages.append(p);
        break;
    case PrintChoice::Odd:
    case PrintChoice::Even:
        for (int p = choice.mode == PrintChoice::Odd ? 1 : 2; p <= pageCount; p += 2)
            pages.append(p);
        break;
    default:
        break;
    }
    return pages;
}

int PageNumberOf(const QString& text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

QString CheckPrintRange(int start, int end, int pageCount)
{
    // Tested before the order, so 9 to 2 of 5 pages gets the page-count message.
    if (start < 1 || end < 1 || start > pageCount || end > pageCount)
        return AppMessage(MSG_PAGES_FROM_TO).arg(pageCount);
    if (end < start)
        return GetMessage(MSG_END_PAGE_BEFORE_START);
    return QString();
}

/*
 * Checks the page range typed by the user, clamps it to the pages that exist and turns it into
 * block pages counted from 0; it also fills page numbers into captions.
 */
#include "link/PageRange.h"

#include "core/MsgIds.h"

namespace {
// A box's whole number, saturated far above any page count.
bool pageNumber(const QString& text, qint64* value, bool* saturated)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // Only plain digits pass, so "-1" and "2.5" count as no number.
    for (QChar c : t) {
        if (c < '0' || c > '9')
            return false;
    }
    // Leading zeros go first, so that they do not count towards the 12-digit limit.
    QString digits = t;
    while (digits.size() > 1 && digits.startsWith('0'))
        digits.remove(0, 1);
    *saturated = digits.size() > 12;
    *value = *saturated ? Q_INT64_C(1000000000000) : digits.toLongLong();
    return true;
}
} // namespace

PageRange CheckPageRange(const QString& startText, const QString& endText, int pageCount)
{
    PageRange r;
    r.startText = startText;
    r.endText = endText;
    qint64 start = 0, end = 0;
    bool startBig = false, endBig = false;
    if (!pageNumber(startText, &start, &startBig) || !pageNumber(endText, &end, &endBig)) {
        r.refusal = MSG_PAGE_NUMBERS_MISSING;
        return r;
    }
    // With 5 pages, "0" to "9" becomes block pages 0 to 4.
    const qint64 first = qMax<qint64>(start - 1, 0);
    const qint64 last = qMin<qint64>(end - 1, pageCount - 1);
    r.startText = startBig ? startText.trimmed() : QString::number(first + 1);
    r.endText = QString::number(last + 1);
    // A page count of 0 also ends here, as `last` is then at most -1.
    if (last < first) {
        r.refusal = MSG_END_PAGE_BEFORE_START;
        return r;
    }
    r.ok = true;
    r.firstPage = int(first);
    r.lastPage = int(last);
    return r;
}

QString PageCaption(const QString& templ, int pageShown)
{
    QString text = templ;
    return text.replace("(x)", QString::number(pageShown));
}

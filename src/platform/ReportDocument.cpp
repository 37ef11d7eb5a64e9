/*
 * Builds a report as plain data, without measuring or painting anything. Paragraphs and tables
 * live in separate lists, and a third list of blocks records the order in which they were added.
 */
#include "platform/ReportDocument.h"

#include "core/Globals.h"
#include "core/Messages.h"
#include "core/Regional.h"

QLocale ReportDateFormat()
{
    return FormatLocale(CatalogueLanguage());
}

QString ReportFooter::text(const QString& part, int page) const
{
    QString t = part;
    // "- %d -" on page 3 becomes "- 3 -"; a part without "%d" comes back unchanged.
    return t.replace(QLatin1String("%d"), QString::number(page));
}

ReportDocument::ReportDocument()
{
    // The families the windows use for the language of the catalogue texts a
    // document is made of; start-up maps them to installed fonts.
    const int lang = CatalogueLanguage();
    if (lang == LANG_SIMPLIFIED)
        mFamily = QStringLiteral("宋体");
    else if (lang == LANG_TRADITIONAL)
        mFamily = QStringLiteral("新細明體");
    else
        mFamily = QStringLiteral("MS Sans Serif");
}

void ReportDocument::addParagraph(const ReportParagraph& paragraph)
{
    // The size before the append is the index the new paragraph is about to get, so this line must
    // come first.
    mBlocks.append({BlockKind::Paragraph, int(mParagraphs.size())});
    mParagraphs.append(paragraph);
}

void ReportDocument::addParagraph(const QString& text, double pointSize, bool bold, Qt::Alignment align)
{
    addParagraph(ReportParagraph{text, pointSize, bold, align});
}

ReportTable& ReportDocument::addTable(const QVector<ReportColumn>& columns)
{
    mBlocks.append({BlockKind::Table, int(mTables.size())});
    ReportTable t;
    t.columns = columns;
    mTables.append(t);
    return mTables.last();
}

void ReportDocument::fitWidestTable()
{
    // A4 upright: 11906 twips wide.
    const int body = 11906 - 2 * mMargin;
    for (const ReportTable& t : mTables) {
        int width = 0;
        for (const ReportColumn& c : t.columns)
            width += c.widthTwips;
        if (width > body)
            mLandscape = true;
    }
}

ReportDocument ReportDocument::WithTitle(const QString& title, const QDate& printed)
{
    ReportDocument doc;
    doc.setTitle(title);
    doc.addParagraph(title, 21, true, Qt::AlignHCenter);
    doc.addParagraph(QString());
    ReportFooter f;
    f.left = RegionalDate(printed, ReportDateFormat());
    f.right = QStringLiteral("- %d -");
    doc.setFooter(f);
    return doc;
}

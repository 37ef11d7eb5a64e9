#pragma once
#include "reports/ReportCommon.h"

#include <QString>
#include <QVector>

// The member list report: its rows by the score filter, and its output.

struct MemberFilter {
    bool all = true;
    QString scoreText;  // as typed; the number it starts with is the threshold
};
struct MemberRow {
    QString id, name, score, address, tel;  // plain texts of the stored values
};
QVector<MemberRow> MemberList(const MemberFilter& filter);
QString MemberFilterLine(const MemberFilter& filter);
ListingReport MemberListOutput(const QVector<MemberRow>& rows, const MemberFilter& filter);

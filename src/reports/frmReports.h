#pragma once
#include "reports/ReportCommon.h"
#include "widgets/ListingReportWindow.h"

#include <functional>

// The report windows over a time range: refund records, all sales records,
// sales summary, cashier summary, department report and summary, PLU
// summary, top 25 PLUs. Each builds its rows with the report's own logic.
class RangeReportWindow : public ListingReportWindow {
    Q_OBJECT
public:
    using Build = std::function<ListingReport(const ReportRange&)>;
    RangeReportWindow(QWidget* parent, const char* name, int caption, const char* exportName, Build build);
    ReportRange range() const;

protected:
    ListingReport buildReport() override;

private:
    Build mBuild;
};

class frmRpt5 : public RangeReportWindow {
    Q_OBJECT
public:
    explicit frmRpt5(QWidget* parent = nullptr);
};

class frmRpt4 : public RangeReportWindow {
    Q_OBJECT
public:
    explicit frmRpt4(QWidget* parent = nullptr);
};

// The sales summary: sixteen label and figure rows, no page footer.
class frmRpt1 : public RangeReportWindow {
    Q_OBJECT
public:
    explicit frmRpt1(QWidget* parent = nullptr);

protected:
    ReportDocument buildDocument(const ListingReport& report) override;
};

class frmRpt9 : public RangeReportWindow {
    Q_OBJECT
public:
    explicit frmRpt9(QWidget* parent = nullptr);
};

// The department report; no menu entry opens it.
class frmRpt8 : public RangeReportWindow {
    Q_OBJECT
public:
    explicit frmRpt8(QWidget* parent = nullptr);
};

class frmRpt12 : public RangeReportWindow {
    Q_OBJECT
public:
    explicit frmRpt12(QWidget* parent = nullptr);
};

class frmRpt11 : public RangeReportWindow {
    Q_OBJECT
public:
    explicit frmRpt11(QWidget* parent = nullptr);
};

class frmRpt10 : public RangeReportWindow {
    Q_OBJECT
public:
    explicit frmRpt10(QWidget* parent = nullptr);
};

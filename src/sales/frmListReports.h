#pragma once
#include "widgets/ListingReportWindow.h"

// The PLU list and the out-of-stock report.
class frmRpt6 : public ListingReportWindow {
    Q_OBJECT
public:
    explicit frmRpt6(QWidget* parent = nullptr);

protected:
    ListingReport buildReport() override;
};

class frmRpt7 : public ListingReportWindow {
    Q_OBJECT
public:
    explicit frmRpt7(QWidget* parent = nullptr);

protected:
    ListingReport buildReport() override;
};

// The sales lines of one department and of one PLU in a time range.
class frmRpt2 : public ListingReportWindow {
    Q_OBJECT
public:
    explicit frmRpt2(QWidget* parent = nullptr);

protected:
    bool checkSelection() override;
    ListingReport buildReport() override;
};

class frmRpt3 : public ListingReportWindow {
    Q_OBJECT
public:
    explicit frmRpt3(QWidget* parent = nullptr);

protected:
    bool checkSelection() override;
    ListingReport buildReport() override;
};

#pragma once
#include "parameters/ParamForm.h"

#include <QWidget>

// The pages of the parameter editor's tab control, each laid out in its own
// .ui file. A page loads its controls from the plain row and saves them
// back into it, by the controls' object names.
class ParaPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Fills the page's lists with their items (printer lists by version).
    void fillLists(int registerVersion, int lang);
    void load(const ParamForm& row);
    void save(ParamForm& row) const;
};

// Makes the eight pages in tab order.
QList<ParaPage*> MakeParaPages(QWidget* parent);

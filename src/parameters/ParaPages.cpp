/*
 * Moves parameter values between the controls of the editor's tab pages and a ParamForm. Controls
 * are found by type among a page's children and matched by object name, so a control renamed in
 * its .ui file loses its link to the form until the name is changed there too. The lists must be
 * filled before load, because a position cannot be selected in an empty list.
 */
#include "parameters/ParaPages.h"

#include "ui_ParaPageAddress.h"
#include "ui_ParaPageGeneral.h"
#include "ui_ParaPageInStore.h"
#include "ui_ParaPageLineOptions.h"
#include "ui_ParaPageLines.h"
#include "ui_ParaPagePrinting.h"
#include "ui_ParaPageTastes.h"
#include "ui_ParaPageTax.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {

// One template serves all the pages: setupUi creates the controls as children of the page, which
// is what lets the findChildren calls of ParaPage reach them.
template <class Ui>
class PageOf : public ParaPage {
public:
    explicit PageOf(QWidget* parent) : ParaPage(parent) { mUi.setupUi(this); }

private:
    Ui mUi;
};

} // namespace

void ParaPage::fillLists(int registerVersion, int lang)
{
    for (QComboBox* list : findChildren<QComboBox*>()) {
        // Clearing and refilling move the current index, which would otherwise run change handlers
        // on half-filled lists.
        const QSignalBlocker block(list);
        list->clear();
        list->addItems(ParamListItems(list->objectName(), registerVersion, lang));
    }
}

void ParaPage::load(const ParamForm& row)
{
    // The row already satisfies the double-height rule, so the change
    // handlers need not run while it is shown.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (row.texts.contains(box->objectName()))
            box->setText(row.text(box->objectName()));
    for (QComboBox* list : findChildren<QComboBox*>()) {
        // A control without an entry in the row keeps what it shows.
        if (!row.lists.contains(list->objectName()))
            continue;
        const QSignalBlocker block(list);
        list->setCurrentIndex(row.list(list->objectName()));
    }
    for (QCheckBox* box : findChildren<QCheckBox*>()) {
        if (!row.checks.contains(box->objectName()))
            continue;
        const QSignalBlocker block(box);
        box->setChecked(row.checked(box->objectName()));
    }
}

// Unlike load, this does not ask whether the row has an entry: missing ones are created. A list
// with nothing selected is saved as -1.
void ParaPage::save(ParamForm& row) const
{
    for (QLineEdit* box : findChildren<QLineEdit*>())
        row.texts[box->objectName()] = box->text();
    for (QComboBox* list : findChildren<QComboBox*>())
        row.lists[list->objectName()] = list->currentIndex();
    for (QCheckBox* box : findChildren<QCheckBox*>())
        row.checks[box->objectName()] = box->isChecked();
}

// The pages belong to `parent` as Qt children, so the caller must not delete them after it.
QList<ParaPage*> MakeParaPages(QWidget* parent)
{
    return {new PageOf<Ui::ParaPageGeneral>(parent),  new PageOf<Ui::ParaPagePrinting>(parent),
            new PageOf<Ui::ParaPageLines>(parent),    new PageOf<Ui::ParaPageTax>(parent),
            new PageOf<Ui::ParaPageInStore>(parent),  new PageOf<Ui::ParaPageTastes>(parent),
            new PageOf<Ui::ParaPageAddress>(parent),  new PageOf<Ui::ParaPageLineOptions>(parent)};
}

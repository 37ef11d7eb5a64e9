#pragma once
#include "widgets/ProgressFrame.h"

#include <QStringList>
#include <functional>

class QTreeWidget;
class QWidget;

// What the member, promotion and bundle windows share: their paged
// transfers with the register and the widths of their lists.

struct OfferTransfer {
    int baseCmd = 0;
    int pages = 0;
    int readCaption = 0;   // progress texts with "(x)"
    int sendCaption = 0;
    std::function<void()> emptyTable;  // what a fresh read runs first
};
// One attempt per page; a fresh read empties the table, a continued one
// keeps what the halted run stored; after every read that got under way
// `refill` refills the list from the table, whatever its outcome.
ProgressFrame* MakeOfferProgressFrame(QWidget* window, const OfferTransfer& transfer,
                                      std::function<void(bool)> enableControls, std::function<void()> refill);

// Column widths given in twips (1440 to the inch).
void SetColumnTwips(QTreeWidget* list, const QList<int>& twips);
int Twips(int twips);

#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "link/LinkContext.h"

// The contents of register blocks, by data kind (`cmd` is the base block
// code, `page` the block's page from 0; for the page table the page is the
// half, 0 or 1).

// The 4096 data bytes of a block to send, built from the database; bytes
// no record writes stay 0xFF. Throws QevError naming the record when a
// value does not fit its field, or with the reason when the price decimals
// are bad. Without a context, the one of the run under way.
QByteArray BuildBlock(int cmd, int page, const LinkContext& context);
QByteArray BuildBlock(int cmd, int page);

// True for the data kinds whose blocks carry texts in the register's code
// page.
bool BlockCarriesTexts(int cmd);
// The records whose texts would lose characters to the register's code page
// if pages `first`..`last` of data kind `cmd` were sent now, each once, as
// the list after a send names them. A page that cannot be built ends the
// look, as it ends the send (which says why).
QStringList LostTextOfPages(int cmd, int first, int last, const LinkContext& context);

// Stores a received block: `received` holds the 4096 data bytes followed by
// the checksum byte. Returns the error text of the reply: empty on success,
// else what the window shows (e.g. how many records failed). Never throws.
QString StoreBlock(int cmd, int page, const QByteArray& received, const LinkContext& context);
QString StoreBlock(int cmd, int page, const QByteArray& received);

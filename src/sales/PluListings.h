#pragma once
#include "platform/ListingReport.h"

// The listing reports over the PLU items, as rows for the document and the
// workbook.

// Every PLU item, by its code padded to five digits and compared as text.
ListingReport PluListReport();
// The items whose actual stock is below their safe stock.
ListingReport OutOfStockReport();

#pragma once
#include "core/MsgIds.h"

#include <QString>

// The text of a message number in the current language (gLang). A blank
// text falls back to English, then to Simplified Chinese; a number without
// a row gives an empty text. Never throws: failures are logged.
QString GetMessage(int number);

// Column of msglist for a language 1..7; empty for any other value.
QString MessageColumn(int lang);
// Column of buttontext for a language (English for Traditional Chinese).
QString LegendColumn(int lang);

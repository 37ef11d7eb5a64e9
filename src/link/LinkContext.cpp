/*
 * Gathers the settings of a run into one LinkContext and keeps it current in sCurrent while a
 * LinkContextScope lives. Scopes can nest: each saves the context it replaces and puts it back at
 * its end, so they have to end in reverse order.
 */
#include "link/LinkContext.h"

#include "core/Errors.h"
#include "core/Globals.h"
#include "core/PriceDecimals.h"
#include "link/BlockCodes.h"

#include <optional>

namespace {
std::optional<LinkContext> sCurrent;
}

int LinkContext::priceDecimals() const
{
    if (!pointEnValid)
        throw QevError(13, pointEnError);
    return pointEn;
}

LinkContext ReadLinkContext(int ver)
{
    LinkContext c;
    c.qevType = gQevType;
    c.ver = ver;
    c.registerVersion = gRegisterVersion;
    c.taxDefault = gTaxDefault;
    const PriceDecimalsSetting p = ReadPriceDecimals();
    c.pointEn = p.decimals;
    c.pointEnValid = p.valid;
    // A bad setting is only recorded here; priceDecimals() throws it later, so a run that needs no
    // prices can go on.
    if (!p.valid)
        c.pointEnError = PriceDecimalsError(p);
    return c;
}

bool UsesPriceDecimals(int baseCmd, bool send)
{
    if (baseCmd == CMD_PLU || baseCmd == CMD_PROMOTION)
        return true;
    return !send && (baseCmd == CMD_JOURNAL39 || baseCmd == CMD_JOURNAL);
}

LinkContext CurrentLinkContext()
{
    return sCurrent ? *sCurrent : ReadLinkContext(LinkContext().ver);
}

LinkContextScope::LinkContextScope(const LinkContext& context)
    : mHadOuter(sCurrent.has_value())
{
    if (mHadOuter)
        mOuter = *sCurrent;
    sCurrent = context;
}

LinkContextScope::~LinkContextScope()
{
    if (mHadOuter)
        sCurrent = mOuter;
    else
        sCurrent.reset();
}

#pragma once
#include <QString>

// What the block builders and decoders need to know besides the block: the
// register's model and firmware, the default tax rate and the price
// decimals. The caller fills it once for a run and hands it down; nothing
// inside the link reads these settings on its own.
struct LinkContext {
    QString qevType;          // model of the run ("QEV2000")
    int ver = 320;            // firmware version
    int registerVersion = 100320;
    double taxDefault = 0;    // tax rate of journal lines without a department
    int pointEn = 2;          // price decimals, 0..9 when pointEnValid
    bool pointEnValid = true;
    QString pointEnError;     // the text that refuses a bad PointEn

    // The price decimals; throws QevError with pointEnError when the stored
    // value is outside 0..9.
    int priceDecimals() const;
};

// The context of this run's settings (gQevType, gRegisterVersion,
// gTaxDefault), params.PointEn and firmware `ver`, which the window that
// starts the run hands in.
LinkContext ReadLinkContext(int ver);
// True where the records of a data kind carry prices scaled by PointEn (PLU
// items and promotions both ways, the sales journal when read): such a run
// is refused while PointEn is bad.
bool UsesPriceDecimals(int baseCmd, bool send);

// The context of the run under way: a run sets it for its length, and the
// link hands it to the builders and decoders. Without a run, a fresh one
// for the default firmware.
LinkContext CurrentLinkContext();
class LinkContextScope {
public:
    explicit LinkContextScope(const LinkContext& context);
    ~LinkContextScope();
    LinkContextScope(const LinkContextScope&) = delete;
    LinkContextScope& operator=(const LinkContextScope&) = delete;

private:
    bool mHadOuter;
    LinkContext mOuter;
};

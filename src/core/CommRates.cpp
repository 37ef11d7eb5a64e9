/*
 * Both functions must keep the same order; 115200 gets 0 through the default case.
 */
#include "core/CommRates.h"

int RateToIndex(int rate)
{
    switch (rate) {
    case 57600: return 1;
    case 19200: return 2;
    case 9600: return 3;
    default: return 0;
    }
}

int IndexToRate(int index)
{
    static const int rates[] = {115200, 57600, 19200, 9600};
    return index >= 0 && index < 4 ? rates[index] : 0;
}

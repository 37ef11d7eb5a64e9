#pragma once

// Positions of the baud-rate lists: 0 115200, 1 57600, 2 19200, 3 9600.
int RateToIndex(int rate);   // any other rate gives 0
int IndexToRate(int index);  // any other position gives 0

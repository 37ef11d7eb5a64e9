#pragma once

// Block codes of the data kinds (paged kinds add the page, from 0).
constexpr int CMD_FISCAL = 0x1000;
constexpr int CMD_PARAMS = 0x1010;
constexpr int CMD_CASHIER = 0x1011;
constexpr int CMD_KEYS = 0x1013;
constexpr int CMD_DEPART = 0x1014;
constexpr int CMD_FLASHCASH = 0x1015;
constexpr int CMD_LOGO = 0x1020;
constexpr int CMD_PAGETABLE = 0x1026;
constexpr int CMD_PROMOTION = 0x1028;
constexpr int CMD_MEMBER = 0x1030;
constexpr int CMD_BUNDLE = 0x1050;
constexpr int CMD_PLU = 0x1060;
constexpr int CMD_JOURNAL39 = 0x10A0;
constexpr int CMD_JOURNAL = 0x1100;

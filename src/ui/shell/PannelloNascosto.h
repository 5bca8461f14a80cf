#pragma once
// 1 while a hidden developer panel of a page is open. One byte for all the
// pages that have one, so the chord that opens one page's panel closes the
// mark another page left behind.
#include <cstdint>

inline uint8_t PannelloNascostoAperto = 0;

#pragma once
#include "db/Money.h"

#include <cstdint>

// The largest amount the program takes in, either sign: 10,000,000,000,000.00. The
// document entry windows refuse amounts, prices and line amounts beyond it, the
// partner entry window opening balances and credit limits, and the spreadsheet
// import imported amounts and prices, so that the sums of the reports stay far
// inside the range of cents.
inline constexpr int64_t kAmountCapCents = 1'000'000'000'000'000;

inline bool withinAmountCap(Money m) { return m.cents() <= kAmountCapCents && m.cents() >= -kAmountCapCents; }

// The characters of the longest amount within the cap as it is typed: sign, digits, point
// and cents, "-10000000000000.00" (the boxes parse no thousands separators). An amount box
// takes as many typed, so that every amount the program takes in can be typed whole.
constexpr int amountTypedLength()
{
    int digits = 0;
    for (int64_t whole = kAmountCapCents / 100; whole > 0; whole /= 10)
        ++digits;
    return 1 + digits + 3;
}
inline constexpr int kAmountTypedLength = amountTypedLength();
static_assert(kAmountTypedLength == 18);

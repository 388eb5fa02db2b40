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

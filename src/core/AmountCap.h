#pragma once
#include "db/Money.h"

#include <cstdint>

// The largest amount the program takes in, either sign: 10,000,000,000,000.00. The
// document entry windows refuse amounts, prices and line amounts beyond it, and the
// spreadsheet import refuses imported amounts and prices beyond it, so that the sums
// of the reports stay far inside the range of cents.
inline constexpr int64_t kAmountCapCents = 1'000'000'000'000'000;

inline bool withinAmountCap(Money m) { return m.cents() <= kAmountCapCents && m.cents() >= -kAmountCapCents; }

#pragma once
#include "db/Money.h"

#include <QString>

// Amounts in Chinese capital numerals (大写) for the printed vouchers.
//
// AmountToCapitals writes an amount with its place units, for example
// 1234.56 -> 壹仟贰佰叁拾肆元伍角陆分, -12 -> 负壹拾贰元, 0 -> " " (one blank).
// Only the first two decimals are read and the rest is cut, never rounded
// (1.236 -> 壹元贰角叁分, 1.001 -> 壹元零分). Integer parts of more than eight
// digits are written with 亿 (123,456,789 -> 壹亿贰仟叁佰肆拾伍万陆仟柒佰捌拾玖元),
// so no digit is ever dropped.
// The functions keep no state and never fail.

// The capital numeral of one decimal digit (0 -> 零 ... 9 -> 玖); any other value
// (10, -1, 2.5) gives empty text.
QString DigitToCapital(double digit);
// A digit given as text counts as that number; text that is no single digit gives empty text.
QString DigitToCapital(const QString &digit);

// The exact amount of a Money value (what the vouchers pass).
QString AmountToCapitals(Money amount);
// An exact decimal with any number of places (third and further decimals are cut).
QString AmountToCapitals(const Decimal &amount);
// A double, written first as plain decimal text of at most 15 significant digits,
// so 0.1 + 0.2 counts as 0.3. Infinity and NaN give empty text.
QString AmountToCapitals(double amount);

// The capital-numeral line of a voucher: "(大写)" + AmountToCapitals(total), with
// "整" appended when the total has no fractional part:
// 1234 -> (大写)壹仟贰佰叁拾肆元整, 1234.5 -> (大写)壹仟贰佰叁拾肆元伍角, 0 -> (大写) 整.
QString voucherCapitalsLine(Money total);

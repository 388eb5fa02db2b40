#pragma once
#include "db/Money.h"

#include <optional>

// A sum of amounts taken in C++ that never fails partway, as splitSumSql's in SQL: the
// amounts are added in 128 bits, so that the total does not depend on the order of
// the rows (+9e18, +9e18, -9e18 add up to 9e18). Only the total is held to the range
// of an amount: fits() gives nothing and total() throws MoneyOverflow beyond it.
class MoneySum {
public:
    MoneySum() = default;
    // A sum taken already, as splitSum gives it.
    explicit MoneySum(__int128 cents) : m_cents(cents) {}
    MoneySum &operator+=(Money m)
    {
        m_cents += m.cents();
        return *this;
    }
    MoneySum &operator+=(const MoneySum &o)
    {
        m_cents += o.m_cents;
        return *this;
    }
    std::optional<Money> fits() const { return moneyOfSum(m_cents); }
    Money total() const
    {
        if (const std::optional<Money> m = fits())
            return *m;
        throw MoneyOverflow();
    }

private:
    __int128 m_cents = 0;
};

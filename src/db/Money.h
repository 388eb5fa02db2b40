#pragma once
#include "db/SqlError.h"

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

// A sum, difference or product of amounts beyond what an amount can hold (the
// int64 range of cents): an error, never a wrapped value.
class MoneyOverflow : public SqlError {
public:
    MoneyOverflow();
};

// An exact amount with two decimal places, held as int64 cents.
// Every amount, price, limit and balance of the program uses this type;
// the database stores the cents as INTEGER.
class Money {
public:
    constexpr Money() = default;
    static constexpr Money fromCents(int64_t cents) { Money m; m.m_cents = cents; return m; }

    // Strict parse: the whole trimmed text must be a decimal number
    // ("12", "-3.5", "+0.125"); more than two decimals round half away from zero.
    // Empty text, thousands separators, trailing letters or a value beyond the
    // int64 range of cents give nothing.
    static std::optional<Money> parse(const QString &text);

    // Lenient reading: the decimal number at the start of the text (leading
    // blanks skipped, optional sign, digits and one point), up to the first
    // character that cannot continue it; text without a leading number is 0.
    // "12.5kg" -> 12.50, "1,234" -> 1.00, "abc" -> 0.00. A value beyond the int64
    // range of cents stops at the nearest end of that range.
    static Money leading(const QString &text);

    // True when the whole trimmed text reads as a number (empty text is not numeric).
    static bool isNumeric(const QString &text);

    constexpr int64_t cents() const { return m_cents; }
    double toDouble() const { return double(m_cents) / 100.0; }

    // "0.00" form: optional minus, digits, point, two digits; no separators.
    QString format() const;
    // "1,234,567.00": as format(), with a comma between groups of three integer digits.
    QString formatGrouped() const;
    // Plain decimal form for SQL-like text: no trailing zeros ("12.5", "3", "-0.01").
    QString plain() const;

    // Arithmetic is exact; a result beyond the int64 range of cents throws MoneyOverflow.
    Money abs() const { return m_cents < 0 ? -*this : *this; }
    bool isZero() const { return m_cents == 0; }

    friend constexpr Money operator+(Money a, Money b)
    {
        int64_t r = 0;
        if (__builtin_add_overflow(a.m_cents, b.m_cents, &r))
            throw MoneyOverflow();
        return fromCents(r);
    }
    friend constexpr Money operator-(Money a, Money b)
    {
        int64_t r = 0;
        if (__builtin_sub_overflow(a.m_cents, b.m_cents, &r))
            throw MoneyOverflow();
        return fromCents(r);
    }
    constexpr Money operator-() const { return fromCents(0) - *this; }
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    friend constexpr auto operator<=>(Money a, Money b) = default;

private:
    int64_t m_cents = 0;
};

// A REAL found in an amount column (SQLite makes an integer sum beyond the 64-bit
// range a REAL): its nearest cents, or MoneyOverflow when it lies beyond that range.
Money moneyOfReal(double cents);

// An amount column (INTEGER cents); SQL NULL reads as 0.00.
inline Money moneyOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::Double)
        return moneyOfReal(v.toDouble());
    return Money::fromCents(v.isNull() ? 0 : v.toLongLong());
}

// An exact decimal read from text: value = mantissa / 10^scale.
struct Decimal {
    __int128 mantissa = 0;
    int scale = 0;
    // Leading-number reading as Money::leading does, keeping every decimal (up to 18).
    static Decimal leading(const QString &text);
    static std::optional<Decimal> parse(const QString &text);
    // value rounded half away from zero to cents
    __int128 toCents() const;
    Money toMoney() const;
    QString plain() const;
};

// quantity x unit price, computed exactly and rounded half away from zero to cents.
Money multiplyToMoney(const Decimal &quantity, Money unitPrice);

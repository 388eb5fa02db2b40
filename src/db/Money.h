#pragma once
#include "db/SqlError.h"

#include <QByteArrayView>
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
// The words of that error, also for a sum that SQLite refused as beyond the range.
QString moneyOverflowMessage();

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

// How an amount stored in the database (an amount column holds INTEGER cents) becomes
// Money. Every reader of a stored amount takes it this one way: moneyOf for a value
// of Rows, SqliteRows::money for the fast readers, and the SQL function
// money_cents(x), which Database adds to every file it opens, for sums taken in SQL.
// - INTEGER: its cents; NULL: 0.00.
// - REAL (another program wrote it, or SQLite made an integer sum beyond the 64-bit
//   range a REAL): its nearest cent, half away from zero; a value beyond the int64
//   range of cents (or NaN) is refused with MoneyOverflow, as any sum beyond it.
// - TEXT (or a BLOB, read as its bytes): a whole integer of cents, ASCII blanks around
//   it and a sign allowed ("1234", " -5 "); any other text reads as 0.00.

// The cents of a REAL amount; nothing when it lies beyond the int64 range of cents.
std::optional<int64_t> centsOfReal(double cents);
// The cents of a TEXT amount (UTF-8 or Latin-1 bytes alike: only ASCII counts).
int64_t centsOfText(QByteArrayView text);
// centsOfReal, or MoneyOverflow.
Money moneyOfReal(double cents);
inline Money moneyOfText(QByteArrayView text) { return Money::fromCents(centsOfText(text)); }
// The value as Qt's driver hands it out (Rows::value).
Money moneyOfVariant(const QVariant &v);

// A stored amount read through Rows.
inline Money moneyOf(const QVariant &v)
{
    // An INTEGER, as the program writes every amount, is read as it is.
    if (v.typeId() == QMetaType::LongLong)
        return Money::fromCents(qvariant_cast<qlonglong>(v));
    return moneyOfVariant(v);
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

// Sums of amounts that never fail partway. SQLite's sum() of integers stops with an
// error as soon as a partial sum leaves the 64-bit range, even where the total lies
// inside it (rows in the order +9e18, +9e18, -9e18). splitSumSql(x) is two result
// columns, the sums of the upper and of the lower 32 bits of the integer expression x
// (each stays inside the range for any number of rows); splitSum joins the two into
// the exact total.
QString splitSumSql(const QString &x);
inline __int128 splitSum(qint64 upper, qint64 lower) { return __int128(upper) * (__int128(1) << 32) + lower; }
// An exact sum as an amount; nothing when it lies beyond the range of an amount.
std::optional<Money> moneyOfSum(__int128 cents);

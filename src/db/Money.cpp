#include "db/Money.h"

#include <cmath>
#include <limits>

namespace {

constexpr int kMaxScale = 18;

__int128 pow10i(int n)
{
    __int128 r = 1;
    for (int i = 0; i < n; ++i)
        r *= 10;
    return r;
}

// Reads sign, digits and one point from position pos of s. Returns false when no digit was read.
bool readNumber(const QString &s, int &pos, Decimal &out)
{
    const int n = s.size();
    bool neg = false;
    if (pos < n && (s[pos] == u'+' || s[pos] == u'-')) {
        neg = s[pos] == u'-';
        ++pos;
    }
    bool anyDigit = false, seenPoint = false;
    __int128 mant = 0;
    int scale = 0;
    while (pos < n) {
        const QChar c = s[pos];
        if (c >= u'0' && c <= u'9') {
            anyDigit = true;
            if (!seenPoint) {
                if (mant < pow10i(30))
                    mant = mant * 10 + (c.unicode() - u'0');
            } else if (scale < kMaxScale && mant < pow10i(36)) {
                // further decimals of a huge number are dropped: the mantissa must not wrap round
                mant = mant * 10 + (c.unicode() - u'0');
                ++scale;
            }
            ++pos;
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            ++pos;
        } else {
            break;
        }
    }
    out.mantissa = neg ? -mant : mant;
    out.scale = scale;
    return anyDigit;
}

QString int128ToString(__int128 v)
{
    if (v == 0)
        return QStringLiteral("0");
    bool neg = v < 0;
    if (neg)
        v = -v;
    QString digits;
    while (v > 0) {
        digits.prepend(QChar(u'0' + int(v % 10)));
        v /= 10;
    }
    return neg ? QStringLiteral("-") + digits : digits;
}

__int128 roundDiv(__int128 num, __int128 den)
{
    // half away from zero
    __int128 q = num / den;
    __int128 r = num % den;
    if (r < 0)
        r = -r;
    if (2 * r >= den)
        q += num < 0 ? -1 : 1;
    return q;
}

} // namespace

Decimal Decimal::leading(const QString &text)
{
    // The blanks skipped are those that parse() trims (a full-width or no-break space
    // too), so that a text that parses has the same value either way.
    int pos = 0;
    while (pos < text.size() && text[pos].isSpace())
        ++pos;
    Decimal d;
    if (!readNumber(text, pos, d))
        return Decimal{};
    return d;
}

std::optional<Decimal> Decimal::parse(const QString &text)
{
    const QString t = text.trimmed();
    int pos = 0;
    Decimal d;
    if (!readNumber(t, pos, d) || pos != t.size())
        return std::nullopt;
    return d;
}

__int128 Decimal::toCents() const
{
    return scale <= 2 ? mantissa * pow10i(2 - scale) : roundDiv(mantissa, pow10i(scale - 2));
}

Money Decimal::toMoney() const
{
    // Beyond the range of cents the value stops at the nearest end, so that range
    // checks further on still see a huge amount instead of a wrapped small one.
    constexpr int64_t hi = std::numeric_limits<int64_t>::max(), lo = std::numeric_limits<int64_t>::min();
    const __int128 cents = toCents();
    return Money::fromCents(cents > hi ? hi : cents < lo ? lo : int64_t(cents));
}

QString Decimal::plain() const
{
    __int128 m = mantissa;
    int s = scale;
    while (s > 0 && m % 10 == 0) {
        m /= 10;
        --s;
    }
    QString digits = int128ToString(m < 0 ? -m : m);
    if (s > 0) {
        while (digits.size() <= s)
            digits.prepend(u'0');
        digits.insert(digits.size() - s, u'.');
    }
    return (m < 0 ? QStringLiteral("-") : QString()) + digits;
}

std::optional<Money> Money::parse(const QString &text)
{
    auto d = Decimal::parse(text);
    if (!d)
        return std::nullopt;
    // A number too large for int64 cents is no amount: refuse it rather than wrap round.
    const __int128 cents = d->toCents();
    if (cents > std::numeric_limits<int64_t>::max() || cents < std::numeric_limits<int64_t>::min())
        return std::nullopt;
    return Money::fromCents(int64_t(cents));
}

Money Money::leading(const QString &text)
{
    return Decimal::leading(text).toMoney();
}

bool Money::isNumeric(const QString &text)
{
    return Decimal::parse(text).has_value();
}

namespace {
// |cents|, also for the smallest int64.
uint64_t magnitude(int64_t cents) { return cents < 0 ? 0 - uint64_t(cents) : uint64_t(cents); }
} // namespace

QString Money::format() const
{
    const uint64_t a = magnitude(m_cents);
    QString s = QString::number(a / 100) + u'.' + QStringLiteral("%1").arg(a % 100, 2, 10, QChar(u'0'));
    return m_cents < 0 ? QStringLiteral("-") + s : s;
}

QString Money::formatGrouped() const
{
    const uint64_t a = magnitude(m_cents);
    const QString whole = QString::number(a / 100);
    QString grouped;
    grouped.reserve(whole.size() + whole.size() / 3 + 4);
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += u',';
        grouped += whole.at(i);
    }
    grouped += u'.' + QStringLiteral("%1").arg(a % 100, 2, 10, QChar(u'0'));
    return m_cents < 0 ? QStringLiteral("-") + grouped : grouped;
}

QString Money::plain() const
{
    return Decimal{m_cents, 2}.plain();
}

QString moneyOverflowMessage()
{
    return QStringLiteral("金额超出了程序能计算的范围（合计不能超过 92,233,720,368,547,758.07），没有得出结果。");
}

MoneyOverflow::MoneyOverflow() : SqlError(moneyOverflowMessage()) {}

std::optional<int64_t> centsOfReal(double cents)
{
    // 2^63 is the first double beyond the range; NaN fails both tests.
    constexpr double limit = 9223372036854775808.0;
    if (!(cents < limit && cents >= -limit))
        return std::nullopt;
    return std::llround(cents);
}

int64_t centsOfText(QByteArrayView text)
{
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    qsizetype from = 0, to = text.size();
    while (from < to && blank(text[from]))
        ++from;
    while (to > from && blank(text[to - 1]))
        --to;
    bool negative = false;
    if (from < to && (text[from] == '+' || text[from] == '-'))
        negative = text[from++] == '-';
    if (from == to)
        return 0;
    // Summed negatively: the smallest int64 has no positive counterpart.
    int64_t value = 0;
    for (qsizetype i = from; i < to; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9' || __builtin_mul_overflow(value, 10, &value)
            || __builtin_sub_overflow(value, c - '0', &value))
            return 0;
    }
    if (negative)
        return value;
    return value == std::numeric_limits<int64_t>::min() ? 0 : -value;
}

Money moneyOfReal(double cents)
{
    const std::optional<int64_t> c = centsOfReal(cents);
    if (!c)
        throw MoneyOverflow();
    return Money::fromCents(*c);
}

Money moneyOfVariant(const QVariant &v)
{
    if (v.isNull())
        return Money();
    switch (v.typeId()) {
    case QMetaType::Double:
        return moneyOfReal(v.toDouble());
    case QMetaType::QString:
        return moneyOfText(QByteArrayView(v.toString().toUtf8()));
    case QMetaType::QByteArray:
        return moneyOfText(QByteArrayView(*static_cast<const QByteArray *>(v.constData())));
    default:
        return Money::fromCents(v.toLongLong());
    }
}

Money multiplyToMoney(const Decimal &quantity, Money unitPrice)
{
    __int128 num = 0;
    if (__builtin_mul_overflow(quantity.mantissa, __int128(unitPrice.cents()), &num))
        throw MoneyOverflow();
    const __int128 cents = roundDiv(num, pow10i(quantity.scale));
    if (cents > std::numeric_limits<int64_t>::max() || cents < std::numeric_limits<int64_t>::min())
        throw MoneyOverflow();
    return Money::fromCents(int64_t(cents));
}

QString splitSumSql(const QString &x)
{
    return QStringLiteral("sum((%1) >> 32), sum((%1) & 4294967295)").arg(x);
}

std::optional<Money> moneyOfSum(__int128 cents)
{
    if (cents > std::numeric_limits<int64_t>::max() || cents < std::numeric_limits<int64_t>::min())
        return std::nullopt;
    return Money::fromCents(int64_t(cents));
}

#include "business/services/Capitals.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {

const QChar kDigits[10] = {u'零', u'壹', u'贰', u'叁', u'肆', u'伍', u'陆', u'柒', u'捌', u'玖'};
const QChar kZero = u'零';

QString capitalOf(QChar digitChar) { return QString(kDigits[digitChar.unicode() - u'0']); }

// One group of up to four digits (most significant first), written from the right:
// the units digit always (0 gives 零), then tens, hundreds and thousands while digits
// remain; a non-zero digit puts itself and its unit in front, a zero puts 零 in front
// unless the text already begins with 零, so a run of zeros leaves one 零.
// A trailing 零 is removed at the end.
QString groupText(const QString &digits)
{
    static const QString units[4] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"), QStringLiteral("仟")};
    const int n = int(digits.size());
    QString text = capitalOf(digits[n - 1]);
    for (int place = 1; place < 4 && place < n; ++place) {
        const QChar d = digits[n - 1 - place];
        if (d != u'0')
            text.prepend(capitalOf(d) + units[place]);
        else if (!text.startsWith(kZero))
            text.prepend(kZero);
    }
    if (text.endsWith(kZero))
        text.chop(1);
    return text;
}

bool allZero(QStringView digits)
{
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == u'0'; });
}

// The integer digits. Up to eight digits: the upper group of four with 万, then the
// lower group (which brings its own 零 when it begins with zeros). Longer integer
// parts are written as a count of 亿 followed by the lowest eight digits, the way
// amounts are written out by hand: 1,234,500,000,000 -> 壹万贰仟叁佰肆拾伍亿, and
// 零 where the lowest eight digits begin with a zero (100,010,000 -> 壹亿零壹万).
QString integerText(QString digits)
{
    while (!digits.isEmpty() && digits.front() == u'0')
        digits.remove(0, 1);
    if (digits.isEmpty())
        return QString();
    const int n = int(digits.size());
    if (n > 8) {
        const QString low = digits.right(8);
        QString result = integerText(digits.left(n - 8)) + QStringLiteral("亿");
        const QString lowText = integerText(low);
        if (!lowText.isEmpty()) {
            if (low.front() == u'0' && !lowText.startsWith(kZero))
                result += kZero;
            result += lowText;
        }
        return result;
    }
    QString result;
    if (n > 4)
        result = groupText(digits.left(n - 4)) + QStringLiteral("万");
    const QString lower = digits.right(std::min(n, 4));
    if (!allZero(lower))
        result += groupText(lower);
    return result;
}

// Capital numerals of a plain decimal text: optional "-", digits, optional point and digits.
QString capitalsOfPlain(const QString &plain)
{
    QString text = plain;
    bool negative = false;
    if (text.startsWith(u'-')) {
        negative = true;
        text.remove(0, 1);
    }
    const int point = int(text.indexOf(u'.'));
    const QString intDigits = point < 0 ? text : text.left(point);
    const QString fracDigits = point < 0 ? QString() : text.mid(point + 1);

    if (allZero(intDigits) && allZero(fracDigits))
        return QStringLiteral(" ");
    if (negative)
        return QStringLiteral("负") + capitalsOfPlain(text);

    QString fraction;
    if (!fracDigits.isEmpty() && fracDigits[0] != u'0')
        fraction += capitalOf(fracDigits[0]) + QStringLiteral("角");
    if (fracDigits.size() >= 2)
        fraction += capitalOf(fracDigits[1]) + QStringLiteral("分");

    const QString integer = integerText(intDigits);
    if (integer.isEmpty())
        return fraction;
    return integer + QStringLiteral("元") + fraction;
}

} // namespace

QString DigitToCapital(double digit)
{
    if (digit >= 0 && digit <= 9 && digit == std::floor(digit))
        return QString(kDigits[int(digit)]);
    return QString();
}

QString DigitToCapital(const QString &digit)
{
    const std::optional<Decimal> d = Decimal::parse(digit);
    if (!d)
        return QString();
    const QString plain = d->plain();
    if (plain.size() == 1 && plain[0] >= u'0' && plain[0] <= u'9')
        return capitalOf(plain[0]);
    return QString();
}

QString AmountToCapitals(Money amount) { return capitalsOfPlain(amount.plain()); }

QString AmountToCapitals(const Decimal &amount) { return capitalsOfPlain(amount.plain()); }

QString AmountToCapitals(double amount)
{
    if (!std::isfinite(amount))
        return QString();
    if (amount == 0)
        return QStringLiteral(" ");
    // Plain decimal text of at most 15 significant digits, without trailing zeros.
    const int exponent = int(std::floor(std::log10(std::fabs(amount))));
    const int decimals = std::clamp(14 - exponent, 0, 340);
    QString text = QString::number(amount, 'f', decimals);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    return capitalsOfPlain(text);
}

QString voucherCapitalsLine(Money total)
{
    QString line = QStringLiteral("(大写)") + AmountToCapitals(total);
    if (total.cents() % 100 == 0)
        line += QStringLiteral("整");
    return line;
}

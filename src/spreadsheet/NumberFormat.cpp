#include "spreadsheet/NumberFormat.h"

#include <QDate>
#include <QLocale>
#include <QVector>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace xls {
namespace {

// A number's magnitude as decimal digits: 0.digits x 10^intLen, without leading or
// trailing zeros in digits (zero has none).
struct Digits {
    std::string digits;
    int intLen = 0;
    bool isZero() const { return digits.empty(); }
};

void stripZeros(Digits &d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.intLen = 0;
}

// The magnitude of value to the 15 significant digits a spreadsheet keeps.
Digits digitsOf(double value)
{
    Digits d;
    value = std::fabs(value);
    if (value == 0 || !std::isfinite(value))
        return d;
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14);
    const std::string_view text(buf, size_t(res.ptr - buf));
    const size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.')
            d.digits += c;
    int exponent = 0;
    const char *at = text.data() + e + 1;
    if (*at == '+')
        ++at;
    std::from_chars(at, text.data() + text.size(), exponent);
    d.intLen = exponent + 1;
    stripZeros(d);
    return d;
}

// d rounded half away from zero to the given number of decimals (negative: to tens,
// hundreds ...).
Digits rounded(Digits d, int decimals)
{
    const int keep = d.intLen + decimals;
    if (keep >= int(d.digits.size()))
        return d;
    if (keep < 0)
        return Digits();
    const bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (up) {
        int k = keep - 1;
        for (; k >= 0 && d.digits[size_t(k)] == '9'; --k)
            d.digits[size_t(k)] = '0';
        if (k < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.intLen;
        } else {
            ++d.digits[size_t(k)];
        }
    }
    stripZeros(d);
    return d;
}

// The digits before the point, without leading zeros: empty below 1.
std::string integerDigits(const Digits &d)
{
    if (d.intLen <= 0)
        return {};
    std::string s = d.digits.substr(0, size_t(qMin<int>(d.intLen, int(d.digits.size()))));
    s.append(size_t(qMax<int>(0, d.intLen - int(d.digits.size()))), '0');
    return s;
}

// The first `places` digits after the point.
std::string fractionDigits(const Digits &d, int places)
{
    std::string s;
    for (int i = 0; i < places; ++i) {
        const int at = d.intLen + i;
        s += at >= 0 && at < int(d.digits.size()) ? d.digits[size_t(at)] : '0';
    }
    return s;
}

// "123.45", "0.3", "0".
QString plainText(const Digits &d)
{
    if (d.isZero())
        return QStringLiteral("0");
    std::string s = integerDigits(d);
    if (s.empty())
        s = "0";
    const int decimals = int(d.digits.size()) - d.intLen;
    if (decimals > 0)
        s += "." + fractionDigits(d, decimals);
    return QString::fromLatin1(s);
}

// "1.23457E+11" with at most `significant` digits; d is not zero.
QString scientificText(const Digits &d, int significant)
{
    const Digits r = rounded(d, significant - d.intLen);
    const int exponent = r.intLen - 1;
    QString s(QChar(r.digits[0]));
    if (r.digits.size() > 1)
        s += u'.' + QString::fromLatin1(r.digits.substr(1));
    return s + (exponent < 0 ? QStringLiteral("E-") : QStringLiteral("E+"))
           + QString::number(std::abs(exponent)).rightJustified(2, u'0');
}

// ---------------------------------------------------------------------------
// Format codes

constexpr qsizetype kMaxFormatLength = 255; // the longest a spreadsheet lets a user write

enum class Kind {
    Literal,
    Digit,    // 0 # ?
    Point,
    Comma,
    Percent,
    Exponent, // E+ E-
    General,
    Year,
    Month,
    Minute,
    Day,
    Weekday, // aaa aaaa
    Hour,
    Second,
    Fraction, // .0 .00 .000 after seconds
    AmPm,
    ElapsedHours,
    ElapsedMinutes,
    ElapsedSeconds,
};

struct Token {
    Kind kind = Kind::Literal;
    QString text;   // Literal: the text; Exponent: "E+" or "e-" ...; AmPm: as written
    int count = 0;  // letters of a date or time part; digits of a fraction of seconds
    QChar place;    // Digit: 0, # or ?
};

struct Section {
    QVector<Token> tokens;
    bool date = false;
    bool english = false; // month and day names in English ([$-409])
};

// A piece of a format code before it is read as number or date: quoted or escaped
// text, a [bracket], or one plain character.
struct Atom {
    enum Type { Quoted, Bracket, Plain } type;
    QString text;
};

// The sections of a format as atoms; nothing for a code that ends inside quotes or
// brackets.
std::optional<QVector<QVector<Atom>>> atomsOf(const QString &format)
{
    QVector<QVector<Atom>> sections(1);
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == u';') {
            sections.append(QVector<Atom>());
        } else if (c == u'"') {
            const qsizetype end = format.indexOf(u'"', i + 1);
            if (end < 0)
                return std::nullopt;
            sections.last().append({Atom::Quoted, format.mid(i + 1, end - i - 1)});
            i = end;
        } else if (c == u'\\') {
            if (i + 1 >= format.size())
                return std::nullopt;
            sections.last().append({Atom::Quoted, QString(format.at(++i))});
        } else if (c == u'_' || c == u'*') {
            // Room as wide as the next character, or that character repeated to fill the
            // cell: nothing to read.
            ++i;
        } else if (c == u'[') {
            const qsizetype end = format.indexOf(u']', i + 1);
            if (end < 0)
                return std::nullopt;
            sections.last().append({Atom::Bracket, format.mid(i + 1, end - i - 1)});
            i = end;
        } else {
            sections.last().append({Atom::Plain, QString(c)});
        }
    }
    return sections;
}

bool isColour(const QString &bracket)
{
    static const QStringList colours{QStringLiteral("black"), QStringLiteral("blue"),  QStringLiteral("cyan"),
                                     QStringLiteral("green"), QStringLiteral("magenta"), QStringLiteral("red"),
                                     QStringLiteral("white"), QStringLiteral("yellow")};
    const QString b = bracket.toLower();
    if (colours.contains(b))
        return true;
    if (!b.startsWith(QLatin1String("color")) || b.size() == 5)
        return false;
    for (QChar c : QStringView(b).mid(5))
        if (!c.isDigit())
            return false;
    return true;
}

// [h], [mm], [ss] ...: the letter, or nothing.
QChar elapsedLetter(const QString &bracket)
{
    if (bracket.isEmpty())
        return QChar();
    const QChar letter = bracket.at(0).toLower();
    if (letter != u'h' && letter != u'm' && letter != u's')
        return QChar();
    for (QChar c : bracket)
        if (c.toLower() != letter)
            return QChar();
    return letter;
}

// Whether the plain atoms from i on spell word (letter case ignored).
bool spells(const QVector<Atom> &atoms, qsizetype i, QStringView word)
{
    if (i + word.size() > atoms.size())
        return false;
    for (qsizetype k = 0; k < word.size(); ++k)
        if (atoms[i + k].type != Atom::Plain || atoms[i + k].text.at(0).toLower() != word.at(k).toLower())
            return false;
    return true;
}

// The run of plain atoms from i holding the same letter as atoms[i] (case ignored).
int runLength(const QVector<Atom> &atoms, qsizetype i)
{
    const QChar letter = atoms[i].text.at(0).toLower();
    int n = 0;
    while (i + n < atoms.size() && atoms[i + n].type == Atom::Plain && atoms[i + n].text.at(0).toLower() == letter)
        ++n;
    return n;
}

bool isDateSection(const QVector<Atom> &atoms)
{
    for (qsizetype i = 0; i < atoms.size(); ++i) {
        const Atom &a = atoms[i];
        if (a.type == Atom::Bracket && !elapsedLetter(a.text).isNull())
            return true;
        if (a.type != Atom::Plain)
            continue;
        const QChar c = a.text.at(0).toLower();
        if (c == u'y' || c == u'm' || c == u'd' || c == u'h' || c == u's')
            return true;
        if (c == u'a' && runLength(atoms, i) >= 3)
            return true;
    }
    return false;
}

void appendLiteral(Section &s, const QString &text)
{
    if (!s.tokens.isEmpty() && s.tokens.last().kind == Kind::Literal)
        s.tokens.last().text += text;
    else
        s.tokens.append({Kind::Literal, text});
}

// A bracket of either kind of section: false when not understood.
bool readBracket(Section &s, const QString &bracket)
{
    if (isColour(bracket))
        return true;
    if (bracket.startsWith(u'$')) {
        // [$¥-804]: a currency sign, then the locale.
        const qsizetype dash = bracket.indexOf(u'-');
        appendLiteral(s, bracket.mid(1, dash < 0 ? -1 : dash - 1));
        if (dash >= 0) {
            bool ok = false;
            const uint locale = bracket.mid(dash + 1).toUInt(&ok, 16);
            s.english = ok && (locale & 0xFF) == 0x09;
        }
        return true;
    }
    return false;
}

std::optional<Section> dateSection(const QVector<Atom> &atoms)
{
    Section s;
    s.date = true;
    auto lastPart = [&s]() -> Kind {
        for (qsizetype k = s.tokens.size() - 1; k >= 0; --k)
            if (s.tokens[k].kind != Kind::Literal)
                return s.tokens[k].kind;
        return Kind::Literal;
    };
    for (qsizetype i = 0; i < atoms.size(); ++i) {
        const Atom &a = atoms[i];
        if (a.type == Atom::Quoted) {
            appendLiteral(s, a.text);
            continue;
        }
        if (a.type == Atom::Bracket) {
            const QChar letter = elapsedLetter(a.text);
            if (!letter.isNull()) {
                const Kind k = letter == u'h' ? Kind::ElapsedHours : letter == u'm' ? Kind::ElapsedMinutes : Kind::ElapsedSeconds;
                s.tokens.append({k, QString(), int(a.text.size())});
            } else if (!readBracket(s, a.text)) {
                return std::nullopt;
            }
            continue;
        }
        if (spells(atoms, i, u"AM/PM") || spells(atoms, i, u"上午/下午")) {
            s.tokens.append({Kind::AmPm, a.text + atoms[i + 1].text + atoms[i + 2].text + atoms[i + 3].text + atoms[i + 4].text});
            i += 4;
            continue;
        }
        if (spells(atoms, i, u"A/P")) {
            s.tokens.append({Kind::AmPm, a.text + u'/' + atoms[i + 2].text});
            i += 2;
            continue;
        }
        const QChar c = a.text.at(0).toLower();
        const int run = runLength(atoms, i);
        Kind kind = Kind::Literal;
        switch (c.unicode()) {
        case u'y': case u'e': kind = Kind::Year; break;
        case u'm': kind = Kind::Month; break;
        case u'd': kind = Kind::Day; break;
        case u'h': kind = Kind::Hour; break;
        case u's': kind = Kind::Second; break;
        case u'a': kind = run >= 3 ? Kind::Weekday : Kind::Literal; break;
        case u'g': // the era: none shows for the Gregorian calendar
            i += run - 1;
            continue;
        case u'b': // the Buddhist year
            return std::nullopt;
        default: break;
        }
        if (kind != Kind::Literal) {
            s.tokens.append({kind, QString(), c == u'e' ? 4 : run});
            i += run - 1;
            continue;
        }
        if (c == u'.' && i + 1 < atoms.size() && atoms[i + 1].type == Atom::Plain && atoms[i + 1].text == QLatin1String("0")
            && (lastPart() == Kind::Second || lastPart() == Kind::ElapsedSeconds)) {
            const int zeros = runLength(atoms, i + 1);
            s.tokens.append({Kind::Fraction, QString(), qMin(zeros, 3)});
            i += zeros;
            continue;
        }
        appendLiteral(s, a.text);
    }
    // m and mm are minutes right after the hours or right before the seconds.
    for (qsizetype k = 0; k < s.tokens.size(); ++k) {
        Token &t = s.tokens[k];
        if (t.kind != Kind::Month || t.count > 2)
            continue;
        Kind before = Kind::Literal, after = Kind::Literal;
        for (qsizetype j = k - 1; j >= 0 && before == Kind::Literal; --j)
            before = s.tokens[j].kind;
        for (qsizetype j = k + 1; j < s.tokens.size() && after == Kind::Literal; ++j)
            after = s.tokens[j].kind;
        if (before == Kind::Hour || before == Kind::ElapsedHours || after == Kind::Second || after == Kind::ElapsedSeconds)
            t.kind = Kind::Minute;
    }
    return s;
}

std::optional<Section> numberSection(const QVector<Atom> &atoms)
{
    Section s;
    bool point = false, digits = false, slash = false;
    for (qsizetype i = 0; i < atoms.size(); ++i) {
        const Atom &a = atoms[i];
        if (a.type == Atom::Quoted) {
            appendLiteral(s, a.text);
            continue;
        }
        if (a.type == Atom::Bracket) {
            if (!readBracket(s, a.text))
                return std::nullopt;
            continue;
        }
        if (spells(atoms, i, u"General")) {
            s.tokens.append({Kind::General});
            i += 6;
            continue;
        }
        const QChar c = a.text.at(0);
        if (c == u'0' || c == u'#' || c == u'?') {
            s.tokens.append({Kind::Digit, QString(), 0, c});
            digits = true;
        } else if (c == u'.' && !point) {
            s.tokens.append({Kind::Point});
            point = true;
        } else if (c == u',') {
            s.tokens.append({Kind::Comma});
        } else if (c == u'%') {
            s.tokens.append({Kind::Percent});
        } else if ((c == u'E' || c == u'e') && i + 1 < atoms.size() && atoms[i + 1].type == Atom::Plain
                   && (atoms[i + 1].text == QLatin1String("+") || atoms[i + 1].text == QLatin1String("-"))) {
            s.tokens.append({Kind::Exponent, a.text + atoms[i + 1].text});
            ++i;
        } else if (c == u'@') {
            return std::nullopt; // text in a number's section
        } else {
            slash = slash || c == u'/';
            appendLiteral(s, a.text);
        }
    }
    if (slash && digits)
        return std::nullopt; // a fraction
    return s;
}

std::optional<QVector<Section>> sectionsOf(const QString &format)
{
    const std::optional<QVector<QVector<Atom>>> atoms = atomsOf(format);
    if (!atoms)
        return std::nullopt;
    QVector<Section> sections;
    // A fourth section is for texts.
    for (qsizetype k = 0; k < qMin<qsizetype>(atoms->size(), 3); ++k) {
        const QVector<Atom> &a = (*atoms)[k];
        std::optional<Section> s = isDateSection(a) ? dateSection(a) : numberSection(a);
        if (!s)
            return std::nullopt;
        sections.append(std::move(*s));
    }
    return sections;
}

// ---------------------------------------------------------------------------
// Numbers

// A number (its magnitude) in a number section; `minus` puts a minus sign first
// where the shown number is not zero.
QString numberText(const Section &s, double magnitude, bool minus)
{
    const QVector<Token> &tokens = s.tokens;
    // Where the digit places stand: integer part, decimals, exponent.
    enum Part { Integer, Decimals, Exponent };
    QVector<Part> part(tokens.size());
    int intPlaces = 0, decimalPlaces = 0, percents = 0;
    bool hashInInteger = false;
    qsizetype exponentAt = -1, lastNumberDigit = -1;
    {
        Part p = Integer;
        for (qsizetype k = 0; k < tokens.size(); ++k) {
            const Token &t = tokens[k];
            if (t.kind == Kind::Point && p == Integer)
                p = Decimals;
            else if (t.kind == Kind::Exponent && exponentAt < 0) {
                p = Exponent;
                exponentAt = k;
            }
            part[k] = p;
            if (t.kind == Kind::Percent)
                ++percents;
            if (t.kind != Kind::Digit)
                continue;
            if (p == Integer) {
                ++intPlaces;
                hashInInteger = hashInInteger || t.place == u'#';
            } else if (p == Decimals) {
                ++decimalPlaces;
            }
            if (p != Exponent)
                lastNumberDigit = k;
        }
    }
    // Commas: thousands separators between integer places, thousands scaling after the
    // last place, literal text elsewhere.
    enum CommaUse { Literal, Group, Scale };
    QVector<CommaUse> comma(tokens.size(), Literal);
    bool grouping = false;
    int scale = 0;
    {
        bool digitBefore = false;
        for (qsizetype k = 0; k < tokens.size(); ++k) {
            if (tokens[k].kind == Kind::Digit && part[k] != Exponent)
                digitBefore = true;
            if (tokens[k].kind != Kind::Comma || !digitBefore || part[k] == Exponent)
                continue;
            if (k > lastNumberDigit) {
                comma[k] = Scale;
                ++scale;
                continue;
            }
            bool digitAfter = false;
            for (qsizetype j = k + 1; j < tokens.size() && part[j] == Integer && !digitAfter; ++j)
                digitAfter = tokens[j].kind == Kind::Digit;
            if (digitAfter && part[k] == Integer) {
                comma[k] = Group;
                grouping = true;
            }
        }
    }

    Digits d = digitsOf(magnitude);
    if (!d.isZero())
        d.intLen += 2 * percents - 3 * scale;
    int exponent = 0;
    if (exponentAt >= 0 && !d.isZero()) {
        const int step = hashInInteger && intPlaces > 1 ? intPlaces : 1;
        const int lead = step > 1 ? step : intPlaces;
        exponent = step > 1 ? int(std::floor(double(d.intLen - 1) / step)) * step : d.intLen - lead;
        d.intLen -= exponent;
        d = rounded(d, decimalPlaces);
        if (d.intLen > lead) { // 9.999 as 1.00E+01
            exponent += step;
            d.intLen -= step;
        }
    } else {
        d = rounded(d, decimalPlaces);
    }
    const std::string integer = integerDigits(d);
    const std::string decimals = fractionDigits(d, decimalPlaces);

    // The integer places, left to right: the first takes the digits the places cannot hold.
    QVector<QString> intShown;
    {
        int place = 0;
        for (qsizetype k = 0; k < tokens.size(); ++k) {
            if (tokens[k].kind != Kind::Digit || part[k] != Integer)
                continue;
            const int fromRight = intPlaces - 1 - place;
            const int at = int(integer.size()) - 1 - fromRight;
            QString shown;
            if (at >= 0)
                shown = QString::fromLatin1(place == 0 ? integer.substr(0, size_t(at) + 1) : integer.substr(size_t(at), 1));
            else if (tokens[k].place == u'0')
                shown = QStringLiteral("0");
            else if (tokens[k].place == u'?')
                shown = QStringLiteral(" ");
            intShown.append(shown);
            ++place;
        }
    }
    int digitsLeft = 0; // integer digits still to show, for the thousands separators
    for (const QString &p : intShown)
        for (QChar c : p)
            digitsLeft += c.isDigit() ? 1 : 0;
    // The decimal places: zeros at the end show as nothing under # and as a blank under ?.
    QVector<QString> decShown;
    {
        QVector<QChar> places;
        for (qsizetype k = 0; k < tokens.size(); ++k)
            if (tokens[k].kind == Kind::Digit && part[k] == Decimals)
                places.append(tokens[k].place);
        decShown.resize(places.size());
        bool trailing = true;
        for (qsizetype j = places.size() - 1; j >= 0; --j) {
            const QChar digit = QChar::fromLatin1(decimals[size_t(j)]);
            if (trailing && digit == u'0' && places[j] != u'0') {
                decShown[j] = places[j] == u'?' ? QStringLiteral(" ") : QString();
                continue;
            }
            trailing = false;
            decShown[j] = digit;
        }
    }

    QString out;
    int intPlace = 0, decPlace = 0;
    bool shownInteger = false;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const Token &t = tokens[k];
        switch (t.kind) {
        case Kind::Digit:
            if (part[k] == Integer) {
                for (QChar c : intShown[intPlace]) {
                    if (grouping && c.isDigit() && shownInteger && digitsLeft % 3 == 0)
                        out += u',';
                    if (c.isDigit()) {
                        --digitsLeft;
                        shownInteger = true;
                    }
                    out += c;
                }
                ++intPlace;
            } else if (part[k] == Decimals) {
                out += decShown[decPlace++];
            }
            break;
        case Kind::Point:
            if (intPlaces == 0 && exponentAt < 0)
                out += QString::fromLatin1(integer); // ".00" shows 3.5 as 3.50
            out += u'.';
            break;
        case Kind::Comma:
            if (comma[k] == Literal)
                out += u',';
            break;
        case Kind::Percent: out += u'%'; break;
        case Kind::Exponent:
            if (k == exponentAt) {
                int zeros = 0;
                for (qsizetype j = k + 1; j < tokens.size(); ++j)
                    if (tokens[j].kind == Kind::Digit && tokens[j].place == u'0')
                        ++zeros;
                const bool plus = t.text.at(1) == u'+';
                out += t.text.at(0);
                out += exponent < 0 ? QStringLiteral("-") : plus ? QStringLiteral("+") : QString();
                out += QString::number(std::abs(exponent)).rightJustified(qMax(zeros, 1), u'0');
            } else {
                out += t.text;
            }
            break;
        case Kind::General: out += generalText(magnitude); break;
        default: out += t.text; break;
        }
    }
    bool general = false;
    for (const Token &t : tokens)
        general = general || t.kind == Kind::General;
    if (minus && (!d.isZero() || (general && magnitude != 0)))
        out.prepend(u'-');
    return out;
}

// ---------------------------------------------------------------------------
// Dates and times

struct DateParts {
    int year = 1900, month = 1, day = 0;
    int weekday = 0; // 0 Sunday ... 6 Saturday
};

// The calendar day of a day count, as spreadsheets count: in the 1900 system day 1 is
// 1 January 1900, day 0 the "0 January 1900" and day 60 the 29 February 1900 that
// spreadsheets keep; in the 1904 system day 0 is 1 January 1904.
std::optional<DateParts> dateOf(qint64 days, bool date1904)
{
    DateParts p;
    QDate date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days);
    } else {
        p.weekday = int((days + 6) % 7);
        if (days == 0)
            return p;
        if (days == 60) {
            p.month = 2;
            p.day = 29;
            return p;
        }
        date = QDate(1899, 12, days < 60 ? 31 : 30).addDays(days);
    }
    if (!date.isValid() || date.year() > 9999)
        return std::nullopt;
    p.year = date.year();
    p.month = date.month();
    p.day = date.day();
    if (date1904)
        p.weekday = date.dayOfWeek() % 7;
    return p;
}

QString padded(qint64 n, int width) { return QString::number(n).rightJustified(width, u'0'); }

std::optional<QString> dateText(const Section &s, double value, bool date1904)
{
    if (value < 0)
        return std::nullopt;
    int fractionDigits = 0;
    bool twelveHours = false;
    for (const Token &t : s.tokens) {
        if (t.kind == Kind::Fraction)
            fractionDigits = qMax(fractionDigits, t.count);
        twelveHours = twelveHours || t.kind == Kind::AmPm;
    }
    // Rounded to the precision shown: the second, or its tenths to thousandths.
    qint64 perSecond = 1;
    for (int i = 0; i < fractionDigits; ++i)
        perSecond *= 10;
    const qint64 perDay = 86400 * perSecond;
    const double ticks = std::round(value * double(perDay));
    if (!(ticks < 1e17))
        return std::nullopt;
    const qint64 all = qint64(ticks);
    const qint64 days = all / perDay;
    const qint64 seconds = all % perDay / perSecond;
    const qint64 fraction = all % perSecond;
    const std::optional<DateParts> date = dateOf(days, date1904);
    if (!date)
        return std::nullopt;
    const int hour = int(seconds / 3600), minute = int(seconds / 60 % 60), second = int(seconds % 60);

    const QLocale names = s.english ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale(QLocale::Chinese, QLocale::China);
    const int qtWeekday = date->weekday == 0 ? 7 : date->weekday; // Qt counts from Monday
    QString out;
    for (const Token &t : s.tokens) {
        switch (t.kind) {
        case Kind::Year: out += t.count <= 2 ? padded(date->year % 100, 2) : padded(date->year, 4); break;
        case Kind::Month:
            if (t.count <= 2)
                out += padded(date->month, t.count);
            else
                out += names.monthName(date->month, t.count == 3   ? QLocale::ShortFormat
                                                    : t.count == 4 ? QLocale::LongFormat
                                                                   : QLocale::NarrowFormat);
            break;
        case Kind::Minute: out += padded(minute, qMin(t.count, 2)); break;
        case Kind::Day:
            if (t.count <= 2)
                out += padded(date->day, t.count);
            else
                out += names.dayName(qtWeekday, t.count == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case Kind::Weekday:
            out += names.dayName(qtWeekday, t.count == 3 ? QLocale::NarrowFormat : QLocale::LongFormat);
            break;
        case Kind::Hour: {
            int h = hour;
            if (twelveHours && (h %= 12) == 0)
                h = 12;
            out += padded(h, qMin(t.count, 2));
            break;
        }
        case Kind::Second: out += padded(second, qMin(t.count, 2)); break;
        case Kind::Fraction:
            out += u'.' + padded(fraction, fractionDigits).left(t.count);
            break;
        case Kind::AmPm: {
            const bool am = hour < 12;
            if (t.text.startsWith(u'上'))
                out += am ? QStringLiteral("上午") : QStringLiteral("下午");
            else if (t.text.size() == 3)
                out += t.text.at(am ? 0 : 2);
            else
                out += t.text.at(0).isLower() ? (am ? QStringLiteral("am") : QStringLiteral("pm"))
                                              : (am ? QStringLiteral("AM") : QStringLiteral("PM"));
            break;
        }
        case Kind::ElapsedHours: out += padded(days * 24 + hour, t.count); break;
        case Kind::ElapsedMinutes: out += padded(days * 1440 + seconds / 60, t.count); break;
        case Kind::ElapsedSeconds: out += padded(days * 86400 + seconds, t.count); break;
        default: out += t.text; break;
        }
    }
    return out;
}

} // namespace

QString generalText(double value)
{
    if (!std::isfinite(value))
        return QString();
    const Digits d = digitsOf(value);
    if (d.isZero())
        return QStringLiteral("0");
    // Eleven characters at most: as many decimals as fit, scientific notation for
    // what fixed notation cannot show in them.
    const int magnitude = d.intLen - 1;
    QString body;
    if (magnitude >= -4 && magnitude <= -1) {
        body = plainText(rounded(d, 9));
    } else if (magnitude >= -9 && magnitude <= 9) {
        body = plainText(d);
        if (body.size() > 11)
            body = magnitude >= 0 ? plainText(rounded(d, 9 - magnitude)) : scientificText(d, 6);
    } else if (magnitude == 10) {
        const Digits r = rounded(d, 0);
        body = r.intLen <= 11 ? plainText(r) : scientificText(d, 6);
    } else {
        body = scientificText(d, 6);
    }
    return value < 0 ? u'-' + body : body;
}

QString formulaBarText(double value)
{
    if (!std::isfinite(value))
        return QString();
    const Digits d = digitsOf(value);
    if (d.isZero())
        return QStringLiteral("0");
    const int magnitude = d.intLen - 1;
    const QString body = magnitude >= -9 && magnitude < 15 ? plainText(d) : scientificText(d, 15);
    return value < 0 ? u'-' + body : body;
}

bool isGeneralFormat(const QString &format)
{
    const QString f = format.trimmed();
    return f.isEmpty() || f.compare(QLatin1String("General"), Qt::CaseInsensitive) == 0 || f == QLatin1String("@");
}

std::optional<QString> formatNumber(double value, const QString &format, bool date1904)
{
    if (!std::isfinite(value))
        return std::nullopt;
    if (isGeneralFormat(format))
        return generalText(value);
    if (format.size() > kMaxFormatLength)
        return std::nullopt;
    const std::optional<QVector<Section>> sections = sectionsOf(format);
    if (!sections || sections->isEmpty())
        return std::nullopt;
    // One section serves every number, a minus sign before negative ones; two: positive
    // numbers and zero, negative ones; three: positive, negative, zero.
    const qsizetype n = sections->size();
    const Section *s = &(*sections)[0];
    bool minus = false;
    if (value < 0) {
        if (n >= 2)
            s = &(*sections)[1];
        else
            minus = true;
    } else if (value == 0 && n >= 3) {
        s = &(*sections)[2];
    }
    if (s->date)
        return value < 0 ? std::nullopt : dateText(*s, value, date1904);
    return numberText(*s, std::fabs(value), minus);
}

QString builtinFormat(int index)
{
    switch (index) {
    case 0: return QStringLiteral("General");
    case 1: return QStringLiteral("0");
    case 2: return QStringLiteral("0.00");
    case 3: return QStringLiteral("#,##0");
    case 4: return QStringLiteral("#,##0.00");
    case 5: return QStringLiteral("\"¥\"#,##0;\"¥\"\\-#,##0");
    case 6: return QStringLiteral("\"¥\"#,##0;[Red]\"¥\"\\-#,##0");
    case 7: return QStringLiteral("\"¥\"#,##0.00;\"¥\"\\-#,##0.00");
    case 8: return QStringLiteral("\"¥\"#,##0.00;[Red]\"¥\"\\-#,##0.00");
    case 9: return QStringLiteral("0%");
    case 10: return QStringLiteral("0.00%");
    case 11: return QStringLiteral("0.00E+00");
    case 12: return QStringLiteral("# ?/?");
    case 13: return QStringLiteral("# ?\?/?\?");
    case 14: return QStringLiteral("yyyy/m/d");
    case 15: return QStringLiteral("d-mmm-yy");
    case 16: return QStringLiteral("d-mmm");
    case 17: return QStringLiteral("mmm-yy");
    case 18: return QStringLiteral("h:mm AM/PM");
    case 19: return QStringLiteral("h:mm:ss AM/PM");
    case 20: return QStringLiteral("h:mm");
    case 21: return QStringLiteral("h:mm:ss");
    case 22: return QStringLiteral("yyyy/m/d h:mm");
    case 27: case 36: case 50: case 52: case 57: return QStringLiteral("yyyy\"年\"m\"月\"");
    case 28: case 29: case 51: case 53: case 54: case 58: return QStringLiteral("m\"月\"d\"日\"");
    case 30: return QStringLiteral("m-d-yy");
    case 31: return QStringLiteral("yyyy\"年\"m\"月\"d\"日\"");
    case 32: return QStringLiteral("h\"时\"mm\"分\"");
    case 33: return QStringLiteral("h\"时\"mm\"分\"ss\"秒\"");
    case 34: case 55: return QStringLiteral("上午/下午h\"时\"mm\"分\"");
    case 35: case 56: return QStringLiteral("上午/下午h\"时\"mm\"分\"ss\"秒\"");
    case 37: return QStringLiteral("#,##0 ;(#,##0)");
    case 38: return QStringLiteral("#,##0 ;[Red](#,##0)");
    case 39: return QStringLiteral("#,##0.00;(#,##0.00)");
    case 40: return QStringLiteral("#,##0.00;[Red](#,##0.00)");
    case 41: return QStringLiteral("_ * #,##0_ ;_ * \\-#,##0_ ;_ * \"-\"_ ;_ @_ ");
    case 42: return QStringLiteral("_ \"¥\"* #,##0_ ;_ \"¥\"* \\-#,##0_ ;_ \"¥\"* \"-\"_ ;_ @_ ");
    case 43: return QStringLiteral("_ * #,##0.00_ ;_ * \\-#,##0.00_ ;_ * \"-\"??_ ;_ @_ ");
    case 44: return QStringLiteral("_ \"¥\"* #,##0.00_ ;_ \"¥\"* \\-#,##0.00_ ;_ \"¥\"* \"-\"??_ ;_ @_ ");
    case 45: return QStringLiteral("mm:ss");
    case 46: return QStringLiteral("[h]:mm:ss");
    case 47: return QStringLiteral("mm:ss.0");
    case 48: return QStringLiteral("##0.0E+0");
    case 49: return QStringLiteral("@");
    default: return QString();
    }
}

} // namespace xls

#include "core/Report.h"

QString ReportCell::displayText() const
{
    switch (kind) {
    case Kind::Empty: return QString();
    case Kind::Text: return text;
    case Kind::Money: return money.formatGrouped();
    case Kind::Date: {
        // yyyy-MM-dd written by hand: QDate::toString reads its format for every cell.
        if (!date.isValid())
            return QString();
        int y, m, d;
        date.getDate(&y, &m, &d);
        if (y < 0 || y > 9999)
            return date.toString(QStringLiteral("yyyy-MM-dd"));
        const char16_t text[10] = {char16_t(u'0' + y / 1000), char16_t(u'0' + y / 100 % 10), char16_t(u'0' + y / 10 % 10),
                                   char16_t(u'0' + y % 10),   u'-',
                                   char16_t(u'0' + m / 10),   char16_t(u'0' + m % 10),
                                   u'-',                      char16_t(u'0' + d / 10),
                                   char16_t(u'0' + d % 10)};
        return QString(reinterpret_cast<const QChar *>(text), 10);
    }
    case Kind::Integer: return QString::number(integer);
    }
    return QString();
}

QString shortDate(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-M-d")) : QString();
}

QString ReportCell::plainText() const
{
    return kind == Kind::Money ? money.format() : displayText();
}

void ReportSource::readRows(int first, int last, const RowVisitor &visit) const
{
    last = qMin(last, rowCount() - 1);
    for (int i = qMax(0, first); i <= last; ++i)
        visit(i, row(i));
}

int integerDigits(Money m)
{
    const int64_t cents = m.cents();
    uint64_t units = (cents < 0 ? 0 - uint64_t(cents) : uint64_t(cents)) / 100;
    int digits = 1;
    for (; units >= 10; units /= 10)
        ++digits;
    return digits;
}

int groupedMoneyLength(Money m)
{
    const int digits = integerDigits(m);
    return (m.cents() < 0 ? 1 : 0) + digits + (digits - 1) / 3 + 3;
}

namespace {
// The number of digits of a number written as text.
int digitsIn(const QString &text)
{
    int n = 0;
    for (const QChar c : text)
        n += c.isDigit() ? 1 : 0;
    return n;
}
} // namespace

void WidestNumber::add(Money m)
{
    const int length = groupedMoneyLength(m), digits = integerDigits(m) + 2;
    if (!wider(length, digits))
        return;
    m_length = length;
    m_digits = digits;
    m_money = m;
    m_text.clear();
}

void WidestNumber::add(const MoneyRange &range)
{
    if (!range.any)
        return;
    add(range.lowest);
    add(range.highest);
}

void WidestNumber::add(const QString &text)
{
    const int length = int(text.size());
    if (length == 0 || !wider(length, digitsIn(text)))
        return;
    m_length = length;
    m_digits = digitsIn(text);
    m_money.reset();
    m_text = text;
}

QString WidestNumber::text() const { return m_money ? m_money->formatGrouped() : m_text; }

ColumnNumbers::ColumnNumbers(const ReportLayout &layout)
    : m_normal(layout.columnCount()), m_bold(layout.columnCount())
{
    for (int c = 0; c < layout.columnCount(); ++c) {
        m_normal[c].add(layout.columns[c].widestNumber);
        m_bold[c].add(layout.columns[c].widestBoldNumber);
    }
}

void ColumnNumbers::add(const ReportRow &row)
{
    for (int c = 0; c < qMin(int(row.cells.size()), int(m_normal.size())); ++c) {
        const ReportCell &cell = row.cells[c];
        if (!cell.showsNumber())
            continue;
        WidestNumber &w = cell.bold ? m_bold[c] : m_normal[c];
        if (cell.kind == ReportCell::Kind::Money)
            w.add(cell.money);
        else if (cell.kind == ReportCell::Kind::Integer)
            w.add(QString::number(cell.integer));
        else
            w.add(cell.text);
    }
}

bool ColumnNumbers::noteIn(ReportLayout &layout) const
{
    bool changed = false;
    for (int c = 0; c < qMin(layout.columnCount(), int(m_normal.size())); ++c) {
        const auto note = [&](QString &noted, const WidestNumber &widest) {
            const QString text = widest.text();
            if (noted != text) {
                noted = text;
                changed = true;
            }
        };
        note(layout.columns[c].widestNumber, m_normal[c]);
        note(layout.columns[c].widestBoldNumber, m_bold[c]);
    }
    return changed;
}

void ReportTable::widenNumberColumns()
{
    ColumnNumbers numbers(layoutData);
    for (const ReportRow &r : rows)
        numbers.add(r);
    numbers.noteIn(layoutData);
}

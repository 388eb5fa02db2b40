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

int groupedMoneyLength(Money m)
{
    const int64_t cents = m.cents();
    uint64_t units = (cents < 0 ? 0 - uint64_t(cents) : uint64_t(cents)) / 100;
    int digits = 1;
    for (; units >= 10; units /= 10)
        ++digits;
    return (cents < 0 ? 1 : 0) + digits + (digits - 1) / 3 + 3;
}

void ReportTable::widenNumberColumns()
{
    QVector<int> longest(layoutData.columnCount(), 0);
    for (const ReportRow &r : rows) {
        for (int c = 0; c < qMin(int(r.cells.size()), int(longest.size())); ++c) {
            const ReportCell &cell = r.cells[c];
            int length = 0;
            if (cell.kind == ReportCell::Kind::Money)
                length = groupedMoneyLength(cell.money);
            else if (cell.kind == ReportCell::Kind::Integer)
                length = int(QString::number(cell.integer).size());
            else if (cell.kind == ReportCell::Kind::Text && cell.align == ReportAlign::Right)
                length = int(cell.text.size());
            longest[c] = qMax(longest[c], length);
        }
    }
    for (int c = 0; c < longest.size(); ++c)
        layoutData.columns[c].widthChars = numberColumnChars(layoutData.columns[c].widthChars, longest[c]);
}

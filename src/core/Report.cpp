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

#include "core/Report.h"

QString ReportCell::displayText() const
{
    switch (kind) {
    case Kind::Empty: return QString();
    case Kind::Text: return text;
    case Kind::Money: return money.formatGrouped();
    case Kind::Date: return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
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

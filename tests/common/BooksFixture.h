#pragma once
// Documents for the tests of the books, as the books module takes them.
#include "core/Books.h"

#include <QDate>
#include <QString>

// A document of partner C1 "甲公司" by E01 "张三", entered as an amount alone (in
// cents), due on due, or 30 days after its date when no due date is given.
inline books::Document amountDocument(DocKind kind, const QString &number, qint64 cents, const QDate &date,
                                      const QDate &due = QDate())
{
    books::Document d;
    d.kind = kind;
    d.number = number;
    d.payDate = date;
    d.returnDate = due.isValid() ? due : date.addDays(30);
    d.corpCode = QStringLiteral("C1");
    d.corpName = QStringLiteral("甲公司");
    d.employeeCode = QStringLiteral("E01");
    d.employeeName = QStringLiteral("张三");
    d.withLines = false;
    d.amount = Money::fromCents(cents);
    return d;
}

#pragma once
// Documents for the tests of the books, as the books module takes them.
#include "core/AmountCap.h"
#include "core/Books.h"
#include "db/Database.h"

#include <QDate>
#include <QString>
#include <limits>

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

// Partner C1 "甲公司" (handler E01 "张三"), whose open receivables owe the largest amount
// there is, 92,233,720,368,547,758.07, as the books store it through their saves alone:
// 9,224 documents at the amount cap and one of -6,279,631,452,241.93 after them. In the
// order of the rows they add up past the range on the way; no save went past it (the
// 9,224 were entered at 0.00 and raised to the cap after the last was entered). One
// transaction, so that it takes a few seconds only.
inline void writeBooksAtTheTopOfTheRange(Database &db)
{
    constexpr int kAtCap = 9224;
    const QDate day(2025, 1, 2);
    const auto number = [](int i) { return QStringLiteral("YS%1").arg(i, 8, 10, QChar(u'0')); };
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('E01', '张三')"));
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES ('C1', '甲公司')"));
    for (int i = 1; i <= kAtCap; ++i)
        if (books::createDocument(db, amountDocument(DocKind::Receivable, number(i), 0, day)) != books::Result::Done)
            throw SqlError(QStringLiteral("document %1 refused").arg(i));
    const qint64 last = std::numeric_limits<qint64>::max() - qint64(kAtCap - 1) * kAmountCapCents - kAmountCapCents;
    if (books::createDocument(db, amountDocument(DocKind::Receivable, number(kAtCap + 1), last, day)) != books::Result::Done)
        throw SqlError(QStringLiteral("the last document refused"));
    for (int i = 1; i <= kAtCap; ++i)
        if (books::rewriteDocument(db, amountDocument(DocKind::Receivable, number(i), kAmountCapCents, day))
            != books::Result::Done)
            throw SqlError(QStringLiteral("document %1 not raised").arg(i));
    tx.commit();
}

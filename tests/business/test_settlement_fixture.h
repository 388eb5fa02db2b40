#pragma once
// Small fixture for the settlement tests: partners, handlers and documents written
// with plain bound SQL that keeps the partners' running totals, as the document
// save does, and a check of those totals against the documents.
#include "BooksCheck.h"
#include "TestUtil.h"
#include "business/services/SettlementService.h"
#include "db/Database.h"

#include <QSqlQuery>
#include <QStringList>

namespace settletest {

inline Money yuan(const char *text) { return *Money::parse(QString::fromUtf8(text)); }

inline void addCorp(const QString &code, const QString &name)
{
    dataDb().exec(QStringLiteral("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES (?, ?)"), {code, name});
}

inline void addEmployee(const QString &code, const QString &name)
{
    dataDb().exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES (?, ?)"), {code, name});
}

// A document of the given type ("出货" or "进货") and amount, open, nothing settled;
// the partner's running total grows by the amount.
inline void addDocument(const QString &payId, const QString &type, const QString &corp, Money amount,
                        const QString &remark = QString(), const QString &date = QStringLiteral("2024-03-05"))
{
    Database &db = dataDb();
    Transaction tx(db);
    const bool receivable = type == kReceivableType;
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FCorpName, FYsSum, FYfSum, "
                           "FEmployeeId, FEmployeeName, FReturnDate, FFinished, FFinishSum, FShowItem, FRemark, FQc) "
                           "VALUES (?, ?, ?, ?, (SELECT FCorpName FROM Qrx_YsyfCorp WHERE FCorpCode=?), ?, ?, "
                           "'E01', '张三', '2024-04-04', '0', 0, '0', ?, ?)"),
            {payId, date, type, corp, corp, qint64(receivable ? amount.cents() : 0),
             qint64(receivable ? 0 : amount.cents()), remark,
             remark == QStringLiteral("期初录入") ? 1 : 0});
    db.exec(receivable ? QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpYssum=FCorpYssum+? WHERE FCorpCode=?")
                       : QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpYfsum=FCorpYfsum+? WHERE FCorpCode=?"),
            {qint64(amount.cents()), corp});
    tx.commit();
}

inline Money cents(const QString &sql, const QVariantList &binds = {})
{
    return Money::fromCents(dataDb().scalar(sql, binds).toLongLong());
}
inline Money corpYs(const QString &corp)
{
    return cents(QStringLiteral("SELECT FCorpYssum FROM Qrx_YsyfCorp WHERE FCorpCode=?"), {corp});
}
inline Money corpYf(const QString &corp)
{
    return cents(QStringLiteral("SELECT FCorpYfsum FROM Qrx_YsyfCorp WHERE FCorpCode=?"), {corp});
}
inline QString docText(const QString &payId, const char *column)
{
    const QVariant v = dataDb().scalar(QStringLiteral("SELECT %1 FROM Qrx_YsyfPay WHERE FPayId=?").arg(QLatin1String(column)),
                                       {payId});
    return v.isNull() ? QStringLiteral("<null>") : v.toString();
}
inline Money docFinish(const QString &payId)
{
    return cents(QStringLiteral("SELECT FFinishSum FROM Qrx_YsyfPay WHERE FPayId=?"), {payId});
}

// Everything a settlement may touch, as text, to prove that a refused one touched
// nothing: the row counts of the settlement tables, every document's settled flag,
// settled sum and settlement numbers, and the partners' totals.
inline QString settlementSnapshot()
{
    QStringList parts;
    for (const char *t : {"Qrx_YsyfJz", "Qrx_YsyfJzItem"})
        parts << dataDb().scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(t))).toString();
    Rows q = dataDb().exec(QStringLiteral("SELECT FPayId, FFinished, FFinishSum, COALESCE(FJzId,'<null>') "
                                               "FROM Qrx_YsyfPay ORDER BY FPayId"));
    while (q.next())
        parts << q.value(0).toString() + q.value(1).toString() + q.value(2).toString() + q.value(3).toString();
    Rows c = dataDb().exec(QStringLiteral("SELECT FCorpCode, FCorpYssum, FCorpYfsum FROM Qrx_YsyfCorp ORDER BY FCorpCode"));
    while (c.next())
        parts << c.value(0).toString() + c.value(1).toString() + c.value(2).toString();
    return parts.join(u'|');
}

// Every way the stored books can disagree with themselves (tests/common/BooksCheck.h).
inline QStringList booksProblems() { return bookcheck::problems(dataDb()); }

// A pending line for one stored document with the given signed amount.
inline PendingLine lineFor(const QString &payId, Money amount, const QString &mode = QStringLiteral("现金"),
                           const QString &bill = QString())
{
    PendingLine l;
    l.payId = payId;
    l.type = docText(payId, "FType");
    l.payDate = docText(payId, "FPayDate");
    l.ysSum = cents(QStringLiteral("SELECT FYsSum FROM Qrx_YsyfPay WHERE FPayId=?"), {payId});
    l.yfSum = cents(QStringLiteral("SELECT FYfSum FROM Qrx_YsyfPay WHERE FPayId=?"), {payId});
    l.amount = amount;
    l.mode = mode;
    l.bill = bill;
    return l;
}

inline SettlementHeader headerFor(const QString &number, const QString &corp, const QString &mode = QStringLiteral("现金"),
                                  const QString &bill = QString())
{
    SettlementHeader h;
    h.number = number;
    h.date = QDate(2024, 5, 6);
    h.mode = mode;
    h.bill = bill;
    h.corpCode = corp;
    h.corpName = dataDb().scalar(QStringLiteral("SELECT FCorpName FROM Qrx_YsyfCorp WHERE FCorpCode=?"), {corp}).toString();
    h.employeeId = QStringLiteral("E01");
    h.employeeName = QStringLiteral("张三");
    h.remark = QStringLiteral("备注");
    return h;
}

} // namespace settletest

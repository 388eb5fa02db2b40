#pragma once
// Small builders of partners, employees, documents and settlements for the ledger and
// document tests. Rows are written directly, so each test states exactly what is stored.
#include "TestUtil.h"
#include "core/Books.h"
#include "db/Money.h"

#include <QCoreApplication>
#include <QDate>
#include <QSqlQuery>

namespace fx {

inline qlonglong cents(const char *amount) { return Money::parse(QString::fromUtf8(amount))->cents(); }

inline void addEmployee(const QString &code, const QString &name)
{
    dataDb().exec("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES (?, ?)", {code, name});
}

inline void addCorp(const QString &code, const QString &name, const char *limit = "0",
                    const QString &employee = QString())
{
    dataDb().exec("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName, FCorpXYED, FCorpEmployeeId) VALUES (?, ?, ?, ?)",
                  {code, name, cents(limit), employee.isEmpty() ? QVariant() : QVariant(employee)});
}

struct Doc {
    QString number;
    QString type = QStringLiteral("出货");
    QString corp = QStringLiteral("C01");
    QString date = QStringLiteral("2024-03-05");
    const char *amount = "100";
    QString finished = QStringLiteral("0");
    const char *finishSum = "0";
    QString jzId;
    QString remark;
    bool qc = false;
    QString showItem = QStringLiteral("1");
    QString employeeName = QStringLiteral("张三");
};

// Stores a document and keeps the partner's running total equal to what it still owes.
inline void addDoc(const Doc &d)
{
    const bool ys = d.type == QStringLiteral("出货");
    dataDb().exec("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FCorpName, FYsSum, FYfSum, "
                  "FEmployeeId, FEmployeeName, FReturnDate, FFinished, FFinishSum, FJzId, FShowItem, FRemark, FQc) "
                  "VALUES (?, ?, ?, ?, 'x', ?, ?, 'E1', ?, ?, ?, ?, ?, ?, ?, ?)",
                  {d.number, d.date, d.type, d.corp, ys ? cents(d.amount) : 0, ys ? 0 : cents(d.amount),
                   d.employeeName, QDate::fromString(d.date, Qt::ISODate).addDays(30).toString(Qt::ISODate),
                   d.finished, cents(d.finishSum), d.jzId.isEmpty() ? QVariant() : QVariant(d.jzId), d.showItem,
                   d.remark, d.qc ? 1 : 0});
    if (d.finished == QStringLiteral("0"))
        dataDb().exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET %1=%1+? WHERE FCorpCode=?")
                          .arg(ys ? "FCorpYssum" : "FCorpYfsum"),
                      {cents(d.amount) - cents(d.finishSum), d.corp});
}

inline void addLine(const QString &number, const QString &name, const char *amount, bool payable = false)
{
    dataDb().exec(QStringLiteral("INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FGoodsName, FGoodsType, FGoodsAdd, "
                                 "FGoodsUnit, FGoodsCount, FGoodsPrice, %1) VALUES (?, 'G', ?, '类', '产地', '个', '1', ?, ?)")
                      .arg(payable ? "FYfSum" : "FYsSum"),
                  {number, name, cents(amount), cents(amount)});
}

// A settlement row with one line per settled document (number, settled amount).
inline void addSettlement(const QString &id, const QString &corp, const QString &date, const char *ys,
                          const char *yf, const QList<QPair<QString, const char *>> &lines = {})
{
    dataDb().exec("INSERT INTO Qrx_YsyfJz (FJzId, FJzDate, FJzMode, FJzCorpId, FJzCorpName, FJzYsSum, FJzYfSum, "
                  "FJzEmployeeName, FRemark, FShowItem) VALUES (?, ?, '现金', ?, 'x', ?, ?, '李四', '', '1')",
                  {id, date, corp, cents(ys), cents(yf)});
    for (const auto &l : lines)
        dataDb().exec("INSERT INTO Qrx_YsyfJzItem (FJzId, FJzMode, FJzDanJuHao, FJzPayId, FJzYfSum) "
                      "VALUES (?, '现金', 'P1', ?, ?)",
                      {id, l.first, cents(l.second)});
}

// 甲公司 (C01) with its handler 赵一 (E1), and documents entered as an amount alone
// by default: what a new document of the amount form needs.
inline void addAmountFormPartner()
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("赵一"));
    addCorp(QStringLiteral("C01"), QStringLiteral("甲公司"), "0", QStringLiteral("E1"));
    dataDb().exec(QStringLiteral("UPDATE Qrx_YsyfSystem SET FShowItem=0"));
}

inline qlonglong corpValue(const QString &code, const char *column)
{
    return dataDb().scalar(QStringLiteral("SELECT %1 FROM Qrx_YsyfCorp WHERE FCorpCode=?").arg(column), {code}).toLongLong();
}

// True when every partner's running totals equal what its open documents still owe.
inline bool totalsConsistent(QString *why = nullptr)
{
    const QString problem = books::checkRunningTotals(dataDb());
    if (why)
        *why = problem;
    return problem.isEmpty();
}

} // namespace fx

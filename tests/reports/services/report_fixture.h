#pragma once
// Partners and documents for the report tests, written with plain bound inserts. Each
// document adds what it still owes to its partner's running total, as the document
// save and the settlements keep it, so the books stay consistent.
#include "TestUtil.h"
#include "db/Database.h"
#include "db/Money.h"

#include <QDate>
#include <QString>

namespace reportfx {

inline qlonglong cents(const char *amount) { return Money::parse(QString::fromUtf8(amount))->cents(); }

inline void addCorp(const QString &code, const QString &name)
{
    dataDb().exec(QStringLiteral("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES (?, ?)"), {code, name});
}

struct Doc {
    QString number;
    QString type = QStringLiteral("出货");
    QString corp;          // partner code; the name is copied from the partner
    QDate date;
    QDate returnDate;      // invalid: date + 30 days
    const char *amount = "0";
    const char *settled = "0"; // settled so far
    bool finished = false;     // settled in full (settled must then equal amount)
    QString remark;            // "期初录入" marks an opening-balance document
};

inline void addDoc(const Doc &d)
{
    Database &db = dataDb();
    Transaction tx(db);
    const bool receivable = d.type == QStringLiteral("出货");
    const qlonglong amount = cents(d.amount);
    const qlonglong settled = cents(d.settled);
    const QDate due = d.returnDate.isValid() ? d.returnDate : d.date.addDays(30);
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FCorpName, FYsSum, FYfSum, "
                           "FEmployeeId, FEmployeeName, FReturnDate, FFinished, FFinishSum, FJzId, FShowItem, FRemark, "
                           "FQc) VALUES (?, ?, ?, ?, (SELECT FCorpName FROM Qrx_YsyfCorp WHERE FCorpCode = ?), ?, ?, "
                           "'E01', '张三', ?, ?, ?, ?, '0', ?, ?)"),
            {d.number, d.date.toString(Qt::ISODate), d.type, d.corp, d.corp, receivable ? amount : 0,
             receivable ? 0 : amount, due.toString(Qt::ISODate), d.finished ? QStringLiteral("1") : QStringLiteral("0"),
             settled, settled != 0 ? QVariant(QStringLiteral(" JZ00000001")) : QVariant(), d.remark,
             d.remark == QStringLiteral("期初录入") ? 1 : 0});
    if (!d.finished)
        db.exec(receivable ? QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpYssum = FCorpYssum + ? WHERE FCorpCode = ?")
                           : QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpYfsum = FCorpYfsum + ? WHERE FCorpCode = ?"),
                {amount - settled, d.corp});
    tx.commit();
}

} // namespace reportfx

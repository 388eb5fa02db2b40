#include "BooksCheck.h"
#include "core/Books.h"
#include "db/Database.h"

#include <QSqlQuery>

namespace bookcheck {

// Every way the stored books can disagree with themselves, as text; empty when sound:
// - a partner's FCorpYssum/FCorpYfsum differ from what its open documents still owe;
// - a settled document still has a balance;
// - a document's settled sum differs from the net of the settlement lines on it;
// - a settlement header's amounts differ from the net of its lines;
// - a document entered with goods lines has an amount other than the sum of its lines.
QStringList problems(Database &db)
{
    QStringList found;
    if (const QString totals = books::checkRunningTotals(db); !totals.isEmpty())
        found << QStringLiteral("partner ") + totals;
    Rows docs = db.exec(QStringLiteral(
        "SELECT p.FPayId, p.FType, p.FYsSum, p.FYfSum, p.FFinishSum, p.FFinished, "
        "(SELECT COALESCE(SUM(i.FJzYfSum - i.FJzYsSum), 0) FROM Qrx_YsyfJzItem i WHERE i.FJzPayId=p.FPayId) "
        "FROM Qrx_YsyfPay p"));
    while (docs.next()) {
        const QString id = docs.value(0).toString();
        const QString type = docs.value(1).toString();
        const Money ys = Money::fromCents(docs.value(2).toLongLong());
        const Money yf = Money::fromCents(docs.value(3).toLongLong());
        const Money finish = Money::fromCents(docs.value(4).toLongLong());
        const Money net = Money::fromCents(docs.value(6).toLongLong()); // received minus paid
        const Money expectedFinish = type == kReceivableType ? net : -net;
        if (finish != expectedFinish)
            found << QStringLiteral("document %1: settled %2, lines say %3").arg(id, finish.format(),
                                                                                  expectedFinish.format());
        if (docs.value(5).toString() == QLatin1String("1") && !books::documentBalance(type, ys, yf, finish).isZero())
            found << QStringLiteral("document %1 settled with a balance left").arg(id);
    }
    Rows jz = db.exec(QStringLiteral(
        "SELECT j.FJzId, j.FJzYfSum - j.FJzYsSum, "
        "(SELECT COALESCE(SUM(i.FJzYfSum - i.FJzYsSum), 0) FROM Qrx_YsyfJzItem i WHERE i.FJzId=j.FJzId) "
        "FROM Qrx_YsyfJz j"));
    while (jz.next())
        if (jz.value(1).toLongLong() != jz.value(2).toLongLong())
            found << QStringLiteral("settlement %1: header %2, lines %3")
                            .arg(jz.value(0).toString())
                            .arg(jz.value(1).toLongLong())
                            .arg(jz.value(2).toLongLong());
    Rows lines = db.exec(QStringLiteral(
        "SELECT p.FPayId FROM Qrx_YsyfPay p WHERE p.FShowItem='1' AND p.FYsSum + p.FYfSum <> "
        "(SELECT COALESCE(SUM(i.FYsSum + i.FYfSum), 0) FROM Qrx_YsyfPayItem i WHERE i.FPayId=p.FPayId)"));
    while (lines.next())
        found << QStringLiteral("document %1: amount differs from its lines").arg(lines.value(0).toString());
    return found;
}

} // namespace bookcheck

#include "business/services/LedgerQuery.h"
#include "business/services/SettlementService.h"
#include "db/Database.h"
#include "db/MoneySum.h"

#include <QSet>
#include <algorithm>

namespace ledger {

const QString kTotalText = QStringLiteral("合计");

QStringList ledgerHeaders()
{
    return {QStringLiteral("单据编号"), QStringLiteral("制单日期"), QStringLiteral("收款期限"),
            QStringLiteral("单据类型"), QStringLiteral("应收款（出货）金额"), QStringLiteral("应付款（进货）金额"),
            QStringLiteral("应收款余额"), QStringLiteral("结帐单据"), QStringLiteral("办理人"),
            QStringLiteral("备注"), QStringLiteral("已结帐标志"), QStringLiteral("是否显示明细")};
}

QStringList documentDetailHeaders()
{
    return {QStringLiteral("商品名称"), QStringLiteral("商品类别"), QStringLiteral("商品产地"),
            QStringLiteral("计量单位"), QStringLiteral("数量"), QStringLiteral("单价"), QStringLiteral("金额"),
            QStringLiteral("备注")};
}

QStringList settlementDetailHeaders()
{
    return {QStringLiteral("结帐方式"), QStringLiteral("结帐票号"), QStringLiteral("制单日期"), QStringLiteral("类型"),
            QStringLiteral("单据编号"), QStringLiteral("应收款（出货）金额"), QStringLiteral("应付款（进货）金额"),
            QStringLiteral("本次结帐金额"), QStringLiteral("备注")};
}

QVector<LedgerRow> queryLedger(Database &db, const QString &corpCode, const QDate &begin, bool showSettled)
{
    const QString from = begin.toString(Qt::ISODate);
    QVector<LedgerRow> rows;
    QSet<QString> touching; // settlement numbers named by the listed open documents (lower case)

    Rows docs = db.exec(
        QStringLiteral("SELECT FPayId, FPayDate, FReturnDate, FType, FYsSum, FYfSum, FFinishSum, FJzId, "
                       "FEmployeeName, FRemark, FFinished, FShowItem FROM Qrx_YsyfPay "
                       "WHERE FCorpId=? AND FPayDate>=? AND (FFinished='0' OR (? AND FFinished='1'))"),
        {corpCode, from, showSettled ? 1 : 0});
    while (docs.next()) {
        LedgerRow r;
        r.number = textOf(docs.value(0));
        r.date = textOf(docs.value(1)).left(10);
        r.returnDate = textOf(docs.value(2)).left(10);
        r.type = textOf(docs.value(3));
        r.ysSum = moneyOf(docs.value(4));
        r.yfSum = moneyOf(docs.value(5));
        r.balance = documentBalance(r.type, *r.ysSum, *r.yfSum, moneyOf(docs.value(6)));
        r.jzIds = textOf(docs.value(7)).trimmed();
        r.employee = textOf(docs.value(8));
        r.remark = textOf(docs.value(9));
        r.status = textOf(docs.value(10));
        r.showItem = textOf(docs.value(11));
        if (r.status == QStringLiteral("0") && !r.jzIds.isEmpty())
            for (const QString &id : r.jzIds.split(u' ', Qt::SkipEmptyParts))
                touching.insert(id.toLower());
        rows.append(std::move(r));
    }

    if (showSettled || !touching.isEmpty()) {
        Rows jz = db.exec(QStringLiteral("SELECT FJzId, FJzDate, FJzYsSum, FJzYfSum, FJzEmployeeName, FRemark, "
                                              "FShowItem FROM Qrx_YsyfJz WHERE FJzCorpId=? AND FJzDate>=?"),
                               {corpCode, from});
        while (jz.next()) {
            const QString id = textOf(jz.value(0));
            if (!showSettled && !touching.contains(id.trimmed().toLower()))
                continue;
            LedgerRow r;
            r.number = id;
            r.date = textOf(jz.value(1)).left(10);
            r.type = QStringLiteral("结帐");
            r.ysSum = moneyOf(jz.value(2));
            r.yfSum = moneyOf(jz.value(3));
            r.jzIds = id.trimmed();
            r.employee = textOf(jz.value(4));
            r.remark = textOf(jz.value(5));
            r.status = QStringLiteral("J");
            r.showItem = textOf(jz.value(6));
            rows.append(std::move(r));
        }
    }

    std::stable_sort(rows.begin(), rows.end(), [](const LedgerRow &a, const LedgerRow &b) {
        if (a.date != b.date)
            return a.date < b.date;
        return a.number < b.number;
    });

    // Over no rows at all the sums stay empty. The sums are exact whatever the order of
    // the rows: only a total beyond the range of an amount is refused.
    LedgerRow total;
    total.number = kTotalText;
    if (!rows.isEmpty()) {
        MoneySum ys, yf, balance;
        for (const LedgerRow &r : rows) {
            ys += *r.ysSum;
            yf += *r.yfSum;
            balance += r.balance.value_or(Money());
        }
        total.ysSum = ys.total();
        total.yfSum = yf.total();
        total.balance = balance.total();
    }
    rows.append(total);
    return rows;
}

QVector<DocumentDetailLine> queryDocumentDetail(Database &db, const QString &number)
{
    QVector<DocumentDetailLine> out;
    if (number.isEmpty())
        return out;
    Rows q = db.exec(QStringLiteral("SELECT FGoodsName, FGoodsType, FGoodsAdd, FGoodsUnit, FGoodsCount, "
                                         "FGoodsPrice, CASE WHEN FYsSum=0 THEN FYfSum ELSE FYsSum END, FRemark "
                                         "FROM Qrx_YsyfPayItem WHERE FPayId=? ORDER BY FID"),
                          {number});
    while (q.next())
        out.append({textOf(q.value(0)), textOf(q.value(1)), textOf(q.value(2)), textOf(q.value(3)), textOf(q.value(4)),
                    moneyOf(q.value(5)), moneyOf(q.value(6)), textOf(q.value(7))});
    return out;
}

QVector<SettlementDetailLine> querySettlementDetail(Database &db, const QString &number)
{
    QVector<SettlementDetailLine> out;
    if (number.isEmpty())
        return out;
    Rows q = db.exec(QStringLiteral("SELECT i.FJzMode, i.FJzDanJuHao, p.FPayDate, p.FType, p.FPayId, p.FYsSum, "
                                         "p.FYfSum, i.FJzYsSum, i.FJzYfSum, p.FRemark "
                                         "FROM Qrx_YsyfJzItem i JOIN Qrx_YsyfPay p ON i.FJzPayId=p.FPayId "
                                         "WHERE i.FJzId=? ORDER BY i.FID"),
                          {number});
    // A line holds its amount in one of its two columns; each is read as stored
    // amounts are read, then added.
    while (q.next())
        out.append({textOf(q.value(0)), textOf(q.value(1)), textOf(q.value(2)).left(10), textOf(q.value(3)),
                    textOf(q.value(4)), moneyOf(q.value(5)), moneyOf(q.value(6)),
                    moneyOf(q.value(7)) + moneyOf(q.value(8)), textOf(q.value(9))});
    return out;
}

QString partnerEmployeeId(Database &db, const QString &corpCode)
{
    const QVariant v = db.scalar(QStringLiteral("SELECT FCorpEmployeeId FROM Qrx_YsyfCorp WHERE FCorpCode=?"), {corpCode});
    return textOf(v).trimmed();
}

} // namespace ledger

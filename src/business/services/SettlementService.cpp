#include "business/services/SettlementService.h"
#include "db/Database.h"

#include <QSqlQuery>

Money documentBalance(const QString &type, Money ysSum, Money yfSum, Money finishSum)
{
    return type == kReceivableType ? ysSum - yfSum - finishSum : ysSum - yfSum + finishSum;
}

std::vector<OpenDocument> queryOpenDocuments(Database &db, const QString &corpCode)
{
    QSqlQuery q = db.exec(QStringLiteral("SELECT FPayId, FPayDate, FType, FYsSum, FYfSum, FFinishSum, FReturnDate, "
                                         "FEmployeeName, FRemark FROM Qrx_YsyfPay "
                                         "WHERE FCorpId=? AND FFinished='0' ORDER BY FPayId"),
                          {corpCode});
    std::vector<OpenDocument> docs;
    while (q.next()) {
        OpenDocument d;
        d.payId = textOf(q.value(0));
        d.payDate = textOf(q.value(1));
        d.type = textOf(q.value(2));
        d.ysSum = moneyOf(q.value(3));
        d.yfSum = moneyOf(q.value(4));
        d.finishSum = moneyOf(q.value(5));
        d.returnDate = textOf(q.value(6));
        d.employeeName = textOf(q.value(7));
        d.remark = textOf(q.value(8));
        docs.push_back(std::move(d));
    }
    return docs;
}

bool PendingList::contains(const QString &payId) const
{
    for (const PendingLine &l : m_lines)
        if (l.payId.compare(payId, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool PendingList::append(const PendingLine &line)
{
    if (line.payId.isEmpty() || contains(line.payId))
        return false;
    m_lines.push_back(line);
    return true;
}

void PendingList::removeAt(int index)
{
    if (index >= 0 && index < size())
        m_lines.erase(m_lines.begin() + index);
}

Money PendingList::total() const
{
    Money t;
    for (const PendingLine &l : m_lines)
        t += l.amount;
    return t;
}

QString pendingTotalText(Money total)
{
    return (total > Money() ? QStringLiteral("收款总金额：") : QStringLiteral("付款总金额："))
           + total.abs().format() + QStringLiteral(" 元");
}

bool withinLimit(Money amount, Money limit)
{
    return amount.abs() <= limit.abs();
}

PartialAmount readPartialAmount(const QString &entry, Money limit)
{
    PartialAmount r;
    const QString text = entry.trimmed();
    if (text.isEmpty())
        return r; // Stop
    const std::optional<Money> parsed = Money::parse(text);
    if (!parsed || *parsed < Money()) {
        r.status = PartialAmount::Invalid;
        return r;
    }
    r.amount = isReceipt(limit) ? *parsed : -*parsed;
    r.status = withinLimit(r.amount, limit) ? PartialAmount::Accepted : PartialAmount::AboveLimit;
    return r;
}

std::vector<OpenDocument> batchCandidates(const std::vector<OpenDocument> &open, const PendingList &pending)
{
    std::vector<OpenDocument> out;
    for (const OpenDocument &d : open)
        if (!pending.contains(d.payId))
            out.push_back(d);
    return out;
}

Money sumBalances(const std::vector<OpenDocument> &docs)
{
    Money t;
    for (const OpenDocument &d : docs)
        t += d.balance();
    return t;
}

std::vector<BatchLine> planBatchSettlement(const std::vector<OpenDocument> &docs, Money amount)
{
    std::vector<BatchLine> out;
    Money rest = amount;
    for (int k = 0; k < int(docs.size()) && !rest.isZero(); ++k) {
        const Money b = docs[k].balance();
        const Money after = rest - b;
        // A document that would carry what is left past zero takes the rest and ends the batch.
        const bool crossesZero = rest < Money() ? after > Money() : after < Money();
        out.push_back({k, crossesZero ? rest : b});
        rest = crossesZero ? Money() : after;
    }
    return out;
}

std::vector<BatchLine> planFullBatchSettlement(const std::vector<OpenDocument> &docs)
{
    std::vector<BatchLine> out;
    for (int k = 0; k < int(docs.size()); ++k)
        out.push_back({k, docs[k].balance()});
    return out;
}

void SaveSettlement(Database &db, const SettlementHeader &header, const std::vector<PendingLine> &lines)
{
    const QString number = header.number.trimmed();
    if (number.isEmpty())
        throw SqlError(QStringLiteral("结帐单号不能为空！"));
    if (lines.empty())
        throw SqlError(QStringLiteral("结帐单据列表为空，没有可保存的结帐数据！"));
    for (size_t i = 0; i < lines.size(); ++i)
        for (size_t j = i + 1; j < lines.size(); ++j)
            if (lines[i].payId.compare(lines[j].payId, Qt::CaseInsensitive) == 0)
                throw SqlError(QStringLiteral("单据%1在结帐单据列表中重复出现，系统不允许重复结算单据！")
                                   .arg(lines[i].payId));

    Money total;
    for (const PendingLine &l : lines)
        total += l.amount;
    const bool netReceipt = total > Money();

    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfJz (FJzId, FJzDate, FJzMode, FJzDanJuHao, FJzCorpId, FJzCorpName, "
                           "FJzYsSum, FJzYfSum, FJzEmployeeId, FJzEmployeeName, FRemark) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {number, header.date.toString(QStringLiteral("yyyy-MM-dd")), header.mode, header.bill.trimmed(),
             header.corpCode, header.corpName, qint64(netReceipt ? 0 : total.abs().cents()),
             qint64(netReceipt ? total.cents() : 0), header.employeeId, header.employeeName,
             header.remark.trimmed()});

    Money ysDelta; // change of FCorpYssum
    Money yfDelta; // change of FCorpYfsum
    for (const PendingLine &l : lines) {
        QSqlQuery doc = db.exec(QStringLiteral("SELECT FPayId, FType, FYsSum, FYfSum, FFinishSum, FFinished, FCorpId "
                                               "FROM Qrx_YsyfPay WHERE FPayId=?"),
                                {l.payId});
        if (!doc.next())
            throw SqlError(QStringLiteral("找不到单据%1，它可能已被删除，请关闭结帐窗口后重新办理结帐！").arg(l.payId));
        const QString payId = textOf(doc.value(0));
        const QString type = textOf(doc.value(1));
        const Money ys = moneyOf(doc.value(2));
        const Money yf = moneyOf(doc.value(3));
        const Money finish = moneyOf(doc.value(4));
        if (textOf(doc.value(6)).compare(header.corpCode, Qt::CaseInsensitive) != 0)
            throw SqlError(QStringLiteral("单据%1不属于结帐单位%2，不能在此结帐！").arg(payId, header.corpName));
        if (textOf(doc.value(5)) != QLatin1String("0"))
            throw SqlError(QStringLiteral("单据%1已经结帐，不能再次结帐！").arg(payId));
        const Money balance = documentBalance(type, ys, yf, finish);
        const bool against = (l.amount > Money() && balance < Money()) || (l.amount < Money() && balance > Money())
                             || (balance.isZero() && !l.amount.isZero());
        if (against || !withinLimit(l.amount, balance))
            throw SqlError(QStringLiteral("单据%1的本次结帐金额%2与其未结余额%3不符，不能保存结帐！")
                               .arg(payId, l.amount.format(), balance.format()));

        const bool receipt = l.amount > Money();
        const Money a = l.amount.abs();
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfJzItem (FJzId, FJzType, FJzMode, FJzDanJuHao, FJzPayId, "
                               "FJzYsSum, FJzYfSum) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {number, type, l.mode, l.bill, payId, qint64(receipt ? 0 : a.cents()),
                 qint64(receipt ? a.cents() : 0)});

        // The line lowers the document's balance by its amount: a receivable's settled
        // sum grows by it, a payable's by its opposite (for ordinary documents both are
        // the absolute amount). Settled in full exactly when nothing is left, in cents.
        const bool receivable = type == kReceivableType;
        const Money newFinish = receivable ? finish + l.amount : finish - l.amount;
        const bool finished = documentBalance(type, ys, yf, newFinish).isZero();
        db.exec(QStringLiteral("UPDATE Qrx_YsyfPay SET FJzId=COALESCE(FJzId,'') || ' ' || ?, FFinished=?, "
                               "FFinishSum=? WHERE FPayId=?"),
                {number, finished ? QStringLiteral("1") : QStringLiteral("0"), qint64(newFinish.cents()), payId});
        // The partner's totals hold what the open documents still owe: FYsSum - FFinishSum
        // over receivables, FYfSum - FFinishSum over payables.
        if (receivable)
            ysDelta -= l.amount;
        else
            yfDelta += l.amount;
    }
    db.exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpYssum=FCorpYssum+?, FCorpYfsum=FCorpYfsum+? "
                           "WHERE FCorpCode=?"),
            {qint64(ysDelta.cents()), qint64(yfDelta.cents()), header.corpCode});
    tx.commit();
}

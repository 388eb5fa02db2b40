#include "business/services/SettlementService.h"
#include "business/services/DocumentService.h"
#include "core/HiddenCharacters.h"
#include "db/Database.h"
#include "db/MoneySum.h"


std::vector<OpenDocument> queryOpenDocuments(Database &db, const QString &corpCode)
{
    Rows q = db.exec(QStringLiteral("SELECT FPayId, FPayDate, FType, FYsSum, FYfSum, FFinishSum, FReturnDate, "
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
    // Whatever the order of the documents: only a total beyond the range fails.
    MoneySum t;
    for (const OpenDocument &d : docs)
        t += d.balance();
    return t.total();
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

void saveSettlement(Database &db, const SettlementHeader &header, const std::vector<PendingLine> &lines)
{
    if (!partnerNameMatches(db, header.corpCode, header.corpName))
        throw SqlError(partnerMismatchMessage(header.corpName));
    // Two settlement numbers that look the same would be two settlements.
    const QString hidden = hiddenCharacterCheck(QStringLiteral("结帐单号"), header.number, TextKind::Code);
    if (!hidden.isEmpty())
        throw SqlError(hidden);
    std::vector<books::SettlementLine> settled;
    settled.reserve(lines.size());
    for (const PendingLine &l : lines)
        settled.push_back({l.payId, l.amount, l.mode, l.bill});
    books::settle(db, header, settled);
}

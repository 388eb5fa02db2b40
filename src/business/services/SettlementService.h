#pragma once
#include "core/Books.h"
#include "db/Money.h"

#include <QDate>
#include <QString>
#include <optional>
#include <vector>

class Database;

// Settlement of a partner's open documents: what the settlement window lists,
// how amounts are planned into pending lines, and the save that stores them as
// one settlement. No widgets here; the settlement window FrmJzDetail calls these.
//
// Signs: a document's balance and a pending line's amount are signed, above zero
// money to receive (received), below zero money to pay (paid). Stored settlement
// amounts are never negative; their column tells the direction (FJzYfSum holds
// receipts, FJzYsSum payments).

using books::documentBalance;

// One open document of a partner, as the settlement window lists it.
struct OpenDocument {
    QString payId;
    QString payDate;
    QString type;
    Money ysSum;
    Money yfSum;
    Money finishSum;
    QString returnDate;
    QString employeeName;
    QString remark;
    Money balance() const { return documentBalance(type, ysSum, yfSum, finishSum); }
};

// The partner's open documents (FFinished '0') in number order. Throws SqlError.
std::vector<OpenDocument> queryOpenDocuments(Database &db, const QString &corpCode);

// One line of the pending list: a document and the amount this settlement moves on it.
struct PendingLine {
    QString payId;
    QString payDate;
    QString type;
    Money ysSum;   // the document's amounts as listed
    Money yfSum;
    Money amount;  // signed: above zero received, below zero paid
    QString mode;  // 现金, 支票, 电汇, 承兑 or 其它
    QString bill;  // bill number, possibly empty
};

// The pending list of the settlement window. A document is in it at most once.
class PendingList {
public:
    const std::vector<PendingLine> &lines() const { return m_lines; }
    int size() const { return int(m_lines.size()); }
    bool isEmpty() const { return m_lines.empty(); }
    bool contains(const QString &payId) const;
    // Appends a line; false (and nothing added) when its document is already pending.
    bool append(const PendingLine &line);
    void removeAt(int index);
    // Sum of the line amounts: above zero a net receipt, zero or below a net payment.
    Money total() const;

private:
    std::vector<PendingLine> m_lines;
};

// "收款总金额：70.00 元" for a net receipt, "付款总金额：30.00 元" otherwise.
QString pendingTotalText(Money total);

// Direction of a settle action with the given limit: receipt above zero,
// payment otherwise (a limit of zero counts as payment).
inline bool isReceipt(Money limit) { return limit > Money(); }

// Reading of one entry of the partial-amount dialogue against its limit.
struct PartialAmount {
    enum Status {
        Stop,        // empty entry: the settle action ends
        Invalid,     // not a number, or below zero: asked again
        AboveLimit,  // more than the limit: refused and asked again
        Accepted
    } status = Stop;
    Money amount;    // signed in the direction of the limit (a payment is negative)
};
// The entry is the absolute amount; it must be a whole number text (two decimals
// at most are kept, rounded half away from zero), not negative and within the
// range of an amount (Money::parse). Zero is allowed.
PartialAmount readPartialAmount(const QString &entry, Money limit);
// The limit check alone, for an amount already signed in the limit's direction.
bool withinLimit(Money amount, Money limit);

// Documents of the batch: the open documents not yet pending, in list order.
std::vector<OpenDocument> batchCandidates(const std::vector<OpenDocument> &open, const PendingList &pending);
// Sum of the balances of the given documents.
Money sumBalances(const std::vector<OpenDocument> &docs);

// Spreads the amount R over the documents in order. A document whose balance runs
// against R is settled in full and enlarges what is left; a document in R's
// direction is settled in full while it fits, else takes the remainder and ends
// the batch. Returns (index into docs, line amount) for every line to add.
struct BatchLine {
    int docIndex;
    Money amount;
};
std::vector<BatchLine> planBatchSettlement(const std::vector<OpenDocument> &docs, Money amount);
// The batch for the whole total: every document settled in full, in list order.
std::vector<BatchLine> planFullBatchSettlement(const std::vector<OpenDocument> &docs);

// What the header of a settlement holds besides its lines.
using SettlementHeader = books::SettlementHeader;

// Stores the pending lines as one settlement through the books (books::settle): the
// header, one line per settled document, the documents' settled amounts and flags and
// the partner's running totals, all in one transaction. Any failure throws SqlError and
// leaves nothing stored (a number already used throws with isUniqueViolation(); a
// header whose partner name is not the stored name of its code is refused too, and a
// number holding a control or invisible character, core/HiddenCharacters.h).
void saveSettlement(Database &db, const SettlementHeader &header, const std::vector<PendingLine> &lines);

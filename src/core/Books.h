#pragma once
#include "core/DocKind.h"
#include "db/Money.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <vector>

class Database;

// The books: the only code that writes documents (Qrx_YsyfPay), their goods lines
// (Qrx_YsyfPayItem), settlements (Qrx_YsyfJz, Qrx_YsyfJzItem) and the partners'
// running totals (FCorpYssum, FCorpYfsum).
//
// The rule it keeps: a partner's FCorpYssum is the sum of FYsSum - FFinishSum over its
// open ("FFinished" '0') receivable documents, FCorpYfsum the sum of FYfSum - FFinishSum
// over its open payable documents; an opening-balance document counts like any other.
// Every write takes what the documents it changes owed before out of their partner's
// totals and puts in what they owe after (one rule, `owed`, in Books.cpp), inside the
// same transaction.
//
// Each call runs in one transaction (a savepoint when the caller holds one already):
// it writes everything or nothing. Failures throw SqlError; refusals that a window
// reports in its own words come back as a Result.
namespace books {

inline const QString kOpeningRemark = QStringLiteral("期初录入");

enum class Result {
    Done,
    NumberTaken,    // a new document's number is stored already (any letter case)
    PartnerMissing, // the partner row is gone
    Missing,        // the document is gone
    Settled,        // the document is settled in full
    PartlySettled,  // a settlement has touched the document
};

// Signed balance of a document: FYsSum - FYfSum - FFinishSum for "出货",
// FYsSum - FYfSum + FFinishSum otherwise. Above zero money to receive.
Money documentBalance(const QString &type, Money ysSum, Money yfSum, Money finishSum);

// ---- Documents --------------------------------------------------------------

// One goods line as it is stored.
struct GoodsLine {
    QString goodsCode;  // FGoodsId
    QString goodsName;
    QString goodsType;
    QString goodsAdd;
    QString goodsUnit;
    QString quantity;   // FGoodsCount: the exact decimal as typed, trimmed
    Money price;        // FGoodsPrice
    Money amount;       // FYsSum on receivables, FYfSum on payables
    QString remark;
};

struct Document {
    DocKind kind = DocKind::Receivable;
    QString number;       // FPayId
    QDate payDate;
    QDate returnDate;
    QString corpCode;     // FCorpId
    QString corpName;
    QString employeeCode;
    QString employeeName;
    QString remark;
    bool withLines = true; // FShowItem "1" (goods lines) or "0" (an amount alone)
    Money amount;          // the kind's amount column
    QVector<GoodsLine> lines;
};

// Stores a new document with its lines. NumberTaken or PartnerMissing store nothing.
Result createDocument(Database &db, const Document &doc);

// Rewrites the stored document doc.number: date, due date, handler, remark, amount and,
// in the goods-lines form, its lines (deleted and inserted again in the given order).
// Its kind, partner, number and form stay. Only an open document that no settlement has
// touched can be rewritten (Settled / PartlySettled otherwise).
Result rewriteDocument(Database &db, const Document &doc);

// Deletes an open document that no settlement has touched, with its lines; deleting an
// opening-balance document also sets the partner's opening balance to 0.
Result deleteDocument(Database &db, const QString &number);

// True when a settlement has touched the document, even in part.
bool touchedBySettlement(Database &db, const QString &number);

// ---- Opening balances --------------------------------------------------------

// A partner's opening balance as its own document (FQc 1, FRemark "期初录入"): a
// positive amount is a receivable numbered "YS...", a negative one a payable of
// |amount| numbered "YF...", dated `today` and due today + 30 days.
struct OpeningBalance {
    QString corpCode;
    QString corpName;
    QString employeeCode;
    QString employeeName;
    Money amount;
    QDate today;
};

// True when a settlement has touched one of the partner's opening-balance documents.
bool openingSettled(Database &db, const QString &corpCode);

// Brings the partner's opening-balance document in line with ob.amount: an open one is
// rewritten (a change of sign makes it the other kind, with a number of that kind),
// removed when the amount becomes zero, or created when there was none. Returns the
// number of the document created or rewritten (empty when none remains). Refused with
// PartlySettled, nothing written, when a settlement has touched it.
Result setOpeningBalance(Database &db, const OpeningBalance &ob, QString *number = nullptr);

// Deletes the partner's opening-balance documents (refused with PartlySettled when a
// settlement has touched one).
Result deleteOpeningBalance(Database &db, const QString &corpCode);

// ---- Settlements -------------------------------------------------------------

struct SettlementHeader {
    QString number;        // FJzId
    QDate date;            // FJzDate
    QString mode;          // FJzMode
    QString bill;          // FJzDanJuHao
    QString corpCode;      // FJzCorpId
    QString corpName;      // FJzCorpName
    QString employeeId;    // FJzEmployeeId
    QString employeeName;  // FJzEmployeeName
    QString remark;        // FRemark
};

// One settled document: the signed amount (above zero received, below zero paid),
// the settlement mode and bill number of its settle action.
struct SettlementLine {
    QString payId;
    Money amount;
    QString mode;
    QString bill;
};

// Stores one settlement: the header, one line per settled document, on every settled
// document its settled amount, its settled flag and " " + number appended to FJzId,
// and the partner's running totals. Number, bill and remark are trimmed.
//
// Every line is checked against the stored document inside the transaction: it must
// exist, belong to the partner, be open, occur once, and its amount must not exceed
// the document's balance nor run against it. Any failure throws SqlError and leaves
// nothing stored (a number already used throws with isUniqueViolation()).
void settle(Database &db, const SettlementHeader &header, const std::vector<SettlementLine> &lines);

// ---- Copies of master-data names ----------------------------------------------

// A partner's, employee's or goods record's new name (and goods details) written
// into the documents, lines and settlements that carry a copy.
void renamePartner(Database &db, const QString &corpCode, const QString &name);
void renameEmployee(Database &db, const QString &employeeCode, const QString &name);
void renameGoods(Database &db, const QString &goodsCode, const QString &name, const QString &type,
                 const QString &address, const QString &unit);

// ---- Whole books ------------------------------------------------------------------

// Deletes every document, goods line and settlement, and sets every partner's running
// totals to 0 (a new account set that keeps only master data).
void emptyBooks(Database &db);

// What a clean-up deleted.
struct CleanUpResult {
    int documents = 0;   // settled documents (their goods lines went with them)
    int settlements = 0; // settlements (their lines went with them)
};

// Clean-up of old books, in one transaction: deletes the fully settled documents
// (FFinished '1', any kind, opening-balance documents too) dated before `before`, with
// their goods lines, and the settlements dated before it, with their lines, whether or
// not the documents they settled remain. Rows of the day itself stay; open and partly
// settled documents always stay, and so does every number they name (see nextNumber).
// Settled documents owe nothing, so every partner's running totals stay as they are. A
// partner whose last opening-balance document is deleted gets the opening balance 0.
// Throws SqlError; nothing is deleted then.
CleanUpResult cleanUp(Database &db, const QDate &before);

// ---- Running totals -------------------------------------------------------------

// Empty when every partner's totals equal what its open documents still owe; otherwise
// a description of the first partner that differs ("往来单位C01的余额不符：应收 stored/owed，
// 应付 stored/owed").
QString checkRunningTotals(Database &db);

} // namespace books

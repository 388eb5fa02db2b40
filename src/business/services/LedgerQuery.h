#pragma once
#include "db/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

class Database;

// The partner ledger's queries, apart from the window.
namespace ledger {

// Columns of a ledger row (1-based, as in the ledger grid).
enum Column {
    ColNumber = 1,      // 单据编号
    ColDate,            // 制单日期
    ColReturnDate,      // 收款期限
    ColType,            // 单据类型: 出货, 进货, 结帐
    ColYsSum,           // 应收款（出货）金额
    ColYfSum,           // 应付款（进货）金额
    ColBalance,         // 应收款余额
    ColJzIds,           // 结帐单据
    ColEmployee,        // 办理人
    ColRemark,          // 备注
    ColStatus,          // 已结帐标志: "0" open, "1" settled, "J" settlement, empty on the total row
    ColShowItem,        // 是否显示明细
    ColumnCount = ColShowItem
};

QStringList ledgerHeaders();
QStringList documentDetailHeaders();
QStringList settlementDetailHeaders();

extern const QString kTotalText; // "合计"

// One row of a partner's ledger: a document, a settlement or the total row.
struct LedgerRow {
    QString number;                // document or settlement number; "合计" on the total row
    QString date;                  // yyyy-MM-dd as stored
    QString returnDate;            // documents only
    QString type;                  // "出货", "进货" or "结帐"; empty on the total row
    std::optional<Money> ysSum;    // empty on the total row of no rows
    std::optional<Money> yfSum;
    std::optional<Money> balance;  // documents and the total row (signed, as documentBalance)
    QString jzIds;                 // the settlement numbers that touched a document; a settlement's own
    QString employee;
    QString remark;
    QString status;                // "0" open, "1" settled, "J" settlement, empty on the total row
    QString showItem;              // "1" goods lines, "0" amount alone
};

// The ledger of one partner: its open documents dated on or after begin, with
// showSettled also its settled documents; the settlements since begin that touched a
// listed open document (with showSettled: every settlement of the partner since begin);
// ordered by date, then number; the total row "合计" last, its sums exact whatever the
// order of the rows. Throws SqlError (MoneyOverflow for a sum beyond the range of an
// amount).
QVector<LedgerRow> queryLedger(Database &db, const QString &corpCode, const QDate &begin, bool showSettled);

// One goods line of a document as the ledger's detail shows it.
struct DocumentDetailLine {
    QString goodsName, goodsType, goodsAdd, goodsUnit;
    QString quantity;   // as stored
    Money price;
    Money amount;       // FYsSum, or FYfSum where FYsSum is 0
    QString remark;
};
// The goods lines of a document in the table's own order.
QVector<DocumentDetailLine> queryDocumentDetail(Database &db, const QString &number);

// One line of a settlement as the ledger's detail shows it.
struct SettlementDetailLine {
    QString mode, bill, payDate, type, payId;
    Money ysSum, yfSum;  // the document's two amounts
    Money settled;       // what this settlement settled of it
    QString remark;      // the document's remark
};
// The lines of a settlement in the table's own order.
QVector<SettlementDetailLine> querySettlementDetail(Database &db, const QString &number);

// The partner's responsible employee code, trimmed; empty when none.
QString partnerEmployeeId(Database &db, const QString &corpCode);

} // namespace ledger

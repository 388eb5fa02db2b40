#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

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

// The ledger of one partner: its open documents dated on or after begin, with
// showSettled also its settled documents; the settlements since begin that touched a
// listed open document (with showSettled: every settlement of the partner since begin);
// ordered by date, then number; the total row "合计" last. Each row has ColumnCount
// texts. Throws SqlError.
QVector<QStringList> queryLedger(Database &db, const QString &corpCode, const QDate &begin, bool showSettled);

// The goods lines of a document: name, category, origin, unit, quantity, price,
// amount (FYsSum, or FYfSum where FYsSum is 0), remark; in the table's own order.
QVector<QStringList> queryDocumentDetail(Database &db, const QString &number);

// The lines of a settlement: mode, bill number, document date, type, document number,
// the document's two amounts, the amount settled by this settlement, the document's remark.
QVector<QStringList> querySettlementDetail(Database &db, const QString &number);

// The partner's responsible employee code, trimmed; empty when none.
QString partnerEmployeeId(Database &db, const QString &corpCode);

} // namespace ledger

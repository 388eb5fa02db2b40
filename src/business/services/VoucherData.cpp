#include "business/services/VoucherData.h"
#include "business/services/Capitals.h"
#include "core/AppState.h"
#include "db/Database.h"


namespace {

const QString kDocumentColumns =
    QStringLiteral("goodsname,goodstype,goodsaddr,goodsunit,amount,price,goodssum,remark");
const QString kSettlementColumns = QStringLiteral("id,type,paydate,yssum,yfsum,paysum");

// The work table of each voucher kind (a fixed list: no name comes from outside).
QString workTable(VoucherKind kind)
{
    switch (kind) {
    case VoucherKind::Receivable:
        return QStringLiteral("Qrx_YsyfReportYS");
    case VoucherKind::Payable:
        return QStringLiteral("Qrx_YsyfReportYF");
    case VoucherKind::Settlement:
        break;
    }
    return QStringLiteral("Qrx_YsyfReportJZ");
}

QString columnsOf(VoucherKind kind)
{
    return kind == VoucherKind::Settlement ? kSettlementColumns : kDocumentColumns;
}

void emptyWorkTable(Database &db, VoucherKind kind)
{
    Transaction t(db);
    db.exec(QStringLiteral("delete from ") + workTable(kind));
    t.commit();
}

} // namespace

VoucherKind documentKind(const DocumentVoucher &v)
{
    return v.kind == VoucherKind::Payable ? VoucherKind::Payable : VoucherKind::Receivable;
}

void fillDocumentWorkTable(Database &db, const DocumentVoucher &voucher)
{
    const VoucherKind kind = documentKind(voucher);
    emptyWorkTable(db, kind);
    Transaction t(db);
    const QString sql = QStringLiteral("insert into %1(%2) values(?,?,?,?,?,?,?,?)").arg(workTable(kind), kDocumentColumns);
    for (const DocumentVoucherLine &l : voucher.lines)
        db.exec(sql, {l.goodsName, l.goodsType, l.goodsAddr, l.goodsUnit, l.quantity, l.price, l.amount, l.remark});
    t.commit();
}

void fillSettlementWorkTable(Database &db, const SettlementVoucher &voucher)
{
    emptyWorkTable(db, VoucherKind::Settlement);
    Transaction t(db);
    const QString sql =
        QStringLiteral("insert into %1(%2) values(?,?,?,?,?,?)").arg(workTable(VoucherKind::Settlement), kSettlementColumns);
    for (const SettlementVoucherLine &l : voucher.lines)
        db.exec(sql, {l.payId, l.type, l.payDate, l.ysSum, l.yfSum, l.paySum});
    t.commit();
}

QVector<QStringList> readWorkTable(Database &db, VoucherKind kind)
{
    const QString columns = columnsOf(kind);
    const int n = int(columns.count(u',')) + 1;
    Rows q = db.exec(QStringLiteral("select %1 from %2 order by rowid").arg(columns, workTable(kind)));
    QVector<QStringList> rows;
    while (q.next()) {
        QStringList row;
        for (int i = 0; i < n; ++i)
            row << q.value(i).toString();
        rows << row;
    }
    return rows;
}

VoucherSheet documentVoucherSheet(const DocumentVoucher &v, const QVector<QStringList> &rows)
{
    VoucherSheet s;
    s.kind = documentKind(v);
    const bool payable = s.kind == VoucherKind::Payable;
    s.previewTitle = payable ? QStringLiteral("打印应付款(进货)单据") : QStringLiteral("打印应收款(出货)单据");
    s.corpNameUp = appState().corpName;
    s.title = payable ? QStringLiteral("应付款(进货)单") : QStringLiteral("应收款(出货)单");
    s.id = v.number;
    s.date = QStringLiteral("开票日期：") + v.date.toString(QStringLiteral("yyyy-MM-dd"));
    s.corpName = v.corpName;
    s.handlerName = v.handlerName;
    s.bigSum = voucherCapitalsLine(v.totalAmount);
    s.totalSum = v.totalAmount.format();
    s.totalQuantity = v.totalQuantity.plain();
    s.operatorName = appState().operatorName;
    const Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight;
    if (payable)
        s.columns = {{QStringLiteral("商品名称"), 1990, L}, {QStringLiteral("商品类别"), 1050, L},
                     {QStringLiteral("商品产地"), 1305, L}, {QStringLiteral("计量单位"), 1005, L},
                     {QStringLiteral("数量"), 1455, R},     {QStringLiteral("单价"), 1455, R},
                     {QStringLiteral("金额"), 1455, R},     {QStringLiteral("备注"), 1300, L}};
    else
        s.columns = {{QStringLiteral("商品名称"), 2625, L}, {QStringLiteral("类别"), 1005, L},
                     {QStringLiteral("产地"), 1005, L},     {QStringLiteral("单位"), 1005, L},
                     {QStringLiteral("数量"), 1155, R},     {QStringLiteral("单价"), 1455, R},
                     {QStringLiteral("金额"), 1455, R},     {QStringLiteral("备注"), 1300, L}};
    s.rows = rows;
    return s;
}

VoucherSheet settlementVoucherSheet(const SettlementVoucher &v, const QVector<QStringList> &rows)
{
    VoucherSheet s;
    s.kind = VoucherKind::Settlement;
    s.previewTitle = QStringLiteral("打印结帐单据");
    s.corpNameUp = appState().corpName;
    s.title = QStringLiteral("结  帐  单");
    s.id = v.number;
    s.date = v.date.toString(QStringLiteral("yyyy-MM-dd"));
    s.corpName = v.corpName;
    s.handlerName = v.handlerName;
    s.bigSum = voucherCapitalsLine(v.pendingTotal);
    s.totalSum = v.pendingTotal.format();
    s.operatorName = appState().operatorName;
    const Qt::Alignment C = Qt::AlignHCenter, R = Qt::AlignRight;
    s.columns = {{QStringLiteral("办理日期"), 1700, C},         {QStringLiteral("类别"), 1170, C},
                 {QStringLiteral("单据编号"), 1470, C},         {QStringLiteral("应收款金额(出货)"), 1995, R},
                 {QStringLiteral("应付款金额(进货)"), 1995, R}, {QStringLiteral("本次结帐金额"), 1710, R}};
    // work-table order is id, type, paydate, yssum, yfsum, paysum; the voucher shows the date first
    for (const QStringList &r : rows)
        s.rows << QStringList{r.value(2), r.value(1), r.value(0), r.value(3), r.value(4), r.value(5)};
    return s;
}

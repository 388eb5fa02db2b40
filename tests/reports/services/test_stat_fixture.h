#pragma once
// A small account set for the statistics tests, written with plain bound inserts.
//
// Handlers E1 张三 and E2 李四; partners C01 甲公司 (E1), C02 乙商行 (E2) and C03 丙批发部
// (no handler, opening balance 300.00). Documents of 2024 unless said otherwise:
//   YS00000004 01-01 C03 opening balance 300.00, no handler, open, term 01-31
//   YF00000001 01-05 C02 E2 100.00, one line, open, term 02-04
//   YS00000001 01-05 C01 E1 25.00, two lines, settled by JZ00000001 (现金 10.00) and
//              JZ00000002 (支票 123456, 15.00)
//   YS00000002 02-01 C02 E1 200.00 amount alone, 50.00 settled by JZ00000003 (现金), term 03-02
//   YS00000003 03-01 C01 E2 6.10, lines SP001 under another name and SP003, open, term 03-31
//   YF00000002 03-15 C01 E1 80.00 amount alone, open, term 06-30
//   YS00000005 04-01 C02 E2 40.00 amount alone, settled by JZ00000004 and JZ00000005 (both
//              现金 without bill number, JZ00000005 without handler)
//   YF00000003 05-10 C03 handler E9 whose row is gone, 0.99, two lines, open, term 06-09
//   YS00000006 2023-12-20 C01 E1 12.00, one line, 2.00 settled by JZ00000006 (dated 2024-03-20)
// The partners' running totals equal what their open documents still owe.
#include "db/Database.h"

#include <QVariantList>

namespace statfixture {

inline void fill(Database &db)
{
    Transaction tx(db);
    const auto emp = [&](const char *code, const char *name) {
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES (?, ?)"),
                {QString::fromUtf8(code), QString::fromUtf8(name)});
    };
    emp("E1", "张三");
    emp("E2", "李四");

    const auto corp = [&](const char *code, const char *name, const char *employee, const char *employeeName,
                          qlonglong opening, qlonglong ys, qlonglong yf) {
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName, FCorpEmployeeId, FCorpEmployeeName, "
                               "FCorpQCJE, FCorpYssum, FCorpYfsum) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(employee),
                 QString::fromUtf8(employeeName), opening, ys, yf});
    };
    // Running totals: C01 6.10 + (12.00 - 2.00) receivable, 80.00 payable; C02 200.00 - 50.00
    // receivable, 100.00 payable; C03 the opening 300.00 receivable, 0.99 payable.
    corp("C01", "甲公司", "E1", "张三", 0, 1610, 8000);
    corp("C02", "乙商行", "E2", "李四", 0, 15000, 10000);
    corp("C03", "丙批发部", "", "", 30000, 30000, 99);

    const auto doc = [&](const char *id, const char *date, const char *type, const char *corpCode,
                         const char *corpName, qlonglong amount, const char *employee, const char *employeeName,
                         const char *returnDate, const char *finished, qlonglong finishSum, const QVariant &jz,
                         const char *showItem, const char *remark = "", int qc = 0, const char *invoiceType = "",
                         const char *invoiceId = "") {
        const bool receivable = QString::fromUtf8(type) == QStringLiteral("出货");
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FCorpName, FYsSum, FYfSum, "
                               "FEmployeeId, FEmployeeName, FReturnDate, FFinished, FFinishSum, FJzId, FShowItem, "
                               "FRemark, FQc, FInvoiceType, FInvoiceId) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QString::fromUtf8(id), QString::fromUtf8(date), QString::fromUtf8(type), QString::fromUtf8(corpCode),
                 QString::fromUtf8(corpName), receivable ? amount : 0, receivable ? 0 : amount,
                 QString::fromUtf8(employee), QString::fromUtf8(employeeName), QString::fromUtf8(returnDate),
                 QString::fromUtf8(finished), finishSum, jz, QString::fromUtf8(showItem), QString::fromUtf8(remark), qc,
                 QString::fromUtf8(invoiceType), QString::fromUtf8(invoiceId)});
    };
    const QVariant none{QMetaType::fromType<QString>()}; // NULL
    doc("YS00000004", "2024-01-01", "出货", "C03", "丙批发部", 30000, "", "", "2024-01-31", "0", 0, none, "0",
        "期初录入", 1);
    doc("YF00000001", "2024-01-05", "进货", "C02", "乙商行", 10000, "E2", "李四", "2024-02-04", "0", 0, none, "1");
    doc("YS00000001", "2024-01-05", "出货", "C01", "甲公司", 2500, "E1", "张三", "2024-02-04", "1", 2500,
        QStringLiteral(" JZ00000001 JZ00000002"), "1", "", 0, "增值税发票", "FP0001");
    doc("YS00000002", "2024-02-01", "出货", "C02", "乙商行", 20000, "E1", "张三", "2024-03-02", "0", 5000,
        QStringLiteral(" JZ00000003"), "0");
    doc("YS00000003", "2024-03-01", "出货", "C01", "甲公司", 610, "E2", "李四", "2024-03-31", "0", 0, none, "1");
    doc("YF00000002", "2024-03-15", "进货", "C01", "甲公司", 8000, "E1", "张三", "2024-06-30", "0", 0, none, "0");
    doc("YS00000005", "2024-04-01", "出货", "C02", "乙商行", 4000, "E2", "李四", "2024-05-01", "1", 4000,
        QStringLiteral(" JZ00000004 JZ00000005"), "0");
    doc("YF00000003", "2024-05-10", "进货", "C03", "丙批发部", 99, "E9", "王五", "2024-06-09", "0", 0, none, "1");
    doc("YS00000006", "2023-12-20", "出货", "C01", "甲公司", 1200, "E1", "张三", "2024-01-19", "0", 200,
        QStringLiteral(" JZ00000006"), "1");

    const auto line = [&](const char *payId, const char *code, const char *name, const char *type, const QVariant &add,
                          const char *unit, const char *count, qlonglong price, qlonglong ys, qlonglong yf,
                          const char *remark = "") {
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FGoodsName, FGoodsType, FGoodsAdd, "
                               "FGoodsUnit, FGoodsCount, FGoodsPrice, FYsSum, FYfSum, FRemark) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {QString::fromUtf8(payId), QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(type),
                 add, QString::fromUtf8(unit), QString::fromUtf8(count), price, ys, yf, QString::fromUtf8(remark)});
    };
    const QVariant shanghai = QStringLiteral("上海");
    line("YS00000001", "SP001", "螺丝", "五金", shanghai, "个", "10", 150, 1500, 0, "首批");
    line("YS00000001", "SP002", "螺母", "五金", shanghai, "个", "2.5", 400, 1000, 0);
    line("YF00000001", "SP001", "螺丝", "五金", shanghai, "个", "100", 100, 0, 10000);
    line("YS00000003", "SP001", "螺丝钉", "五金", shanghai, "个", "3", 200, 600, 0);
    line("YS00000003", "SP003", "垫片", "五金", none, "袋", "0.1", 100, 10, 0);
    line("YF00000003", "SP004", "胶水", "化工", QStringLiteral("广州"), "瓶", "1.5", 66, 0, 99);
    line("YF00000003", "SP003", "垫片", "五金", QStringLiteral(""), "袋", "0.2", 0, 0, 0, "赠品");
    line("YS00000006", "SP002", "螺母", "五金", shanghai, "个", "3", 400, 1200, 0);

    const auto jz = [&](const char *id, const char *date, const char *mode, const char *bill, const char *corpCode,
                        const char *corpName, qlonglong received, const char *employee, const char *employeeName,
                        const char *remark = "") {
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfJz (FJzId, FJzDate, FJzMode, FJzDanJuHao, FJzCorpId, FJzCorpName, "
                               "FJzYsSum, FJzYfSum, FJzEmployeeId, FJzEmployeeName, FRemark) "
                               "VALUES (?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?)"),
                {QString::fromUtf8(id), QString::fromUtf8(date), QString::fromUtf8(mode), QString::fromUtf8(bill),
                 QString::fromUtf8(corpCode), QString::fromUtf8(corpName), received, QString::fromUtf8(employee),
                 QString::fromUtf8(employeeName), QString::fromUtf8(remark)});
    };
    jz("JZ00000001", "2024-01-10", "现金", "", "C01", "甲公司", 1000, "E1", "张三", "首付");
    jz("JZ00000002", "2024-02-01", "支票", "123456", "C01", "甲公司", 1500, "E1", "张三");
    jz("JZ00000003", "2024-02-01", "现金", "", "C02", "乙商行", 5000, "E2", "李四");
    jz("JZ00000004", "2024-04-02", "现金", "", "C02", "乙商行", 2000, "E2", "李四");
    jz("JZ00000005", "2024-04-20", "现金", "", "C02", "乙商行", 2000, "", "");
    jz("JZ00000006", "2024-03-20", "现金", "", "C01", "甲公司", 200, "E1", "张三");

    const auto jzLine = [&](const char *id, const char *mode, const char *bill, const char *payId, qlonglong received) {
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfJzItem (FJzId, FJzType, FJzMode, FJzDanJuHao, FJzPayId, FJzYsSum, "
                               "FJzYfSum) VALUES (?, '出货', ?, ?, ?, 0, ?)"),
                {QString::fromUtf8(id), QString::fromUtf8(mode), QString::fromUtf8(bill), QString::fromUtf8(payId),
                 received});
    };
    jzLine("JZ00000001", "现金", "", "YS00000001", 1000);
    jzLine("JZ00000002", "支票", "123456", "YS00000001", 1500);
    jzLine("JZ00000003", "现金", "", "YS00000002", 5000);
    jzLine("JZ00000004", "现金", "", "YS00000005", 2000);
    jzLine("JZ00000005", "现金", "", "YS00000005", 2000);
    jzLine("JZ00000006", "现金", "", "YS00000006", 200);
    tx.commit();
}

} // namespace statfixture

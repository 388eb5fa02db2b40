#pragma once
// An account set holding the longest values each printed list and report can show: amounts
// at the ends of the money range (the lowest, -92,233,720,368,547,758.08, is the widest
// text), the amounts of the faults once seen (a payable's balance -123,456,789.12,
// 5,000,000,000,000.00, a price of 123,456,789.12), a long quantity and texts longer than
// their columns. No sum a report makes passes the range of money.
//
//   YS00000001 today - 40, due today - 10, 甲 (C01), the lowest amount, open; its goods
//              line SP001 the lowest price and amount: the due alert and the aging.
//   In the year kYear, settled (so no alert and no aging counts them):
//   YS00000002 01-10 the lowest amount + 123,456,789.12; a line SP001 of the lowest price
//              and that amount
//   YF00000001 01-11 123,456,789.12 (balance -123,456,789.12), settled by JZ00000001,
//              whose received amount is the lowest
//   YS00000003 01-12 5,000,000,000,000.00; a line SP002 of the price 123,456,789.12, that
//              amount and the quantity -123456789012345.678
// The partner's opening balance is the lowest amount, its credit limit the highest, its
// tax number 91310000000000000X; an employee and a goods record hold long texts, the
// goods record the lowest sales price.
#include "db/Database.h"
#include "db/Money.h"

#include <QDate>
#include <QStringList>
#include <limits>

namespace longest {

inline const qint64 kLowest = std::numeric_limits<qint64>::min();
inline const qint64 kHighest = std::numeric_limits<qint64>::max();
inline const qint64 kPrice = 12345678912;    // 123,456,789.12
inline const qint64 kFiveTrillion = 500000000000000; // 5,000,000,000,000.00
inline const QString kQuantity = QStringLiteral("-123456789012345.678");
inline const QString kTaxNumber = QStringLiteral("91310000000000000X");
inline const QString kCorpName = QStringLiteral("上海浦东新区国际贸易与进出口代理服务有限公司第一分公司");
inline const QString kEmployeeAddress = QStringLiteral("上海市浦东新区世纪大道一千二百三十四号国际金融中心大厦五十八楼");
inline const QString kGoodsName = QStringLiteral("不锈钢内六角圆柱头螺钉（加长加粗型）国标一级品");

inline int year() { return QDate::currentDate().year() + 2; }

// An amount as the grids show it: "-123,456,789.12".
inline QString shown(qint64 cents) { return Money::fromCents(cents).formatGrouped(); }

inline void fill(Database &db)
{
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode, FName, FPhone, FAddress, FRemark) "
                           "VALUES ('E1', '欧阳张三丰', '13912345678', ?, ?)"),
            {kEmployeeAddress, kEmployeeAddress});
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName, FCorpBank, FCorpZhangHao, FCorpTax, "
                           "FCorpQCJE, FCorpXYED, FCorpAddress, FCorpEmployeeId, FCorpEmployeeName) "
                           "VALUES ('C01', ?, '中国工商银行上海市分行浦东支行营业部', '6222021001123456789012', ?, ?, ?, ?, "
                           "'E1', '欧阳张三丰')"),
            {kCorpName, kTaxNumber, kLowest, kHighest, kEmployeeAddress});
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfGoods (FGoodsCode, FGoodsName, FGoodsType, FGoodsAdd, FGoodsUnit, "
                           "FGoodsInprice, FGoodsOutprice, FGoodsRemark) "
                           "VALUES ('SP001', ?, '五金配件', '浙江温州', '盒', 0, ?, ?)"),
            {kGoodsName, kLowest, kGoodsName});

    const auto doc = [&](const QString &id, const QDate &date, const QDate &due, qint64 amount, bool settled,
                         const QVariant &jz) {
        const bool receivable = id.startsWith(QStringLiteral("YS"));
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FCorpName, FYsSum, FYfSum, "
                               "FEmployeeId, FEmployeeName, FReturnDate, FFinished, FFinishSum, FJzId, FShowItem) "
                               "VALUES (?, ?, ?, 'C01', ?, ?, ?, 'E1', '欧阳张三丰', ?, ?, 0, ?, '1')"),
                {id, date.toString(Qt::ISODate), receivable ? QStringLiteral("出货") : QStringLiteral("进货"), kCorpName,
                 receivable ? amount : 0, receivable ? 0 : amount, due.toString(Qt::ISODate),
                 settled ? QStringLiteral("1") : QStringLiteral("0"), jz});
    };
    const auto line = [&](const QString &id, const QString &goods, const QString &count, qint64 price, qint64 amount) {
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FGoodsName, FGoodsType, FGoodsAdd, "
                               "FGoodsUnit, FGoodsCount, FGoodsPrice, FYsSum, FYfSum) "
                               "VALUES (?, ?, ?, '五金配件', '浙江温州', '盒', ?, ?, ?, 0)"),
                {id, goods, kGoodsName, count, price, amount});
    };
    const QDate today = QDate::currentDate();
    const QVariant none{QMetaType::fromType<QString>()};
    doc(QStringLiteral("YS00000001"), today.addDays(-40), today.addDays(-10), kLowest, false, none);
    line(QStringLiteral("YS00000001"), QStringLiteral("SP001"), QStringLiteral("1"), kLowest, kLowest);

    const QDate jan(year(), 1, 1);
    doc(QStringLiteral("YS00000002"), jan.addDays(9), jan.addDays(39), kLowest + kPrice, true, none);
    line(QStringLiteral("YS00000002"), QStringLiteral("SP001"), QStringLiteral("1"), kLowest, kLowest + kPrice);
    doc(QStringLiteral("YF00000001"), jan.addDays(10), jan.addDays(40), kPrice, true, QStringLiteral(" JZ00000001"));
    doc(QStringLiteral("YS00000003"), jan.addDays(11), jan.addDays(41), kFiveTrillion, true, none);
    line(QStringLiteral("YS00000003"), QStringLiteral("SP002"), kQuantity, kPrice, kFiveTrillion);
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfJz (FJzId, FJzDate, FJzMode, FJzCorpId, FJzCorpName, FJzYsSum, "
                           "FJzYfSum, FJzEmployeeId, FJzEmployeeName) "
                           "VALUES ('JZ00000001', ?, '现金', 'C01', ?, 0, ?, 'E1', '欧阳张三丰')"),
            {jan.addDays(19).toString(Qt::ISODate), kCorpName, kLowest});
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfJzItem (FJzId, FJzType, FJzMode, FJzPayId, FJzYsSum, FJzYfSum) "
                           "VALUES ('JZ00000001', '进货', '现金', 'YF00000001', ?, 0)"),
            {kPrice});
    tx.commit();
}

} // namespace longest

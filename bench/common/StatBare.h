#pragma once
#include "reports/services/StatGoods.h"
#include "reports/services/StatNoPay.h"

#include <QDate>
#include <QString>
#include <QVariantList>

class Database;

// The bare SQL of the statistics windows' first screen, shared by the benchmarks: what
// the services run less their own work, written as plain statements.
namespace statbare {

// How a bare statement is read: through Qt's driver (QSqlQuery, as most services read)
// or straight through SQLite's C interface (as the reports' builders read).
enum class Reader { QtDriver, Direct };

// The rows the windows show at once.
inline constexpr int kScreen = 40;

QString iso(const QDate &d);

struct Where {
    QString sql;
    QVariantList binds;
    void add(const QString &c, const QVariant &v)
    {
        sql += QStringLiteral(" AND ") + c;
        binds << v;
    }
};

// Steps through a bare statement: every row counted, the first `read` rows' values read.
int step(Database &db, const QString &sql, const QVariantList &binds, int read = kScreen,
         Reader reader = Reader::QtDriver);

// The WHERE clause of the partner business statistics.
Where noPayWhere(const statnopay::Filter &f, bool detail, bool type);
// The balance of a document row (应收款余额).
extern const QString kBalance;
// The four totals of the partner business statistics.
void bareTotals(Database &db, const statnopay::Filter &f, Reader reader = Reader::QtDriver);
// Detail rows without settlement rows: the count of the joined rows, the first screen
// in order, the totals ("count+screen+totals").
void bareNoPayDetail(Database &db, const statnopay::Filter &f, Reader reader = Reader::QtDriver);

// The WHERE clause of the goods statistics.
Where goodsWhere(const statgoods::Filter &f);
// Goods lines: the count of the joined rows and the first screen in order ("count+screen").
void bareGoodsDetail(Database &db, const statgoods::Filter &f, Reader reader = Reader::QtDriver);

} // namespace statbare

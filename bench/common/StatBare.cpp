/*
 * Turns a statistics filter into a WHERE clause with its bound values, joins it to fixed SELECT
 * text and hands both to step, which runs the statement to its end through the chosen reader. The
 * clauses name the document table by alias, a in the partner statistics and f in the goods
 * statistics, so a clause fits only statements that use the same alias. The values read are
 * dropped; step gives back nothing but the number of rows.
 */
#include "StatBare.h"
#include "db/Database.h"
#include "db/SqliteRows.h"

#include <QSqlRecord>

namespace statbare {
namespace {
// Where the values read go, so that reading them is not left out.
volatile qsizetype g_read = 0;
} // namespace

// Steps through a bare statement: every row counted, the first `read` rows' values read.
int step(Database &db, const QString &sql, const QVariantList &binds, int read, Reader reader)
{
    int n = 0;
    // Both branches do the same work for a row, so the readers stay comparable. With read = 40 and
    // 100 rows, the values of 40 rows are turned into text, all 100 rows are fetched, and 100 is
    // returned.
    if (reader == Reader::Direct) {
        SqliteRows q(db, sql, binds);
        const int columns = q.columnCount();
        while (q.next()) {
            if (n < read)
                for (int c = 0; c < columns; ++c)
                    g_read = g_read + q.text(c).size();
            ++n;
        }
        return n;
    }
    Rows q = db.exec(sql, binds);
    const int columns = q.record().count();
    while (q.next()) {
        if (n < read)
            for (int c = 0; c < columns; ++c)
                g_read = g_read + q.value(c).toString().size();
        ++n;
    }
    return n;
}

QString iso(const QDate &d) { return d.toString(Qt::ISODate); }

Where noPayWhere(const statnopay::Filter &f, bool detail, bool type)
{
    // BETWEEN takes in both end days. Dates are bound as yyyy-MM-dd text, whose alphabetical order
    // is also the order of the days. Each add appends one placeholder together with its value,
    // which keeps binds in the order of the question marks.
    Where w{QStringLiteral(" WHERE a.FPayDate BETWEEN ? AND ?"), {iso(f.begin), iso(f.end)}};
    if (f.settled != statnopay::Settled::All)
        w.add(QStringLiteral("a.FFinished = ?"), f.settled == statnopay::Settled::Open ? "0" : "1");
    if (type && !f.type.isEmpty())
        w.add(QStringLiteral("a.FType = ?"), f.type);
    // Without detail, the partner, employee and due-date choices are ignored even when the filter
    // holds them.
    if (detail && !f.corpCode.isEmpty())
        w.add(QStringLiteral("a.FCorpId = ?"), f.corpCode);
    if (detail && !f.employeeCode.isEmpty())
        w.add(QStringLiteral("a.FEmployeeId = ?"), f.employeeCode);
    if (detail && f.dueApplies())
        w.add(QStringLiteral("a.FReturnDate <= ?"), iso(f.due));
    return w;
}

// A 出货 row with FYsSum 1000, FYfSum 0 and FFinishSum 300 gives 700. A row of another type with 0,
// 500 and 200 gives 0 - 500 + 200 = -300, so what is still owed to the partner counts as negative.
const QString kBalance = QStringLiteral(
    "CASE WHEN a.FType = '出货' THEN a.FYsSum - a.FYfSum - a.FFinishSum ELSE a.FYsSum - a.FYfSum + a.FFinishSum END");

void bareTotals(Database &db, const statnopay::Filter &f, Reader reader)
{
    // The type narrows the totals only in Detail mode.
    const Where w = noPayWhere(f, false, f.mode == statnopay::Mode::Detail);
    step(db, QStringLiteral("SELECT sum(a.FYsSum), sum(a.FYfSum), sum(a.FFinishSum), sum(%1) FROM Qrx_YsyfPay a "
                            "JOIN Qrx_YsyfCorp c ON a.FCorpId = c.FCorpCode")
                     .arg(kBalance) + w.sql,
         w.binds, kScreen, reader);
}

// count+screen+totals
void bareNoPayDetail(Database &db, const statnopay::Filter &f, Reader reader)
{
    const Where w = noPayWhere(f, true, true);
    // The last join repeats a document for each of its settlement lines: one with three lines
    // counts as three rows, one with none still gives one row. The count and the screen share this
    // text so that they cover the same rows.
    const QString from = QStringLiteral(" FROM Qrx_YsyfPay a JOIN Qrx_YsyfCorp c ON a.FCorpId = c.FCorpCode "
                                        "LEFT JOIN Qrx_YsyfEmployee b ON a.FEmployeeId = b.FCode "
                                        "LEFT JOIN Qrx_YsyfJzItem i ON i.FJzPayId = a.FPayId");
    step(db, QStringLiteral("SELECT count(*)") + from + w.sql, w.binds, kScreen, reader);
    step(db,
         QStringLiteral("SELECT a.FPayDate, a.FType, a.FPayId, a.FCorpId, c.FCorpName, a.FYsSum, a.FYfSum, "
                        "a.FFinishSum, %1, a.FReturnDate, b.FName, a.FInvoiceType, a.FInvoiceId, a.FFinished, "
                        "i.FJzMode, i.FJzDanJuHao")
                 .arg(kBalance)
             + from + w.sql + QStringLiteral(" ORDER BY a.FPayDate, a.FPayId, i.FID LIMIT 40"),
         w.binds, kScreen, reader);
    // The totals run without the settlement join, which would add a document's sums once per
    // settlement line.
    bareTotals(db, f, reader);
}

Where goodsWhere(const statgoods::Filter &f)
{
    Where w{QStringLiteral(" WHERE f.FPayDate BETWEEN ? AND ?"), {iso(f.begin), iso(f.end)}};
    if (!f.corpCode.isEmpty())
        w.add(QStringLiteral("f.FCorpId = ?"), f.corpCode);
    if (f.settled != statnopay::Settled::All)
        w.add(QStringLiteral("f.FFinished = ?"), f.settled == statnopay::Settled::Open ? "0" : "1");
    if (!f.type.isEmpty())
        w.add(QStringLiteral("f.FType = ?"), f.type);
    if (!f.employeeCode.isEmpty())
        w.add(QStringLiteral("f.FEmployeeId = ?"), f.employeeCode);
    return w;
}

// count+screen
void bareGoodsDetail(Database &db, const statgoods::Filter &f, Reader reader)
{
    const Where w = goodsWhere(f);
    // Here a is the goods line and f the document. The inner join drops documents entered without
    // goods lines, while the left join keeps those without an employee.
    const QString from = QStringLiteral(" FROM Qrx_YsyfPay f JOIN Qrx_YsyfPayItem a ON a.FPayId = f.FPayId "
                                        "JOIN Qrx_YsyfCorp g ON f.FCorpId = g.FCorpCode "
                                        "LEFT JOIN Qrx_YsyfEmployee h ON f.FEmployeeId = h.FCode");
    step(db, QStringLiteral("SELECT count(*)") + from + w.sql, w.binds, kScreen, reader);
    // The amount is whichever side is filled: FYsSum 0 and FYfSum 80 show 80. Line FID settles the
    // order within a document, so the 40 rows stay the same from run to run.
    step(db,
         QStringLiteral("SELECT g.FCorpName, f.FPayDate, f.FType, f.FPayId, a.FGoodsId, a.FGoodsName, a.FGoodsType, "
                        "a.FGoodsAdd, a.FGoodsUnit, a.FGoodsCount, a.FGoodsPrice, "
                        "CASE WHEN a.FYsSum = 0 THEN a.FYfSum ELSE a.FYsSum END, a.FRemark, f.FFinished, h.FName")
             + from + w.sql + QStringLiteral(" ORDER BY f.FPayDate, f.FPayId, a.FID LIMIT 40"),
         w.binds, kScreen, reader);
}

} // namespace statbare

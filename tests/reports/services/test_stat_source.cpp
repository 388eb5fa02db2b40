// Rows read a block at a time: whatever the order of reading (forwards, backwards,
// jumps), every row is the one that a single read of the whole result gives.
#include "Generator.h"
#include "Golden.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "db/SqliteRows.h"
#include "reports/services/StatGoods.h"
#include "reports/services/StatNoPay.h"

#include <QHash>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <functional>
#include <sqlite3.h>
#include <tuple>

namespace {

using Make = std::function<std::unique_ptr<ReportSource>(int blockRows)>;

QStringList cellsOf(const ReportRow &row)
{
    QStringList out;
    for (const ReportCell &c : row.cells)
        out << c.displayText();
    return out;
}

// Compares reads in blocks of 7 rows, in several orders, with one read in a single block.
// dateColumn is the column of the document date (the first key).
void compareReads(const Make &make, int dateColumn, int atLeast = 100)
{
    const auto whole = make(1000000);
    const int n = whole->rowCount();
    QVERIFY(n >= atLeast);
    QVector<QStringList> expected;
    QHash<QString, int> perDate;
    for (int i = 0; i < n; ++i) {
        expected << cellsOf(whole->row(i));
        // A count above the rows would leave empty rows at the end.
        QVERIFY2(!expected.last().join(QString()).isEmpty(), qPrintable(QStringLiteral("row %1 is empty").arg(i)));
        ++perDate[expected.last()[dateColumn]];
    }
    const int mostPerDate = perDate.isEmpty() ? 0 : *std::max_element(perDate.cbegin(), perDate.cend());

    QVector<QVector<int>> orders;
    QVector<int> forwards(n), backwards(n), jumps;
    for (int i = 0; i < n; ++i) {
        forwards[i] = i;
        backwards[i] = n - 1 - i;
    }
    QRandomGenerator rng(42);
    for (int i = 0; i < 300; ++i)
        jumps << int(rng.bounded(n));
    orders << forwards << backwards << jumps;
    // A pass over a range (an export, a print) reads the same rows, from the top or
    // after the blocks read before it.
    for (const auto &[known, first, last] : {std::tuple{-1, 0, n - 1}, {n / 2, n / 3, n - 2}, {n - 1, 5, n / 2}}) {
        const auto blocks = make(7);
        if (known >= 0)
            blocks->row(known);
        int next = first;
        blocks->readRows(first, last, [&](int i, const ReportRow &row) {
            QCOMPARE(i, next++);
            QCOMPARE(cellsOf(row), expected[i]);
        });
        QCOMPARE(next, last + 1);
    }
    // Prepared while idle (some slices, then all, then all with jumps read between
    // the slices), one row a slice: the work goes on inside a block from where the
    // last slice stopped and steps through each row at most once; every block read
    // after it is read from a known neighbour, skipping nothing, and gives the same rows.
    for (const auto &[slices, jumpEvery] : {std::pair{30, 0}, {-1, 0}, {-1, 10}}) {
        const auto blocks = make(7);
        auto *windowed = dynamic_cast<const stats::WindowedSource *>(blocks.get());
        if (!windowed)
            break;
        bool more = true;
        int slice = 0;
        for (; more && slice != slices; ++slice) {
            more = windowed->prepareFor(0);
            if (jumpEvery && slice % jumpEvery == 0)
                QCOMPARE(cellsOf(blocks->row(jumps[(slice / jumpEvery) % jumps.size()])),
                         expected[jumps[(slice / jumpEvery) % jumps.size()]]);
        }
        QVERIFY(windowed->steppedRows() <= n);
        if (!jumpEvery)
            QCOMPARE(windowed->steppedRows(), qint64(qMin(n, slice)));
        const int prepared = more ? slice / 7 * 7 : n;
        QCOMPARE(more, prepared < n);
        for (int i : jumps) {
            const qint64 skipped = windowed->skippedRows();
            QCOMPARE(cellsOf(blocks->row(i)), expected[i]);
            if (i < prepared)
                QVERIFY2(windowed->skippedRows() == skipped, qPrintable(QString::number(i)));
        }
        QVERIFY(blocks->takeReadError().isEmpty());
    }
    // Jumps at once, before any work ahead: each read skips at most the rows of one date.
    if (const auto blocks = make(7); auto *windowed = dynamic_cast<const stats::WindowedSource *>(blocks.get())) {
        for (int i : jumps) {
            const qint64 skipped = windowed->skippedRows();
            QCOMPARE(cellsOf(blocks->row(i)), expected[i]);
            QVERIFY2(windowed->skippedRows() - skipped <= mostPerDate,
                     qPrintable(QStringLiteral("row %1 skipped %2").arg(i).arg(windowed->skippedRows() - skipped)));
        }
    }
    for (const QVector<int> &order : orders) {
        const auto blocks = make(7);
        QCOMPARE(blocks->rowCount(), n);
        for (int i : order) {
            const QStringList got = cellsOf(blocks->row(i));
            if (got != expected[i])
                QFAIL(qPrintable(QStringLiteral("row %1: %2 instead of %3")
                                     .arg(i)
                                     .arg(golden::encodeRow(got), golden::encodeRow(expected[i]))));
        }
    }
}

// Records the statements run on a connection while it lives, with their bound
// values written in.
class StatementLog {
public:
    explicit StatementLog(Database &db)
    {
        const QVariant handle = db.handle().driver()->handle();
        m_db = *static_cast<sqlite3 *const *>(handle.constData());
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementLog::trace, this);
    }
    ~StatementLog() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;
    const QStringList &statements() const { return m_statements; }

private:
    static int trace(unsigned, void *self, void *statement, void *)
    {
        char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(statement));
        if (sql)
            static_cast<StatementLog *>(self)->m_statements << QString::fromUtf8(sql);
        sqlite3_free(sql);
        return 0;
    }
    sqlite3 *m_db = nullptr;
    QStringList m_statements;
};

// Reads a result as the grid does (the top, the end, jumps, the rows after and before
// a block read, the work ahead) and as an export does; returns the plan of every
// query of rows that ran (those with LIMIT): SQL text, then the plan's lines.
QStringList plansOfReads(Database &db, const std::function<std::unique_ptr<ReportSource>()> &make)
{
    QStringList queries;
    {
        StatementLog log(db);
        const auto rows = make();
        const int n = rows->rowCount();
        for (int i : {0, 7, n - 1, n - 8, n / 2, n / 3, n / 3 + 7, n / 3 - 7, 2 * n / 3 + 3})
            rows->row(qBound(0, i, n - 1));
        if (auto *windowed = dynamic_cast<const stats::WindowedSource *>(rows.get()))
            while (windowed->prepareFor(0)) {
            }
        rows->readRows(n / 4, n - 1, [](int, const ReportRow &) {});
        for (const QString &sql : log.statements())
            if (sql.contains(QStringLiteral(" LIMIT ")))
                queries << sql;
    }
    QStringList plans;
    for (const QString &sql : queries) {
        SqliteRows plan(db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql);
        QString text = sql;
        while (plan.next())
            text += u'\n' + plan.text(3);
        plans << text;
    }
    return plans;
}

// Most of the books: documents before the range exist too.
statnopay::Filter wholeRange()
{
    statnopay::Filter f;
    f.begin = QDate(2023, 3, 1);
    f.end = QDate(2024, 12, 31);
    return f;
}

} // namespace

class StatSourceTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        gen::Sizes sizes = gen::Sizes::small();
        sizes.documents = 600;
        sizes.lastDate = QDate(2024, 12, 31);
        gen::fill(m_env.db(), sizes);
        // Some documents settled in several parts: a row per settlement line (one of
        // them naming the document in other letter case).
        m_env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfJzItem (FJzId, FJzMode, FJzPayId, FJzYfSum) "
                                       "SELECT 'JZX' || FID, '现金', lower(FJzPayId), 1 FROM Qrx_YsyfJzItem "
                                       "WHERE FID % 3 = 0"));
    }

    void documentRows()
    {
        compareReads([&](int b) { return statnopay::query(m_env.db(), wholeRange(), b); }, statnopay::ColDate);
    }

    // The row count comes from the totals' pass and the documents with several
    // settlement lines (counted document by document over a short range, from all
    // lines over a long one: both give the same); it equals the rows that the detail
    // query gives.
    void documentRowCount()
    {
        using statnopay::Settled;
        const QDate shortRange(2024, 10, 1);
        for (const auto &[begin, settled, employee] :
             {std::tuple{wholeRange().begin, Settled::All, ""}, {wholeRange().begin, Settled::Open, ""},
              {wholeRange().begin, Settled::Closed, "0002"}, {shortRange, Settled::All, ""},
              {shortRange, Settled::Open, ""}, {shortRange, Settled::Closed, ""}}) {
            statnopay::Filter f = wholeRange();
            f.begin = begin;
            f.settled = settled;
            f.due = begin == shortRange ? f.end : QDate(2024, 6, 30);
            f.employeeCode = QString::fromLatin1(employee);
            const stats::BoundSql rows = statnopay::detailSelect(f);
            const int expected = m_env.db().scalar(QStringLiteral("SELECT count(*) FROM (") + rows.text + u')', rows.binds).toInt();
            QVERIFY(expected > 0);
            QCOMPARE(statnopay::query(m_env.db(), f)->rowCount(), expected);
            QCOMPARE(statnopay::run(m_env.db(), f).rows->rowCount(), expected);
            f.employeeCode.clear();
            const stats::BoundSql byDocument = statnopay::extraLinesSelect(f, true);
            const stats::BoundSql byLines = statnopay::extraLinesSelect(f, false);
            const auto extra = m_env.rows(byDocument.text, byDocument.binds);
            QVERIFY(!extra.isEmpty());
            QCOMPARE(extra, m_env.rows(byLines.text, byLines.binds));
        }
    }

    void documentRowsOfOneHandler()
    {
        statnopay::Filter f = wholeRange();
        f.employeeCode = m_env.value(QStringLiteral("SELECT FEmployeeId FROM Qrx_YsyfPay GROUP BY FEmployeeId "
                                                    "ORDER BY count(*) DESC LIMIT 1"))
                             .toString();
        f.settled = statnopay::Settled::Open;
        f.due = QDate(2024, 12, 1);
        compareReads([&](int b) { return statnopay::query(m_env.db(), f, b); }, statnopay::ColDate, 20);
    }

    void documentAndSettlementRows()
    {
        statnopay::Filter f = wholeRange();
        f.withSettlements = true;
        compareReads([&](int b) { return statnopay::query(m_env.db(), f, b); }, statnopay::ColDate);
        // Settlement rows sit among the documents in date order.
        const auto rows = statnopay::query(m_env.db(), f);
        int settlements = 0;
        for (int i = 1; i < rows->rowCount(); ++i) {
            QVERIFY(rows->row(i - 1).cells[statnopay::ColDate].date <= rows->row(i).cells[statnopay::ColDate].date);
            settlements += rows->row(i).cells[statnopay::ColType].text == QStringLiteral("结帐");
        }
        QVERIFY(settlements > 10);
    }

    void goodsLines()
    {
        statgoods::Filter f;
        f.begin = QDate(2023, 3, 1);
        f.end = QDate(2024, 12, 31);
        compareReads([&](int b) { return statgoods::query(m_env.db(), f, b); }, statgoods::ColDate);
    }

    // Every query of rows of every filter combination streams the rows in the grid's
    // order from an index, without sorting the whole result (a part sorted within one
    // date and document is fine): with no statistics in the set, and with those that
    // closing the set leaves.
    void rowQueriesSortNothing()
    {
        QTemporaryDir dir;
        gen::Sizes sizes = gen::Sizes::small();
        sizes.documents = 600;
        sizes.lastDate = QDate(2024, 12, 31);
        const QString path = dir.filePath(QStringLiteral("plans.mdb"));
        gen::createAccountSet(path, sizes);
        auto db = Database::openExisting(path, Database::Kind::AccountSet);
        const QString corp = db->scalar(QStringLiteral("SELECT FCorpId FROM Qrx_YsyfPay GROUP BY FCorpId "
                                                       "ORDER BY count(*) DESC LIMIT 1")).toString();
        const QString employee = db->scalar(QStringLiteral("SELECT FEmployeeId FROM Qrx_YsyfPay WHERE FCorpId = ? "
                                                           "GROUP BY FEmployeeId ORDER BY count(*) DESC LIMIT 1"),
                                            {corp}).toString();
        for (bool analysed : {false, true}) {
            if (analysed) {
                db->exec(QStringLiteral("PRAGMA analysis_limit = 1000"));
                db->exec(QStringLiteral("ANALYZE"));
            }
            for (statnopay::Settled settled : {statnopay::Settled::All, statnopay::Settled::Open, statnopay::Settled::Closed})
                for (int bits = 0; bits < 8; ++bits) {
                    const QString corpCode = bits & 1 ? corp : QString();
                    const QString employeeCode = bits & 2 ? employee : QString();
                    const QString type = bits & 4 ? QStringLiteral("出货") : QString();
                    statnopay::Filter f = wholeRange();
                    f.settled = settled;
                    f.due = QDate(2024, 6, 30); // applies to open documents
                    f.corpCode = corpCode;
                    f.employeeCode = employeeCode;
                    f.type = type;
                    statgoods::Filter g;
                    g.begin = f.begin;
                    g.end = f.end;
                    g.settled = settled;
                    g.corpCode = corpCode;
                    g.employeeCode = employeeCode;
                    g.type = type;
                    const QStringList plans = plansOfReads(*db, [&] { return statnopay::query(*db, f, 7); })
                                              + plansOfReads(*db, [&] { return statgoods::query(*db, g, 7); });
                    for (const QString &plan : plans)
                        QVERIFY2(!plan.contains(QStringLiteral("USE TEMP B-TREE FOR ORDER BY")), qPrintable(plan));
                    // Every combination has rows here: the top, jumps, the work ahead and a pass.
                    QVERIFY2(plans.size() >= 4, qPrintable(QString::number(plans.size())));
                }
        }
    }

    // A block that cannot be read leaves empty rows and a description; fetch() throws.
    void failedBlock()
    {
        // A set of its own: the shared one stays whole.
        QTemporaryDir dir;
        gen::Sizes sizes = gen::Sizes::small();
        sizes.documents = 100;
        sizes.lastDate = QDate(2024, 12, 31);
        const QString path = dir.filePath(QStringLiteral("broken.mdb"));
        gen::createAccountSet(path, sizes);
        auto db = Database::openExisting(path, Database::Kind::AccountSet);
        const auto rows = statnopay::query(*db, wholeRange(), 10);
        QVERIFY(rows->rowCount() > 20);
        QVERIFY(!rows->row(0).cells[statnopay::ColNumber].text.isEmpty());
        db->exec(QStringLiteral("DROP TABLE Qrx_YsyfJzItem"));
        const ReportRow &blank = rows->row(15);
        QCOMPARE(blank.cells.size(), int(statnopay::DetailColumnCount));
        QCOMPARE(blank.cells[statnopay::ColNumber].kind, ReportCell::Kind::Empty);
        auto *blocks = dynamic_cast<const stats::BlockSource *>(rows.get());
        QVERIFY(blocks);
        QVERIFY(!blocks->takeReadError().isEmpty());
        QVERIFY(blocks->takeReadError().isEmpty()); // told once
        QVERIFY_THROWS_EXCEPTION(SqlError, blocks->fetch(15));
        // The block read before stays.
        QVERIFY(!rows->row(0).cells[statnopay::ColNumber].text.isEmpty());
    }

private:
    TestEnv m_env;
};
QRX_TEST_CLASS(StatSourceTest)

#include "test_stat_source.moc"

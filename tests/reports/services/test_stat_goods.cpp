// The goods in/out statistics: goods lines and sums per goods for each filter,
// mode and settled state, compared with reference files.
#include "Damage.h"
#include "Golden.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "reports/services/StatGoods.h"
#include "test_stat_fixture.h"

#include <QRegularExpression>
#include <QTest>

using namespace statgoods;

// Needed so that a Filter can travel through QVariant from golden_data's column to QFETCH; it has
// to stand at global scope, outside the unnamed namespace below.
Q_DECLARE_METATYPE(statgoods::Filter)

namespace {

// Base filter of nearly every test here. The fixture's YS00000006 is dated 2023-12-20, so it falls
// outside this range.
Filter year2024()
{
    Filter f;
    f.begin = QDate(2024, 1, 1);
    f.end = QDate(2024, 12, 31);
    return f;
}

// A receivable of 甲公司 with lines goods lines, its remark the marker of its page.
void addDocument(Database &db, const QString &number, const QString &date, int lines, const QString &remark = {})
{
    // The amount stays at 100 cents however many lines follow, which is enough because the callers
    // compare row counts only.
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FCorpName, FYsSum, FRemark) "
                           "VALUES (?, ?, '出货', 'C01', '甲公司', 100, ?)"),
            {number, date, remark});
    for (int l = 0; l < lines; ++l)
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FGoodsCount, FYsSum) "
                               "VALUES (?, 'SP001', '1', 100)"),
                {number});
}

// Counts per date as text, "date=rows".
QStringList countsText(const QVector<stats::KeyCount> &counts)
{
    // Keeps the order of the counts as given, so comparing two of these lists also compares the
    // order of the dates.
    QStringList text;
    for (const stats::KeyCount &c : counts)
        text << c.value.toString() + u'=' + QString::number(c.rows);
    return text;
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name. Each test that touches a
// database makes its own TestEnv, so a dropped table or a damaged page does not reach the next
// test.
class StatGoodsTest : public QObject {
    Q_OBJECT
private slots:
    void golden_data()
    {
        QTest::addColumn<Filter>("filter");
        const Filter f = year2024();
        // Seven rows per mode. The row's name is also the end of its reference file's name, so
        // renaming a row means renaming that file.
        for (bool summary : {false, true}) {
            const QString mode = summary ? QStringLiteral("summary_") : QStringLiteral("detail_");
            Filter g = f;
            g.summary = summary;
            QTest::newRow(qPrintable(mode + "all")) << g;
            Filter h = g;
            h.settled = Settled::Open;
            QTest::newRow(qPrintable(mode + "open")) << h;
            h.settled = Settled::Closed;
            QTest::newRow(qPrintable(mode + "settled")) << h;
            // Starting again from g drops the settled state set above; without it each row would
            // carry the filters of the rows before.
            h = g;
            h.type = QStringLiteral("进货");
            QTest::newRow(qPrintable(mode + "payables")) << h;
            h = g;
            h.corpCode = QStringLiteral("C01");
            QTest::newRow(qPrintable(mode + "partner")) << h;
            h = g;
            h.employeeCode = QStringLiteral(" E2 ");
            QTest::newRow(qPrintable(mode + "handler")) << h;
            // Every filter applies together, in both modes.
            h.corpCode = QStringLiteral("C01");
            // h is not reset here and still holds the handler " E2 ". With partner C01, type 出货
            // and open, the fixture document of 2024 that fits is YS00000003 with its two lines.
            h.type = QStringLiteral("出货");
            h.settled = Settled::Open;
            QTest::newRow(qPrintable(mode + "combined")) << h;
        }
        // The earlier start takes in YS00000006 of December 2023, which the other rows leave out.
        Filter wide = f;
        wide.begin = QDate(2023, 1, 1);
        QTest::newRow("detail_two_years") << wide;
    }

    void golden()
    {
        QFETCH(Filter, filter);
        TestEnv env;
        statfixture::fill(env.db());
        const auto rows = query(env.db(), filter, 2);
        QRX_COMPARE_GOLDEN(QStringLiteral("stat_goods_") + QString::fromLatin1(QTest::currentDataTag()),
                           golden::reportRows(*rows));
    }

    // A wide range is counted in parts at once, each a stretch of dates on a connection
    // of its own: the counts are those of one count for stretches of any length, a date
    // stored with a time after the day counted in the stretch of its day; a document of
    // the set's own open transaction is counted; a damaged page among the last dates is
    // an error, never a shorter count.
    void countedInPartsAsInOne()
    {
        TestEnv env;
        statfixture::fill(env.db());
        {
            // Committed before counting, since connections other than this one see only committed
            // rows.
            Transaction tx(env.db());
            // The integer division spreads the documents from 2024-01-01 (i = 1) to 2024-12-30 (i
            // = 600). Every fiftieth gets a time: i = 50 gives 18250 / 601 = 30 days, so
            // 2024-01-31 10:00, with 1 + 50 % 3 = 3 lines.
            for (int i = 1; i <= 600; ++i)
                addDocument(env.db(), QStringLiteral("YS1%1").arg(i, 7, 10, QLatin1Char('0')),
                            QDate(2024, 1, 1).addDays(i * 365 / 601).toString(Qt::ISODate)
                                + (i % 50 == 0 ? QStringLiteral(" 10:00") : QString()),
                            1 + i % 3, QStringLiteral("doc-remark-%1").arg(i));
            tx.commit();
        }
        const Filter f = year2024();
        // 1000 days exceed the whole range, so this is the count in one piece that the others are
        // held against.
        const QStringList one = countsText(detailRowsPerDate(env.db(), f, 1000));
        QVERIFY(one.contains(QStringLiteral("2024-01-31 10:00=3")));
        // As text, "2024-01-31 10:00" sorts after "2024-01-31", so a stretch ending at the bare
        // date would lose it. One-day stretches put such an end at every date.
        for (int days : {1, 7, 28, 91})
            QCOMPARE(countsText(detailRowsPerDate(env.db(), f, days)), one);
        {
            Transaction tx(env.db());
            // Not committed, so a separate connection cannot see these two lines; only the set's
            // own can.
            addDocument(env.db(), QStringLiteral("YS20000001"), QStringLiteral("2024-12-29"), 2);
            QStringList more = one;
            // Documents 598 and 599 fall on this date with 2 and 3 lines, so the entry goes from 5
            // to 7. The pattern must match the whole entry, so one with a time would not be taken.
            const qsizetype at = more.indexOf(QRegularExpression(QStringLiteral("2024-12-29=\\d+")));
            QVERIFY(at >= 0);
            more[at] = QStringLiteral("2024-12-29=%1").arg(more[at].section(u'=', 1).toInt() + 2);
            QCOMPARE(countsText(detailRowsPerDate(env.db(), f, 1)), more);
        } // rolled back
        // Document 560 is dated 2024-12-06, so the damage lies late in the range, after many dates
        // that can still be read.
        QVERIFY(damagePageHolding(env.db().path(), "doc-remark-560") > 1);
        // The error has to come out both from one-day parts and from a count in one piece.
        for (int days : {1, 1000}) {
            try {
                detailRowsPerDate(env.db(), f, days);
                QFAIL("a damaged page was read without an error");
            } catch (const SqlError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("数据库文件已损坏")), qPrintable(e.message()));
            }
        }
    }

    void quantity_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("integer") << "10" << "10";
        QTest::newRow("decimals") << "2.50" << "2.5";
        // The blank in front is skipped and reading stops at the first character that is not part
        // of the number.
        QTest::newRow("leading number") << " 12.5kg" << "12.5";
        QTest::newRow("no number") << "abc" << "0";
        QTest::newRow("negative") << "-3" << "-3";
        // Nine decimals must come through without rounding.
        QTest::newRow("many decimals") << "0.123456789" << "0.123456789";
    }
    void quantity()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(quantityText(stored), shown);
    }

    // Quantities are summed exactly: 0.1 + 0.2 is 0.3, and many small quantities
    // add up without drift. Codes that differ in letter case only are one goods.
    void quantitySumIsExact()
    {
        TestEnv env;
        env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES ('C1', '甲')"));
        // The document's own amount is 0, so the sum checked below can only come from its lines.
        env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FYsSum) "
                                     "VALUES ('YS1', '2024-05-01', '出货', 'C1', 0)"));
        Transaction tx(env.db());
        // 500 lines of 0.2 and 500 of 0.1 make exactly 150; added up as binary fractions they
        // could drift. Every third line, the first included, has the code G, the others g.
        for (int i = 0; i < 1000; ++i)
            env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FGoodsName, FGoodsCount, "
                                         "FYsSum) VALUES ('YS1', ?, '钉', ?, 1)"),
                          {i % 3 ? QStringLiteral("g") : QStringLiteral("G"),
                           i % 2 ? QStringLiteral("0.1") : QStringLiteral("0.2")});
        tx.commit();
        Filter f = year2024();
        f.summary = true;
        const auto rows = query(env.db(), f);
        QCOMPARE(rows->rowCount(), 1);
        // G is both the first code written and the smaller in byte order, so this does not tell
        // which of the two decides the spelling shown.
        QCOMPARE(rows->row(0).cells[SumGoodsCode].text, QStringLiteral("G"));
        QCOMPARE(rows->row(0).cells[SumCount].text, QStringLiteral("150"));
        // 1000 lines of one cent each, 10.00 in all.
        QCOMPARE(rows->row(0).cells[SumAmount].money, Money::fromCents(1000));
    }

    void failuresThrow()
    {
        TestEnv env;
        env.db().exec(QStringLiteral("DROP TABLE Qrx_YsyfPayItem"));
        Filter f = year2024();
        // The call itself must throw, rather than hand back an empty result that looks like a
        // period without goods.
        QVERIFY_THROWS_EXCEPTION(SqlError, query(env.db(), f));
        f.summary = true;
        QVERIFY_THROWS_EXCEPTION(SqlError, query(env.db(), f));
    }

    void loadAndRefresh()
    {
        const QDate today(2024, 8, 15);
        Filter f = loadedFilter(today);
        QCOMPARE(f.begin, QDate(2024, 1, 1));
        QCOMPARE(f.end, today);
        QVERIFY(!f.summary && f.settled == Settled::All && f.corpCode.isEmpty() && f.employeeCode.isEmpty());
        // Each field set here differs from its loaded value, so the checks below show which ones a
        // refresh resets and which it keeps.
        f.corpCode = QStringLiteral("C01");
        f.employeeCode = QStringLiteral("E1");
        f.type = QStringLiteral("出货");
        f.begin = QDate(2020, 1, 1);
        f.summary = true;
        f.settled = Settled::Closed;
        // A refresh clears partner, handler and type and moves the start back to 1 January of
        // today's year, but keeps the mode and the settled state.
        const Filter r = refreshed(f, today);
        QVERIFY(r.corpCode.isEmpty() && r.employeeCode.isEmpty() && r.type.isEmpty());
        QCOMPARE(r.begin, QDate(2024, 1, 1));
        QVERIFY(r.summary);
        QCOMPARE(r.settled, Settled::Closed);
    }
};
QRX_TEST_CLASS(StatGoodsTest)

#include "test_stat_goods.moc"

// The partner business statistics: detail and summary rows and the four totals for
// each filter, mode and settled state, compared with reference files.
#include "BooksCheck.h"
#include "Generator.h"
#include "Golden.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "reports/services/StatNoPay.h"
#include "test_stat_fixture.h"

#include <QTest>

using namespace statnopay;

Q_DECLARE_METATYPE(statnopay::Filter)

namespace {

Filter year2024()
{
    Filter f;
    f.begin = QDate(2024, 1, 1);
    f.end = QDate(2024, 12, 31);
    f.due = QDate(2024, 4, 30);
    return f;
}

QStringList totalsLine(const Totals &t)
{
    return {QStringLiteral("查询结果合计"), t.ys.format(), t.yf.format(), t.finished.format(), t.balance.format()};
}

} // namespace

class StatNoPayTest : public QObject {
    Q_OBJECT
private slots:
    void fixtureIsConsistent()
    {
        TestEnv env;
        statfixture::fill(env.db());
        QCOMPARE(bookcheck::problems(env.db()), QStringList());
    }

    void golden_data()
    {
        QTest::addColumn<Filter>("filter");
        Filter f = year2024();
        QTest::newRow("detail_all") << f;
        {
            Filter g = f;
            g.withSettlements = true;
            QTest::newRow("detail_settlements") << g;
        }
        {
            Filter g = f;
            g.settled = Settled::Open;
            QTest::newRow("detail_open_due") << g;
            g.withSettlements = true; // no due clause with the settlement rows
            QTest::newRow("detail_open_settlements") << g;
        }
        {
            Filter g = f;
            g.settled = Settled::Closed;
            QTest::newRow("detail_settled") << g;
        }
        {
            Filter g = f;
            g.corpCode = QStringLiteral("C01");
            QTest::newRow("detail_partner") << g;
            g.withSettlements = true;
            QTest::newRow("detail_partner_settlements") << g;
        }
        {
            Filter g = f;
            g.employeeCode = QStringLiteral("E1");
            g.withSettlements = true; // settlement rows by their own handler: JZ00000003 (E2) is left out
            QTest::newRow("detail_handler_settlements") << g;
        }
        {
            Filter g = f;
            g.corpCode = QStringLiteral("C02");
            g.employeeCode = QStringLiteral(" E2 ");
            QTest::newRow("detail_partner_handler") << g;
        }
        {
            Filter g = f;
            g.type = QStringLiteral("进货");
            QTest::newRow("detail_payables") << g;
            g.withSettlements = true; // no listed document names a settlement: no settlement rows
            QTest::newRow("detail_payables_settlements") << g;
        }
        {
            Filter g = f;
            g.begin = QDate(2024, 6, 1);
            g.end = QDate(2024, 1, 1);
            QTest::newRow("detail_empty_range") << g;
        }
        {
            Filter g = f;
            g.mode = Mode::ByPartner;
            g.corpCode = QStringLiteral("C01"); // ignored, as are kind, handler and due
            g.type = QStringLiteral("出货");
            QTest::newRow("summary_partner") << g;
            g.settled = Settled::Open;
            QTest::newRow("summary_partner_open") << g;
        }
        {
            Filter g = f;
            g.mode = Mode::ByHandler;
            g.corpCode = QStringLiteral("C01"); // the rows still cover every partner
            QTest::newRow("summary_handler") << g;
            g.settled = Settled::Closed;
            QTest::newRow("summary_handler_settled") << g;
        }
    }

    // Rows and totals of each case against tests/golden/stat_nopay_<case>.tsv; the last
    // line holds the four totals.
    void golden()
    {
        QFETCH(Filter, filter);
        TestEnv env;
        statfixture::fill(env.db());
        // Small blocks: the rows cross several blocks.
        const auto rows = query(env.db(), filter, 3);
        QVector<QStringList> lines = golden::reportRows(*rows);
        lines << totalsLine(totals(env.db(), filter));
        QRX_COMPARE_GOLDEN(QStringLiteral("stat_nopay_") + QString::fromLatin1(QTest::currentDataTag()), lines);
    }

    // A document without a handler is counted and shows an empty handler, in the
    // rows and in the totals.
    void documentWithoutHandlerCounts()
    {
        TestEnv env;
        statfixture::fill(env.db());
        Filter f = year2024();
        f.corpCode = QStringLiteral("C03");
        const auto rows = query(env.db(), f);
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->row(0).cells[ColNumber].text, QStringLiteral("YS00000004"));
        QCOMPARE(rows->row(0).cells[ColEmployee].text, QString());
        QCOMPARE(rows->row(1).cells[ColNumber].text, QStringLiteral("YF00000003")); // handler row gone
        QCOMPARE(rows->row(1).cells[ColEmployee].text, QString());
        f.corpCode.clear();
        f.type = QStringLiteral("出货");
        QCOMPARE(totals(env.db(), f).ys, Money::fromCents(30000 + 2500 + 20000 + 610 + 4000));
    }

    // The totals follow the date range and the settled state, and the kind in detail
    // mode only; never the partner, handler or due filter nor the settlement rows.
    void totalsScope()
    {
        TestEnv env;
        statfixture::fill(env.db());
        Filter f = year2024();
        f.settled = Settled::Open;
        const Totals open = totals(env.db(), f);
        Filter g = f;
        g.corpCode = QStringLiteral("C01");
        g.employeeCode = QStringLiteral("E2");
        g.due = QDate(2024, 1, 2);
        QCOMPARE(totals(env.db(), g), open);
        g.withSettlements = true;
        QCOMPARE(totals(env.db(), g), open);
        g.type = QStringLiteral("进货");
        QVERIFY(totals(env.db(), g) != open);
        g.mode = Mode::ByPartner;
        QCOMPARE(totals(env.db(), g), open);
    }

    // On generated books the summary rows add up to the totals, per partner and per
    // handler and in each settled state.
    void summariesAddUpToTotals()
    {
        TestEnv env;
        gen::Sizes sizes = gen::Sizes::small();
        sizes.lastDate = QDate(2024, 12, 31);
        gen::fill(env.db(), sizes);
        for (Mode mode : {Mode::ByPartner, Mode::ByHandler}) {
            for (Settled settled : {Settled::All, Settled::Open, Settled::Closed}) {
                Filter f;
                f.begin = QDate(2024, 1, 1);
                f.end = QDate(2024, 12, 31);
                f.mode = mode;
                f.settled = settled;
                const auto rows = query(env.db(), f);
                QVERIFY(rows->rowCount() > 1);
                Totals sum;
                for (int r = 0; r < rows->rowCount(); ++r) {
                    const ReportRow &row = rows->row(r);
                    sum.ys += row.cells[SumYs].money;
                    sum.yf += row.cells[SumYf].money;
                    sum.finished += row.cells[SumFinished].money;
                    sum.balance += row.cells[SumBalance].money;
                }
                QCOMPARE(sum, totals(env.db(), f));
            }
        }
    }

    // Codes reach the database as bound values: a quote in a code is just a character.
    void quoteInCode()
    {
        TestEnv env;
        env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName, FCorpYssum) VALUES (?, ?, 500)"),
                      {QStringLiteral("O'K"), QStringLiteral("老王's 商行")});
        env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FYsSum, FEmployeeId, "
                                     "FJzId) VALUES ('YS1', '2024-05-01', '出货', ?, 500, ?, ?)"),
                      {QStringLiteral("O'K"), QStringLiteral("x' OR '1'='1"), QStringLiteral(" JZ' 1")});
        Filter f = year2024();
        f.corpCode = QStringLiteral("O'K");
        QCOMPARE(query(env.db(), f)->rowCount(), 1);
        f.withSettlements = true;
        QCOMPARE(query(env.db(), f)->rowCount(), 1);
        f.employeeCode = QStringLiteral("x' OR '1'='1");
        QCOMPARE(query(env.db(), f)->rowCount(), 1);
        f.employeeCode = QStringLiteral("x");
        QCOMPARE(query(env.db(), f)->rowCount(), 0);
    }

    // Failures of the queries come back as SqlError with a description.
    void failuresThrow()
    {
        TestEnv env;
        env.db().exec(QStringLiteral("DROP TABLE Qrx_YsyfJzItem"));
        Filter f = year2024();
        for (bool withSettlements : {false, true}) {
            f.withSettlements = withSettlements;
            try {
                query(env.db(), f);
                QFAIL("no error");
            } catch (const SqlError &e) {
                QVERIFY(!e.message().isEmpty());
            }
        }
        env.db().exec(QStringLiteral("DROP TABLE Qrx_YsyfCorp"));
        QVERIFY_THROWS_EXCEPTION(SqlError, totals(env.db(), f));
        f.mode = Mode::ByHandler;
        QVERIFY_THROWS_EXCEPTION(SqlError, query(env.db(), f));
    }

    void filterLists()
    {
        TestEnv env;
        statfixture::fill(env.db());
        env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES (' E3 ', ' 王五 ')"));
        const QVector<ListEntry> partners = partnerList(env.db());
        QStringList names;
        for (const ListEntry &e : partners)
            names << e.code + u'=' + e.name;
        // Pinyin order: 丙 bing, 甲 jia, 乙 yi.
        QCOMPARE(names, (QStringList{"=<全部>", "C03=丙批发部", "C01=甲公司", "C02=乙商行"}));
        const QVector<ListEntry> employees = employeeList(env.db());
        names.clear();
        for (const ListEntry &e : employees)
            names << e.code + u'=' + e.name;
        QCOMPARE(names, (QStringList{"=<全部>", "E2=李四", "E3=王五", "E1=张三"}));
        QCOMPARE(typeList(), (QStringList{"<全部>", "出货", "进货"}));
    }
};
QRX_TEST_CLASS(StatNoPayTest)

#include "test_stat_nopay.moc"

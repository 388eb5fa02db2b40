// The partner business statistics: detail and summary rows and the four totals for
// each filter, mode and settled state, compared with reference files.
#include "BooksCheck.h"
#include "Damage.h"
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

// Documents of 2024 beside the fixture's, every day or two: some with settlement lines
// (two rows or three), some dated with a time, among them on the last day before each
// end of a stretch of the year cut in two, three or four; amounts of every width.
void addYearOfDocuments(Database &db)
{
    Transaction tx(db);
    const QStringList timed = {QStringLiteral("2024-03-31 23:00"), QStringLiteral("2024-05-01 23:00"),
                               QStringLiteral("2024-07-01 23:00"), QStringLiteral("2024-08-31 23:00"),
                               QStringLiteral("2024-09-30 23:00"), QStringLiteral("2024-12-31 10:00")};
    for (int i = 1; i <= 600; ++i) {
        const QString number = QStringLiteral("YS2%1").arg(i, 7, 10, QLatin1Char('0'));
        const QString date = i % 100 == 0 ? timed.value(i / 100 - 1)
                                          : QDate(2024, 1, 1).addDays(i * 365 / 601).toString(Qt::ISODate)
                                                + (i % 50 == 0 ? QStringLiteral(" 10:00") : QString());
        db.exec(QStringLiteral("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FCorpName, FYsSum, FYfSum, "
                               "FFinishSum, FEmployeeId, FReturnDate, FFinished, FRemark) "
                               "VALUES (?, ?, ?, 'C02', '乙商行', ?, ?, ?, 'E2', ?, ?, ?)"),
                {number, date, i % 3 ? QStringLiteral("出货") : QStringLiteral("进货"), i % 3 ? i * 1013 : 0,
                 i % 3 ? 0 : i * 7, i % 4 * 100, QDate(2024, 1, 1).addDays(i).toString(Qt::ISODate),
                 QString::number(i % 2), QStringLiteral("doc-remark-%1").arg(i)});
        for (int l = 0; l < i % 7 / 4 * (1 + i % 2); ++l)
            db.exec(QStringLiteral("INSERT INTO Qrx_YsyfJzItem (FJzId, FJzType, FJzMode, FJzDanJuHao, FJzPayId, "
                                   "FJzYsSum, FJzYfSum) VALUES ('JZ9', '出货', '现金', ?, ?, 0, 100)"),
                    {QString::number(l), number});
    }
    tx.commit();
}

// What a detail read shows: its rows, the widest amounts its columns make room for, its
// totals.
QVector<QStringList> shown(const Result &r)
{
    QVector<QStringList> lines = golden::reportRows(*r.rows);
    QStringList widest;
    for (int c : {ColYsSum, ColYfSum, ColFinishSum, ColBalance})
        widest << r.rows->layout().columns[c].widestNumber;
    lines << widest << totalsLine(r.totals);
    return lines;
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

    void readInPartsAsInOne_data()
    {
        QTest::addColumn<Filter>("filter");
        QTest::newRow("all") << year2024();
        Filter f = year2024();
        f.settled = Settled::Open;
        f.due = QDate(2024, 9, 1);
        QTest::newRow("open_due") << f;
        f = year2024();
        f.type = QStringLiteral("进货");
        f.corpCode = QStringLiteral("C02");
        QTest::newRow("payables_partner") << f;
    }

    // A wide range's totals are read in parts at once, each a stretch of dates on a
    // connection of its own: the rows, their counts per date, the widest amounts and the
    // totals are those of one read for stretches of any length, a date stored with a time
    // after the day in the stretch of its day, amounts that another program stored as
    // REALs summed exactly; a document of the set's own open transaction is counted; a
    // damaged page among the last dates is an error, never a shorter list.
    void readInPartsAsInOne()
    {
        QFETCH(Filter, filter);
        TestEnv env;
        statfixture::fill(env.db());
        addYearOfDocuments(env.db());
        QVector<QStringList> one;
        const auto compareParts = [&] {
            one = shown(run(env.db(), filter, 3, 1000));
            QVERIFY(one.size() > 100);
            for (int days : {1, 28, 122})
                QCOMPARE(shown(run(env.db(), filter, 3, days)), one);
        };
        compareParts();
        if (QTest::currentTestFailed())
            return;
        {
            Transaction tx(env.db());
            env.db().exec(QStringLiteral("UPDATE Qrx_YsyfPay SET FYfSum = FYfSum + 1 WHERE FPayId = 'YS20000240'"));
            QVERIFY(shown(run(env.db(), filter, 3, 1)) != one);
        } // rolled back
        // Amounts of a day in the middle that add up to a cent more when summed as REALs.
        env.db().exec(QStringLiteral("UPDATE Qrx_YsyfPay SET FPayDate = '2024-06-15', FYsSum = 0.4, FYfSum = 0.4, "
                                     "FFinishSum = 0.4 WHERE FPayId IN ('YS20000274', 'YS20000275', 'YS20000276')"));
        compareParts();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(damagePageHolding(env.db().path(), "doc-remark-598") > 1);
        for (int days : {1, 1000}) {
            try {
                run(env.db(), filter, 3, days);
                QFAIL("a damaged page was read without an error");
            } catch (const SqlError &e) {
                QVERIFY2(e.message().contains(QStringLiteral("数据库文件已损坏")), qPrintable(e.message()));
            }
        }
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

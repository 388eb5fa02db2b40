#include "TestMain.h"
#include "TestUtil.h"
#include "test_settlement_fixture.h"

#include "business/Numbering.h"
#include "business/Settlement.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

using namespace settletest;

namespace {
const QStringList kCorps = {"C01", "C02", "C03", "C04"};

// Everything a settlement may touch, to prove that a refused one touched nothing.
QString state()
{
    QStringList parts;
    parts << dataDb().scalar("SELECT count(*) FROM Qrx_YsyfJz").toString()
          << dataDb().scalar("SELECT count(*) FROM Qrx_YsyfJzItem").toString();
    QSqlQuery q = dataDb().exec("SELECT FPayId, FFinished, FFinishSum, COALESCE(FJzId,'') FROM Qrx_YsyfPay ORDER BY FPayId");
    while (q.next())
        parts << q.value(0).toString() + q.value(1).toString() + q.value(2).toString() + q.value(3).toString();
    QSqlQuery c = dataDb().exec("SELECT FCorpCode, FCorpYssum, FCorpYfsum FROM Qrx_YsyfCorp ORDER BY FCorpCode");
    while (c.next())
        parts << c.value(0).toString() + c.value(1).toString() + c.value(2).toString();
    return parts.join(u'|');
}

Money randomPart(QRandomGenerator &rng, Money limit)
{
    const qint64 n = limit.abs().cents();
    const qint64 k = n == 0 ? 0 : qint64(rng.bounded(quint64(n) + 1));
    return Money::fromCents(limit < Money() ? -k : k);
}
} // namespace

// Random mixes of document inserts, deletes and settlements (single, partial, batch,
// refused) on a few partners. After every step the books must agree with themselves:
// running totals equal what the open documents still owe, settled sums equal the
// settlement lines, settled documents have nothing left.
class SettlementRandomTest : public QObject {
    Q_OBJECT
private slots:
    void booksStaySound_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("seed 7") << 7u;
        QTest::newRow("seed 2024") << 2024u;
        QTest::newRow("seed 90125") << 90125u;
    }
    void booksStaySound()
    {
        QFETCH(quint32, seed);
        TestEnv env;
        Database &db = env.db();
        QRandomGenerator rng(seed);
        for (const QString &c : kCorps)
            addCorp(c, "单位" + c);
        int inserts = 0, deletes = 0, settlements = 0, refused = 0;

        for (int step = 0; step < 150; ++step) {
            const QString corp = kCorps[rng.bounded(kCorps.size())];
            const int op = rng.bounded(100);
            QString what;
            if (op < 40) {
                const bool receivable = rng.bounded(2) == 0;
                qint64 c = 1 + rng.bounded(500000);
                if (rng.bounded(10) == 0)
                    c = -c; // a return entered as a negative amount
                if (rng.bounded(20) == 0)
                    c = 0;
                const QString id = nextNumber(db, receivable ? "YS" : "YF");
                addDocument(id, receivable ? kReceivableType : kPayableType, corp, Money::fromCents(c),
                            rng.bounded(15) == 0 ? QStringLiteral("期初录入") : QString());
                what = "insert " + id;
                ++inserts;
            } else if (op < 55) {
                QSqlQuery q = db.exec("SELECT FPayId FROM Qrx_YsyfPay WHERE FFinished='0' AND "
                                      "trim(COALESCE(FJzId,''))='' ORDER BY FPayId");
                QStringList ids;
                while (q.next())
                    ids << q.value(0).toString();
                if (ids.isEmpty())
                    continue;
                const QString id = ids[rng.bounded(ids.size())];
                deleteDocument(id);
                what = "delete " + id;
                ++deletes;
            } else {
                const std::vector<OpenDocument> open = queryOpenDocuments(db, corp);
                if (open.empty())
                    continue;
                std::vector<PendingLine> lines;
                auto add = [&](const OpenDocument &d, Money amount) {
                    lines.push_back(lineFor(d.payId, amount, "电汇", QString::number(step)));
                };
                if (rng.bounded(2) == 0) {
                    // singles: some documents, each in full or in part
                    for (const OpenDocument &d : open)
                        if (rng.bounded(2) == 0)
                            add(d, rng.bounded(2) == 0 ? d.balance() : randomPart(rng, d.balance()));
                } else {
                    // batch: all or part of the total, spread in list order
                    const Money total = sumBalances(open);
                    const Money spread = rng.bounded(2) == 0 ? total : randomPart(rng, total);
                    for (const BatchLine &b : planBatchSettlement(open, spread))
                        add(open[b.docIndex], b.amount);
                }
                if (lines.empty())
                    continue;
                const int fault = rng.bounded(10);
                QString number = nextNumber(db, "JZ");
                if (fault == 0 && settlements > 0) {
                    number = db.scalar("SELECT FJzId FROM Qrx_YsyfJz ORDER BY random() LIMIT 1").toString();
                } else if (fault == 1) {
                    PendingLine &last = lines.back();
                    const Money bal = documentBalance(last.type, last.ysSum, last.yfSum,
                                                      docFinish(last.payId));
                    last.amount = bal + Money::fromCents(bal < Money() ? -1 : 1);
                } else if (fault == 2 && lines.size() > 1) {
                    lines.push_back(lines.front());
                }
                const bool expectFailure = (fault == 0 && settlements > 0) || fault == 1
                                           || (fault == 2 && lines.size() > 1);
                const QString before = state();
                try {
                    SaveSettlement(db, headerFor(number, corp, "电汇", QString::number(step)), lines);
                    QVERIFY2(!expectFailure, qPrintable(QStringLiteral("step %1: a faulty settlement was stored").arg(step)));
                    ++settlements;
                    what = QStringLiteral("settle %1 lines under %2").arg(lines.size()).arg(number);
                } catch (const SqlError &e) {
                    QVERIFY2(expectFailure, qPrintable(QStringLiteral("step %1: %2").arg(step).arg(e.message())));
                    QVERIFY(!db.inTransaction());
                    QCOMPARE(state(), before);
                    ++refused;
                    what = "refused settlement";
                }
            }
            const QStringList problems = booksProblems();
            QVERIFY2(problems.isEmpty(),
                     qPrintable(QStringLiteral("seed %1 step %2 (%3): %4").arg(seed).arg(step).arg(what,
                                                                                          problems.join("; "))));
        }
        // The mix really exercised every kind of step.
        QVERIFY(inserts > 20);
        QVERIFY(deletes > 3);
        QVERIFY(settlements > 10);
        QVERIFY(refused > 0);
        QVERIFY(env.count("Qrx_YsyfPay", "FFinished='1'") > 0);
    }
};
QRX_TEST_CLASS(SettlementRandomTest)

#include "test_settlement_random.moc"

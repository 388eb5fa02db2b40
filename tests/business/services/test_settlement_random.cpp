#include "TestMain.h"
#include "TestUtil.h"
#include "../test_settlement_fixture.h"

#include "business/services/DocumentService.h"
#include "core/Numbering.h"
#include "business/services/SettlementService.h"
#include "masterdata/services/CorpService.h"

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTest>

using namespace settletest;

namespace {
const QStringList kCorps = {"C01", "C02", "C03", "C04"};
// One partner has a credit limit, so that saves over it are refused on the way.
const QString kLimitedCorp = QStringLiteral("C02");


Money randomPart(QRandomGenerator &rng, Money limit)
{
    const qint64 n = limit.abs().cents();
    const qint64 k = n == 0 ? 0 : qint64(rng.bounded(quint64(n) + 1));
    return Money::fromCents(limit < Money() ? -k : k);
}

// A document amount: mostly positive, now and then a return (negative) or zero.
Money randomAmount(QRandomGenerator &rng)
{
    qint64 c = 1 + rng.bounded(500000);
    if (rng.bounded(10) == 0)
        c = -c;
    if (rng.bounded(25) == 0)
        c = 0;
    return Money::fromCents(c);
}

QStringList column(const QString &sql)
{
    QStringList out;
    Rows q = dataDb().exec(sql);
    while (q.next())
        out << q.value(0).toString();
    return out;
}

corp::CorpData partner(const QString &code, Money opening)
{
    corp::CorpData d;
    d.code = code;
    d.name = QStringLiteral("单位") + code;
    d.employeeId = QStringLiteral("E01");
    d.employeeName = QStringLiteral("张三");
    d.opening = opening;
    d.creditLimit = code == kLimitedCorp ? Money::fromCents(800000) : Money();
    return d;
}

// A new or edited document as the entry window hands it over: an amount alone,
// or goods lines whose amounts are quantity x price. An edit keeps the document's
// form (the entry window locks the switch while editing).
DocumentDraft draft(QRandomGenerator &rng, DocKind kind, const QString &number, const QString &corp, bool isNew,
                    bool withLines)
{
    DocumentDraft d;
    d.kind = kind;
    d.isNew = isNew;
    d.number = number;
    d.payDate = QDate(2024, 1, 1).addDays(rng.bounded(300));
    d.returnDate = d.payDate.addDays(30);
    d.corpCode = corp;
    d.corpName = QStringLiteral("单位") + corp;
    d.employeeCode = QStringLiteral("E01");
    d.employeeName = QStringLiteral("张三");
    d.withLines = withLines;
    if (d.withLines) {
        const int n = 1 + rng.bounded(3);
        for (int i = 0; i < n; ++i) {
            LineTexts l;
            l.goodsCode = QStringLiteral("G%1").arg(i);
            l.goodsName = QStringLiteral("商品%1").arg(i);
            l.quantity = QString::number(rng.bounded(1, 50) * (rng.bounded(12) == 0 ? -1 : 1))
                         + (rng.bounded(2) == 0 ? QStringLiteral(".5") : QString()); // half units round the amount
            l.price = Money::fromCents(rng.bounded(1, 100000)).format();
            l.amount = lineAmount(l.quantity, l.price)->format();
            d.lines.append(DocumentLine::read(l));
        }
    } else {
        d.amount = AmountEntry::read(randomAmount(rng).plain());
    }
    return d;
}
} // namespace

// Random mixes of document saves, edits and deletes (through the document service;
// one partner's credit limit refuses some), opening-balance changes (through the
// partner service) and settlements (single, partial, batch, refused) on a few
// partners. After every step the books must agree with themselves: running totals
// equal what the open documents still owe, settled sums equal the settlement lines,
// settled documents have nothing left, goods-lines documents equal their lines.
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
        addEmployee("E01", "张三");
        for (const QString &c : kCorps)
            corp::addCorp(db, partner(c, rng.bounded(3) == 0 ? Money() : randomAmount(rng)));
        QCOMPARE(booksProblems(), QStringList());
        int saves = 0, edits = 0, deletes = 0, refusedDeletes = 0, openings = 0, settlements = 0, refused = 0,
            overLimit = 0;
        // A save is stored, or refused only for going over the limited partner's credit.
        auto saveOk = [&](const SaveResult &r, const QString &corp, int step) {
            if (r.status == SaveStatus::CreditRefused && corp == kLimitedCorp) {
                ++overLimit;
                return true;
            }
            if (!r.ok())
                qWarning("step %d: %s", step, qPrintable(r.message));
            return r.ok();
        };

        for (int step = 0; step < 300; ++step) {
            const QString corp = kCorps[rng.bounded(kCorps.size())];
            const int op = rng.bounded(100);
            QString what;
            if (op < 30) {
                const DocKind kind = rng.bounded(2) == 0 ? DocKind::Receivable : DocKind::Payable;
                const QString id = nextNumber(db, kindInfo(kind).prefix);
                const SaveResult r = saveDocument(db, draft(rng, kind, id, corp, true, rng.bounded(2) == 0));
                QVERIFY(saveOk(r, corp, step));
                what = "save " + id;
                saves += r.ok();
            } else if (op < 40) {
                // an edit of an open document that no settlement touched
                const QStringList ids = column("SELECT FPayId FROM Qrx_YsyfPay WHERE FFinished='0' AND FQc=0 "
                                               "AND FFinishSum=0 AND trim(COALESCE(FJzId,''))='' ORDER BY FPayId");
                if (ids.isEmpty())
                    continue;
                const QString id = ids[rng.bounded(ids.size())];
                const std::optional<StoredDocument> doc = loadDocument(db, id);
                DocKind kind = DocKind::Receivable;
                QVERIFY(doc && kindOfType(doc->type, &kind));
                const SaveResult r = saveDocument(db, draft(rng, kind, id, doc->corpCode, false, doc->showItem));
                QVERIFY(saveOk(r, doc->corpCode, step));
                what = "edit " + id;
                edits += r.ok();
            } else if (op < 52) {
                // a delete of any document (or, half the time, of one no settlement touched):
                // refused for one a settlement touched
                const QStringList ids =
                    column(rng.bounded(2) == 0 ? "SELECT FPayId FROM Qrx_YsyfPay ORDER BY FPayId"
                                               : "SELECT FPayId FROM Qrx_YsyfPay WHERE FFinishSum=0 "
                                                 "AND trim(COALESCE(FJzId,''))='' ORDER BY FPayId");
                if (ids.isEmpty())
                    continue;
                const QString id = ids[rng.bounded(ids.size())];
                const bool touched = loadDocument(db, id)->finishSum != Money()
                                     || !loadDocument(db, id)->jzIds.isEmpty();
                const QString before = settlementSnapshot();
                const DeleteResult r = deleteDocument(db, id);
                QCOMPARE(r.ok(), !touched);
                if (!r.ok()) {
                    QCOMPARE(settlementSnapshot(), before);
                    ++refusedDeletes;
                } else {
                    ++deletes;
                }
                what = "delete " + id;
            } else if (op < 57) {
                const corp::SaveResult r =
                    corp::updateCorp(db, partner(corp, rng.bounded(4) == 0 ? Money() : randomAmount(rng)));
                QVERIFY(r.status == corp::SaveStatus::Saved || r.status == corp::SaveStatus::OpeningSettled);
                what = "opening balance of " + corp;
                ++openings;
            } else {
                const std::vector<OpenDocument> open = queryOpenDocuments(db, corp);
                if (open.empty())
                    continue;
                std::vector<PendingLine> lines;
                auto add = [&](const OpenDocument &d, Money amount) {
                    lines.push_back(lineFor(d.payId, amount, "电汇", QString::number(step)));
                };
                const int how = rng.bounded(3);
                if (how == 0) {
                    // singles: some documents, each in full or in part
                    for (const OpenDocument &d : open)
                        if (rng.bounded(2) == 0)
                            add(d, rng.bounded(2) == 0 ? d.balance() : randomPart(rng, d.balance()));
                } else if (how == 1) {
                    for (const BatchLine &b : planFullBatchSettlement(open))
                        add(open[b.docIndex], b.amount);
                } else {
                    for (const BatchLine &b : planBatchSettlement(open, randomPart(rng, sumBalances(open))))
                        add(open[b.docIndex], b.amount);
                }
                if (lines.empty())
                    continue;
                const int fault = rng.bounded(10);
                QString number = nextNumber(db, "JZ");
                bool expectFailure = false;
                if (fault == 0 && settlements > 0) {
                    number = db.scalar("SELECT FJzId FROM Qrx_YsyfJz ORDER BY random() LIMIT 1").toString();
                    expectFailure = true;
                } else if (fault == 1) {
                    PendingLine &last = lines.back();
                    const Money bal = documentBalance(last.type, last.ysSum, last.yfSum, docFinish(last.payId));
                    last.amount = bal + Money::fromCents(bal < Money() ? -1 : 1);
                    expectFailure = true;
                } else if (fault == 2 && lines.size() > 1) {
                    lines.push_back(lines.front());
                    expectFailure = true;
                }
                const QString before = settlementSnapshot();
                try {
                    saveSettlement(db, headerFor(number, corp, "电汇", QString::number(step)), lines);
                    QVERIFY2(!expectFailure, qPrintable(QStringLiteral("step %1: a faulty settlement was stored").arg(step)));
                    ++settlements;
                    what = QStringLiteral("settle %1 lines under %2").arg(lines.size()).arg(number);
                } catch (const SqlError &e) {
                    QVERIFY2(expectFailure, qPrintable(QStringLiteral("step %1: %2").arg(step).arg(e.message())));
                    QVERIFY(!db.inTransaction());
                    QCOMPARE(settlementSnapshot(), before);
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
        QVERIFY(saves > 50);
        QVERIFY(edits > 10);
        QVERIFY(deletes > 5);
        QVERIFY(refusedDeletes > 0);
        QVERIFY(openings > 0);
        QVERIFY(settlements > 20);
        QVERIFY(refused > 0);
        QVERIFY(overLimit > 0);
        QVERIFY(env.count("Qrx_YsyfPay", "FFinished='1'") > 0);
    }
};
QRX_TEST_CLASS(SettlementRandomTest)

#include "test_settlement_random.moc"

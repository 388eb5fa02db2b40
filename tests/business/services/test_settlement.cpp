#include "HiddenCharacterTexts.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "../test_settlement_fixture.h"

#include "business/services/SettlementService.h"

#include <QSqlQuery>
#include <QTest>

using namespace settletest;

namespace {
const QString R = kReceivableType; // 出货
const QString P = kPayableType;    // 进货

OpenDocument openDoc(const QString &id, const QString &type, const char *amount, const char *finished = "0")
{
    OpenDocument d;
    d.payId = id;
    d.type = type;
    (type == R ? d.ysSum : d.yfSum) = yuan(amount);
    d.finishSum = yuan(finished);
    return d;
}

// Open documents from "R:100" (receivable) and "P:30" (payable) items, numbered D0, D1, ...
std::vector<OpenDocument> docsOf(const QStringList &balances)
{
    std::vector<OpenDocument> docs;
    for (int i = 0; i < balances.size(); ++i) {
        const QStringList kv = balances[i].split(u':');
        docs.push_back(openDoc(QStringLiteral("D%1").arg(i), kv[0] == "R" ? R : P, kv[1].toUtf8().constData()));
    }
    return docs;
}

// Stored settlement line amounts of a settlement, "FJzPayId:FJzYsSum/FJzYfSum" in table order.
QStringList storedLines(const QString &jzId)
{
    QStringList out;
    Rows q = dataDb().exec(QStringLiteral("SELECT FJzPayId, FJzYsSum, FJzYfSum FROM Qrx_YsyfJzItem WHERE FJzId=? "
                                               "ORDER BY FID"),
                                {jzId});
    while (q.next())
        out << QStringLiteral("%1:%2/%3")
                   .arg(q.value(0).toString(), Money::fromCents(q.value(1).toLongLong()).plain(),
                        Money::fromCents(q.value(2).toLongLong()).plain());
    return out;
}

} // namespace

// The planning rules of the settlement window, without the window.
class SettlementPlanningTest : public QObject {
    Q_OBJECT
private slots:
    void balancesAreSigned()
    {
        QCOMPARE(openDoc("YS1", R, "100").balance(), yuan("100"));
        QCOMPARE(openDoc("YS2", R, "70", "40").balance(), yuan("30"));
        QCOMPARE(openDoc("YF1", P, "80").balance(), yuan("-80"));
        QCOMPARE(openDoc("YF2", P, "80", "20").balance(), yuan("-60"));
        QCOMPARE(openDoc("YS3", R, "-50").balance(), yuan("-50")); // a returned delivery: money to pay
    }

    void partialAmountEntries_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("amount");
        const int stop = PartialAmount::Stop, invalid = PartialAmount::Invalid, above = PartialAmount::AboveLimit,
                  ok = PartialAmount::Accepted;
        QTest::newRow("receipt equal to the balance") << "100" << "100" << ok << "100.00";
        QTest::newRow("receipt one cent above") << "100" << "100.01" << above << "100.01";
        QTest::newRow("receipt part") << "100" << " 60 " << ok << "60.00";
        QTest::newRow("receipt zero") << "100" << "0" << ok << "0.00";
        QTest::newRow("payment part is negative") << "-80" << "60" << ok << "-60.00";
        QTest::newRow("payment above") << "-80" << "80.01" << above << "-80.01";
        QTest::newRow("zero limit counts as payment") << "0" << "0" << ok << "0.00";
        QTest::newRow("zero limit refuses a cent") << "0" << "0.01" << above << "-0.01";
        QTest::newRow("empty stops") << "100" << "" << stop << "0.00";
        QTest::newRow("blanks stop") << "100" << "   " << stop << "0.00";
        QTest::newRow("negative is asked again") << "100" << "-5" << invalid << "0.00";
        QTest::newRow("negative payment is asked again") << "-80" << "-5" << invalid << "0.00";
        QTest::newRow("letters are asked again") << "100" << "abc" << invalid << "0.00";
        QTest::newRow("trailing letters are asked again") << "100" << "12kg" << invalid << "0.00";
        QTest::newRow("thousands separator is asked again") << "5000" << "1,234" << invalid << "0.00";
        QTest::newRow("too large for an amount is asked again") << "100" << "184467440737095566.16" << invalid
                                                                << "0.00";
        QTest::newRow("too many digits for the reader is asked again")
            << "5000" << "340282366920938464463.374607431768211456" << invalid << "0.00";
    }
    void partialAmountEntries()
    {
        QFETCH(QString, limit);
        QFETCH(QString, entry);
        QFETCH(int, status);
        QFETCH(QString, amount);
        const PartialAmount p = readPartialAmount(entry, *Money::parse(limit));
        QCOMPARE(int(p.status), status);
        if (status != PartialAmount::Stop && status != PartialAmount::Invalid)
            QCOMPARE(p.amount.format(), amount);
    }

    void batchSpreadsInListOrder_data()
    {
        QTest::addColumn<QStringList>("balances"); // "R:100" receivable, "P:30" payable, in list order
        QTest::addColumn<QString>("spread");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("full") << QStringList{"P:30", "R:100"} << "70" << QStringList{"-30.00", "100.00"};
        QTest::newRow("partial 50") << QStringList{"P:30", "R:100"} << "50" << QStringList{"-30.00", "80.00"};
        QTest::newRow("partial stops early") << QStringList{"R:40", "R:100", "R:10"} << "60"
                                             << QStringList{"40.00", "20.00"};
        QTest::newRow("payment partial") << QStringList{"P:100", "R:30"} << "-50" << QStringList{"-50.00"};
        QTest::newRow("payment spread: the first payable takes it all")
            << QStringList{"P:100", "P:20", "R:30"} << "-90" << QStringList{"-90.00"};
        QTest::newRow("receipt spread: payables first") << QStringList{"P:100", "P:20", "R:200"} << "80"
                                                        << QStringList{"-100.00", "-20.00", "200.00"};
        QTest::newRow("nothing to spread") << QStringList{"P:30", "R:30"} << "0" << QStringList{};
        QTest::newRow("zero balance on the way") << QStringList{"R:0", "R:10"} << "10"
                                                 << QStringList{"0.00", "10.00"};
    }
    void batchSpreadsInListOrder()
    {
        QFETCH(QStringList, balances);
        QFETCH(QString, spread);
        QFETCH(QStringList, lines);
        const std::vector<OpenDocument> docs = docsOf(balances);
        QStringList got;
        Money sum;
        int last = -1;
        for (const BatchLine &b : planBatchSettlement(docs, *Money::parse(spread))) {
            QVERIFY(b.docIndex > last); // in list order, each document once
            last = b.docIndex;
            const Money bal = docs[b.docIndex].balance();
            QVERIFY(withinLimit(b.amount, bal));
            QVERIFY(!((b.amount > Money() && bal < Money()) || (b.amount < Money() && bal > Money())));
            got << b.amount.format();
            sum += b.amount;
        }
        QCOMPARE(got, lines);
        QCOMPARE(sum, *Money::parse(spread));
    }

    void batchSkipsPendingDocuments()
    {
        const std::vector<OpenDocument> open = {openDoc("YF00000001", P, "30"), openDoc("YS00000001", R, "100"),
                                                openDoc("YS00000002", R, "20")};
        PendingList pending;
        PendingLine l;
        l.payId = "YS00000001";
        l.amount = yuan("60");
        QVERIFY(pending.append(l));
        QVERIFY(!pending.append(l)); // never twice
        QCOMPARE(pending.size(), 1);
        const std::vector<OpenDocument> rest = batchCandidates(open, pending);
        QCOMPARE(int(rest.size()), 2);
        QCOMPARE(rest[0].payId, QStringLiteral("YF00000001"));
        QCOMPARE(rest[1].payId, QStringLiteral("YS00000002"));
        QCOMPARE(sumBalances(rest), yuan("-10"));
        const auto whole = planFullBatchSettlement(rest);
        QCOMPARE(int(whole.size()), 2);
        QCOMPARE(whole[0].amount, yuan("-30"));
        QCOMPARE(whole[1].amount, yuan("20"));
        const auto part = planBatchSettlement(rest, yuan("-10"));
        QCOMPARE(int(part.size()), 1);
        QCOMPARE(part[0].amount, yuan("-10"));
    }

    // The whole total settles every document in full, whichever way it nets,
    // also when it nets to zero.
    void fullBatchSettlesEveryDocument_data()
    {
        QTest::addColumn<QStringList>("balances");
        QTest::newRow("net receipt") << QStringList{"P:30", "R:100"};
        QTest::newRow("net payment") << QStringList{"P:100", "P:20", "R:30"};
        QTest::newRow("net zero") << QStringList{"P:30", "R:30"};
        QTest::newRow("returned delivery") << QStringList{"R:100", "R:-30"};
    }
    void fullBatchSettlesEveryDocument()
    {
        QFETCH(QStringList, balances);
        const std::vector<OpenDocument> docs = docsOf(balances);
        const auto plan = planFullBatchSettlement(docs);
        QCOMPARE(plan.size(), docs.size());
        Money sum;
        for (size_t k = 0; k < plan.size(); ++k) {
            QCOMPARE(plan[k].docIndex, int(k));
            QCOMPARE(plan[k].amount, docs[k].balance());
            sum += plan[k].amount;
        }
        QCOMPARE(sum, sumBalances(docs));
    }

    // The total of a batch that fits is taken whatever the order of its documents.
    void batchTotalWhateverTheOrder()
    {
        const std::vector<OpenDocument> docs = docsOf({"R:92233720368547758.07", "R:1", "R:-1"});
        QCOMPARE(sumBalances(docs), *Money::parse(QStringLiteral("92233720368547758.07")));
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, sumBalances(docsOf({"R:92233720368547758.07", "R:1"})));
    }

    void totalText()
    {
        QCOMPARE(pendingTotalText(yuan("70")), QStringLiteral("收款总金额：70.00 元"));
        QCOMPARE(pendingTotalText(yuan("-30")), QStringLiteral("付款总金额：30.00 元"));
        QCOMPARE(pendingTotalText(Money()), QStringLiteral("付款总金额：0.00 元"));
        PendingList p;
        PendingLine a, b;
        a.payId = "A";
        a.amount = yuan("0.10");
        b.payId = "B";
        b.amount = yuan("0.20");
        p.append(a);
        p.append(b);
        QCOMPARE(p.total(), yuan("0.30"));
    }
};
QRX_TEST_CLASS(SettlementPlanningTest)

// saveSettlement against a real account set.
class SettlementSaveTest : public QObject {
    Q_OBJECT
private slots:
    void workedExampleIsStoredExactly()
    {
        TestEnv env;
        addCorp("C01", "华东商贸");
        addDocument("YS00000001", R, "C01", yuan("100"));
        addDocument("YS00000002", R, "C01", yuan("70"));
        addDocument("YF00000001", P, "C01", yuan("50"));
        saveSettlement(env.db(), headerFor("JZ00000001", "C01"), {lineFor("YS00000002", yuan("40"))});
        QCOMPARE(corpYs("C01"), yuan("130"));
        QCOMPARE(corpYf("C01"), yuan("50"));

        SettlementHeader h = headerFor(" JZ00000005 ", "C01", "支票", " 778 ");
        h.remark = QStringLiteral("  全部结清 ");
        saveSettlement(env.db(), h,
                       {lineFor("YS00000001", yuan("100"), "支票", "778"), lineFor("YS00000002", yuan("30"), "支票", "778"),
                        lineFor("YF00000001", yuan("-50"), "支票", "778")});

        Rows j = env.db().exec(
            "SELECT FJzDate, FJzMode, FJzDanJuHao, FJzCorpId, FJzCorpName, FJzYsSum, FJzYfSum, FJzEmployeeId, "
            "FJzEmployeeName, FRemark, FShowItem FROM Qrx_YsyfJz WHERE FJzId='JZ00000005'");
        QVERIFY(j.next());
        QCOMPARE(j.value(0).toString(), QStringLiteral("2024-05-06"));
        QCOMPARE(j.value(1).toString(), QStringLiteral("支票"));
        QCOMPARE(j.value(2).toString(), QStringLiteral("778"));
        QCOMPARE(j.value(3).toString(), QStringLiteral("C01"));
        QCOMPARE(j.value(4).toString(), QStringLiteral("华东商贸"));
        QCOMPARE(j.value(5).toLongLong(), 0);
        QCOMPARE(j.value(6).toLongLong(), 8000);
        QCOMPARE(j.value(7).toString(), QStringLiteral("E01"));
        QCOMPARE(j.value(8).toString(), QStringLiteral("张三"));
        QCOMPARE(j.value(9).toString(), QStringLiteral("全部结清"));
        QVERIFY(j.value(10).isNull());

        QCOMPARE(storedLines("JZ00000005"),
                 QStringList({"YS00000001:0/100", "YS00000002:0/30", "YF00000001:50/0"}));
        Rows i = env.db().exec("SELECT FJzType, FJzMode, FJzDanJuHao, FGoodsId FROM Qrx_YsyfJzItem "
                                    "WHERE FJzId='JZ00000005' ORDER BY FID");
        const QStringList types = {R, R, P};
        for (const QString &t : types) {
            QVERIFY(i.next());
            QCOMPARE(i.value(0).toString(), t);
            QCOMPARE(i.value(1).toString(), QStringLiteral("支票"));
            QCOMPARE(i.value(2).toString(), QStringLiteral("778"));
            QVERIFY(i.value(3).isNull());
        }

        QCOMPARE(docFinish("YS00000001"), yuan("100"));
        QCOMPARE(docFinish("YS00000002"), yuan("70"));
        QCOMPARE(docFinish("YF00000001"), yuan("50"));
        for (const char *id : {"YS00000001", "YS00000002", "YF00000001"})
            QCOMPARE(docText(id, "FFinished"), QStringLiteral("1"));
        QCOMPARE(docText("YS00000001", "FJzId"), QStringLiteral(" JZ00000005"));
        QCOMPARE(docText("YS00000002", "FJzId"), QStringLiteral(" JZ00000001 JZ00000005"));
        QCOMPARE(docText("YF00000001", "FJzId"), QStringLiteral(" JZ00000005"));
        QCOMPARE(corpYs("C01"), Money());
        QCOMPARE(corpYf("C01"), Money());
        QCOMPARE(booksProblems(), QStringList());
    }

    void singleSettlement_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("amount");  // document amount
        QTest::addColumn<QString>("line");    // signed line amount
        QTest::addColumn<QString>("stored");  // "FJzYsSum/FJzYfSum" of header and line
        QTest::addColumn<QString>("finished");
        QTest::addColumn<QString>("finishSum");
        QTest::addColumn<QString>("ysLeft");  // partner totals after
        QTest::addColumn<QString>("yfLeft");
        QTest::newRow("full receipt") << R << "100" << "100" << "0/100" << "1" << "100" << "0" << "0";
        QTest::newRow("partial receipt") << R << "100" << "60" << "0/60" << "0" << "60" << "40" << "0";
        QTest::newRow("full payment") << P << "80" << "-80" << "80/0" << "1" << "80" << "0" << "0";
        QTest::newRow("partial payment") << P << "80" << "-60" << "60/0" << "0" << "60" << "0" << "20";
        QTest::newRow("zero line") << R << "100" << "0" << "0/0" << "0" << "0" << "100" << "0";
        QTest::newRow("cents") << R << "0.30" << "0.30" << "0/0.3" << "1" << "0.3" << "0" << "0";
        QTest::newRow("returned delivery paid back") << R << "-50" << "-50" << "50/0" << "1" << "-50" << "0" << "0";
        QTest::newRow("returned purchase refunded") << P << "-20" << "15" << "0/15" << "0" << "-15" << "0" << "-5";
    }
    void singleSettlement()
    {
        QFETCH(QString, type);
        QFETCH(QString, amount);
        QFETCH(QString, line);
        QFETCH(QString, stored);
        QFETCH(QString, finished);
        QFETCH(QString, finishSum);
        QFETCH(QString, ysLeft);
        QFETCH(QString, yfLeft);
        TestEnv env;
        addCorp("C01", "甲");
        addDocument("D1", type, "C01", *Money::parse(amount));
        saveSettlement(env.db(), headerFor("JZ00000001", "C01"), {lineFor("D1", *Money::parse(line))});
        const QString header = Money::fromCents(env.value("SELECT FJzYsSum FROM Qrx_YsyfJz").toLongLong()).plain() + "/"
                               + Money::fromCents(env.value("SELECT FJzYfSum FROM Qrx_YsyfJz").toLongLong()).plain();
        QCOMPARE(header, stored);
        QCOMPARE(storedLines("JZ00000001"), QStringList{"D1:" + stored});
        QCOMPARE(docText("D1", "FFinished"), finished);
        QCOMPARE(docFinish("D1").plain(), finishSum);
        QCOMPARE(docText("D1", "FJzId"), QStringLiteral(" JZ00000001"));
        QCOMPARE(corpYs("C01").plain(), ysLeft);
        QCOMPARE(corpYf("C01").plain(), yfLeft);
        QCOMPARE(booksProblems(), QStringList());
    }

    void netZeroChangesBothSides()
    {
        TestEnv env;
        addCorp("C01", "甲");
        addDocument("YS00000001", R, "C01", yuan("30"));
        addDocument("YF00000001", P, "C01", yuan("30"));
        saveSettlement(env.db(), headerFor("JZ00000001", "C01"),
                       {lineFor("YS00000001", yuan("30")), lineFor("YF00000001", yuan("-30"))});
        QCOMPARE(env.value("SELECT FJzYsSum FROM Qrx_YsyfJz").toLongLong(), 0);
        QCOMPARE(env.value("SELECT FJzYfSum FROM Qrx_YsyfJz").toLongLong(), 0);
        QCOMPARE(storedLines("JZ00000001"), QStringList({"YS00000001:0/30", "YF00000001:30/0"}));
        QCOMPARE(docText("YS00000001", "FFinished"), QStringLiteral("1"));
        QCOMPARE(docText("YF00000001", "FFinished"), QStringLiteral("1"));
        QCOMPARE(corpYs("C01"), Money());
        QCOMPARE(corpYf("C01"), Money());
    }

    void netPaymentHeader()
    {
        TestEnv env;
        addCorp("C01", "甲");
        addDocument("YF00000001", P, "C01", yuan("50"));
        addDocument("YS00000001", R, "C01", yuan("20"));
        saveSettlement(env.db(), headerFor("JZ00000001", "C01"),
                       {lineFor("YF00000001", yuan("-50")), lineFor("YS00000001", yuan("20"))});
        QCOMPARE(env.value("SELECT FJzYsSum FROM Qrx_YsyfJz").toLongLong(), 3000);
        QCOMPARE(env.value("SELECT FJzYfSum FROM Qrx_YsyfJz").toLongLong(), 0);
    }

    void twoPartialsSettleTheDocument_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("60 and 40 of 100") << "100" << "60" << "40";
        QTest::newRow("0.10 and 0.20 of 0.30") << "0.30" << "0.10" << "0.20";
    }
    void twoPartialsSettleTheDocument()
    {
        QFETCH(QString, amount);
        QFETCH(QString, first);
        QFETCH(QString, second);
        TestEnv env;
        addCorp("C01", "甲");
        addDocument("YS00000001", R, "C01", *Money::parse(amount));
        saveSettlement(env.db(), headerFor("JZ00000001", "C01"), {lineFor("YS00000001", *Money::parse(first))});
        QCOMPARE(docText("YS00000001", "FFinished"), QStringLiteral("0"));
        QCOMPARE(corpYs("C01"), *Money::parse(amount) - *Money::parse(first));
        // The second settlement is planned from what the window lists now.
        const auto open = queryOpenDocuments(env.db(), "C01");
        QCOMPARE(int(open.size()), 1);
        QCOMPARE(open[0].balance(), *Money::parse(second));
        saveSettlement(env.db(), headerFor("JZ00000002", "C01"), {lineFor("YS00000001", open[0].balance())});
        QCOMPARE(docText("YS00000001", "FFinished"), QStringLiteral("1"));
        QCOMPARE(docFinish("YS00000001"), *Money::parse(amount));
        QCOMPARE(docText("YS00000001", "FJzId"), QStringLiteral(" JZ00000001 JZ00000002"));
        QCOMPARE(corpYs("C01"), Money());
        QVERIFY(queryOpenDocuments(env.db(), "C01").empty());
    }

    void emptyOrNullSettlementListIsAppendedTo()
    {
        TestEnv env;
        addCorp("C01", "甲");
        addDocument("YS1", R, "C01", yuan("10"));
        addDocument("YS2", R, "C01", yuan("10"));
        env.db().exec("UPDATE Qrx_YsyfPay SET FJzId=NULL WHERE FPayId='YS1'");
        env.db().exec("UPDATE Qrx_YsyfPay SET FJzId='' WHERE FPayId='YS2'");
        saveSettlement(env.db(), headerFor("JZ00000001", "C01"), {lineFor("YS1", yuan("5")), lineFor("YS2", yuan("5"))});
        QCOMPARE(docText("YS1", "FJzId"), QStringLiteral(" JZ00000001"));
        QCOMPARE(docText("YS2", "FJzId"), QStringLiteral(" JZ00000001"));
    }

    // A settlement carries the code and the name of one partner: a header whose name is
    // another's (or no partner's) is refused before anything is stored.
    void headerNameMustBeThePartnersOwn()
    {
        TestEnv env;
        addCorp("C01", "华东商贸");
        addCorp("C02", "南方材料");
        addDocument("YS00000001", R, "C01", yuan("100"));
        const QString before = settlementSnapshot();
        for (const QString &name : {QStringLiteral("南方材料"), QStringLiteral("华东")}) {
            SettlementHeader h = headerFor("JZ00000001", "C01");
            h.corpName = name;
            QVERIFY_THROWS_EXCEPTION(SqlError, saveSettlement(env.db(), h, {lineFor("YS00000001", yuan("100"))}));
            QCOMPARE(settlementSnapshot(), before);
        }
        SettlementHeader h = headerFor("JZ00000001", "C01");
        h.corpName = QStringLiteral(" 华东商贸 ");
        saveSettlement(env.db(), h, {lineFor("YS00000001", yuan("100"))});
        QCOMPARE(corpYs("C01"), Money());
    }

    // A number that holds a character showing nothing would be a second settlement
    // looking like the first: refused with the words naming the box, nothing stored.
    void hiddenCharacterInTheNumber()
    {
        TestEnv env;
        addCorp("C01", "华东商贸");
        addDocument("YS00000001", R, "C01", yuan("100"));
        const QString before = settlementSnapshot();
        QString message;
        try {
            saveSettlement(env.db(), headerFor(QStringLiteral("JZ0000000\u200B1"), "C01"),
                           {lineFor("YS00000001", yuan("100"))});
        } catch (const SqlError &e) {
            message = e.message();
        }
        QCOMPARE(message, "结帐单号中有不可见字符（零宽空格U+200B）" + kInvisibleInCodeRefusal);
        QCOMPARE(settlementSnapshot(), before);
    }

    // Every refused save leaves the account set exactly as it was, even when the
    // failure comes after the header and earlier lines were written.
    void refusedSaveStoresNothing_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("lines"); // "payId=amount"
        QTest::addColumn<bool>("unique");
        QTest::newRow("number already used") << "JZ00000001" << QStringList{"YS00000001=10"} << true;
        QTest::newRow("number already used, other case") << "jz00000001" << QStringList{"YS00000001=10"} << true;
        QTest::newRow("empty number") << "  " << QStringList{"YS00000001=10"} << false;
        QTest::newRow("no lines") << "JZ00000002" << QStringList{} << false;
        QTest::newRow("document twice") << "JZ00000002" << QStringList{"YS00000001=10", "YS00000001=10"} << false;
        QTest::newRow("above the balance, last line") << "JZ00000002"
                                                      << QStringList{"YF00000001=-80", "YS00000001=100.01"} << false;
        QTest::newRow("against the balance") << "JZ00000002" << QStringList{"YS00000001=10", "YF00000001=5"} << false;
        QTest::newRow("missing document, last line") << "JZ00000002" << QStringList{"YS00000001=10", "YS99=1"}
                                                     << false;
        QTest::newRow("other partner's document") << "JZ00000002" << QStringList{"YS00000001=10", "YS00000003=1"}
                                                  << false;
        QTest::newRow("settled document") << "JZ00000002" << QStringList{"YS00000002=1"} << false;
    }
    void refusedSaveStoresNothing()
    {
        QFETCH(QString, number);
        QFETCH(QStringList, lines);
        QFETCH(bool, unique);
        TestEnv env;
        addCorp("C01", "甲");
        addCorp("C02", "乙");
        addDocument("YS00000001", R, "C01", yuan("100"));
        addDocument("YS00000002", R, "C01", yuan("5"));
        addDocument("YF00000001", P, "C01", yuan("80"));
        addDocument("YS00000003", R, "C02", yuan("9"));
        saveSettlement(env.db(), headerFor("JZ00000001", "C01"), {lineFor("YS00000002", yuan("5"))});
        const QString before = settlementSnapshot();

        std::vector<PendingLine> pending;
        for (const QString &l : lines) {
            const QStringList kv = l.split(u'=');
            PendingLine p;
            p.payId = kv[0];
            p.type = kv[0].startsWith("YF") ? P : R;
            p.amount = *Money::parse(kv[1]);
            p.mode = QStringLiteral("现金");
            pending.push_back(p);
        }
        bool threw = false;
        try {
            saveSettlement(env.db(), headerFor(number, "C01"), pending);
        } catch (const SqlError &e) {
            threw = true;
            QCOMPARE(e.isUniqueViolation(), unique);
            QVERIFY(!e.message().isEmpty());
        }
        QVERIFY(threw);
        QVERIFY(!env.db().inTransaction());
        QCOMPARE(settlementSnapshot(), before);
        QCOMPARE(booksProblems(), QStringList());
        // The connection is usable afterwards: the same settlement under a fresh number goes through.
        saveSettlement(env.db(), headerFor("JZ00000009", "C01"), {lineFor("YS00000001", yuan("100"))});
        QCOMPARE(corpYs("C01"), Money());
    }

    void openDocumentsOfThePartnerInNumberOrder()
    {
        TestEnv env;
        addCorp("C01", "甲");
        addCorp("C02", "乙");
        addDocument("YS00000002", R, "C01", yuan("70"));
        addDocument("YS00000001", R, "C01", yuan("100"));
        addDocument("YF00000001", P, "C01", yuan("50"));
        addDocument("YS00000009", R, "C02", yuan("1"));
        addDocument("YS00000003", R, "C01", yuan("3"));
        saveSettlement(env.db(), headerFor("JZ00000001", "C01"),
                       {lineFor("YS00000002", yuan("40")), lineFor("YS00000003", yuan("3"))});
        const auto docs = queryOpenDocuments(env.db(), "C01");
        QStringList got;
        for (const OpenDocument &d : docs)
            got << d.payId + "=" + d.balance().format();
        QCOMPARE(got, QStringList({"YF00000001=-50.00", "YS00000001=100.00", "YS00000002=30.00"}));
    }
};
QRX_TEST_CLASS(SettlementSaveTest)

#include "test_settlement.moc"

// Report windows whose sums would pass the range of money: the overflow is told once,
// in Chinese, under "错误提示", and the window stays open without a report; sums that fit
// are shown whatever the order of their rows. Amounts that another program stored as no
// INTEGER read the same in every report and service.
#include "TestMain.h"
#include "TestUtil.h"
#include "business/FrmBusiness.h"
#include "business/services/DocumentService.h"
#include "business/services/LedgerQuery.h"
#include "business/services/SettlementService.h"
#include "reports/FrmAlertYsyf.h"
#include "reports/FrmAnalysis.h"
#include "reports/FrmStatGoods.h"
#include "reports/FrmStatNoPay.h"
#include "reports/StatFilterFrame.h"
#include "reports/services/AgingReport.h"
#include "reports/services/DueAlerts.h"
#include "reports/services/StatGoods.h"
#include "reports/services/StatNoPay.h"
#include "services/report_fixture.h"
#include "widgets/SheetGrid.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QTest>
#include <functional>

using namespace reportfx;

namespace {

// Two open receivables of one partner, each of 50,000,000,000,000,000.00 with one goods
// line of that amount: either fits, their sum does not.
void addTwoHugeDocuments()
{
    addCorp(QStringLiteral("C01"), QStringLiteral("甲公司"));
    const QDate today = QDate::currentDate();
    for (int i = 1; i <= 2; ++i) {
        Doc d;
        d.number = QStringLiteral("YS0000000%1").arg(i);
        d.corp = QStringLiteral("C01");
        d.date = today.addDays(-i);
        d.amount = "50000000000000000";
        addDoc(d);
        dataDb().exec(QStringLiteral("INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FGoodsName, FGoodsCount, "
                                     "FGoodsPrice, FYsSum) VALUES (?, 'G1', '螺丝', '1', ?, ?)"),
                      {d.number, cents(d.amount), cents(d.amount)});
    }
}

void expectOneOverflowMessage(TestEnv &env)
{
    QCoreApplication::processEvents();
    QCOMPARE(env.prompts().messages().size(), 1);
    QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
    QVERIFY2(env.prompts().lastMessage().startsWith(QStringLiteral("金额超出了程序能计算的范围")),
             qPrintable(env.prompts().lastMessage()));
    env.prompts().clear();
}

// Every cell of the grid read, as painting and scrolling read them.
void readEveryCell(SheetGrid *grid)
{
    for (int r = 1; r <= grid->GetRowCount(); ++r)
        grid->RowTexts(r);
}

const QDate kToday = QDate::currentDate();

// Two open receivables of 甲公司, 40 days old and due 10 days ago, each with one goods
// line of price and amount 1; then each amount column of both set to stored.
void addTwoDocumentsHolding(const QVariant &stored)
{
    addCorp(QStringLiteral("C01"), QStringLiteral("甲公司"));
    for (const char *number : {"YS00000001", "YS00000002"}) {
        Doc d;
        d.number = QString::fromLatin1(number);
        d.corp = QStringLiteral("C01");
        d.date = kToday.addDays(-40);
        d.returnDate = kToday.addDays(-10);
        addDoc(d);
        dataDb().exec(QStringLiteral("INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FGoodsName, FGoodsCount, "
                                     "FGoodsPrice, FYsSum) VALUES (?, 'G1', '螺丝', '1', 1, 1)"),
                      {d.number});
    }
    dataDb().exec(QStringLiteral("UPDATE Qrx_YsyfPay SET FYsSum = ?"), {stored});
    dataDb().exec(QStringLiteral("UPDATE Qrx_YsyfPayItem SET FGoodsPrice = ?, FYsSum = ?"), {stored, stored});
}

const QStringList kRefused{QStringLiteral("refused")};

// What a reader shows of the amounts, or kRefused when it refuses them with the
// overflow message (thrown, or noted as the read error of a report source); any
// other failure in its own words.
QStringList shown(const std::function<QStringList()> &read)
{
    try {
        return read();
    } catch (const SqlError &e) {
        return e.message() == MoneyOverflow().message() ? kRefused : QStringList{e.message()};
    }
}

QStringList shownOf(const ReportSource &rows, const QVector<std::pair<int, int>> &cells)
{
    QStringList out;
    for (const auto &[row, column] : cells)
        out << rows.row(row).cells.value(column).money.format();
    const QString error = rows.takeReadError();
    if (error == MoneyOverflow().message())
        return kRefused;
    if (!error.isEmpty())
        return {error};
    return out;
}

// The amount of an alert sentence ("...发生金额为：1,234.50 的应收款，..."), in the "0.00" form.
QString sentenceAmount(const QString &sentence)
{
    const qsizetype from = sentence.indexOf(QStringLiteral("发生金额为：")) + 6;
    const QString text = sentence.mid(from, sentence.indexOf(u' ', from) - from).remove(u',');
    return Money::parse(text).value_or(Money::fromCents(-1)).format();
}

// The largest amount there is: 92,233,720,368,547,758.07.
const char *const kLargest = "92233720368547758.07";

// Open receivables, each with one goods line of its amount, whose amounts pass the range
// of an amount on the way to their sum, in the order of the reports' rows (by partner
// name, number or date), in the order stored, and from date to date: 丙公司 1.00;
// 甲公司 YS00000001 the largest amount, YS00000002 1.00 a day later, YS00000003 -1.00 a
// day later again; 乙公司 -1.00, or none with grandBeyond; with partnerBeyond 甲公司's
// YS00000004 0.01 more. All are 10 to 12 days old; 甲公司's running total is what it is
// owed where that fits.
void addAmountsPastTheRange(bool grandBeyond, bool partnerBeyond)
{
    addCorp(QStringLiteral("C01"), QStringLiteral("甲公司"));
    addCorp(QStringLiteral("C02"), QStringLiteral("乙公司"));
    addCorp(QStringLiteral("C03"), QStringLiteral("丙公司"));
    const auto add = [](const char *number, const char *corp, int age, const char *amount) {
        Doc d;
        d.number = QString::fromLatin1(number);
        d.corp = QString::fromLatin1(corp);
        d.date = kToday.addDays(-age);
        d.amount = amount;
        addDoc(d);
        dataDb().exec(QStringLiteral("INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FGoodsName, FGoodsCount, "
                                     "FGoodsPrice, FYsSum) VALUES (?, 'G1', '螺丝', '1', ?, ?)"),
                      {d.number, cents(amount), cents(amount)});
    };
    add("YS00000001", "C01", 12, kLargest);
    add("YS00000002", "C01", 11, "1");
    add("YS00000003", "C01", 10, "-1");
    add("YS00000009", "C03", 10, "1");
    if (!grandBeyond)
        add("YS00000008", "C02", 10, "-1");
    if (partnerBeyond)
        add("YS00000004", "C01", 10, "0.01");
    else
        dataDb().exec(QStringLiteral("UPDATE Qrx_YsyfCorp SET FCorpYssum = ? WHERE FCorpCode = 'C01'"),
                      {cents(kLargest)});
}

} // namespace

class MoneyRangeReportsTest : public QObject {
    Q_OBJECT
private slots:
    void agingTellsTheOverflowOnOpeningAndOnADateChange()
    {
        TestEnv env;
        addTwoHugeDocuments();
        FrmAnalysis w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        expectOneOverflowMessage(env);
        QCOMPARE(w.grid()->GetDataRowCount(), 0);
        w.findChild<QDateEdit *>(QStringLiteral("BeginDate"))->setDate(QDate::currentDate().addDays(-1));
        expectOneOverflowMessage(env);
        QCOMPARE(w.grid()->GetDataRowCount(), 0);
    }

    // A sum that fits is shown exactly, whatever the order in which its rows come; only a
    // sum that lies beyond the range is refused: the aging report (the partner's total,
    // its age column and the grand total) and the ledger's total row, in the services
    // and in the windows, and the sums of the statistics.
    void sumsThatFitShowWhateverTheOrder_data()
    {
        QTest::addColumn<bool>("grandBeyond");
        QTest::addColumn<bool>("partnerBeyond");
        QTest::addColumn<bool>("grandShown");  // the aging report, the statistics
        QTest::addColumn<bool>("ledgerShown"); // 甲公司's ledger
        QTest::newRow("fit") << false << false << true << true;
        QTest::newRow("grand total beyond") << true << false << false << true;
        QTest::newRow("partner's total beyond") << false << true << false << false;
    }
    void sumsThatFitShowWhateverTheOrder()
    {
        QFETCH(bool, grandBeyond);
        QFETCH(bool, partnerBeyond);
        QFETCH(bool, grandShown);
        QFETCH(bool, ledgerShown);
        TestEnv env;
        addAmountsPastTheRange(grandBeyond, partnerBeyond);
        Database &db = dataDb();
        const QString largest = Money::parse(QString::fromLatin1(kLargest))->format();

        // Aging: 丙公司 (a document, its subtotal), 甲公司 (three documents, its
        // subtotal), 乙公司 (a document, its subtotal), the grand total.
        const auto agingSums = [&] {
            const ReportTable t = aging::agingReport(db, QString(), kToday);
            QStringList out;
            for (int r : {5, 8})
                for (int c : {aging::ColAmount, aging::ColAge0To30})
                    out << t.rows.value(r).cells.value(c - 1).money.format();
            return out;
        };
        QCOMPARE(shown(agingSums), (grandShown ? QStringList{largest, largest, largest, largest} : kRefused));
        // The ledger of 甲公司: three documents and the total row.
        const auto ledgerSums = [&] {
            const QVector<ledger::LedgerRow> r =
                ledger::queryLedger(db, QStringLiteral("C01"), kToday.addYears(-1), false);
            return QStringList{r.value(3).number, r.value(3).ysSum->format(), r.value(3).yfSum->format(),
                               r.value(3).balance->format()};
        };
        QCOMPARE(shown(ledgerSums),
                 (ledgerShown ? QStringList{QStringLiteral("合计"), largest, QStringLiteral("0.00"), largest} : kRefused));
        // The statistics: the totals; 甲公司's summary row; the goods' summary.
        statnopay::Filter f;
        f.begin = kToday.addYears(-1);
        f.end = kToday;
        QCOMPARE(shown([&] {
                     const statnopay::Totals t = statnopay::run(db, f).totals;
                     return QStringList{t.ys.format(), t.balance.format()};
                 }),
                 (grandShown ? QStringList{largest, largest} : kRefused));
        f.mode = statnopay::Mode::ByPartner;
        QCOMPARE(shown([&] {
                     const statnopay::Result r = statnopay::run(db, f);
                     return shownOf(*r.rows, {{0, statnopay::SumYs}, {0, statnopay::SumBalance}});
                 }),
                 (grandShown ? QStringList{largest, largest} : kRefused));
        statgoods::Filter g;
        g.begin = f.begin;
        g.end = kToday;
        g.summary = true;
        QCOMPARE(shown([&] { return shownOf(*statgoods::query(db, g), {{0, statgoods::SumAmount}}); }),
                 (grandShown ? QStringList{largest} : kRefused));

        FrmAnalysis aging(nullptr, [] { return kToday; });
        aging.show();
        QVERIFY(QTest::qWaitForWindowExposed(&aging, kPatienceMs));
        if (grandShown) {
            QVERIFY(env.prompts().messages().isEmpty());
            QCOMPARE(aging.grid()->GetRowCount(), 9);
            QCOMPARE(aging.grid()->GetText(aging::ColAmount, 9), QStringLiteral("92,233,720,368,547,758.07"));
        } else {
            expectOneOverflowMessage(env);
            QCOMPARE(aging.grid()->GetDataRowCount(), 0);
        }
        FrmBusiness ledger;
        ledger.findChild<QDateEdit *>(QStringLiteral("BeginDate"))->setDate(kToday.addYears(-1));
        ledger.setPartner(QStringLiteral("C01"), QStringLiteral("甲公司"));
        if (ledgerShown) {
            QVERIFY(env.prompts().messages().isEmpty());
            QCOMPARE(ledger.ledgerGrid()->GetRowCount(), 4);
            QCOMPARE(ledger.ledgerGrid()->GetText(ledger::ColBalance, 4), largest);
        } else {
            expectOneOverflowMessage(env);
        }
    }

    // Detail rows have no sums of their own; the totals and the summaries do.
    void statisticsTellTheOverflowOnce()
    {
        TestEnv env;
        addTwoHugeDocuments();
        {
            FrmStatNoPay w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
            readEveryCell(w.grid());
            expectOneOverflowMessage(env);
            w.findChild<StatFilterFrame *>()->summary->click();
            readEveryCell(w.grid());
            expectOneOverflowMessage(env);
        }
        {
            FrmStatGoods w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
            readEveryCell(w.grid());
            QCOMPARE(w.grid()->GetDataRowCount(), 2);
            QVERIFY(env.prompts().messages().isEmpty());
            w.findChild<StatFilterFrame *>()->summary->click();
            readEveryCell(w.grid());
            expectOneOverflowMessage(env);
        }
    }

    // A stored amount that is no INTEGER (another program wrote it) reads in every
    // report and service as the ledger reads it: a REAL rounded to the cent, half away
    // from 0, a REAL beyond the range of cents refused with the overflow message, a text
    // that is no whole number 0.00. Sums are the sums of the amounts shown.
    void everyReaderTakesAStoredAmountOneWay_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("one"); // one document's amount; empty: refused
        QTest::addColumn<QString>("two"); // the sum of both
        QTest::newRow("INTEGER") << QVariant(qint64(12345)) << "123.45" << "246.90";
        QTest::newRow("REAL 12.5 cents") << QVariant(12.5) << "0.13" << "0.26";
        QTest::newRow("REAL -12.5 cents") << QVariant(-12.5) << "-0.13" << "-0.26";
        QTest::newRow("REAL 1e19") << QVariant(1e19) << "" << "";
        QTest::newRow("REAL -1e19") << QVariant(-1e19) << "" << "";
        QTest::newRow("TEXT") << QVariant(QStringLiteral("12abc")) << "0.00" << "0.00";
    }
    void everyReaderTakesAStoredAmountOneWay()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, one);
        QFETCH(QString, two);
        TestEnv env;
        addTwoDocumentsHolding(stored);
        Database &db = dataDb();
        QCOMPARE(db.scalar(QStringLiteral("SELECT count(*) FROM Qrx_YsyfPay WHERE typeof(FYsSum) = ?"),
                           {stored.typeId() == QMetaType::QString ? QStringLiteral("text")
                            : stored.typeId() == QMetaType::Double ? QStringLiteral("real")
                                                                  : QStringLiteral("integer")})
                     .toInt(),
                 2);
        const auto expect = [&](int ones, int twos) {
            if (one.isEmpty())
                return kRefused;
            QStringList out;
            for (int i = 0; i < ones; ++i)
                out << one;
            for (int i = 0; i < twos; ++i)
                out << two;
            return out;
        };
        const QDate begin = kToday.addYears(-1);

        // The ledger: both documents, the total, the total balance; a goods line.
        QCOMPARE(shown([&] {
                     const QVector<ledger::LedgerRow> r = ledger::queryLedger(db, QStringLiteral("C01"), begin, false);
                     return QStringList{r.value(0).ysSum->format(), r.value(1).ysSum->format(),
                                        r.value(2).ysSum->format(), r.value(2).balance->format()};
                 }),
                 expect(2, 2));
        QCOMPARE(shown([&] {
                     const auto lines = ledger::queryDocumentDetail(db, QStringLiteral("YS00000001"));
                     return QStringList{lines.value(0).price.format(), lines.value(0).amount.format()};
                 }),
                 expect(2, 0));
        // The document entry window's and the settlement window's services.
        QCOMPARE(shown([&] {
                     const auto doc = loadDocument(db, QStringLiteral("YS00000001"));
                     const auto lines = loadDocumentLines(db, QStringLiteral("YS00000001"), DocKind::Receivable);
                     return QStringList{doc->ysSum.format(), lines.value(0).amount};
                 }),
                 expect(2, 0));
        QCOMPARE(shown([&] {
                     const std::vector<OpenDocument> docs = queryOpenDocuments(db, QStringLiteral("C01"));
                     return QStringList{docs.at(0).ysSum.format(), docs.at(1).ysSum.format(),
                                        sumBalances(docs).format()};
                 }),
                 expect(2, 1));
        // Aging: both documents, the partner's subtotal, the grand total.
        QCOMPARE(shown([&] {
                     const ReportTable t = aging::agingReport(db, QString(), kToday);
                     QStringList out;
                     for (int r = 0; r < 4; ++r)
                         out << t.rows.value(r).cells.value(aging::ColAmount - 1).money.format();
                     return out;
                 }),
                 expect(2, 2));
        // Due-date alerts.
        QCOMPARE(shown([&] {
                     const alerts::DueAlertList list = alerts::queryDueAlerts(db, alerts::AlertFilter{}, kToday);
                     return QStringList{sentenceAmount(list.at(0).sentence), sentenceAmount(list.at(1).sentence)};
                 }),
                 expect(2, 0));
        // Partner business statistics: detail rows and their total; the summary per partner.
        statnopay::Filter f;
        f.begin = begin;
        f.end = kToday;
        QCOMPARE(shown([&] {
                     const statnopay::Result r = statnopay::run(db, f);
                     QStringList out = shownOf(*r.rows, {{0, statnopay::ColYsSum}, {1, statnopay::ColYsSum}});
                     return out == kRefused ? out : out << r.totals.ys.format();
                 }),
                 expect(2, 1));
        f.mode = statnopay::Mode::ByPartner;
        QCOMPARE(shown([&] {
                     const statnopay::Result r = statnopay::run(db, f);
                     QStringList out = shownOf(*r.rows, {{0, statnopay::SumYs}, {0, statnopay::SumBalance}});
                     return out == kRefused ? out : out << r.totals.ys.format();
                 }),
                 expect(0, 3));
        // Goods statistics: the lines' price and amount; the summary of the goods.
        statgoods::Filter g;
        g.begin = begin;
        g.end = kToday;
        QCOMPARE(shown([&] {
                     return shownOf(*statgoods::query(db, g), {{0, statgoods::ColPrice}, {0, statgoods::ColAmount},
                                                               {1, statgoods::ColAmount}});
                 }),
                 expect(3, 0));
        g.summary = true;
        QCOMPARE(shown([&] { return shownOf(*statgoods::query(db, g), {{0, statgoods::SumAmount}}); }), expect(0, 1));

        // The alert window shows the amount, or tells the refusal.
        FrmAlertYsyf w(nullptr, [] { return kToday; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        if (one.isEmpty()) {
            expectOneOverflowMessage(env);
        } else {
            QVERIFY(env.prompts().messages().isEmpty());
            const QString sentence = w.grid()->GetText(alerts::ColSentence, 1);
            QVERIFY2(sentence.contains(QStringLiteral("发生金额为：%1 的应收款")
                                           .arg(alerts::formatAlertAmount(*Money::parse(one)))),
                     qPrintable(sentence));
        }
    }
};
QRX_TEST_CLASS(MoneyRangeReportsTest)

#include "test_money_range.moc"

// Report windows whose sums would pass the range of money: the overflow is told once,
// in Chinese, under "错误提示", and the window stays open without a report.
#include "TestMain.h"
#include "TestUtil.h"
#include "reports/FrmAnalysis.h"
#include "reports/FrmStatGoods.h"
#include "reports/FrmStatNoPay.h"
#include "reports/StatFilterFrame.h"
#include "services/report_fixture.h"
#include "widgets/SheetGrid.h"

#include <QCoreApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QTest>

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
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        expectOneOverflowMessage(env);
        QCOMPARE(w.grid()->GetDataRowCount(), 0);
        w.findChild<QDateEdit *>(QStringLiteral("BeginDate"))->setDate(QDate::currentDate().addDays(-1));
        expectOneOverflowMessage(env);
        QCOMPARE(w.grid()->GetDataRowCount(), 0);
    }

    // Detail rows have no sums of their own; the totals and the summaries do.
    void statisticsTellTheOverflowOnce()
    {
        TestEnv env;
        addTwoHugeDocuments();
        {
            FrmStatNoPay w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            readEveryCell(w.grid());
            expectOneOverflowMessage(env);
            w.findChild<StatFilterFrame *>()->summary->click();
            readEveryCell(w.grid());
            expectOneOverflowMessage(env);
        }
        {
            FrmStatGoods w;
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            readEveryCell(w.grid());
            QCOMPARE(w.grid()->GetDataRowCount(), 2);
            QVERIFY(env.prompts().messages().isEmpty());
            w.findChild<StatFilterFrame *>()->summary->click();
            readEveryCell(w.grid());
            expectOneOverflowMessage(env);
        }
    }
};
QRX_TEST_CLASS(MoneyRangeReportsTest)

#include "test_money_range.moc"

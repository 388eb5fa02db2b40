// Report windows on an account set with one damaged page: the failure is shown
// under "错误提示", never a report that silently leaves documents out.
#include "Damage.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "reports/FrmAlertYsyf.h"
#include "reports/FrmAnalysis.h"
#include "reports/FrmStatNoPay.h"
#include "reports/services/DueAlerts.h"
#include "services/report_fixture.h"
#include "widgets/SheetGrid.h"

#include <QAction>
#include <QCoreApplication>
#include <QTest>

using namespace reportfx;

namespace {

// Open receivables of one partner (300 unless told), each with a remark that marks
// its page; all but the newest 29 are due today.
void addManyDocuments(int count = 300)
{
    addCorp(QStringLiteral("C01"), QStringLiteral("甲公司"));
    const QDate today = QDate::currentDate();
    Transaction tx(dataDb());
    for (int i = 1; i <= count; ++i) {
        Doc d;
        d.number = QStringLiteral("YS%1").arg(i, 8, 10, QLatin1Char('0'));
        d.corp = QStringLiteral("C01");
        d.date = today.addDays(-i);
        d.amount = "10";
        d.remark = QStringLiteral("doc-remark-%1").arg(i, 4, 10, QLatin1Char('0'));
        addDoc(d);
    }
    tx.commit();
}

} // namespace

class DamagedFileReportsTest : public QObject {
    Q_OBJECT
private slots:
    void agingShowsTheFailureInsteadOfAShortReport()
    {
        TestEnv env;
        addManyDocuments();
        QVERIFY(damagePageHolding(env.db().path(), "doc-remark-0150") > 1);
        FrmAnalysis w;
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY2(env.prompts().lastMessage().contains(QStringLiteral("数据库文件已损坏")),
                 qPrintable(env.prompts().lastMessage()));
        for (int r = 1; r <= w.grid()->GetRowCount(); ++r)
            QVERIFY2(!w.grid()->GetText(1, r).contains(QStringLiteral("YS")) && w.grid()->GetText(2, r).isEmpty(),
                     qPrintable(w.grid()->RowTexts(r).join(u'|')));
    }

    // The due-date alerts: a list that cannot be read leaves no list on screen, at the
    // window's open and at a reload after an earlier list was shown.
    void alertsShowNoListThatCouldNotBeRead()
    {
        TestEnv env;
        addManyDocuments();
        const auto listsDocuments = [](FrmAlertYsyf &w) {
            for (int r = 1; r <= w.grid()->GetRowCount(); ++r)
                if (w.grid()->RowTexts(r).join(u'|').contains(QStringLiteral("YS")))
                    return true;
            return false;
        };
        {
            FrmAlertYsyf w;
            QVERIFY(env.prompts().messages().isEmpty());
            QVERIFY(listsDocuments(w));
            QVERIFY(damagePageHolding(env.db().path(), "doc-remark-0150") > 1);
            child<QAction>(&w, "Button3")->trigger(); // 刷新数据
            QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
            QVERIFY(!listsDocuments(w));
        }
        env.prompts().clear();
        FrmAlertYsyf w;
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(!listsDocuments(w));
    }

    // A long alert list reads its rows beyond the first screen while the program is
    // idle: a damaged page met then is told once and leaves no list on screen.
    void alertsTellAFailureMetWhileIdle()
    {
        TestEnv env;
        addManyDocuments(5000);
        FrmAlertYsyf w; // no event handled yet: only the first rows are read
        QVERIFY(env.prompts().messages().isEmpty());
        QVERIFY(!w.alertList().isComplete());
        QVERIFY(damagePageHolding(env.db().path(), "doc-remark-4000") > 1);
        QTRY_VERIFY_WITH_TIMEOUT(w.alertList().isComplete(), kPatienceMs);
        QCOMPARE(env.prompts().messages().size(), 1);
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY2(env.prompts().lastMessage().contains(QStringLiteral("数据库文件已损坏")),
                 qPrintable(env.prompts().lastMessage()));
        QCOMPARE(w.alertList().count(), 0);
    }

    // The statistics count and sum every row when they open, so a damaged page is
    // found then (as in the aging report); their rows are read a screen at a time,
    // and a page damaged while the window is open is met when the user scrolls to
    // it. Either way the failure is told under "错误提示" (once), never passed over.
    void statisticsTellTheFailure()
    {
        TestEnv env;
        addManyDocuments();
        QVERIFY(damagePageHolding(env.db().path(), "doc-remark-0150") > 1);
        FrmStatNoPay w; // the whole year to today: every document
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QCOMPARE(w.grid()->GetDataRowCount(), 0);
    }
    void statisticsTellAFailureMetWhileScrolling()
    {
        TestEnv env;
        addManyDocuments();
        FrmStatNoPay w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        SheetGrid *grid = w.grid();
        QCOMPARE(grid->GetDataRowCount(), 300);
        QVERIFY(env.prompts().messages().isEmpty());
        QVERIFY(damagePageHolding(env.db().path(), "doc-remark-0150") > 1);
        for (int r = 1; r <= 300; ++r)
            grid->GetText(2, r);
        QCoreApplication::processEvents();
        QCOMPARE(env.prompts().messages().size(), 1);
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY2(env.prompts().lastMessage().contains(QStringLiteral("数据库文件已损坏")),
                 qPrintable(env.prompts().lastMessage()));
    }
};
QRX_TEST_CLASS(DamagedFileReportsTest)

#include "test_damaged_file.moc"

// Report windows on an account set with one damaged page: the failure is shown
// under "错误提示", never a report that silently leaves documents out.
#include "Damage.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "reports/FrmAnalysis.h"
#include "services/report_fixture.h"
#include "widgets/SheetGrid.h"

#include <QTest>

using namespace reportfx;

namespace {

// 300 open receivables of one partner, each with a remark that marks its page.
void addManyDocuments()
{
    addCorp(QStringLiteral("C01"), QStringLiteral("甲公司"));
    const QDate today = QDate::currentDate();
    for (int i = 1; i <= 300; ++i) {
        Doc d;
        d.number = QStringLiteral("YS%1").arg(i, 8, 10, QLatin1Char('0'));
        d.corp = QStringLiteral("C01");
        d.date = today.addDays(-i);
        d.amount = "10";
        d.remark = QStringLiteral("doc-remark-%1").arg(i, 3, 10, QLatin1Char('0'));
        addDoc(d);
    }
}

} // namespace

class DamagedFileReportsTest : public QObject {
    Q_OBJECT
private slots:
    void agingShowsTheFailureInsteadOfAShortReport()
    {
        TestEnv env;
        addManyDocuments();
        QVERIFY(damagePageHolding(env.db().path(), "doc-remark-150") > 1);
        FrmAnalysis w;
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY2(env.prompts().lastMessage().contains(QStringLiteral("数据库文件已损坏")),
                 qPrintable(env.prompts().lastMessage()));
        for (int r = 1; r <= w.grid()->GetRowCount(); ++r)
            QVERIFY2(!w.grid()->GetText(1, r).contains(QStringLiteral("YS")) && w.grid()->GetText(2, r).isEmpty(),
                     qPrintable(w.grid()->RowTexts(r).join(u'|')));
    }
};
QRX_TEST_CLASS(DamagedFileReportsTest)

#include "test_damaged_file.moc"

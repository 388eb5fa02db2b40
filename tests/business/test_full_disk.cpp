// A document save on a set that has no room left: the failure in Chinese, nothing
// stored, the partner's balance unchanged, the typed document still in the window.
#include "TestMain.h"
#include "TestUtil.h"
#include "business/DocumentEntryWindow.h"
#include "test_ledger_fixture.h"

#include <QLineEdit>
#include <QTest>

class FullDiskTest : public QObject {
    Q_OBJECT
private slots:
    void documentSaveOnAFullSet()
    {
        TestEnv env;
        fx::addAmountFormPartner();
        DocumentEntryWindow::Params p;
        p.kind = DocKind::Receivable;
        p.mode = DocumentEntryWindow::Mode::New;
        p.corpCode = QStringLiteral("C01");
        p.corpName = QStringLiteral("甲公司");
        p.defaultEmployeeCode = QStringLiteral("E1");
        // SQLite's page limit stands in for a full disk: the set may not grow by a page.
        const qint64 pages = env.db().scalar("PRAGMA page_count").toLongLong();
        env.db().scalar(QStringLiteral("PRAGMA max_page_count = %1").arg(pages));
        // New documents until one needs a page more than the set has.
        int saves = 0;
        for (; saves < 500; ++saves) {
            env.prompts().clear();
            DocumentEntryWindow w(p);
            child<QLineEdit>(&w, "TxtSun")->setText("1000");
            w.save();
            if (env.prompts().lastTitle() == QStringLiteral("错误提示")) {
                QVERIFY2(env.prompts().lastMessage().contains(QStringLiteral("磁盘空间不足")),
                         qPrintable(env.prompts().lastMessage()));
                QCOMPARE(child<QLineEdit>(&w, "TxtSun")->text(), QStringLiteral("1000"));
                break;
            }
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("保存成功，请点击新增应收增加新的单据！"));
        }
        QVERIFY(saves > 0 && saves < 500);
        // Every save before it stands whole, the failed one left nothing.
        QCOMPARE(env.count("Qrx_YsyfPay"), saves);
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), qlonglong(saves) * 100000);
    }
};
QRX_TEST_CLASS(FullDiskTest)

#include "test_full_disk.moc"

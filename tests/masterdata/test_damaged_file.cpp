// The employee and operator lists on an account set with one damaged page: the
// failure is shown under "错误提示", never a list that silently ends early.
#include "Damage.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "masterdata/FrmEmployee.h"
#include "masterdata/FrmOperator.h"

#include <QTest>

namespace {

// Pads to three digits, so 2 becomes "002" and 150 becomes "150".
QString code(int i) { return QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')); }

} // namespace

class DamagedFileListsTest : public QObject {
    Q_OBJECT
private slots:
    void listsShowTheFailureInsteadOfAShortList_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("employees") << "Qrx_YsyfEmployee";
        QTest::newRow("operators") << "Qrx_YsyfLogin";
    }
    void listsShowTheFailureInsteadOfAShortList()
    {
        QFETCH(QString, table);
        TestEnv env;
        {
            Transaction t(env.db());
            // The remark carries the padded code, so "remark-150" names one row well inside the
            // 300 inserted, with 148 rows before it.
            for (int i = 2; i <= 301; ++i)
                env.db().exec(QStringLiteral("INSERT INTO %1 (FCode, FName, FRemark) VALUES (?, ?, ?)").arg(table),
                              {code(i), QStringLiteral("名%1").arg(i), QStringLiteral("remark-") + code(i)});
            t.commit();
        }
        // The damage comes after the commit and before the window is built, so the list meets it
        // on its first load. A result of 1 or less stops the test here.
        QVERIFY(damagePageHolding(env.db().path(), "remark-150") > 1);
        std::unique_ptr<ListWindow> list;
        if (table == QLatin1String("Qrx_YsyfEmployee"))
            list = std::make_unique<FrmEmployee>();
        else
            list = std::make_unique<FrmOperator>();
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY2(env.prompts().lastMessage().contains(QStringLiteral("数据库文件已损坏")),
                 qPrintable(env.prompts().lastMessage()));
        // Rows ahead of the damaged page may still be readable. They must not stay in the grid,
        // since a partial list would look like a complete one.
        QCOMPARE(list->grid()->GetDataRowCount(), 0);
    }
};
QRX_TEST_CLASS(DamagedFileListsTest)

#include "test_damaged_file.moc"

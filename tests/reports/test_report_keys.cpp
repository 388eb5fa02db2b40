// Dates typed into the report windows: a report is built again once per date the user
// finishes (never for a date typed half-way), at once for Up and Down, and Enter in a
// date box opens nothing. While a box holds a half-typed date, no other condition
// builds a report on the old date and nothing prints or exports the old range: the
// change, the print and the export are refused.
#include "TestMain.h"
#include "TestUtil.h"
#include "business/FrmBusiness.h"
#include "printing/FrmPrintPreview.h"
#include "reports/FrmAnalysis.h"
#include "reports/FrmStatGoods.h"
#include "reports/FrmStatNoPay.h"
#include "services/test_stat_fixture.h"
#include "widgets/DateBox.h"
#include "widgets/SheetGrid.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <functional>

namespace {

// How often the window's report was built, read after each step.
using Count = std::function<int()>;

// Types a date into the box as a user does: into the box with the focus, character
// by character.
void typeInto(DateBox *box, const QString &text)
{
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(box, text);
}

// The same steps in every date box of the report windows: typing builds nothing,
// finishing builds once, Enter without a change builds nothing, a half-typed date
// builds nothing and leaves the date, Up builds at once.
void typeAndStep(QWidget *window, DateBox *box, const Count &builds, const QDate &typedDate)
{
    QVERIFY(QTest::qWaitForWindowActive(window, kPatienceMs));
    const int before = builds();
    typeInto(box, typedDate.toString(QStringLiteral("yyyyMMdd")));
    QCOMPARE(builds(), before);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(box->date(), typedDate);
    QCOMPARE(builds(), before + 1);
    QTest::keyClick(box, Qt::Key_Return);
    QCOMPARE(builds(), before + 1);

    typeInto(box, QStringLiteral("2024-3"));
    box->clearFocus(); // leaving the box with half a date
    QCOMPARE(box->date(), typedDate);
    QCOMPARE(box->findChild<QLineEdit *>()->text(), QStringLiteral("2024-3"));
    QCOMPARE(builds(), before + 1);

    typeInto(box, typedDate.addDays(3).toString(QStringLiteral("yyyy-M-d")));
    QCOMPARE(builds(), before + 1);
    box->clearFocus();
    QCOMPARE(box->date(), typedDate.addDays(3));
    QCOMPARE(builds(), before + 2);

    box->setFocus(Qt::TabFocusReason); // on the year
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(builds(), before + 3);
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(builds(), before + 4);
    QCOMPARE(box->date(), typedDate.addDays(3).addYears(2));
    QVERIFY(window->isVisible());
}

// One of the statistics windows, with the count of its report builds.
std::unique_ptr<QDialog> openStatistics(bool goods, Count *count)
{
    if (goods) {
        auto *s = new FrmStatGoods;
        *count = [s] { return s->requeryCount(); };
        return std::unique_ptr<QDialog>(s);
    }
    auto *s = new FrmStatNoPay;
    *count = [s] { return s->requeryCount(); };
    return std::unique_ptr<QDialog>(s);
}

} // namespace

class ReportDateKeysTest : public QObject {
    Q_OBJECT
private slots:
    // The aging cut-off date: typed dates rebuild once each; Enter in the box opens
    // nothing (no partner picker) and leaves the window open.
    void agingCutOffDate()
    {
        TestEnv env;
        statfixture::fill(env.db());
        FrmAnalysis w(nullptr, [] { return QDate(2024, 12, 31); });
        int picks = 0;
        w.setCorpPicker([&](QWidget *) {
            ++picks;
            return std::optional<CorpPick>();
        });
        w.show();
        auto *box = child<DateBox>(&w, "BeginDate");
        std::shared_ptr<const ReportSource> last = w.grid()->GetReport();
        int builds = 0;
        const Count count = [&] {
            if (w.grid()->GetReport() != last) {
                last = w.grid()->GetReport();
                ++builds;
            }
            return builds;
        };
        typeAndStep(&w, box, count, QDate(2024, 6, 30));
        QCOMPARE(w.cutOff(), QDate(2026, 7, 3)); // typed 2024-7-3, then two years up
        QCOMPARE(picks, 0);

        // A partner's aging is read at the cut-off date: with half a date typed, a pick
        // opens no picker and builds nothing.
        const int built = count();
        typeInto(box, QStringLiteral("2024-6"));
        QTest::mouseClick(child<QPushButton>(&w, "CmdGetCorp"), Qt::LeftButton);
        QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("请输入完整的日期，例如 2026-12-10！")});
        QCOMPARE(picks, 0);
        QCOMPARE(count(), built);
        QCOMPARE(w.cutOff(), QDate(2026, 7, 3));
    }

    void statisticsDates_data()
    {
        QTest::addColumn<bool>("goods");
        QTest::addColumn<QString>("box");
        QTest::newRow("业务查询统计 办理日期") << false << "BeginDate";
        QTest::newRow("业务查询统计 至") << false << "EndDate";
        QTest::newRow("业务查询统计 收款期限") << false << "SKDate";
        QTest::newRow("进出商品统计 办理日期") << true << "BeginDate";
        QTest::newRow("进出商品统计 至") << true << "EndDate";
    }
    void statisticsDates()
    {
        QFETCH(bool, goods);
        QFETCH(QString, box);
        TestEnv env;
        statfixture::fill(env.db());
        Count count;
        const std::unique_ptr<QDialog> w = openStatistics(goods, &count);
        w->show();
        if (box == QLatin1String("SKDate")) // the due date counts for open documents only
            child<QRadioButton>(w.get(), "optNoPay")->click();
        auto *date = w->findChild<DateBox *>(box);
        QVERIFY(date && date->isEnabled());
        typeAndStep(w.get(), date, count, QDate(2024, 5, 20));
    }

    // A half-typed date left in a box: a click on another condition is refused with
    // the message (the option stays, no report is built), and the date finished then
    // builds once with the conditions shown.
    void halfTypedDateRefusesOtherConditions_data()
    {
        QTest::addColumn<bool>("goods");
        QTest::newRow("业务查询统计") << false;
        QTest::newRow("进出商品统计") << true;
    }
    void halfTypedDateRefusesOtherConditions()
    {
        QFETCH(bool, goods);
        TestEnv env;
        statfixture::fill(env.db());
        Count count;
        const std::unique_ptr<QDialog> w = openStatistics(goods, &count);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get(), kPatienceMs));
        auto *box = child<DateBox>(w.get(), "EndDate");
        auto *all = child<QRadioButton>(w.get(), "optAll");
        auto *settled = child<QRadioButton>(w.get(), "optPay");
        QVERIFY(all->isChecked());
        const int before = count();
        typeInto(box, QStringLiteral("2024-3"));
        QTest::mouseClick(settled, Qt::LeftButton, {}, QPoint(8, settled->height() / 2));
        QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("请输入完整的日期，例如 2026-12-10！")});
        QVERIFY(all->isChecked());
        QCOMPARE(count(), before);
        QVERIFY(box->hasFocus());
        QCOMPARE(box->findChild<QLineEdit *>()->text(), QStringLiteral("2024-3"));

        QTest::keyClicks(box, QStringLiteral("2024-3-31"));
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(count(), before + 1);
        QCOMPARE(box->date(), QDate(2024, 3, 31));
        QVERIFY(all->isChecked());
    }

    // Every print (its preview) and export of a window that reads a date box refuses a
    // half-typed date as the other actions do: the message, the focus back in the box,
    // no preview, no file. With the date finished it prints and exports.
    void halfTypedDateRefusesPrintAndExport_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("exports");
        QTest::addColumn<QString>("whole"); // a whole date for the box
        const QString begin = QStringLiteral("2024-1-1");
        const QString end = QStringLiteral("2024-12-31");
        for (const char *box : {"BeginDate", "EndDate", "SKDate"}) {
            const QString whole = box == QByteArray("BeginDate") ? begin : end;
            QTest::addRow("业务查询统计 打印报表 %s", box) << "FrmStatNoPay" << box << "Button1" << false << whole;
            QTest::addRow("业务查询统计 报表导出 %s", box) << "FrmStatNoPay" << box << "Button3" << true << whole;
        }
        for (const char *box : {"BeginDate", "EndDate"}) {
            const QString whole = box == QByteArray("BeginDate") ? begin : end;
            QTest::addRow("进出商品统计 打印报表 %s", box) << "FrmStatGoods" << box << "Button1" << false << whole;
            QTest::addRow("进出商品统计 报表导出 %s", box) << "FrmStatGoods" << box << "Button3" << true << whole;
        }
        QTest::newRow("帐龄分析 打印帐龄") << "FrmAnalysis" << "BeginDate" << "Button1" << false << end;
        QTest::newRow("帐龄分析 数据导出") << "FrmAnalysis" << "BeginDate" << "Button2" << true << end;
        QTest::newRow("办理业务 数据导出") << "FrmBusiness" << "BeginDate" << "Button7" << true << begin;
    }
    void halfTypedDateRefusesPrintAndExport()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, button);
        QFETCH(bool, exports);
        QFETCH(QString, whole);
        TestEnv env;
        statfixture::fill(env.db());
        std::unique_ptr<QDialog> w;
        if (window == QLatin1String("FrmStatNoPay"))
            w.reset(new FrmStatNoPay);
        else if (window == QLatin1String("FrmStatGoods"))
            w.reset(new FrmStatGoods);
        else if (window == QLatin1String("FrmAnalysis"))
            w.reset(new FrmAnalysis(nullptr, [] { return QDate(2024, 12, 31); }));
        else
            w.reset(new FrmBusiness);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get(), kPatienceMs));
        if (window.startsWith(QLatin1String("FrmStat")))
            child<DateBox>(w.get(), "BeginDate")->setDate(QDate(2024, 1, 1));
        if (box == QLatin1String("SKDate")) // the due date counts for open documents only
            child<QRadioButton>(w.get(), "optNoPay")->click();
        if (auto *ledger = qobject_cast<FrmBusiness *>(w.get())) {
            child<DateBox>(ledger, "BeginDate")->setDate(QDate(2024, 1, 1));
            ledger->setPartner(QStringLiteral("C01"), QStringLiteral("甲公司"));
        }
        auto *date = child<DateBox>(w.get(), box.toLatin1().constData());
        QVERIFY(date->isEnabled());
        env.prompts().clear();

        ShowWatch<FrmPrintPreview> previews; // each one closed at once
        const QString file = env.root() + QStringLiteral("/报表.xls");
        env.prompts().file(file);
        typeInto(date, QStringLiteral("2026-6"));
        date->clearFocus();
        child<QAction>(w.get(), button.toLatin1().constData())->trigger();
        processPendingEvents();
        QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("请输入完整的日期，例如 2026-12-10！")});
        QVERIFY(date->hasFocus());
        QCOMPARE(date->findChild<QLineEdit *>()->text(), QStringLiteral("2026-6"));
        QCOMPARE(previews.shown(), 0);
        QCOMPARE(env.prompts().pendingAnswers(), 1); // no file asked for
        QVERIFY(!QFile::exists(file));

        // The date finished, the action runs.
        env.prompts().clear();
        env.prompts().file(file);
        QTest::keyClicks(date, whole);
        child<QAction>(w.get(), button.toLatin1().constData())->trigger();
        processPendingEvents();
        QCOMPARE(date->date(), QDate::fromString(whole, QStringLiteral("yyyy-M-d")));
        QCOMPARE(previews.shown(), exports ? 0 : 1);
        QCOMPARE(QFile::exists(file), exports);
    }
};

QRX_TEST_CLASS(ReportDateKeysTest)
#include "test_report_keys.moc"

// The aging analysis window, driven through its widgets from the main window's side bar.
#include "TestMain.h"
#include "TestUtil.h"
#include "GridFit.h"
#include "app/FrmMain.h"
#include "masterdata/FrmCorp.h"
#include "printing/FrmPrintPreview.h"
#include "reports/FrmAnalysis.h"
#include "reports/services/AgingReport.h"
#include "reports/services/DueAlerts.h"
#include "services/report_fixture.h"
#include "spreadsheet/Xls.h"
#include "widgets/SheetGrid.h"
#include "widgets/SideBar.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace reportfx;

namespace {

const QDate kToday = QDate::currentDate();

// 甲公司: a payable 45 days old and a receivable 10 days old; 乙公司: a receivable 100
// days old and a settled one that the report leaves out.
void addBooks()
{
    addCorp(QStringLiteral("C01"), QStringLiteral("甲公司"));
    addCorp(QStringLiteral("C02"), QStringLiteral("乙公司"));
    addDoc({QStringLiteral("YS00000001"), QStringLiteral("出货"), QStringLiteral("C01"), kToday.addDays(-10), {}, "100"});
    addDoc({QStringLiteral("YF00000001"), QStringLiteral("进货"), QStringLiteral("C01"), kToday.addDays(-45), {}, "50",
            "20"});
    addDoc({QStringLiteral("YS00000002"), QStringLiteral("出货"), QStringLiteral("C02"), kToday.addDays(-100), {}, "7.5"});
    addDoc({QStringLiteral("YS00000003"), QStringLiteral("出货"), QStringLiteral("C02"), kToday.addDays(-5), {}, "9", "9",
            true});
}

// Chooses the partner of the given code in the picker, by its pick button.
void pickIn(FrmCorp *list, const QString &code)
{
    for (int r = 1; r <= list->grid()->GetDataRowCount(); ++r) {
        if (list->grid()->GetText(1, r) == code) {
            list->grid()->FocusCell(1, r);
            list->buttonFor(ListWindow::Action::Pick)->trigger();
            return;
        }
    }
    list->reject();
}

QStringList column(SheetGrid *g, int col)
{
    QStringList out;
    for (int r = 1; r <= g->GetRowCount(); ++r)
        out << g->GetText(col, r);
    return out;
}

void trigger(QWidget *w, const char *button) { child<QAction>(w, button)->trigger(); }

// A clock that stays at the given day.
TodayClock on(const QDate &day)
{
    return [day] { return day; };
}

// Every cell of the grid as it shows it.
QVector<QStringList> shown(SheetGrid *g)
{
    QVector<QStringList> rows;
    for (int r = 1; r <= g->GetRowCount(); ++r)
        rows << g->RowTexts(r);
    return rows;
}

} // namespace

class AgingWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The road through the window: side bar, report of all partners, pick, export,
    // print preview, refresh, exit.
    void fromTheSideBar()
    {
        TestEnv env;
        addBooks();
        const QString xls = env.root() + QStringLiteral("/帐龄.xls");
        bool seen = false;
        FrmMain main;
        main.show();
        onModal<FrmAnalysis>([&](FrmAnalysis *w) {
            seen = true;
            const auto closing = qScopeGuard([w] { w->reject(); }); // also when a check fails
            QCOMPARE(w->windowTitle(), QStringLiteral("往来单位帐龄分析"));
            QCOMPARE(w->parentWidget(), &main);
            QCOMPARE(child<QLineEdit>(w, "TxtCorpName")->text(), QString());
            QCOMPARE(child<QDateEdit>(w, "BeginDate")->date(), kToday);
            // cut to its last row: two blocks and the grand total
            SheetGrid *g = w->grid();
            QCOMPARE(g->GetRowCount(), 6);
            QCOMPARE(column(g, 4), (QStringList{"YF00000001", "YS00000001", "", "YS00000002", "", ""}));
            QCOMPARE(column(g, 2).mid(2), (QStringList{"帐龄合计：", "乙公司", "帐龄合计：", "总计："}));
            QCOMPARE(g->GetText(6, 3), QStringLiteral("150.00")); // full amounts, settled part included
            QCOMPARE(g->GetText(8, 1), QStringLiteral("50.00"));   // 45 days: 31 to 60
            QCOMPARE(g->GetText(10, 6), QStringLiteral("7.50"));

            // a pick through the partner list narrows the report to that name
            onModal<FrmCorp>([](FrmCorp *list) { pickIn(list, QStringLiteral("C01")); });
            child<QPushButton>(w, "CmdGetCorp")->click();
            QCOMPARE(child<QLineEdit>(w, "TxtCorpName")->text(), QStringLiteral("甲公司"));
            QCOMPARE(g->GetRowCount(), 3);
            QCOMPARE(g->GetText(2, 3), QStringLiteral("合计："));

            // export, read back: two heading rows, then the rows with money as numbers
            env.prompts().file(xls);
            trigger(w, "Button2");
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("数据导出成功！"));
            QString error;
            const std::optional<xls::Sheet> sheet = xls::readFirstSheet(xls, &error);
            QVERIFY2(sheet, qPrintable(error));
            QCOMPARE(sheet->rows.size(), 5);
            QCOMPARE(sheet->rows[0][0].text, QStringLiteral("往来单位信息"));
            QCOMPARE(sheet->rows[1][9].text, QStringLiteral("90天以上"));
            QCOMPARE(sheet->rows[2][3].text, QStringLiteral("YF00000001"));
            QVERIFY(sheet->rows[4][5].isNumber);
            QCOMPARE(sheet->rows[4][5].number, 150.0);
            QCOMPARE(sheet->rows[4][1].text, QStringLiteral("合计："));

            // the print button opens the preview of print source 4
            QString preview;
            onModal<FrmPrintPreview>([&](FrmPrintPreview *p) {
                const auto closing = qScopeGuard([p] { p->close(); });
                preview = p->objectName();
                QCOMPARE(p->grid(), g);
            });
            trigger(w, "Button1");
            QCOMPARE(preview, QStringLiteral("FrmAnalysisPrintPreview"));
            QCOMPARE(appState().printSource, 4);

            // refresh: today and all partners again
            child<QDateEdit>(w, "BeginDate")->setDate(kToday.addDays(-20));
            trigger(w, "Button3");
            QCOMPARE(child<QDateEdit>(w, "BeginDate")->date(), kToday);
            QCOMPARE(child<QLineEdit>(w, "TxtCorpName")->text(), QString());
            QCOMPARE(g->GetRowCount(), 6);

            trigger(w, "Button5");
            QCOMPARE(env.prompts().lastTitle(), QStringLiteral("操作指南，建议仔细阅读！"));
            QCOMPARE(env.prompts().lastMessage(), FrmAnalysis::guideText());
            trigger(w, "Button9");
            QVERIFY(!w->isVisible());
        });
        main.sideBar()->setCurrentGroup(1);
        QTest::mouseClick(main.sideBar()->itemButton(1, 3), Qt::LeftButton);
        QVERIFY(seen);
    }

    // The cut-off date rebuilds at once; a typed name counts from the next rebuild; a
    // cancelled pick rebuilds only when the box holds a name.
    void rebuilds()
    {
        TestEnv env;
        addBooks();
        FrmAnalysis w(nullptr, on(kToday));
        bool pickOffered = false;
        w.setCorpPicker([&](QWidget *) {
            pickOffered = true;
            return std::optional<CorpPick>();
        });
        SheetGrid *g = w.grid();
        auto *date = child<QDateEdit>(&w, "BeginDate");
        auto *box = child<QLineEdit>(&w, "TxtCorpName");

        date->setDate(kToday.addDays(-20)); // YS00000001 is then dated after the cut-off: no age column
        QCOMPARE(g->GetText(4, 2), QStringLiteral("YS00000001"));
        QCOMPARE(g->GetText(6, 2), QStringLiteral("100.00"));
        for (int c = 7; c <= 10; ++c)
            QCOMPARE(g->GetText(c, 2), QStringLiteral("0.00"));
        QCOMPARE(g->GetText(7, 1), QStringLiteral("50.00")); // 25 days on that date

        QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("乙公司")); // as an input method types
        QApplication::sendEvent(box, &typed);
        QCOMPARE(box->text(), QStringLiteral("乙公司"));
        QCOMPARE(g->GetRowCount(), 6);

        // the cancelled pick: the typed name is rebuilt
        child<QPushButton>(&w, "CmdGetCorp")->click();
        QVERIFY(pickOffered);
        QCOMPARE(box->text(), QStringLiteral("乙公司"));
        QCOMPARE(g->GetRowCount(), 2);
        QCOMPARE(g->GetText(2, 2), QStringLiteral("合计："));

        // an empty box is not rebuilt: a document added since stays unseen
        box->clear();
        addDoc({QStringLiteral("YS00000009"), QStringLiteral("出货"), QStringLiteral("C02"), kToday, {}, "1"});
        child<QPushButton>(&w, "CmdGetCorp")->click();
        QCOMPARE(g->GetRowCount(), 2);
        QVERIFY(env.prompts().messages().isEmpty());
    }

    // Nothing open: print and export refuse; the export names the partner box first.
    void emptyReport_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("exportMessage");
        QTest::newRow("all") << QString() << QStringLiteral("没有可导出的数据！");
        QTest::newRow("named") << QStringLiteral(" 丙公司 ") << QStringLiteral("丙公司没有可导出的数据！");
        QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral("没有可导出的数据！");
    }
    void emptyReport()
    {
        QFETCH(QString, box);
        QFETCH(QString, exportMessage);
        TestEnv env;
        if (!box.isEmpty())
            addBooks(); // open documents, none of them of that name
        FrmAnalysis w;
        w.setCorpPicker([](QWidget *) { return std::optional<CorpPick>(); });
        child<QLineEdit>(&w, "TxtCorpName")->setText(box);
        child<QPushButton>(&w, "CmdGetCorp")->click();
        QCOMPARE(w.grid()->GetDataRowCount(), 0);
        QCOMPARE(w.grid()->GetHeaderText(7), QStringLiteral("0至30天"));
        trigger(&w, "Button1");
        trigger(&w, "Button2");
        QCOMPARE(env.prompts().messages(), (QStringList{QStringLiteral("没有需要打印的数据！"), exportMessage}));
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
    }

    // A failed query is shown under "错误提示" and leaves no report of other conditions.
    void queryFailure()
    {
        TestEnv env;
        addBooks();
        FrmAnalysis w;
        QCOMPARE(w.grid()->GetRowCount(), 6);
        dataDb().exec(QStringLiteral("ALTER TABLE Qrx_YsyfPay RENAME TO Qrx_YsyfPayGone"));
        trigger(&w, "Button3");
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QCOMPARE(w.grid()->GetRowCount(), 0);
        // a date change after the failure tries the query again
        child<QDateEdit>(&w, "BeginDate")->setDate(kToday.addDays(-1));
        QCOMPARE(env.prompts().messages().size(), 2);
        dataDb().exec(QStringLiteral("ALTER TABLE Qrx_YsyfPayGone RENAME TO Qrx_YsyfPay"));
        child<QDateEdit>(&w, "BeginDate")->setDate(kToday);
        QCOMPARE(w.grid()->GetRowCount(), 6);
    }

    // Up and Down on the cut-off date age the documents anew: every cell equals the
    // report built from the database for that date, in both modes, and the grid keeps
    // its current cell. A partner box typed since the last build is read first.
    void cutOffKeys()
    {
        TestEnv env;
        addBooks();
        for (int i = 0; i < 30; ++i)
            addDoc({QStringLiteral("YS%1").arg(100 + i, 8, 10, QChar(u'0')), QStringLiteral("出货"),
                    QStringLiteral("C01"), kToday.addDays(-3 * i), {}, "10"});
        FrmAnalysis w(nullptr, on(kToday));
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        SheetGrid *g = w.grid();
        auto *date = child<QDateEdit>(&w, "BeginDate");
        auto *box = child<QLineEdit>(&w, "TxtCorpName");
        g->FocusCell(4, 20);
        date->setFocus();
        date->setCurrentSection(QDateTimeEdit::DaySection);
        for (const auto &[key, days] : {std::pair{Qt::Key_Up, 1}, {Qt::Key_Up, 2}, {Qt::Key_Down, 1}}) {
            QTest::keyClick(date, key);
            QCOMPARE(date->date(), kToday.addDays(days));
            const auto fresh = std::make_shared<ReportTable>(aging::agingReport(dataDb(), QString(), date->date()));
            SheetGrid reference;
            reference.SetReport(fresh);
            QCOMPARE(shown(g), shown(&reference));
            QCOMPARE(g->GetCurrentRow(), 20);
        }
        box->setText(QStringLiteral("乙公司"));
        QTest::keyClick(date, Qt::Key_Down);
        QCOMPARE(g->GetRowCount(), 2);
        QCOMPARE(g->GetText(4, 1), QStringLiteral("YS00000002"));
        QCOMPARE(g->GetText(10, 2), QStringLiteral("7.50")); // 100 days: above 90
        QVERIFY(env.prompts().messages().isEmpty());
    }

    // The export writes every document row with its partner's code and name (merging
    // is a matter of the screen), and dates in the short form the alerts use.
    void exportKeepsThePartnerOnEveryRow()
    {
        TestEnv env;
        addBooks();
        addCorp(QStringLiteral("C03"), QStringLiteral("甲公司")); // a namesake: one block, two codes
        addDoc({QStringLiteral("YS00000005"), QStringLiteral("出货"), QStringLiteral("C03"), QDate(2024, 1, 5), {}, "3"});
        addDoc({QStringLiteral("YS00000006"), QStringLiteral("出货"), QStringLiteral("C03"), QDate(2024, 1, 5), {}, "4"});
        FrmAnalysis w(nullptr, on(kToday));
        SheetGrid *g = w.grid();
        QCOMPARE(g->GetRowCount(), 8);
        QCOMPARE(g->view()->rowSpan(0, 1), 4); // 甲公司 over its four documents on screen
        const QString xls = env.root() + QStringLiteral("/帐龄.xls");
        env.prompts().file(xls);
        trigger(&w, "Button2");
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("数据导出成功！"));
        QString error;
        const std::optional<xls::Sheet> sheet = xls::readFirstSheet(xls, &error);
        QVERIFY2(sheet, qPrintable(error));
        QCOMPARE(sheet->rows.size(), 2 + 8);
        QMap<QString, QPair<QString, QString>> partnerOf; // document -> code, name
        for (int r = 1; r <= g->GetRowCount(); ++r) {
            const QVector<xls::Cell> &row = sheet->rows[r + 1];
            const QString number = row.value(3).text;
            if (number.isEmpty())
                continue; // subtotal and total rows
            partnerOf.insert(number, {row.value(0).text, row.value(1).text});
            QCOMPARE(row.value(4).text, g->GetText(5, r));
        }
        const QMap<QString, QPair<QString, QString>> expected{
            {"YF00000001", {"C01", "甲公司"}}, {"YS00000001", {"C01", "甲公司"}}, {"YS00000005", {"C03", "甲公司"}},
            {"YS00000006", {"C03", "甲公司"}}, {"YS00000002", {"C02", "乙公司"}}};
        QCOMPARE(partnerOf, expected);
        QCOMPARE(sheet->rows[2 + 2].value(4).text, QStringLiteral("2024-1-5"));
        QCOMPARE(sheet->rows[2 + 2].value(4).text, alerts::alertDate(QStringLiteral("2024-01-05")));
    }

    // "刷新数据" takes today anew: a window left open over midnight ages from the new day.
    void refreshAfterMidnight()
    {
        TestEnv env;
        addBooks();
        QDate today = kToday;
        FrmAnalysis w(nullptr, [&today] { return today; });
        QCOMPARE(w.cutOff(), kToday);
        QCOMPARE(w.grid()->GetText(7, 2), QStringLiteral("100.00")); // 10 days old
        today = kToday.addDays(21);
        trigger(&w, "Button3");
        QCOMPARE(w.cutOff(), kToday.addDays(21));
        QCOMPARE(w.grid()->GetText(7, 2), QStringLiteral("0.00"));
        QCOMPARE(w.grid()->GetText(8, 2), QStringLiteral("100.00")); // 31 days old
    }

    // The longest amounts show whole in every money column, the bold subtotals too, also
    // when a new cut-off date moves them into other columns; the window stays on a
    // 1024 x 768 screen and its grid scrolls.
    void amountsShowWhole()
    {
        TestEnv env;
        addCorp(QStringLiteral("C01"), QStringLiteral("甲公司"));
        addCorp(QStringLiteral("C02"), QStringLiteral("乙公司"));
        addDoc({QStringLiteral("YS00000001"), QStringLiteral("出货"), QStringLiteral("C01"), kToday.addDays(-10), {},
                "123456789.12"});
        addDoc({QStringLiteral("YS00000002"), QStringLiteral("出货"), QStringLiteral("C01"), kToday.addDays(-45), {},
                "5000000000000"});
        addDoc({QStringLiteral("YF00000001"), QStringLiteral("进货"), QStringLiteral("C01"), kToday.addDays(-100), {},
                "-10000000000000"});
        addDoc({QStringLiteral("YS00000003"), QStringLiteral("出货"), QStringLiteral("C02"), kToday.addDays(-70), {},
                "5000000000000"});
        QDate today = kToday.addDays(-200); // every document dated after it: no age column holds one
        FrmAnalysis w(nullptr, [&today] { return today; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        SheetGrid *g = w.grid();
        const QVector<int> money{aging::ColAmount, aging::ColAge0To30, aging::ColAge31To60, aging::ColAge61To90,
                                 aging::ColAgeOver90};
        QCOMPARE(g->GetText(aging::ColAmount, 1), QStringLiteral("-10,000,000,000,000.00"));
        QCOMPARE(g->GetText(aging::ColAgeOver90, 1), QStringLiteral("0.00"));
        QCOMPARE(gridfit::firstCutCell(g, money), QString());
        // The same rows aged on another day: the amounts fill the age columns.
        child<QDateEdit>(&w, "BeginDate")->setDate(kToday);
        QCOMPARE(g->GetText(aging::ColAgeOver90, 1), QStringLiteral("-10,000,000,000,000.00"));
        QCOMPARE(g->GetText(aging::ColAge0To30, 2), QStringLiteral("123,456,789.12"));
        QCOMPARE(g->GetText(aging::ColAge31To60, 3), QStringLiteral("5,000,000,000,000.00"));
        QCOMPARE(g->GetText(aging::ColAmount, 4), QStringLiteral("-4,999,876,543,210.88"));
        QCOMPARE(g->GetText(aging::ColAge61To90, 5), QStringLiteral("5,000,000,000,000.00"));
        QCOMPARE(g->GetText(aging::ColAmount, 6), QStringLiteral("5,000,000,000,000.00"));
        QVERIFY(g->view()->model()->index(5, aging::ColAmount - 1).data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(g->GetText(aging::ColAmount, 7), QStringLiteral("123,456,789.12")); // the grand total
        QCOMPARE(gridfit::firstCutCell(g, money), QString());
        QCOMPARE(gridfit::windowMisfit(&w, g, money), QString());
        // Opened on that day at once.
        today = kToday;
        trigger(&w, "Button3");
        QCOMPARE(gridfit::firstCutCell(g, money), QString());
    }

    // The subtotal label shows whole at two-digit counts and beyond.
    void subtotalLabelWhole()
    {
        TestEnv env;
        addCorp(QStringLiteral("C01"), QStringLiteral("甲公司"));
        for (int i = 0; i < 1016; ++i)
            addDoc({QStringLiteral("YS%1").arg(i + 1, 8, 10, QChar(u'0')), QStringLiteral("出货"),
                    QStringLiteral("C01"), kToday.addDays(-i % 200), {}, "1"});
        FrmAnalysis w(nullptr, on(kToday));
        w.show();
        SheetGrid *g = w.grid();
        const int subtotal = 1017;
        QCOMPARE(g->GetText(1, subtotal), QStringLiteral("共1016条单据"));
        QTableView *view = g->view();
        const QModelIndex cell = view->model()->index(subtotal - 1, 0);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.font = view->font();
        const int needed = view->itemDelegate()->sizeHint(option, cell).width();
        QVERIFY2(needed <= view->columnWidth(0), qPrintable(QStringLiteral("%1 > %2").arg(needed).arg(view->columnWidth(0))));
    }
};
QRX_TEST_CLASS(AgingWindowTest)

#include "test_aging_window.moc"

// The partner business statistics and goods statistics windows, opened from the main
// window's side bar and driven through their widgets: one requery per filter change,
// the enabling rules on the widgets, totals, export to .xls, print preview.
#include "GridFit.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "XlsCheck.h"
#include "app/FrmMain.h"
#include "core/AppState.h"
#include "printing/FrmPrintPreview.h"
#include "reports/FrmStatGoods.h"
#include "reports/FrmStatNoPay.h"
#include "services/longest_fixture.h"
#include "services/test_stat_fixture.h"
#include "spreadsheet/Xls.h"
#include "widgets/SheetGrid.h"
#include "widgets/SideBar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <limits>

namespace {

const QDate kBegin(2024, 1, 1);
const QDate kEnd(2024, 12, 31);

// Opens side-bar item (1, item) of the main window and runs fn on the window it
// shows; the window is closed afterwards through its 退出 button.
template <class W>
bool fromSideBar(int item, const std::function<void(W *)> &fn)
{
    bool ran = false;
    onModal<W>([&](W *w) {
        ran = true;
        fn(w);
        if (w->isVisible())
            child<QAction>(w, "Button9")->trigger();
    });
    FrmMain main;
    main.show();
    QTest::mouseClick(main.sideBar()->itemButton(1, item), Qt::LeftButton);
    main.hide();
    return ran;
}

// The year of the fixture through the date pickers: two changes, two requeries.
void chooseYear(StatFilterFrame *f)
{
    f->beginDate->setDate(kBegin);
    f->endDate->setDate(kEnd);
}

void chooseCode(QComboBox *box, const QString &code)
{
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemData(i).toString() == code) {
            box->setCurrentIndex(i);
            return;
        }
    }
    QFAIL(qPrintable(QStringLiteral("no entry %1").arg(code)));
}

// Enabled controls in a fixed order: partner, handler, kind, summary, settlements, due date.
QString enabledText(const StatFilterFrame *f)
{
    QString s;
    s += f->corpName->isEnabled() ? u'C' : u'-';
    s += f->employeeName->isEnabled() ? u'E' : u'-';
    s += f->typeName->isEnabled() ? u'T' : u'-';
    s += f->summary->isEnabled() ? u'S' : u'-';
    if (f->withSettlements)
        s += f->withSettlements->isEnabled() ? u'J' : u'-';
    if (f->dueDate)
        s += f->dueDate->isEnabled() ? u'D' : u'-';
    return s;
}

// One user action on the filter frame: "corp:C01", "emp:E1", "emp:" (<全部>),
// "type:出货", "sum", "jz" (click the check box), "open", "closed", "all"
// (options), "refresh" (toolbar button 2).
void play(QDialog *w, StatFilterFrame *f, const QString &action)
{
    const QString arg = action.section(u':', 1);
    if (action.startsWith(QLatin1String("corp:")))
        chooseCode(f->corpName, arg);
    else if (action.startsWith(QLatin1String("emp:")))
        chooseCode(f->employeeName, arg);
    else if (action.startsWith(QLatin1String("type:")))
        f->typeName->setCurrentIndex(f->typeName->findText(arg));
    else if (action == QLatin1String("sum"))
        f->summary->click();
    else if (action == QLatin1String("jz"))
        f->withSettlements->click();
    else if (action == QLatin1String("open"))
        f->optNoPay->click();
    else if (action == QLatin1String("closed"))
        f->optPay->click();
    else if (action == QLatin1String("all"))
        f->optAll->click();
    else if (action == QLatin1String("refresh"))
        child<QAction>(w, "Button2")->trigger();
    else
        QFAIL(qPrintable(action));
}

QStringList rowTexts(const xls::Sheet &sheet, int row)
{
    QStringList out;
    for (const xls::Cell &c : sheet.rows.value(row))
        out << c.text;
    return out;
}

// The lowest amount there is (the widest text of an amount): one document whose
// receivable amount is that, in January 2024, with one goods line of that amount and a
// long quantity; one payable document in February 2024 whose amount and settled sum
// make the lowest payable and settled totals.
void fillLowestAmounts(Database &db)
{
    const qlonglong lowest = std::numeric_limits<qlonglong>::min();
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfEmployee (FCode, FName) VALUES ('E1', '张三')"));
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES ('C01', '甲公司')"));
    const QString doc = QStringLiteral(
        "INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FCorpName, FYsSum, FYfSum, FEmployeeId, "
        "FReturnDate, FFinished, FFinishSum, FShowItem) VALUES (?, ?, ?, 'C01', '甲公司', ?, ?, 'E1', ?, '0', ?, '1')");
    db.exec(doc, {QStringLiteral("YS00000001"), QStringLiteral("2024-01-10"), QStringLiteral("出货"), lowest, 0,
                  QStringLiteral("2024-02-10"), 0});
    db.exec(doc, {QStringLiteral("YF00000001"), QStringLiteral("2024-02-10"), QStringLiteral("进货"), 0, lowest + 1,
                  QStringLiteral("2024-03-10"), lowest});
    db.exec(QStringLiteral("INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FGoodsName, FGoodsType, FGoodsAdd, "
                           "FGoodsUnit, FGoodsCount, FGoodsPrice, FYsSum, FYfSum) "
                           "VALUES ('YS00000001', 'SP001', '螺丝', '五金', '上海', '个', '-123456789012345.678', 0, ?, 0)"),
            {lowest});
    tx.commit();
}

// Where row r of the grid (from 1) shows a text cut short: the first such column, 0 for none.
int firstCutColumn(SheetGrid *grid, int r)
{
    QTableView *view = grid->view();
    QStyleOptionViewItem option;
    option.initFrom(view->viewport());
    option.font = view->font();
    for (int c = 0; c < view->model()->columnCount(); ++c) {
        const QModelIndex index = view->model()->index(r - 1, c);
        if (!view->isColumnHidden(c) && view->itemDelegate()->sizeHint(option, index).width() > view->columnWidth(c))
            return c + 1;
    }
    return 0;
}

} // namespace

class StatNoPayWindowTest : public QObject {
    Q_OBJECT
private slots:
    // Load, lists, a requery per date change, detail rows, totals with their colours.
    void opensFromSideBar()
    {
        TestEnv env;
        statfixture::fill(env.db());
        QVERIFY(fromSideBar<FrmStatNoPay>(0, [&](FrmStatNoPay *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("往来单位业务统计分析"));
            StatFilterFrame *f = w->filterFrame();
            QCOMPARE(w->requeryCount(), 1);
            QCOMPARE(enabledText(f), QStringLiteral("CETSJ-"));
            QVERIFY(f->optAll->isChecked());
            QCOMPARE(f->beginDate->date(), QDate(QDate::currentDate().year(), 1, 1));
            QCOMPARE(f->endDate->date(), QDate::currentDate());
            QCOMPARE(f->dueDate->date(), QDate::currentDate().addDays(30));
            // Partners by name, handlers by name, "<全部>" first.
            QCOMPARE(f->corpName->count(), 4);
            QCOMPARE(f->corpName->itemText(0), QStringLiteral("<全部>"));
            QCOMPARE(f->employeeName->count(), 3);
            QCOMPARE(f->typeName->count(), 3);
            QCOMPARE(f->typeName->itemText(2), QStringLiteral("进货"));

            chooseYear(f);
            QCOMPARE(w->requeryCount(), 3);
            SheetGrid *g = w->grid();
            // Ten rows: eight documents of 2024, two of them settled by two settlements.
            QCOMPARE(g->GetDataRowCount(), 10);
            QCOMPARE(g->GetHeaderText(1), QStringLiteral("办理日期"));
            QCOMPARE(g->GetText(3, 1), QStringLiteral("YS00000004"));
            for (int c : {12, 13, 14})
                QVERIFY(g->IsColumnHidden(c));
            QCOMPARE(w->totalLabel(0)->text(), QStringLiteral("571.10"));
            QCOMPARE(w->totalLabel(1)->text(), QStringLiteral("180.99"));
            QCOMPARE(w->totalLabel(2)->text(), QStringLiteral("115.00"));
            QCOMPARE(w->totalLabel(3)->text(), QStringLiteral("275.11"));
            QCOMPARE(w->totalLabel(0)->palette().color(QPalette::WindowText), QColor(0, 0, 192));
            QCOMPARE(w->totalLabel(1)->palette().color(QPalette::WindowText), QColor(0, 128, 0));
            QCOMPARE(w->totalLabel(3)->palette().color(QPalette::WindowText), QColor(192, 0, 0));
            QVERIFY(w->totalLabel(0)->font().bold());

            // Settled documents: the totals follow the option.
            f->optPay->click();
            QCOMPARE(w->requeryCount(), 4);
            QCOMPARE(w->totalLabel(0)->text(), QStringLiteral("65.00"));
            // Nothing in the range: no rows, totals 0.00.
            f->beginDate->setDate(QDate(2030, 1, 1));
            QCOMPARE(g->GetDataRowCount(), 0);
            QCOMPARE(w->totalLabel(3)->text(), QStringLiteral("0.00"));
        }));
    }

    // Every total shows whole in its label, the lowest amount there is included (the
    // widest text a total can show), and so does every sum of the summary.
    void totalsShowWhole()
    {
        TestEnv env;
        fillLowestAmounts(env.db());
        const QString lowest = QStringLiteral("-92233720368547758.08");
        const struct {
            QDate begin, end;
            QStringList totals;
        } ranges[] = {
            {QDate(2024, 1, 1), QDate(2024, 1, 31), {lowest, "0.00", "0.00", lowest}},
            {QDate(2024, 2, 1), QDate(2024, 2, 29), {"0.00", "-92233720368547758.07", lowest, "-0.01"}},
        };
        QVERIFY(fromSideBar<FrmStatNoPay>(0, [&](FrmStatNoPay *w) {
            StatFilterFrame *f = w->filterFrame();
            for (const auto &range : ranges) {
                f->beginDate->setDate(range.begin);
                f->endDate->setDate(range.end);
                for (int i = 0; i < 4; ++i) {
                    const QLabel *label = w->totalLabel(i);
                    QCOMPARE(label->text(), range.totals[i]);
                    QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->contentsRect().width(),
                             qPrintable(label->objectName()));
                    QVERIFY(label->parentWidget()->rect().contains(label->geometry()));
                    QVERIFY(w->rect().contains(label->parentWidget()->geometry()));
                }
            }
            // The sums per partner of January.
            f->beginDate->setDate(ranges[0].begin);
            f->endDate->setDate(ranges[0].end);
            f->summary->click();
            QCOMPARE(w->grid()->GetDataRowCount(), 1);
            QCOMPARE(w->grid()->GetText(3, 1), QStringLiteral("-92,233,720,368,547,758.08"));
            QCOMPARE(firstCutColumn(w->grid(), 1), 0);
        }));
        QVERIFY(fromSideBar<FrmStatGoods>(1, [&](FrmStatGoods *w) {
            StatFilterFrame *f = w->filterFrame();
            chooseYear(f);
            f->summary->click();
            QCOMPARE(w->grid()->GetDataRowCount(), 1);
            QCOMPARE(w->grid()->GetText(6, 1), QStringLiteral("-123456789012345.678"));
            QCOMPARE(w->grid()->GetText(7, 1), QStringLiteral("-92,233,720,368,547,758.08"));
            QCOMPARE(firstCutColumn(w->grid(), 1), 0);
        }));
    }

    // The detail columns show every amount whole, the largest amounts lying below the first
    // screen: the partner statistics' money columns are as wide as the widest amount of the
    // listed documents and settlements from the outset, the goods statistics' columns of
    // numbers widen to the rows as they come on screen.
    void detailAmountsShowWhole()
    {
        TestEnv env;
        longest::fill(env.db());
        // A hundred small documents with a goods line each, before the large ones.
        for (int i = 1; i <= 100; ++i) {
            const QString id = QStringLiteral("YS1%1").arg(i, 7, 10, QChar(u'0'));
            env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FCorpName, FYsSum, "
                                         "FEmployeeId, FReturnDate, FFinished, FShowItem) "
                                         "VALUES (?, ?, '出货', 'C01', '甲', 100, 'E1', ?, '0', '1')"),
                          {id, QDate(longest::year(), 1, 1 + i % 9).toString(Qt::ISODate),
                           QDate(longest::year(), 3, 1).toString(Qt::ISODate)});
            env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FGoodsName, FGoodsCount, "
                                         "FGoodsPrice, FYsSum) VALUES (?, 'SP003', '垫片', '1', 100, 100)"),
                          {id});
        }
        const auto chooseLongestYear = [](StatFilterFrame *f) {
            f->beginDate->setDate(QDate(longest::year(), 1, 1));
            f->endDate->setDate(QDate(longest::year(), 12, 31));
        };
        using longest::shown;
        QVERIFY(fromSideBar<FrmStatNoPay>(0, [&](FrmStatNoPay *w) {
            chooseLongestYear(w->filterFrame());
            SheetGrid *g = w->grid();
            QCOMPARE(g->GetDataRowCount(), 103);
            QCOMPARE(g->GetText(9, 102), shown(-longest::kPrice));
            QCOMPARE(g->GetText(9, 103), shown(longest::kFiveTrillion));
            QCOMPARE(gridfit::firstCutCell(g, {6, 7, 8, 9}), QString());
            // The settlement, its amount received the lowest there is, joins the rows.
            w->filterFrame()->withSettlements->click();
            QCOMPARE(g->GetDataRowCount(), 104);
            QCOMPARE(g->GetText(7, 104), shown(longest::kLowest));
            QCOMPARE(gridfit::firstCutCell(g, {6, 7, 8, 9}), QString());
        }));
        QVERIFY(fromSideBar<FrmStatGoods>(1, [&](FrmStatGoods *w) {
            chooseLongestYear(w->filterFrame());
            SheetGrid *g = w->grid();
            QCOMPARE(g->GetDataRowCount(), 102);
            QCOMPARE(g->GetText(11, 101), shown(longest::kLowest));
            QCOMPARE(g->GetText(11, 102), shown(longest::kPrice));
            QCOMPARE(g->GetText(12, 102), shown(longest::kFiveTrillion));
            QCOMPARE(g->GetText(10, 102), longest::kQuantity);
            g->view()->scrollToBottom();
            processPendingEvents();
            QCOMPARE(gridfit::firstCutCell(g, {10, 11, 12}), QString());
        }));
    }

    // Sequences of user actions on the widgets: the enabled controls, the ticks and
    // one requery per action (an action of a refused change requeries nothing).
    void enablingRules_data()
    {
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QString>("enabled");
        QTest::addColumn<bool>("summary");
        QTest::addColumn<bool>("withSettlements");
        QTest::addColumn<int>("requeries");

        QTest::newRow("partner") << QStringList{"corp:C01"} << "CETSJ-" << false << false << 1;
        QTest::newRow("partner, summary: per handler, partner list off")
            << QStringList{"corp:C01", "sum"} << "-E-S--" << true << false << 2;
        QTest::newRow("handler chosen unticks summary in one requery")
            << QStringList{"corp:C01", "sum", "emp:E1"} << "CET-J-" << false << false << 3;
        QTest::newRow("handler back to all") << QStringList{"corp:C01", "emp:E1", "emp:"} << "CETSJ-" << false << false
                                             << 3;
        QTest::newRow("open documents: due date on") << QStringList{"open"} << "CETS-D" << false << false << 1;
        QTest::newRow("settlements then open: tick stays")
            << QStringList{"jz", "open"} << "CET--D" << false << true << 2;
        QTest::newRow("open then all") << QStringList{"open", "all"} << "CETSJ-" << false << false << 2;
        QTest::newRow("refresh keeps the summary, both lists off")
            << QStringList{"sum", "refresh"} << "---S--" << true << false << 2;
        QTest::newRow("summary off again") << QStringList{"sum", "refresh", "sum"} << "CETSJ-" << false << false << 3;
    }
    void enablingRules()
    {
        QFETCH(QStringList, actions);
        QFETCH(QString, enabled);
        QFETCH(bool, summary);
        QFETCH(bool, withSettlements);
        QFETCH(int, requeries);
        TestEnv env;
        statfixture::fill(env.db());
        QVERIFY(fromSideBar<FrmStatNoPay>(0, [&](FrmStatNoPay *w) {
            StatFilterFrame *f = w->filterFrame();
            const int before = w->requeryCount();
            for (const QString &a : actions)
                play(w, f, a);
            QCOMPARE(enabledText(f), enabled);
            QCOMPARE(f->summary->isChecked(), summary);
            QCOMPARE(f->withSettlements->isChecked(), withSettlements);
            QCOMPARE(w->requeryCount() - before, requeries);
            // The widgets show the panel the rules made.
            QCOMPARE(f->corpName->currentData().toString(), w->panel().corpCode);
            QCOMPARE(f->employeeName->currentData().toString(), w->panel().employeeCode);
        }));
    }

    // A change made by code to a disabled list is refused: the list goes back, no requery.
    void codeChangesFollowTheRules()
    {
        TestEnv env;
        statfixture::fill(env.db());
        QVERIFY(fromSideBar<FrmStatNoPay>(0, [&](FrmStatNoPay *w) {
            StatFilterFrame *f = w->filterFrame();
            chooseYear(f);
            play(w, f, QStringLiteral("corp:C01"));
            play(w, f, QStringLiteral("sum"));
            // Per handler over all partners: the headers of columns 1 and 2 say so.
            QCOMPARE(w->grid()->GetHeaderText(1), QStringLiteral("办理人编号"));
            QCOMPARE(w->grid()->GetHeaderText(2), QStringLiteral("办理人姓名"));
            QCOMPARE(w->grid()->GetDataRowCount(), 4); // 张三, 李四, no handler, and the handler whose row is gone
            const int before = w->requeryCount();
            QVERIFY(!f->corpName->isEnabled());
            chooseCode(f->corpName, QStringLiteral("C02"));
            QCOMPARE(f->corpName->currentData().toString(), QStringLiteral("C01"));
            QCOMPARE(w->requeryCount(), before);
            // A due date changed while the picker is disabled is put back.
            const QDate due = f->dueDate->date();
            f->dueDate->setDate(due.addDays(5));
            QCOMPARE(f->dueDate->date(), due);
            QCOMPARE(w->requeryCount(), before);
        }));
    }

    void exportAndPrint()
    {
        TestEnv env;
        statfixture::fill(env.db());
        const QString file = env.root() + QStringLiteral("/往来统计.xls");
        QVERIFY(fromSideBar<FrmStatNoPay>(0, [&](FrmStatNoPay *w) {
            StatFilterFrame *f = w->filterFrame();
            chooseYear(f);
            f->withSettlements->click();
            const int rows = w->grid()->GetDataRowCount();
            QVERIFY(rows > 10); // settlement rows added

            env.prompts().file(file);
            child<QAction>(w, "Button3")->trigger();
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("报表导出成功！"));
            QCOMPARE(env.prompts().lastTitle(), QStringLiteral("Qrx软件提示"));
            QCOMPARE(env.prompts().shown().last().icon, PromptIcon::None);
            QString error;
            const std::optional<xls::Sheet> sheet = xls::readFirstSheet(file, &error);
            QVERIFY2(sheet, qPrintable(error));
            QCOMPARE(sheet->name, QStringLiteral("Sheet 1"));
            QCOMPARE(int(sheet->rows.size()), rows + 1);
            const QStringList head = rowTexts(*sheet, 0);
            QCOMPARE(head.size(), 13); // the three hidden columns are left out
            QCOMPARE(head.first(), QStringLiteral("办理日期"));
            QCOMPARE(head.last(), QStringLiteral("结帐票号"));
            for (int r = 1; r <= rows; ++r) {
                const QStringList cells = rowTexts(*sheet, r);
                QCOMPARE(cells.value(2), w->grid()->GetText(3, r));
            }
            // Amounts are numbers in the file.
            QVERIFY(sheet->rows[1][5].isNumber);

            // Cancelling the file dialog.
            env.prompts().file(std::nullopt);
            child<QAction>(w, "Button3")->trigger();
            QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
            QVERIFY(env.prompts().lastMessage().startsWith(QStringLiteral("保存失败！\n")));

            // Print: the preview of print source 1.
            int source = 0;
            onModal<FrmPrintPreview>([&](FrmPrintPreview *p) {
                source = p->printSource();
                p->toolbarButton(FrmPrintPreview::Close)->click();
            });
            child<QAction>(w, "Button1")->trigger();
            QCOMPARE(source, 1);
            QCOMPARE(appState().printSource, 1);

            // An empty result is neither exported nor printed.
            f->beginDate->setDate(QDate(2030, 1, 1));
            child<QAction>(w, "Button3")->trigger();
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("没有可导出的报表信息！"));
            child<QAction>(w, "Button1")->trigger();
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("没有需要打印的数据！"));

            child<QAction>(w, "Button5")->trigger();
            QCOMPARE(env.prompts().lastTitle(), QStringLiteral("操作指南，建议仔细阅读！"));
        }));
    }

    // The export reads the rows that are not on screen yet; when they cannot be read
    // it says so and writes no file, rather than writing empty rows.
    void exportReportsRowsThatCannotBeRead()
    {
        TestEnv env;
        statfixture::fill(env.db());
        {
            Transaction tx(env.db());
            for (int i = 1; i <= 300; ++i)
                env.db().exec(QStringLiteral("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FCorpName, "
                                             "FYsSum, FYfSum, FEmployeeId, FReturnDate, FFinished, FFinishSum, FShowItem) "
                                             "VALUES (?, '2024-06-01', '出货', 'C01', '甲公司', 100, 0, 'E1', "
                                             "'2024-07-01', '0', 0, '0')"),
                              {QStringLiteral("YS1%1").arg(i, 7, 10, QLatin1Char('0'))});
            tx.commit();
        }
        const QString file = env.root() + QStringLiteral("/lost.xls");
        QVERIFY(fromSideBar<FrmStatNoPay>(0, [&](FrmStatNoPay *w) {
            chooseYear(w->filterFrame());
            QCOMPARE(w->grid()->GetDataRowCount(), 310);
            env.db().exec(QStringLiteral("ALTER TABLE Qrx_YsyfPay RENAME TO Qrx_YsyfPayGone"));
            env.prompts().file(file);
            child<QAction>(w, "Button3")->trigger();
            QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
            QVERIFY2(env.prompts().lastMessage().startsWith(QStringLiteral("保存失败！\n")),
                     qPrintable(env.prompts().lastMessage()));
            QVERIFY(!QFile::exists(file));
            env.db().exec(QStringLiteral("ALTER TABLE Qrx_YsyfPayGone RENAME TO Qrx_YsyfPay"));
        }));
    }

    // A failing query or list is shown under "错误提示": no rows and no totals are
    // left standing under filters they do not match; the lists keep "<全部>".
    void failuresAreShown()
    {
        TestEnv env;
        statfixture::fill(env.db());
        QVERIFY(fromSideBar<FrmStatNoPay>(0, [&](FrmStatNoPay *w) {
            StatFilterFrame *f = w->filterFrame();
            chooseYear(f);
            QCOMPARE(w->grid()->GetDataRowCount(), 10);
            env.db().exec(QStringLiteral("ALTER TABLE Qrx_YsyfPay RENAME TO Qrx_YsyfPayGone"));
            f->optNoPay->click();
            QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
            QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库操作没有完成")));
            QCOMPARE(w->grid()->GetDataRowCount(), 0);
            QVERIFY(w->totalLabel(0)->text().isEmpty());
            env.db().exec(QStringLiteral("ALTER TABLE Qrx_YsyfPayGone RENAME TO Qrx_YsyfPay"));

            env.prompts().clear();
            env.db().exec(QStringLiteral("DROP TABLE Qrx_YsyfEmployee"));
            child<QAction>(w, "Button2")->trigger();
            QVERIFY(!env.prompts().shown().isEmpty());
            QCOMPARE(env.prompts().shown().first().title, QStringLiteral("错误提示"));
            QCOMPARE(f->employeeName->count(), 1);
            QCOMPARE(f->employeeName->itemText(0), QStringLiteral("<全部>"));
        }));
    }
};
QRX_TEST_CLASS(StatNoPayWindowTest)

class StatGoodsWindowTest : public QObject {
    Q_OBJECT
private slots:
    void drivenThroughItsWidgets()
    {
        TestEnv env;
        statfixture::fill(env.db());
        const QString file = env.root() + QStringLiteral("/商品统计.xls");
        QVERIFY(fromSideBar<FrmStatGoods>(1, [&](FrmStatGoods *w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("进出商品统计分析"));
            StatFilterFrame *f = w->filterFrame();
            QVERIFY(!f->dueDate && !f->withSettlements);
            QCOMPARE(w->requeryCount(), 1);
            chooseYear(f);
            QCOMPARE(w->requeryCount(), 3);
            SheetGrid *g = w->grid();
            // The lines of 2024 whose partner exists: all seven (the 2023 line is out).
            QCOMPARE(g->GetDataRowCount(), 7);
            QCOMPARE(g->GetHeaderText(1), QStringLiteral("往来单位"));
            QVERIFY(g->IsColumnHidden(14));

            // Every control stays enabled whatever is chosen; each change one requery.
            play(w, f, QStringLiteral("corp:C01"));
            play(w, f, QStringLiteral("emp:E2"));
            play(w, f, QStringLiteral("sum"));
            play(w, f, QStringLiteral("open"));
            QCOMPARE(w->requeryCount(), 7);
            QCOMPARE(enabledText(f), QStringLiteral("CETS"));
            // Summary of 甲公司's documents handled by 李四: SP001 螺丝钉 and SP003 垫片.
            QCOMPARE(g->GetDataRowCount(), 2);
            QCOMPARE(g->GetHeaderText(6), QStringLiteral("数量"));

            // 刷新统计 keeps the option and the tick, clears the lists.
            play(w, f, QStringLiteral("refresh"));
            QCOMPARE(w->requeryCount(), 8);
            QVERIFY(f->summary->isChecked());
            QVERIFY(f->optNoPay->isChecked());
            QCOMPARE(f->corpName->currentIndex(), 0);
            QCOMPARE(f->employeeName->currentIndex(), 0);
            QCOMPARE(enabledText(f), QStringLiteral("CETS"));

            chooseYear(f);
            play(w, f, QStringLiteral("all"));
            const int rows = g->GetDataRowCount();
            QVERIFY(rows > 0);
            env.prompts().file(file);
            child<QAction>(w, "Button3")->trigger();
            QCOMPARE(env.prompts().lastMessage(), QStringLiteral("报表导出成功！"));
            const std::optional<xls::Sheet> sheet = xls::readFirstSheet(file);
            QVERIFY(sheet);
            QCOMPARE(int(sheet->rows.size()), rows + 1);
            QCOMPARE(rowTexts(*sheet, 0),
                     (QStringList{"商品编码", "商品名称", "商品类别", "商品产地", "计量单位", "数量", "金额"}));
            QCOMPARE(rowTexts(*sheet, 1).value(0), g->GetText(1, 1));

            int source = 0;
            onModal<FrmPrintPreview>([&](FrmPrintPreview *p) {
                source = p->printSource();
                p->toolbarButton(FrmPrintPreview::Close)->click();
            });
            child<QAction>(w, "Button1")->trigger();
            QCOMPARE(source, 2);
        }));
    }
};
QRX_TEST_CLASS(StatGoodsWindowTest)

// A report larger than a sheet goes on onto further sheets of the file, each starting
// with the report's heading rows; every row is read once, in one pass.
class LargeReportExportTest : public QObject {
    Q_OBJECT
private slots:
    void goesOnFurtherSheets()
    {
        class Counting : public ReportSource {
        public:
            ReportLayout l;
            mutable int reads = 0;
            mutable ReportRow current;
            Counting()
            {
                l.columns.resize(3);
                l.columns[1].hidden = true;
                l.headingRows = {{ReportHeading{QStringLiteral("单据"), 2, 1}, ReportHeading{QStringLiteral("金额"), 1, 2}},
                                 {ReportHeading{QStringLiteral("编号")}, ReportHeading{QStringLiteral("隐藏")}}};
            }
            const ReportLayout &layout() const override { return l; }
            int rowCount() const override { return 140000; }
            const ReportRow &row(int index) const override
            {
                ++reads;
                current.cells = {ReportCell::ofText(QStringLiteral("R%1").arg(index)), ReportCell::ofText(QStringLiteral("不导出")),
                                 ReportCell::ofMoney(Money::fromCents(index - 70000))};
                return current;
            }
        };
        TestEnv env;
        SheetGrid grid;
        auto source = std::make_shared<Counting>();
        grid.SetReport(source);
        const int shown = source->reads; // the rows the grid asked for
        const QString file = env.root() + QStringLiteral("/big.xls");
        QString error;
        QVERIFY2(grid.ExportToSheetFile(file, QStringLiteral("Sheet 1"), &error), qPrintable(error));
        QCOMPARE(source->reads, shown + source->rowCount());
        QVector<QStringList> data;
        for (int r = 0; r < source->rowCount(); ++r)
            data << QStringList{QStringLiteral("R%1").arg(r), xls::numberText(double(r - 70000) / 100.0)};
        const QVector<QStringList> headings = {{QStringLiteral("单据"), QStringLiteral("金额")}, {QStringLiteral("编号")}};
        const auto ours = readAllSheets(file, &error);
        QVERIFY2(ours, qPrintable(error));
        const QString mismatch = exportMismatch(sheetTexts(*ours), numberedSheetNames(3), headings, data);
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
    }
};
QRX_TEST_CLASS(LargeReportExportTest)

#include "test_stat_windows.moc"

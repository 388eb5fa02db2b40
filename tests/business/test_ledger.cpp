// The partner ledger: its query, its window, and the road of one receivable through
// the real windows.
#include "TestMain.h"
#include "TestUtil.h"
#include "app/FrmMain.h"
#include "business/FrmBusiness.h"
#include "business/FrmJzDetail.h"
#include "goods/FrmGoods.h"
#include "masterdata/FrmCorp.h"
#include "business/DocumentEntryWindow.h"
#include "business/FrmBusiness.h"
#include "business/services/LedgerQuery.h"
#include "GridFit.h"
#include "GridTyping.h"
#include "test_ledger_fixture.h"
#include "spreadsheet/Xls.h"
#include "widgets/SheetGrid.h"
#include "widgets/SideBar.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QToolButton>
#include <QToolBar>
#include <QGroupBox>
#include <QGuiApplication>
#include <QScreen>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// Number, date, type, receivable, payable, balance, settlements, status of each row.
QStringList summary(const QVector<QStringList> &rows)
{
    // The indexes count cells from 0, so cell 10 here is the grid's column 11, the status. Due
    // date (2), employee (8) and show flag (11) are left out, and switchOff() checks those
    // separately. Each row must have at least 11 cells, which rows from ledgerCells() do.
    QStringList out;
    for (const QStringList &r : rows)
        out << QStringList{r[0], r[1], r[3], r[4], r[5], r[6], r[7], r[10]}.join(u'|');
    return out;
}

// A partner whose ledger has something of every kind; the start date is 2024-01-01.
void seedLedger()
{
    // C01 has the handler E2 and C02 none, so details() can ask for both a set and an absent
    // employee.
    fx::addCorp("C01", "甲公司", "0", "E2");
    fx::addCorp("C02", "乙公司");
    // Dated before the start date, while its settlement JZ00000004 of 2024-02-05 falls after it.
    // The document stays out of both lists; the settlement appears only when settled documents are
    // shown as well.
    fx::addDoc({.number = "YS00000001", .date = "2023-12-20", .amount = "100", .finishSum = "10",
                .jzId = "JZ00000004"});
    // The leading space in the settlement list is deliberate: the ledger must show "JZ00000001"
    // without it and still match the settlement. The open balance is 200 - 50 = 150.
    fx::addDoc({.number = "YS00000002", .date = "2024-02-01", .amount = "200", .finishSum = "50",
                .jzId = " JZ00000001"});
    // A payable on the same day as YS00000002 fixes the order within a date: YF00000001 is
    // expected first. Its balance counts against the partner, as -80.00.
    fx::addDoc({.number = "YF00000001", .type = "进货", .date = "2024-02-01", .amount = "80"});
    // Settled in full, 300 of 300, so it is the one document whose presence depends on the switch.
    fx::addDoc({.number = "YS00000003", .date = "2024-01-15", .amount = "300", .finished = "1", .finishSum = "300",
                .jzId = "JZ00000002"});
    // Three settlements paid 10 + 5 + 5 = 20 of the 40. One of them, JZ00000003, lies before the
    // start date, yet it still counts in the balance and stays in the list of numbers.
    fx::addDoc({.number = "YS00000004", .date = "2024-03-01", .amount = "40", .finishSum = "20",
                .jzId = "JZ00000001 JZ00000003 JZ00000005"});
    // Another partner's document, inside the date range: if the query lost its partner filter, 999
    // would turn up in the rows and totals of C01.
    fx::addDoc({.number = "YS00000009", .corp = "C02", .date = "2024-02-01", .amount = "999"});
    // One settlement over two documents: its 60 is the 50 for YS00000002 plus the 10 for
    // YS00000004, and its detail must show two lines.
    fx::addSettlement("JZ00000001", "C01", "2024-02-10", "0", "60",
                      {{"YS00000002", "50"}, {"YS00000004", "10"}});
    fx::addSettlement("JZ00000002", "C01", "2024-01-20", "0", "300", {{"YS00000003", "300"}});
    // The last day before the start date, to hold the lower bound: this row is missing from the
    // ledger with the switch off and on.
    fx::addSettlement("JZ00000003", "C01", "2023-12-31", "0", "5", {{"YS00000004", "5"}});
    fx::addSettlement("JZ00000004", "C01", "2024-02-05", "0", "10", {{"YS00000001", "10"}});
    fx::addSettlement("JZ00000005", "C01", "2024-03-02", "0", "5", {{"YS00000004", "5"}});
    // A line of a payable and two lines of a receivable. YS00000002 splits its 200 into 150 and
    // 50, so the detail matches the document's amount.
    fx::addLine("YF00000001", "钢板", "80", true);
    fx::addLine("YS00000002", "螺丝", "150");
    fx::addLine("YS00000002", "垫圈", "50");
}

} // namespace

namespace {

// The ledger and its details as the grids show them.
QVector<QStringList> ledgerRows(Database &db, const QString &corp, const QDate &begin, bool showSettled)
{
    // The rows go through the window's own ledgerCells(), so the tests compare finished text such
    // as "0.00" and not raw amounts. The total row comes from the query as its last row; nothing
    // is added here.
    QVector<QStringList> rows;
    for (const ledger::LedgerRow &r : ledger::queryLedger(db, corp, begin, showSettled))
        rows << FrmBusiness::ledgerCells(r);
    return rows;
}
// Gives eight cells a line for a goods document, with price and amount at indexes 5 and 6. An
// empty number yields no lines, which is what the total row relies on in the window.
QVector<QStringList> documentDetail(Database &db, const QString &number)
{
    QVector<QStringList> rows;
    for (const ledger::DocumentDetailLine &l : ledger::queryDocumentDetail(db, number))
        rows << FrmBusiness::detailCells(l);
    return rows;
}
// The same conversion through the detailCells() overload for settlement lines, which has nine
// cells: the settled document's number is at index 4 and the amount settled on it at index 7.
QVector<QStringList> settlementDetail(Database &db, const QString &number)
{
    QVector<QStringList> rows;
    for (const ledger::SettlementDetailLine &l : ledger::querySettlementDetail(db, number))
        rows << FrmBusiness::detailCells(l);
    return rows;
}

} // namespace

// Runs the query without a window. The tests build their own set and fill it with seedLedger(), so
// none depends on what another has changed. switchOff() and switchOn() use the same data and start
// date and differ only in the last argument, so a difference in their rows comes from the switch.
class LedgerQueryTest : public QObject {
    Q_OBJECT
private slots:
    // With the switch off, a settlement is listed when it belongs to a listed document and is not
    // before the start date. JZ00000002 drops out with the settled YS00000003, and JZ00000004 with
    // YS00000001, which is too early. The totals are 200 + 40 = 240, 80 + 60 + 5 = 145, and a
    // balance of -80 + 150 + 20 = 90.
    void switchOff()
    {
        TestEnv env;
        seedLedger();
        const QVector<QStringList> rows = ledgerRows(env.db(), "C01", QDate(2024, 1, 1), false);
        QCOMPARE(summary(rows), (QStringList{
                                    "YF00000001|2024-02-01|进货|0.00|80.00|-80.00||0",
                                    "YS00000002|2024-02-01|出货|200.00|0.00|150.00|JZ00000001|0",
                                    "JZ00000001|2024-02-10|结帐|0.00|60.00||JZ00000001|J",
                                    "YS00000004|2024-03-01|出货|40.00|0.00|20.00|JZ00000001 JZ00000003 JZ00000005|0",
                                    "JZ00000005|2024-03-02|结帐|0.00|5.00||JZ00000005|J",
                                    "合计|||240.00|145.00|90.00||",
                                }));
        // A settlement row: no due date, its own number, the employee and the show flag.
        const QStringList jz = rows[2];
        // A settlement has no due date, but the cell is still there, empty, so that the later
        // columns keep their places.
        QCOMPARE(jz[2], QString());
        QCOMPARE(jz[8], QStringLiteral("李四"));
        QCOMPARE(jz[11], QStringLiteral("1"));
        QCOMPARE(rows[0][2], QStringLiteral("2024-03-02")); // due date of a document
        QCOMPARE(rows[0][8], QStringLiteral("张三"));
        // The total row has the full number of cells too, so code that reads the status or show
        // flag by index can treat it like the others.
        QCOMPARE(rows.last().size(), int(ledger::ColumnCount));
    }
    // The settled YS00000003 and the settlements JZ00000002 and JZ00000004 join the list.
    // Receivables rise by 300 to 540 and the other side by 300 + 10 to 455, but the balance stays
    // 90.00 because a settled document adds 300 - 300 = 0.
    void switchOn()
    {
        TestEnv env;
        seedLedger();
        const QVector<QStringList> rows = ledgerRows(env.db(), "C01", QDate(2024, 1, 1), true);
        QCOMPARE(summary(rows), (QStringList{
                                    "YS00000003|2024-01-15|出货|300.00|0.00|0.00|JZ00000002|1",
                                    "JZ00000002|2024-01-20|结帐|0.00|300.00||JZ00000002|J",
                                    "YF00000001|2024-02-01|进货|0.00|80.00|-80.00||0",
                                    "YS00000002|2024-02-01|出货|200.00|0.00|150.00|JZ00000001|0",
                                    "JZ00000004|2024-02-05|结帐|0.00|10.00||JZ00000004|J",
                                    "JZ00000001|2024-02-10|结帐|0.00|60.00||JZ00000001|J",
                                    "YS00000004|2024-03-01|出货|40.00|0.00|20.00|JZ00000001 JZ00000003 JZ00000005|0",
                                    "JZ00000005|2024-03-02|结帐|0.00|5.00||JZ00000005|J",
                                    "合计|||540.00|455.00|90.00||",
                                }));
    }
    // With nothing to list, the query still returns the total row, its amounts empty and not
    // "0.00". This holds for a partner without documents and for a start date after the last one.
    void emptyPartnerAndLaterStart()
    {
        TestEnv env;
        seedLedger();
        fx::addCorp("C03", "丙公司");
        QCOMPARE(summary(ledgerRows(env.db(), "C03", QDate(2024, 1, 1), true)), QStringList{"合计|||||||"});
        QCOMPARE(summary(ledgerRows(env.db(), "C01", QDate(2030, 1, 1), false)), QStringList{"合计|||||||"});
        // Partner codes compare without regard to letter case, as keys do.
        QCOMPARE(ledgerRows(env.db(), "c01", QDate(2024, 1, 1), false).size(), 6);
    }
    void details()
    {
        TestEnv env;
        seedLedger();
        // A payable document's lines show their amount.
        QCOMPARE(documentDetail(env.db(), "YF00000001"),
                 (QVector<QStringList>{{"钢板", "类", "产地", "个", "1", "80", "80.00", ""}}));
        QCOMPARE(documentDetail(env.db(), "YS00000002").size(), 2);
        QCOMPARE(documentDetail(env.db(), "YS00000002")[1][0], QStringLiteral("垫圈"));
        // The total row has no document number to look up, so an empty number must give an empty
        // result and not some document's lines.
        QVERIFY(documentDetail(env.db(), "").isEmpty());
        // A settlement: one line per settled document.
        QCOMPARE(settlementDetail(env.db(), "JZ00000001"),
                 (QVector<QStringList>{
                     {"现金", "P1", "2024-02-01", "出货", "YS00000002", "200.00", "0.00", "50.00", ""},
                     {"现金", "P1", "2024-03-01", "出货", "YS00000004", "40.00", "0.00", "10.00", ""},
                 }));
        QCOMPARE(ledger::partnerEmployeeId(env.db(), "C01"), QStringLiteral("E2"));
        // A partner without an employee and a partner that does not exist give the same empty
        // result, so a caller cannot tell the two apart by it.
        QCOMPARE(ledger::partnerEmployeeId(env.db(), "C02"), QString());
        QCOMPARE(ledger::partnerEmployeeId(env.db(), "NONE"), QString());
    }
};
QRX_TEST_CLASS(LedgerQueryTest)

class LedgerWindowTest : public QObject {
    Q_OBJECT
private slots:
    void layoutAndRights()
    {
        TestEnv env;
        // The rights are set before the window is built. The first three characters match Button1
        // to Button3: "010000" leaves just Button2 of these enabled. The zeros after them do not
        // disable the modify, delete or export buttons, as the loop further down checks.
        appState().operatorRights = QStringLiteral("010000");
        FrmBusiness w;
        QCOMPARE(w.windowTitle(), QStringLiteral("办理业务"));
        QCOMPARE(w.pos() + QPoint(w.width() / 2, w.height() / 2),
                 QGuiApplication::primaryScreen()->availableGeometry().center());
        // The start date defaults to 1 January of the current year. Tests that use the 2024 data
        // must therefore set BeginDate themselves before they load a partner, or the rows would
        // depend on the day of the run.
        QCOMPARE(child<QDateEdit>(&w, "BeginDate")->date(), QDate(QDate::currentDate().year(), 1, 1));
        QVERIFY(!child<QCheckBox>(&w, "ChkShowPay")->isChecked());
        // Captions and tool tips in toolbar order ("|" a separator).
        QStringList buttons;
        for (QAction *a : child<QToolBar>(&w, "Toolbar1")->actions())
            buttons << (a->isSeparator() ? QStringLiteral("|") : a->text() + u'/' + a->toolTip());
        QCOMPARE(buttons, (QStringList{"出货(应收款)/新增应收款记录", "进货(应付款)/新增应付款记录", "往来结帐/新增结帐记录",
                                       "|", "修改单据/修改选中单据", "删除单据/删除选中单据", "数据导出/数据导出", "|",
                                       "操作指南/操作指南", "|", "退出/退出当前窗口"}));
        QCOMPARE(child<QLineEdit>(&w, "TxtCorpName")->text(), QString());
        QCOMPARE(child<QCheckBox>(&w, "ChkShowPay")->text(), QStringLiteral("显示已结帐单据"));
        QCOMPARE(child<QGroupBox>(&w, "Frame3")->title(), QStringLiteral("单位往来帐列表"));
        QCOMPARE(child<QGroupBox>(&w, "Frame4")->title(), QStringLiteral("单位往来帐明细列表"));
        QVERIFY(!child<QAction>(&w, "Button1")->isEnabled());
        QVERIFY(child<QAction>(&w, "Button2")->isEnabled());
        QVERIFY(!child<QAction>(&w, "Button3")->isEnabled());
        for (const char *b : {"Button5", "Button6", "Button7", "Button9", "Button13"})
            QVERIFY2(child<QAction>(&w, b)->isEnabled(), b);
        QCOMPARE(w.ledgerGrid()->GetColumnCount(), 12);
        QCOMPARE(w.ledgerGrid()->GetHeaderText(5), QStringLiteral("应收款（出货）金额"));
        // Columns count from 1 here: 11 is the status and 12 the show flag. They are hidden but
        // stay in the grid, because colours and clicks read the status from there.
        QVERIFY(w.ledgerGrid()->IsColumnHidden(11));
        QVERIFY(w.ledgerGrid()->IsColumnHidden(12));
        QCOMPARE(w.ledgerGrid()->GetDataRowCount(), 0); // no query at opening
        QCOMPARE(env.prompts().messages().size(), 0);
    }
    void everyActionNeedsAPartner()
    {
        TestEnv env;
        FrmBusiness w;
        for (const char *b : {"Button1", "Button2", "Button3", "Button5", "Button6", "Button7"}) {
            // Cleared for every button, so that the comparison below proves exactly one message
            // per action. An action that is disabled ignores trigger(), so the default rights must
            // leave all six enabled for this loop to work.
            env.prompts().clear();
            child<QAction>(&w, b)->trigger();
            QCOMPARE(env.prompts().messages(), QStringList{QStringLiteral("请先选择往来单位后再进行操作！")});
        }
        env.prompts().clear();
        child<QCheckBox>(&w, "ChkShowPay")->click();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("请先选择往来单位后再进行操作！"));
        QVERIFY(child<QCheckBox>(&w, "ChkShowPay")->isChecked()); // the tick stays as set
        // Double click on the empty grid.
        w.modifyDocument();
        // The double click takes another path than the buttons: it finds no row and says so,
        // without asking for a partner.
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("没有数据！"));
        child<QAction>(&w, "Button9")->trigger();
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("操作指南，建议仔细阅读！"));
        QCOMPARE(env.prompts().lastMessage().split(u'\n').size(), 5);
        QVERIFY(env.prompts().lastMessage().startsWith(
            QStringLiteral("　　第一、涉及进货（应付款）、出货（应收款）、结帐的业务都在此处办理。")));
    }
    void pickShowsTheLedger()
    {
        TestEnv env;
        seedLedger();
        FrmBusiness w;
        child<QDateEdit>(&w, "BeginDate")->setDate(QDate(2024, 1, 1));
        int calls = 0;
        // Stands in for the modal partner list, so no second window opens. An empty optional means
        // the pick was cancelled; the counter proves that one Enter opens the picker once.
        w.setCorpPicker([&](QWidget *) -> std::optional<CorpPick> {
            ++calls;
            return CorpPick{QStringLiteral("C01"), QStringLiteral("甲公司")};
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        // Enter in the name box opens the picker.
        QTest::keyClick(child<QLineEdit>(&w, "TxtCorpName"), Qt::Key_Return);
        processPendingEvents();
        QCOMPARE(calls, 1);
        QCOMPARE(w.corpCode(), QStringLiteral("C01"));
        QCOMPARE(child<QLineEdit>(&w, "TxtCorpName")->text(), QStringLiteral("甲公司"));
        SheetGrid *g = w.ledgerGrid();
        // Five rows and the total, the same list as in LedgerQueryTest with the switch off. Grid
        // rows and columns count from 1, the model's from 0.
        QCOMPARE(g->GetRowCount(), 6);
        QCOMPARE(g->GetText(1, 6), QStringLiteral("合计"));
        // Row colours by status; the total row has none.
        QCOMPARE(g->GetRowColor(1), QColor(192, 240, 192));
        QCOMPARE(g->GetRowColor(3), QColor(255, 192, 192));
        QVERIFY(!g->GetRowColor(6).isValid());
        // The first row's detail is shown at once.
        QCOMPARE(w.selectedNumber(), QStringLiteral("YF00000001"));
        QCOMPARE(w.detailGrid()->GetText(1, 1), QStringLiteral("钢板"));
        QCOMPARE(w.detailGrid()->GetText(7, 1), QStringLiteral("80.00"));
        QCOMPARE(g->GetSelectionColor(), QColor(192, 240, 192));

        // A click on a settlement row shows its lines.
        const QRect rect = g->view()->visualRect(g->model()->index(2, 0));
        // The click goes to the viewport, because visualRect() gives viewport coordinates and the
        // table gets its mouse events there. Model row 2 is grid row 3, the settlement JZ00000001.
        QTest::mouseClick(g->view()->viewport(), Qt::LeftButton, {}, rect.center());
        QCOMPARE(w.selectedStatus(), QStringLiteral("J"));
        QCOMPARE(w.detailGrid()->GetColumnCount(), 9);
        QCOMPARE(w.detailGrid()->GetDataRowCount(), 2);
        QCOMPARE(w.detailGrid()->GetText(5, 2), QStringLiteral("YS00000004"));
        QCOMPARE(w.detailGrid()->GetText(8, 2), QStringLiteral("10.00"));
        // The selection has its own colour for a settlement, yellow, although the row itself is
        // red; for the open document above both were the same green.
        QCOMPARE(g->GetSelectionColor(), QColor(255, 255, 192));
        // The total row's detail is empty.
        w.ledgerGrid()->FocusCell(1, 6);
        w.rowClicked(6);
        QCOMPARE(w.detailGrid()->GetDataRowCount(), 0);

        // The switch requeries with the settled documents.
        child<QCheckBox>(&w, "ChkShowPay")->click();
        // Eight rows and the total. The first is now YS00000003, whose hidden status 1 makes it
        // red.
        QCOMPARE(g->GetRowCount(), 9);
        QCOMPARE(g->GetText(11, 1), QStringLiteral("1"));
        QCOMPARE(g->GetRowColor(1), QColor(255, 192, 192));
        // The grids stay read-only.
        QVERIFY(!(g->model()->flags(g->model()->index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!(w.detailGrid()->model()->flags(w.detailGrid()->model()->index(0, 0)) & Qt::ItemIsEditable));

        // A cancelled pick with a name in the box requeries the same partner.
        w.setCorpPicker([](QWidget *) { return std::optional<CorpPick>(); });
        env.db().exec("DELETE FROM Qrx_YsyfPay WHERE FPayId='YS00000004'");
        child<QPushButton>(&w, "CmdGetCorp")->click();
        // One row less than the nine before. The settlement JZ00000005 remains although its
        // document is gone, since settlements in the date range are listed by themselves while the
        // switch is on.
        QCOMPARE(g->GetRowCount(), 8);
    }
    void emptyPartner()
    {
        TestEnv env;
        fx::addCorp("C09", "空公司");
        FrmBusiness w;
        w.setPartner("C09", "空公司");
        QCOMPARE(w.ledgerGrid()->GetRowCount(), 1);
        // The amounts of a lone total row are empty texts, and the row has no colour. Picking such
        // a partner is no error, so no message appears.
        QCOMPARE(w.ledgerGrid()->RowTexts(1).mid(0, 7), (QStringList{"合计", "", "", "", "", "", ""}));
        QVERIFY(!w.ledgerGrid()->GetRowColor(1).isValid());
        QCOMPARE(w.detailGrid()->GetDataRowCount(), 0);
        QCOMPARE(env.prompts().messages().size(), 0);
    }
    // The longest amounts show whole in the ledger and in the detail of a document and
    // of a settlement; the window stays on a 1024 x 768 screen, its grids scroll.
    void amountsShowWhole()
    {
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        // The largest amount has a minus sign, which makes the widest text:
        // "-10,000,000,000,000.00". The odd cents of the next document, 123456789.12 less 0.12
        // settled, leave a round 123,456,789.00 open.
        fx::addDoc({.number = "YS00000001", .date = "2024-02-01", .amount = "-10000000000000"});
        fx::addDoc({.number = "YS00000002", .date = "2024-02-02", .amount = "123456789.12", .finishSum = "0.12",
                    .jzId = "JZ00000001"});
        fx::addDoc({.number = "YF00000001", .type = "进货", .date = "2024-02-03", .amount = "5000000000000"});
        fx::addLine("YS00000002", "钢板", "5000000000000");
        fx::addSettlement("JZ00000001", "C01", "2024-03-01", "-10000000000000", "5000000000000",
                          {{"YS00000002", "-10000000000000"}});
        FrmBusiness w;
        child<QDateEdit>(&w, "BeginDate")->setDate(QDate(2024, 1, 1));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        w.setPartner("C01", "甲公司");
        SheetGrid *g = w.ledgerGrid();
        QCOMPARE(g->GetRowCount(), 5);
        QCOMPARE(g->model()->index(0, 4).data().toString(), QStringLiteral("-10,000,000,000,000.00"));
        // The balance is -10,000,000,000,000 + 123,456,789 - 5,000,000,000,000. Model row 4 and
        // column 6 are grid row 5, the total, and column 7, the balance.
        QCOMPARE(g->model()->index(4, 6).data().toString(), QStringLiteral("-14,999,876,543,211.00"));
        const QVector<int> amounts{ledger::ColYsSum, ledger::ColYfSum, ledger::ColBalance};
        // Both helpers return an empty text when nothing is wrong and otherwise a description,
        // which the failed comparison then prints. Their column numbers count from 1, unlike the
        // model indexes above.
        QCOMPARE(gridfit::firstCutCell(g, amounts), QString());
        QCOMPARE(gridfit::windowMisfit(&w, g, amounts), QString());

        // The goods line of YS00000002: its price and amount.
        g->FocusCell(1, 2);
        w.rowClicked(2);
        QCOMPARE(w.detailGrid()->model()->index(0, 6).data().toString(), QStringLiteral("5,000,000,000,000.00"));
        QCOMPARE(gridfit::firstCutCell(w.detailGrid(), {6, 7}), QString());
        QCOMPARE(gridfit::windowMisfit(&w, w.detailGrid(), {6, 7}), QString());
        // The settlement's line: the document's amounts and the amount settled.
        g->FocusCell(1, 4);
        w.rowClicked(4);
        // Confirms that row 4 is the settlement before its detail is measured; otherwise the
        // columns 6 to 8 would be checked on a goods document, where they mean something else.
        QCOMPARE(w.selectedStatus(), QStringLiteral("J"));
        QCOMPARE(w.detailGrid()->model()->index(0, 7).data().toString(), QStringLiteral("-10,000,000,000,000.00"));
        QCOMPARE(gridfit::firstCutCell(w.detailGrid(), {6, 7, 8}), QString());
        QCOMPARE(gridfit::windowMisfit(&w, w.detailGrid(), {6, 7, 8}), QString());
    }
    void exportLedger()
    {
        TestEnv env;
        seedLedger();
        FrmBusiness w;
        child<QDateEdit>(&w, "BeginDate")->setDate(QDate(2024, 1, 1));
        // The name is typed but no partner is picked. The text alone gets past the check for a
        // partner, so the export stops at the empty grid instead, and its message shows the name
        // without the spaces around it.
        child<QLineEdit>(&w, "TxtCorpName")->setText(QStringLiteral(" 甲公司 "));
        child<QAction>(&w, "Button7")->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("甲公司没有可导出的数据！"));

        w.setPartner("C01", "甲公司");
        child<QAction>(&w, "Button7")->trigger(); // the save dialog is cancelled
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(env.prompts().lastMessage().startsWith(QStringLiteral("保存失败！\n")));

        const QString path = env.root() + QStringLiteral("/ledger.xls");
        // Answers the next save dialog with this path. Without such an answer the dialog counts as
        // cancelled, as in the step before.
        env.prompts().file(path);
        child<QAction>(&w, "Button7")->trigger();
        const ScriptedPrompts::Shown shown = env.prompts().shown().last();
        QCOMPARE(shown.title, QStringLiteral("Qrx软件提示"));
        QCOMPARE(shown.icon, PromptIcon::None);
        QCOMPARE(shown.text, QStringLiteral("数据导出成功！"));
        const std::optional<xls::Sheet> sheet = xls::readFirstSheet(path);
        QVERIFY(sheet);
        QCOMPARE(sheet->name, QStringLiteral("Sheet 1"));
        QCOMPARE(sheet->rows.size(), 7); // headers, five rows, the total
        QCOMPARE(sheet->rows[0].size(), 10); // the two hidden columns stay out
        QCOMPARE(sheet->rows[0][0].text, QStringLiteral("单据编号"));
        QCOMPARE(sheet->rows[2][1].text, QStringLiteral("2024-02-01"));
        // Amounts must arrive as numbers, not as text, so that a spreadsheet can add them up. Row
        // 2 is YS00000002, because row 0 holds the headers.
        QVERIFY(sheet->rows[2][4].isNumber);
        QCOMPARE(sheet->rows[2][4].number, 200.0);
        QCOMPARE(sheet->rows[6][0].text, QStringLiteral("合计"));
        // The grid stays read-only after the export.
        QVERIFY(w.ledgerGrid()->IsLockEnforced());

        // A ledger of the total row alone is exported with that one row.
        child<QDateEdit>(&w, "BeginDate")->setDate(QDate(2030, 1, 1));
        w.setPartner("C01", "甲公司");
        const QString totalOnly = env.root() + QStringLiteral("/total.xls");
        env.prompts().file(totalOnly);
        child<QAction>(&w, "Button7")->trigger();
        QCOMPARE(env.prompts().lastMessage(), QStringLiteral("数据导出成功！"));
        const std::optional<xls::Sheet> one = xls::readFirstSheet(totalOnly);
        QVERIFY(one);
        QCOMPARE(one->rows.size(), 2);
        QCOMPARE(one->rows[1][0].text, QStringLiteral("合计"));
    }
};
QRX_TEST_CLASS(LedgerWindowTest)

// The road of one typical request: the side bar, the ledger, a partner, a new receivable with two
// goods lines, its save, and the ledger requeried.
class LedgerRoadTest : public QObject {
    Q_OBJECT
private slots:
    // The windows are modal, so the steps are written inside out: a handler must be set before the
    // action that opens its window, and that action returns only when the window closes. The test
    // really starts at the click on the side bar near the end.
    void receivableRoad()
    {
        TestEnv env;
        fx::addEmployee("E1", "赵一");
        fx::addEmployee("E2", "钱二");
        fx::addCorp("C01", "甲公司", "5000", "E2");
        dataDb().exec("INSERT INTO Qrx_YsyfGoods (FGoodsCode, FGoodsName, FGoodsType, FGoodsAdd, FGoodsUnit) "
                      "VALUES ('G01', '螺丝', '五金', '上海', '个'), ('G02', '垫圈', '五金', '宁波', '包')");
        QStringList goodsToPick{"G01", "G02"};
        // Set at the end of the entry window's handler. A failed check inside a handler leaves
        // just that handler, and a handler whose window never opens does nothing, so this flag
        // proves that the steps were run through.
        bool entryChecked = false;

        // Chooses the row whose first column holds code in a list window, by its pick button.
        auto pickIn = [](ListWindow *list, const QString &code) {
            for (int r = 1; r <= list->grid()->GetDataRowCount(); ++r) {
                if (list->grid()->GetText(1, r) == code) {
                    list->grid()->FocusCell(1, r);
                    list->buttonFor(ListWindow::Action::Pick)->trigger();
                    return;
                }
            }
            // Closes the list when the code is not in it. Otherwise the modal window would stay
            // open and the test would hang instead of failing at the next check.
            list->reject();
        };

        onModal<FrmBusiness>([&](FrmBusiness *ledger) {
            QCOMPARE(child<QLineEdit>(ledger, "TxtCorpName")->text(), QString());
            onModal<FrmCorp>([&](FrmCorp *list) { pickIn(list, QStringLiteral("C01")); });
            child<QPushButton>(ledger, "CmdGetCorp")->click();
            QCOMPARE(child<QLineEdit>(ledger, "TxtCorpName")->text(), QStringLiteral("甲公司"));
            QCOMPARE(ledger->corpCode(), QStringLiteral("C01"));
            QCOMPARE(ledger->ledgerGrid()->GetText(1, 1), QStringLiteral("合计"));

            onModal<DocumentEntryWindow>([&](DocumentEntryWindow *entry) {
                QCOMPARE(entry->objectName(), QStringLiteral("FrmYsDetail"));
                // The handler comes from the partner C01, which was created with E2, and not from
                // the first employee in the table.
                QCOMPARE(entry->employeeName(), QStringLiteral("钱二"));
                const QString number = child<QLineEdit>(entry, "txtCode")->text();
                QVERIFY(QRegularExpression(QStringLiteral("^YS\\d{8}$")).match(number).hasMatch());
                QCOMPARE(number, QStringLiteral("YS00000001"));
                SheetGrid *lines = entry->lineGrid();
                const char *qty[] = {"3", "10"};
                const char *price[] = {"12.35", "0.5"};
                for (int r = 1; r <= 2; ++r) {
                    onModal<FrmGoods>([&](FrmGoods *list) { pickIn(list, goodsToPick.takeFirst()); });
                    lines->FocusCell(DocumentEntryWindow::ColName, r);
                    QTest::keyClick(lines->view(), Qt::Key_Return);
                    QCOMPARE(lines->GetText(DocumentEntryWindow::ColCode, r), r == 1 ? QStringLiteral("G01") : QStringLiteral("G02"));
                    fx::typeCell(lines, DocumentEntryWindow::ColQuantity, r, QString::fromUtf8(qty[r - 1]));
                    fx::typeCell(lines, DocumentEntryWindow::ColPrice, r, QString::fromUtf8(price[r - 1]));
                }
                // A goods list closed without a choice leaves the line as it was.
                onModal<FrmGoods>([&](FrmGoods *list) { list->reject(); });
                lines->FocusCell(DocumentEntryWindow::ColName, 2);
                QTest::keyClick(lines->view(), Qt::Key_Return);
                QCOMPARE(lines->GetText(DocumentEntryWindow::ColName, 2), QStringLiteral("垫圈"));
                QCOMPARE(lines->GetText(DocumentEntryWindow::ColUnit, 2), QStringLiteral("包"));
                // 3 x 12.35 = 37.05 and 10 x 0.5 = 5.00, together 42.05. These are worked out by
                // the window: the test types quantity and price, never an amount.
                QCOMPARE(lines->GetText(DocumentEntryWindow::ColAmount, 1), QStringLiteral("37.05"));
                QCOMPARE(lines->GetText(DocumentEntryWindow::ColAmount, 2), QStringLiteral("5.00"));
                QCOMPARE(entry->totalsGrid()->GetText(DocumentEntryWindow::ColAmount, 1), QStringLiteral("42.05"));
                child<QAction>(entry, "ToolBarSave")->trigger();
                QCOMPARE(env.prompts().lastMessage(), QStringLiteral("保存成功，请点击新增应收增加新的单据！"));
                entryChecked = true;
                child<QAction>(entry, "ToolBarClose")->trigger();
            });
            // Returns after the handler above has closed the entry window, so the flag and the
            // requeried ledger can be checked straight away.
            child<QAction>(ledger, "Button1")->trigger();
            QVERIFY(entryChecked);

            // The ledger was requeried: the document and the total row.
            SheetGrid *g = ledger->ledgerGrid();
            QCOMPARE(g->GetRowCount(), 2);
            QCOMPARE(g->GetText(1, 1), QStringLiteral("YS00000001"));
            QCOMPARE(g->GetText(4, 1), QStringLiteral("出货"));
            QCOMPARE(g->GetText(5, 1), QStringLiteral("42.05"));
            QCOMPARE(g->GetText(1, 2), QStringLiteral("合计"));
            QCOMPARE(g->GetText(7, 2), QStringLiteral("42.05"));
            // Closes the ledger. Without this the click on the side bar would never return.
            child<QAction>(ledger, "Button13")->trigger();
        });
        // The side-bar item "业务办理" of the main window opens the ledger.
        FrmMain main;
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main, kPatienceMs));
        QCOMPARE(main.sideBar()->itemCaption(0, 1), QStringLiteral("业务办理"));
        QTest::mouseClick(main.sideBar()->itemButton(0, 1), Qt::LeftButton);
        // Checked again outside the handlers: had the side bar not opened the ledger, none of the
        // checks in them would have run and the test would otherwise go on unaware.
        QVERIFY(entryChecked);
        main.hide();

        QCOMPARE(env.count("Qrx_YsyfPay"), 1);
        // Amounts are stored as whole hundredths: 42.05 is 4205.
        QCOMPARE(env.value("SELECT FYsSum FROM Qrx_YsyfPay WHERE FPayId='YS00000001'").toLongLong(), 4205);
        QCOMPARE(env.value("SELECT FEmployeeId FROM Qrx_YsyfPay").toString(), QStringLiteral("E2"));
        QCOMPARE(env.value("SELECT FPayDate FROM Qrx_YsyfPay").toString(), QDate::currentDate().toString(Qt::ISODate));
        // The due date was not typed: a new document gets the day of entry plus 30 days.
        QCOMPARE(env.value("SELECT FReturnDate FROM Qrx_YsyfPay").toString(),
                 QDate::currentDate().addDays(30).toString(Qt::ISODate));
        QCOMPARE(env.count("Qrx_YsyfPayItem", "FPayId='YS00000001'"), 2);
        // The inner query sorts by FID so that the lines are joined in the order they were
        // entered. Price and amount are in hundredths: 3 x 1235 = 3705 and 10 x 50 = 500, while
        // the quantity is a plain number.
        QCOMPARE(env.value("SELECT group_concat(FGoodsId || ':' || FGoodsCount || ':' || FGoodsPrice || ':' || FYsSum, ',') "
                           "FROM (SELECT * FROM Qrx_YsyfPayItem ORDER BY FID)")
                     .toString(),
                 QStringLiteral("G01:3:1235:3705,G02:10:50:500"));
        QCOMPARE(fx::corpValue("C01", "FCorpYssum"), 4205);
        QVERIFY(fx::totalsConsistent());
    }
};
QRX_TEST_CLASS(LedgerRoadTest)

// The colours of every ledger row follow its status after every requery; the total row
// never takes a document's colour.
class LedgerColoursTest : public QObject {
    Q_OBJECT
private slots:
    // Money cells show thousands separators; the cell keeps the plain amount for editing,
    // export and copies. A text that is no exact amount shows as it is.
    void moneyCellsShowSeparators_data()
    {
        // "3.555" and "abc" are no exact amounts in hundredths and must show unchanged; rounding
        // the first would hide what the cell really holds. "0" and "-1234.5" are amounts and get
        // their two decimals.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("millions") << "1234567.00" << "1,234,567.00";
        QTest::newRow("negative") << "-1234.5" << "-1,234.50";
        QTest::newRow("small") << "999.99" << "999.99";
        QTest::newRow("zero") << "0" << "0.00";
        QTest::newRow("three decimals") << "3.555" << "3.555";
        QTest::newRow("no amount") << "abc" << "abc";
        QTest::newRow("empty") << "" << "";
    }
    void moneyCellsShowSeparators()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        SheetGrid g;
        g.SetColumnCount(1);
        g.SetCellType(1, CellType::Money);
        g.SetText(1, 1, text);
        QCOMPARE(g.model()->data(g.model()->index(0, 0), Qt::DisplayRole).toString(), shown);
        // The display text alone is formatted. Editing and GetText() must return the text as it
        // was set, or separators would end up in later calculations.
        QCOMPARE(g.model()->data(g.model()->index(0, 0), Qt::EditRole).toString(), text);
        QCOMPARE(g.GetText(1, 1), text);
    }
    void coloursAfterDeleteEditAndSettlement()
    {
        TestEnv env;
        seedLedger();
        // The latest date of the set puts this document directly above the total row, which the
        // delete below needs.
        fx::addDoc({.number = "YS00000020", .date = "2024-03-09", .amount = "7"});
        FrmBusiness w;
        child<QDateEdit>(&w, "BeginDate")->setDate(QDate(2024, 1, 1));
        w.setPartner("C01", "甲公司");
        SheetGrid *g = w.ledgerGrid();
        // Compares each row's colour with its own hidden status, so it holds for any order of
        // rows: green for 0, red for 1 and J, none for the total. The second check fails if the
        // selection is still red while the current row is the total, a colour left over from an
        // earlier row.
        auto check = [&](const char *when) {
            for (int r = 1; r <= g->GetRowCount(); ++r) {
                const QString status = g->GetText(ledger::ColStatus, r);
                const QColor expected = status == "0" ? QColor(192, 240, 192)
                                        : status.isEmpty() ? QColor()
                                                           : QColor(255, 192, 192);
                QVERIFY2(g->GetRowColor(r) == expected, qPrintable(QStringLiteral("%1: row %2").arg(when).arg(r)));
            }
            QVERIFY2(g->GetSelectionColor() != QColor(255, 192, 192)
                         || g->GetText(ledger::ColStatus, g->GetCurrentRow()) != QString(),
                     when);
        };
        check("loaded");
        // Delete the last document: the active row becomes the total row.
        const int last = g->GetRowCount() - 1;
        QCOMPARE(g->GetText(1, last), QStringLiteral("YS00000020"));
        g->FocusCell(1, last);
        // The answer must be ready before deleteDocument(), which asks for confirmation.
        env.prompts().answer(PromptAnswer::Yes);
        w.deleteDocument();
        QCOMPARE(g->GetText(1, g->GetCurrentRow()), QStringLiteral("合计"));
        // The deleted row was green. The current row is now the total, so its selection must fall
        // back to white and not keep the green of the document.
        QCOMPARE(g->GetSelectionColor(), QColor(Qt::white));
        check("after a delete");
        // An edit and a settlement, each followed by the ledger's requery.
        env.db().exec("UPDATE Qrx_YsyfPay SET FRemark='改' WHERE FPayId='YF00000001'");
        w.loadPartnerLedger();
        check("after an edit");
        fx::addSettlement("JZ00000009", "C01", "2024-03-10", "0", "20", {{"YS00000004", "20"}});
        // The settlement pays the 20 still open of 40, and this marks the document itself as
        // settled: 4000 hundredths are the full 40.00. With the switch off it leaves the list, so
        // the rows below it move and must not keep the colours of their old places.
        env.db().exec("UPDATE Qrx_YsyfPay SET FFinished='1', FFinishSum=4000 WHERE FPayId='YS00000004'");
        w.loadPartnerLedger();
        check("after a settlement");
    }
};
QRX_TEST_CLASS(LedgerColoursTest)

#include "test_ledger.moc"

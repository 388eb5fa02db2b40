/*
 * Takes printed vouchers through their whole path: grid rows or fixed sample vouchers are written
 * to a database work table, read back as text rows, laid out as a VoucherSheet and shown in a
 * print preview or written as a PDF. Tests that print install a printer probe first and take it
 * out at the end, so no real printer decides the result. They also keep a PreviewWatcher alive
 * during the call, because the preview is modal and holds up the print function until something
 * closes it. The PDF tests need no preview: they render the file with command line tools and look
 * at its pixels and text.
 */
#include "TestMain.h"
#include "TestUtil.h"
#include "test_settlement_fixture.h"
#include "business/services/Capitals.h"
#include "business/DocumentEntryWindow.h"
#include "business/FrmJzDetail.h"
#include "business/Voucher.h"
#include "business/VoucherPainter.h"
#include "widgets/SheetGrid.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QFontMetricsF>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Quantity, price and amount are ready-made texts and nothing here multiplies them, so a caller
// has to pass an amount that agrees, as in 12 x 82 = 984.00.
DocumentVoucherLine line(const QString &name, const QString &qty, const QString &price, const QString &amount,
                         const QString &remark = QString())
{
    return {name, QStringLiteral("五金"), QStringLiteral("广州"), QStringLiteral("个"), qty, price, amount, remark};
}

// The totals are set by hand to match the two lines: 250.00 + 984.00 = 1234 and 100 + 12 = 112. A
// test that changes the lines keeps these totals unless it sets new ones.
DocumentVoucher receivable()
{
    DocumentVoucher v;
    v.kind = VoucherKind::Receivable;
    v.number = QStringLiteral("YS00000012");
    v.date = QDate(2024, 3, 5);
    v.corpName = QStringLiteral("华南五金贸易有限公司");
    v.handlerName = QStringLiteral("张三");
    v.lines = {line(QStringLiteral("不锈钢螺丝M6"), "100", "2.5", "250.00", QStringLiteral("加急")),
               line(QStringLiteral("六角扳手"), "12", "82", "984.00")};
    // The result of parse is dereferenced without a check, so the literal has to be one that it
    // accepts.
    v.totalAmount = *Money::parse("1234");
    v.totalQuantity = *Decimal::parse("112");
    return v;
}

// Starts as a copy of the receivable sample, so it keeps the date 2024-03-05, which the PDF test
// expects on the payable voucher too.
DocumentVoucher payable()
{
    DocumentVoucher v = receivable();
    v.kind = VoucherKind::Payable;
    v.number = QStringLiteral("YF00000003");
    v.corpName = QStringLiteral("东莞精密零件厂");
    v.handlerName = QStringLiteral("李四");
    v.lines = {line(QStringLiteral("轴承6204"), "40", "12.5", "500.00")};
    v.totalAmount = *Money::parse("500");
    v.totalQuantity = *Decimal::parse("40");
    return v;
}

// The last text of each line is the receivable minus the payable amount: 0.00 - 2,000.00 and
// 500.00 - 0.00. Together they give the pending total of -1500, so this sample also covers a
// negative total.
SettlementVoucher settlement()
{
    SettlementVoucher v;
    v.number = QStringLiteral("JZ00000007");
    v.date = QDate(2024, 4, 1);
    v.corpName = QStringLiteral("华南五金贸易有限公司");
    v.handlerName = QStringLiteral("王五");
    v.lines = {{QStringLiteral("YF00000001"), QStringLiteral("2024-01-10"), QStringLiteral("进货"), QStringLiteral("0.00"),
                QStringLiteral("2,000.00"), QStringLiteral("-2,000.00")},
               {QStringLiteral("YS00000004"), QStringLiteral("2024-02-01"), QStringLiteral("出货"),
                QStringLiteral("500.00"), QStringLiteral("0.00"), QStringLiteral("500.00")}};
    v.pendingTotal = *Money::parse("-1500");
    return v;
}

// Puts the fields in the column order in which readWorkTable returns a document voucher. A new
// work table column has to be added here and to the eight-text empty rows the tests compare with.
QStringList docRow(const DocumentVoucherLine &l)
{
    return {l.goodsName, l.goodsType, l.goodsAddr, l.goodsUnit, l.quantity, l.price, l.amount, l.remark};
}

// The answer probe() gives. It is shared by the test classes, so a test that prints must not rely
// on the value an earlier one left.
bool g_printer = true;
// Reads the flag when it is called, so a test can change the answer without installing the probe
// again.
bool probe() { return g_printer; }

// Closes every print preview that opens while it lives and remembers its title.
class PreviewWatcher {
public:
    // Create the watcher before the print call: the caller is blocked while the preview is open,
    // and this timer, run by the preview's own event loop, is what ends it.
    PreviewWatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // The cast gives null when no modal window is open or when it is of another type, so
            // other dialogs are neither closed nor recorded.
            if (auto *d = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget())) {
                titles << d->windowTitle();
                // Rejecting the dialog ends its event loop and lets the blocked print call return
                // to the test.
                d->reject();
            }
        });
        // Polls every 10 ms, so the 30 and 50 ms waits in the tests leave room for several looks
        // before they conclude that no preview came up.
        m_timer.start(10);
    }
    // In the order the previews opened. An empty list means that the print stopped before its
    // preview.
    QStringList titles;

private:
    QTimer m_timer;
};

// Headings and widths of a voucher's columns, in order.
QStringList headingsOf(const VoucherSheet &s)
{
    QStringList out;
    for (const VoucherColumn &c : s.columns)
        out << c.heading;
    return out;
}
QList<int> widthsOf(const VoucherSheet &s)
{
    QList<int> out;
    for (const VoucherColumn &c : s.columns)
        out << c.widthTwips;
    return out;
}

// Gives an empty string when the program is not on the search path, which callers test before
// starting it.
QString tool(const char *name) { return QStandardPaths::findExecutable(QLatin1String(name)); }

} // namespace

// Covers the work tables between voucher and preview. Each test builds its own TestEnv and counts
// rows on the basis that the tables start empty.
class VoucherWorkTableTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before each test function. It is needed because the test without a printer
    // leaves the flag at false.
    void init() { g_printer = true; }

    // Rows go in as texts in grid order; an empty row inside the range stays an empty line.
    void fillKeepsEmptyRowsInGridOrder()
    {
        TestEnv env;
        DocumentVoucher v = receivable();
        // The blank line goes between the two sample lines, so the filled one after it moves from
        // index 1 to index 2.
        v.lines.insert(1, DocumentVoucherLine{});
        fillDocumentWorkTable(env.db(), v);
        const QVector<QStringList> rows = readWorkTable(env.db(), VoucherKind::Receivable);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], docRow(v.lines[0]));
        // Qt compares a null string and an empty one as equal, so this holds for either form in
        // the table.
        QCOMPARE(rows[1], QStringList(8, QString()));
        QCOMPARE(rows[2], docRow(v.lines[2]));
    }

    void fillFromGridReadsEveryRowUpToTheLastWithData()
    {
        TestEnv env;
        SheetGrid grid;
        // The grid has one column more than a voucher line has fields: the goods code in column 1
        // is not carried over, and the name is read from column 2.
        grid.SetColumnCount(9);
        grid.SetRowCount(20);
        // Cells are separated by tabs, and the arguments are column and row counted from 1. The
        // tab at the end leaves the remark empty.
        grid.SetBlockText(1, 1, QStringLiteral("G01\t螺丝\t五金\t广州\t个\t2\t3.5\t7.00\t"));
        // Row 2 stays blank and row 3 is the last with data, so 3 lines come out of the 20 grid
        // rows. The blank one is kept as lines[1] and rows 4 to 20 are dropped.
        grid.SetBlockText(1, 3, QStringLiteral("G02\t扳手\t工具\t佛山\t把\t1\t10\t10.00\t备注'引号"));
        const QVector<DocumentVoucherLine> lines = documentVoucherLines(grid);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0].goodsName, QStringLiteral("螺丝"));
        QCOMPARE(lines[0].amount, QStringLiteral("7.00"));
        QVERIFY(lines[1].goodsName.isEmpty());
        QCOMPARE(lines[2].remark, QStringLiteral("备注'引号"));

        DocumentVoucher v = receivable();
        v.lines = lines;
        fillDocumentWorkTable(env.db(), v);
        QCOMPARE(env.count("Qrx_YsyfReportYS"), 3);
        // values are bound: a quote in a remark is stored as typed
        QCOMPARE(env.value("select remark from Qrx_YsyfReportYS where goodsname='扳手'").toString(),
                 QStringLiteral("备注'引号"));
    }

    // A fill replaces what the previous one left in its table. If it only appended, the second
    // print of a two-line voucher would list four lines.
    void printingTwiceListsEachLineOnce()
    {
        TestEnv env;
        const DocumentVoucher v = receivable();
        fillDocumentWorkTable(env.db(), v);
        fillDocumentWorkTable(env.db(), v);
        QCOMPARE(readWorkTable(env.db(), VoucherKind::Receivable).size(), v.lines.size());

        const SettlementVoucher s = settlement();
        fillSettlementWorkTable(env.db(), s);
        fillSettlementWorkTable(env.db(), s);
        QCOMPARE(readWorkTable(env.db(), VoucherKind::Settlement).size(), s.lines.size());
    }

    void eachFillTouchesOnlyItsOwnTable()
    {
        TestEnv env;
        fillDocumentWorkTable(env.db(), receivable());
        fillSettlementWorkTable(env.db(), settlement());
        // Both contents are remembered as whole row lists, so a changed text would show up below
        // as well as a changed row count.
        const QVector<QStringList> ys = readWorkTable(env.db(), VoucherKind::Receivable);
        const QVector<QStringList> jz = readWorkTable(env.db(), VoucherKind::Settlement);

        fillDocumentWorkTable(env.db(), payable());
        QCOMPARE(readWorkTable(env.db(), VoucherKind::Receivable), ys);
        QCOMPARE(readWorkTable(env.db(), VoucherKind::Settlement), jz);
        QCOMPARE(readWorkTable(env.db(), VoucherKind::Payable).size(), 1);

        // The same check the other way round: refilling the receivable table must leave the single
        // payable row in place.
        fillDocumentWorkTable(env.db(), receivable());
        QCOMPARE(readWorkTable(env.db(), VoucherKind::Payable).size(), 1);
    }

    // The kind (grid column 3) goes to `type`, the date (column 2) to `paydate`.
    void settlementColumnsGoToTheirFields()
    {
        TestEnv env;
        SheetGrid grid;
        grid.SetColumnCount(8);
        grid.SetRowCount(1);
        // The settlement grid has eight columns but the voucher takes the first six. The payment
        // method in column 7 and the empty column 8 do not reach the work table.
        grid.SetBlockText(1, 1, QStringLiteral("YS00000004\t2024-02-01\t出货\t500.00\t0.00\t500.00\t现金\t"));
        SettlementVoucher s = settlement();
        s.lines = settlementVoucherLines(grid);
        fillSettlementWorkTable(env.db(), s);
        // The order changes twice on the way: the grid has number, date, kind; the table returns
        // number, kind, date; the sheet below shows date, kind, number. The amounts keep their
        // places.
        QCOMPARE(readWorkTable(env.db(), VoucherKind::Settlement),
                 (QVector<QStringList>{{"YS00000004", "出货", "2024-02-01", "500.00", "0.00", "500.00"}}));
        // and the voucher shows the date first, as its column headings say
        const VoucherSheet sheet = settlementVoucherSheet(s, readWorkTable(env.db(), VoucherKind::Settlement));
        QCOMPARE(sheet.rows[0], (QStringList{"2024-02-01", "出货", "YS00000004", "500.00", "0.00", "500.00"}));
    }

    // A failing insert rolls the whole fill back, leaves no transaction open, shows
    // the error under "错误提示" and ends the print before the preview.
    void failedFillRollsBackAndStopsThePrint()
    {
        TestEnv env;
        setPrinterProbe(probe);
        // In SQLite raise(abort) undoes the failing statement alone and leaves the transaction
        // open, with earlier inserts still in it. The rollback checked below therefore has to come
        // from the fill itself.
        env.db().exec("create trigger refuse before insert on Qrx_YsyfReportYS when new.goodsname = '坏' "
                      "begin select raise(abort, '写入打印数据失败'); end");
        fillDocumentWorkTable(env.db(), payable()); // the payable table is not involved
        DocumentVoucher v = receivable();
        // The refused line comes last, so two inserts have already succeeded when the error
        // occurs. A count of 0 afterwards shows that they were taken back too.
        v.lines.append(line(QStringLiteral("坏"), "1", "1", "1.00"));
        {
            PreviewWatcher watcher;
            printDocumentVoucher(nullptr, v);
            // Runs the event loop for a while so that a preview opened late would still be caught
            // by the watcher.
            QTest::qWait(50);
            QVERIFY(watcher.titles.isEmpty());
        }
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库操作没有完成")));
        QCOMPARE(env.count("Qrx_YsyfReportYS"), 0);
        QCOMPARE(env.count("Qrx_YsyfReportYF"), 1);
        QVERIFY(!env.db().inTransaction());
        // the connection still works for the next print
        env.db().exec("drop trigger refuse");
        // The same voucher goes in completely once the trigger is gone, which shows that the
        // failure left nothing behind that blocks a later fill.
        fillDocumentWorkTable(env.db(), v);
        QCOMPARE(env.count("Qrx_YsyfReportYS"), 3);

        // the settlement voucher the same way
        env.db().exec("create trigger refuseJz before insert on Qrx_YsyfReportJZ when new.id = 'YS00000004' "
                      "begin select raise(abort, '写入结帐打印数据失败'); end");
        // Without this the checks below could be met by the prompt of the first failure. The
        // refused settlement line is again the last one, after an insert that succeeded.
        env.prompts().clear();
        {
            PreviewWatcher watcher;
            printSettlementVoucher(nullptr, settlement());
            QTest::qWait(50);
            QVERIFY(watcher.titles.isEmpty());
        }
        QCOMPARE(env.prompts().lastTitle(), QStringLiteral("错误提示"));
        QVERIFY(env.prompts().lastMessage().contains(QStringLiteral("数据库操作没有完成")));
        QCOMPARE(env.count("Qrx_YsyfReportJZ"), 0);
        QCOMPARE(env.count("Qrx_YsyfReportYS"), 3);
        QVERIFY(!env.db().inTransaction());
        // The probe stays installed beyond this test's TestEnv, so it is taken out for the tests
        // that follow.
        setPrinterProbe(nullptr);
    }

    void noPrinterShowsTheMessageAndChangesNothing()
    {
        TestEnv env;
        // Puts two rows in the table as a marker for the check at the end of the test.
        fillDocumentWorkTable(env.db(), receivable());
        g_printer = false;
        setPrinterProbe(probe);
        DocumentVoucher v = receivable();
        // A voucher without lines makes a wrong order visible: if the table were filled before the
        // printer is checked, the two rows from above would be gone.
        v.lines.clear();
        PreviewWatcher watcher;
        printDocumentVoucher(nullptr, v);
        printSettlementVoucher(nullptr, settlement());
        QTest::qWait(30);
        QVERIFY(watcher.titles.isEmpty());
        const auto &shown = env.prompts().shown();
        // One prompt for each of the two print calls, with the same title, text and icon for both
        // voucher types.
        QCOMPARE(shown.size(), 2);
        for (const auto &s : shown) {
            QCOMPARE(s.title, QStringLiteral("提示"));
            QCOMPARE(s.text, QStringLiteral("您的计算机没有安装打印机，请安装打印机后再进行此操作！"));
            QCOMPARE(s.icon, PromptIcon::Warning);
        }
        QCOMPARE(env.count("Qrx_YsyfReportYS"), 2);
        QCOMPARE(env.count("Qrx_YsyfReportJZ"), 0);
        setPrinterProbe(nullptr);
    }

    void printShowsThePreviewWithItsTitle()
    {
        TestEnv env;
        setPrinterProbe(probe);
        PreviewWatcher watcher;
        printDocumentVoucher(nullptr, receivable());
        printDocumentVoucher(nullptr, payable());
        printSettlementVoucher(nullptr, settlement());
        // No wait is needed before this check, since each print call returns after its preview has
        // been closed. The list thus also proves the order.
        QCOMPARE(watcher.titles, (QStringList{"打印应收款(出货)单据", "打印应付款(进货)单据", "打印结帐单据"}));
        // The rows stay in the work tables after the preview closes. They are replaced by the next
        // fill, not cleared by the print.
        QCOMPARE(env.count("Qrx_YsyfReportYS"), 2);
        QCOMPARE(env.count("Qrx_YsyfReportYF"), 1);
        QCOMPARE(env.count("Qrx_YsyfReportJZ"), 2);
        QVERIFY(env.prompts().shown().isEmpty());
        setPrinterProbe(nullptr);
    }
};
QRX_TEST_CLASS(VoucherWorkTableTest)

// The settlement window's print button: its two refusals, then the voucher of the
// pending list as the window shows it.
class SettlementWindowVoucherTest : public QObject {
    Q_OBJECT
private slots:
    // The steps build on each other: no handler, then a handler but nothing settled, then two
    // settlements in the pending list. Each print is checked before the next state is set up.
    void printButton()
    {
        using namespace settletest;
        TestEnv env;
        ScriptedPrompts &p = env.prompts();
        appState().corpName = QStringLiteral("广州市前进贸易有限公司");
        addCorp("C01", "华东商贸");
        addEmployee("E01", "张三");
        addDocument("YS00000001", kReceivableType, "C01", yuan("100"), QString(), "2024-03-05");
        addDocument("YF00000001", kPayableType, "C01", yuan("80"), QString(), "2024-03-06");
        g_printer = true;
        setPrinterProbe(probe);
        PreviewWatcher watcher;

        FrmJzDetail w("C01", "华东商贸");
        auto print = [&] { child<QAction>(&w, "ToolBarPrint")->trigger(); };
        // Handler and pending settlements are both missing here, and the message is about the
        // handler, so that check has to come first.
        print();
        QCOMPARE(p.lastMessage(), QStringLiteral("请选择经办人后再进行打印！"));
        child<QComboBox>(&w, "cboEmployeeName")->setCurrentIndex(0);
        print();
        QCOMPARE(p.lastMessage(), QStringLiteral("没有需要打印的数据，请录入数据信息后再打印！"));
        QCOMPARE(p.lastTitle(), QStringLiteral("Qrx软件提示"));
        QVERIFY(watcher.titles.isEmpty());

        // settle both documents in full (the payable is listed first), cash
        auto *open = child<SheetGrid>(&w, "FpSpreadMain");
        // Each settlement asks two questions. The answers are queued before the action is
        // triggered because the prompts take them from the queue while the action is still
        // running.
        for (int row : {1, 2}) {
            open->FocusCell(1, row);
            p.answer(PromptAnswer::Yes);
            p.answer(PromptAnswer::Yes);
            child<QAction>(&w, "ToolBarJzOnly")->trigger();
        }
        // The receivable counts as plus and the payable as minus: 100 - 80 = 20.
        QCOMPARE(w.pendingTotal(), yuan("20"));
        // Drops the refusals and settlement questions so that the next check sees prompts from the
        // print alone.
        p.clear();
        print();
        QVERIFY(p.shown().isEmpty());
        QCOMPARE(watcher.titles, QStringList{"打印结帐单据"});
        QCOMPARE(env.count("Qrx_YsyfReportJZ"), 2);
        const QVector<QStringList> rows = readWorkTable(env.db(), VoucherKind::Settlement);
        QCOMPARE(rows[0].mid(0, 3), (QStringList{"YF00000001", "进货", "2024-03-06"}));
        QCOMPARE(rows[1].mid(0, 3), (QStringList{"YS00000001", "出货", "2024-03-05"}));
        // Compared as money instead of text, so the number format of the cell does not matter
        // here. The payable amount carries the minus sign.
        QCOMPARE(Money::leading(rows[0][5]), yuan("-80"));
        QCOMPARE(Money::leading(rows[1][5]), yuan("100"));

        // The sheet can still be read after its preview has closed, which makes it possible to
        // check the printed texts without drawing them.
        const VoucherSheet &s = lastPreviewedVoucherSheet();
        QCOMPARE(s.id, w.settlementNumber());
        // The voucher carries today's date, not the 2024 dates of the two documents it settles.
        QCOMPARE(s.date, QDate::currentDate().toString("yyyy-MM-dd"));
        QCOMPARE(s.corpName, QStringLiteral("华东商贸"));
        QCOMPARE(s.handlerName, QStringLiteral("张三"));
        QCOMPARE(s.corpNameUp, QStringLiteral("广州市前进贸易有限公司"));
        QCOMPARE(s.bigSum, QStringLiteral("(大写)贰拾元整"));
        QCOMPARE(s.totalSum, QStringLiteral("20.00"));
        QCOMPARE(s.operatorName, QStringLiteral("管理员"));
        // printing changes no business data
        QCOMPARE(env.count("Qrx_YsyfJz"), 0);
        // The two settlements so far exist in the window's pending list alone, so the document's
        // finished sum must still be 0.
        QCOMPARE(env.value("select FFinishSum from Qrx_YsyfPay where FPayId='YS00000001'").toLongLong(), 0);
        setPrinterProbe(nullptr);
    }
};
QRX_TEST_CLASS(SettlementWindowVoucherTest)

// The entry windows' print button: the lines of the grid (an empty row between
// lines kept), the window's totals, and each kind into its own work table.
class DocumentWindowVoucherTest : public QObject {
    Q_OBJECT
private slots:
    // Runs the same entry through both kinds in one loop, so that both windows have to give the
    // same rows. Only the grid's name, the table and the sheet's own texts differ.
    void printButton()
    {
        using namespace settletest;
        TestEnv env;
        // the entry window reads the settings row again when it opens
        env.db().exec("UPDATE Qrx_YsyfSystem SET FCorpName=? WHERE FID=1", {QStringLiteral("广州市前进贸易有限公司")});
        addCorp("C01", "甲公司");
        addEmployee("E1", "赵一");
        g_printer = true;
        setPrinterProbe(probe);
        PreviewWatcher watcher;

        DocumentEntryWindow::Params params;
        params.kind = DocKind::Receivable;
        params.mode = DocumentEntryWindow::Mode::New;
        params.corpCode = QStringLiteral("C01");
        params.corpName = QStringLiteral("甲公司");
        params.defaultEmployeeCode = QStringLiteral("E1");
        for (DocKind kind : {DocKind::Receivable, DocKind::Payable}) {
            params.kind = kind;
            // Each pass has its own window, destroyed before the next kind opens. The rows are
            // checked after the loop, so they must outlive the window that wrote them.
            DocumentEntryWindow w(params);
            SheetGrid *g = child<SheetGrid>(&w, kind == DocKind::Receivable ? "YsFpspread" : "YfFpspread");
            g->SetBlockText(1, 1, QStringLiteral("G1\t螺丝\t五金\t广州\t个\t1000\t1.234\t1234.00\t加急"));
            // Row 2 is left blank on purpose: the printed lines go past it, while the totals do
            // not.
            g->SetBlockText(1, 3, QStringLiteral("G2\t扳手\t工具\t佛山\t把\t2\t5\t10.00\t"));
            // The voucher takes its totals from the window, so they are brought up to date with
            // the new grid texts before printing.
            w.recalcTotals();
            child<QAction>(&w, "ToolBarPrint")->trigger();
        }
        QCOMPARE(watcher.titles, (QStringList{"打印应收款(出货)单据", "打印应付款(进货)单据"}));
        QVERIFY(env.prompts().shown().isEmpty());
        for (VoucherKind kind : {VoucherKind::Receivable, VoucherKind::Payable}) {
            const QVector<QStringList> rows = readWorkTable(env.db(), kind);
            QCOMPARE(rows.size(), 3);
            QCOMPARE(rows[0], (QStringList{"螺丝", "五金", "广州", "个", "1000", "1.234", "1234.00", "加急"}));
            QCOMPARE(rows[1], QStringList(8, QString()));
            QCOMPARE(rows[2][0], QStringLiteral("扳手"));
        }
        // the last one shown was the payable voucher; the totals stop at the empty row
        const VoucherSheet &s = lastPreviewedVoucherSheet();
        QCOMPARE(s.title, QStringLiteral("应付款(进货)单"));
        // No document is stored in this test, so the window offers the first payable number.
        QCOMPARE(s.id, QStringLiteral("YF00000001"));
        // Document sheets hold the date with its label in front, while a settlement sheet holds
        // the bare date.
        QCOMPARE(s.date, QStringLiteral("开票日期：") + QDate::currentDate().toString("yyyy-MM-dd"));
        QCOMPARE(s.corpName, QStringLiteral("甲公司"));
        QCOMPARE(s.handlerName, QStringLiteral("赵一"));
        QCOMPARE(s.bigSum, QStringLiteral("(大写)壹仟贰佰叁拾肆元整"));
        // Row 1 gives 1000 x 1.234 = 1234.00. Adding row 3 would make the amount 1244.00 and the
        // quantity 1002, so these two values show that the sum ends at the blank row.
        QCOMPARE(s.totalSum, QStringLiteral("1234.00"));
        QCOMPARE(s.totalQuantity, QStringLiteral("1000"));
        QCOMPARE(s.operatorName, QStringLiteral("管理员"));
        QCOMPARE(s.corpNameUp, QStringLiteral("广州市前进贸易有限公司"));
        QCOMPARE(env.count("Qrx_YsyfPay"), 0); // printing stores nothing
        setPrinterProbe(nullptr);
    }
};
QRX_TEST_CLASS(DocumentWindowVoucherTest)

class VoucherSheetTest : public QObject {
    Q_OBJECT
private slots:
    // The rows give the total as typed, its words and its digits. 整 closes an amount of whole yuan
    // and is left out once jiao or fen follow.
    void documentTexts_data()
    {
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("bigSum");
        QTest::addColumn<QString>("totalSum");
        QTest::newRow("whole") << "1234" << "(大写)壹仟贰佰叁拾肆元整" << "1234.00";
        QTest::newRow("with jiao, no 整") << "1234.5" << "(大写)壹仟贰佰叁拾肆元伍角" << "1234.50";
        // Zero has no numeral words at all: just the prefix, a space and 整 remain.
        QTest::newRow("zero") << "0" << "(大写) 整" << "0.00";
        // Below one yuan the words start at the jiao, with no zero yuan in front.
        QTest::newRow("0.1 + 0.2 as summed lines") << "0.30" << "(大写)叁角" << "0.30";
        QTest::newRow("negative lines") << "-12" << "(大写)负壹拾贰元整" << "-12.00";
    }
    void documentTexts()
    {
        QFETCH(QString, total);
        QFETCH(QString, bigSum);
        QFETCH(QString, totalSum);
        TestEnv env;
        appState().corpName = QStringLiteral("广州市前进贸易有限公司");
        for (VoucherKind kind : {VoucherKind::Receivable, VoucherKind::Payable}) {
            DocumentVoucher v = receivable();
            v.kind = kind;
            v.totalAmount = *Money::parse(total);
            // Quantities drop trailing zeros, so 12.50 is shown as 12.5, while money keeps two
            // decimals.
            v.totalQuantity = *Decimal::parse("12.50");
            // An empty row list is enough here, because the texts checked come from the voucher
            // and the application state, not from the work table.
            const VoucherSheet s = documentVoucherSheet(v, {});
            QCOMPARE(s.bigSum, bigSum);
            QCOMPARE(s.totalSum, totalSum);
            QCOMPARE(s.totalQuantity, QStringLiteral("12.5"));
            QCOMPARE(s.date, QStringLiteral("开票日期：2024-03-05"));
            QCOMPARE(s.id, QStringLiteral("YS00000012"));
            QCOMPARE(s.corpName, QStringLiteral("华南五金贸易有限公司"));
            QCOMPARE(s.handlerName, QStringLiteral("张三"));
            QCOMPARE(s.corpNameUp, QStringLiteral("广州市前进贸易有限公司"));
            QCOMPARE(s.operatorName, QStringLiteral("管理员"));
        }
    }

    // Both sheets come from the same voucher with nothing but the kind changed, so the kind alone
    // picks title, headings and widths.
    void documentLayouts()
    {
        TestEnv env;
        DocumentVoucher v = receivable();
        VoucherSheet ys = documentVoucherSheet(v, {});
        v.kind = VoucherKind::Payable;
        VoucherSheet yf = documentVoucherSheet(v, {});
        QCOMPARE(ys.title, QStringLiteral("应收款(出货)单"));
        QCOMPARE(yf.title, QStringLiteral("应付款(进货)单"));
        QCOMPARE(ys.previewTitle, QStringLiteral("打印应收款(出货)单据"));
        QCOMPARE(yf.previewTitle, QStringLiteral("打印应付款(进货)单据"));
        QCOMPARE(headingsOf(ys), (QStringList{"商品名称", "类别", "产地", "单位", "数量", "单价", "金额", "备注"}));
        QCOMPARE(headingsOf(yf),
                 (QStringList{"商品名称", "商品类别", "商品产地", "计量单位", "数量", "单价", "金额", "备注"}));
        // The widths add up to 11005 twips here and 11015 for the payable sheet, against an A4
        // page width of about 11906. Widening one column uses up what is left for the margins.
        QCOMPARE(widthsOf(ys), (QList<int>{2625, 1005, 1005, 1005, 1155, 1455, 1455, 1300}));
        QCOMPARE(widthsOf(yf), (QList<int>{1990, 1050, 1305, 1005, 1455, 1455, 1455, 1300}));
        // Indexes count from 0: quantity, price and amount.
        for (int i : {4, 5, 6})
            QCOMPARE(ys.columns[i].align, Qt::AlignRight);
    }

    void settlementTexts()
    {
        TestEnv env;
        SettlementVoucher v = settlement();
        VoucherSheet s = settlementVoucherSheet(v, {});
        QCOMPARE(s.title, QStringLiteral("结  帐  单"));
        QCOMPARE(s.previewTitle, QStringLiteral("打印结帐单据"));
        QCOMPARE(s.bigSum, QStringLiteral("(大写)负壹仟伍佰元整"));
        QCOMPARE(s.totalSum, QStringLiteral("-1500.00"));
        QCOMPARE(s.date, QStringLiteral("2024-04-01"));
        QCOMPARE(s.id, QStringLiteral("JZ00000007"));
        QCOMPARE(s.handlerName, QStringLiteral("王五"));
        QCOMPARE(headingsOf(s),
                 (QStringList{"办理日期", "类别", "单据编号", "应收款金额(出货)", "应付款金额(进货)", "本次结帐金额"}));
        // These add up to 10040 twips, so the settlement table is narrower than both document
        // tables.
        QCOMPARE(widthsOf(s), (QList<int>{1700, 1170, 1470, 1995, 1995, 1710}));
        v.pendingTotal = *Money::parse("2500.5");
        // The sheet holds finished texts, so it has to be built again after the voucher's total
        // changes.
        s = settlementVoucherSheet(v, {});
        QCOMPARE(s.bigSum, QStringLiteral("(大写)贰仟伍佰元伍角"));
        QCOMPARE(s.totalSum, QStringLiteral("2500.50"));
    }

    // A text too wide for its box is shrunk and, past 60 %, wrapped inside the box:
    // every character stays within the box, none is cut off.
    void longTextsFitTheirBoxes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wrapped");
        QTest::newRow("heading") << "商品名称" << 2625 << false;
        // The words have 22 full-width characters, so at 240 twips each they need over 5280 in a
        // box of 4515. Shrinking to about 85 % is enough and nothing wraps.
        QTest::newRow("widest eight-digit amount, receivable box")
            << voucherCapitalsLine(*Money::parse("99999999.99")) << 4635 << false;
        // Here 30 full-width characters need over 7200 twips. 4515 / 7200 is about 63 %, just
        // above the limit at which wrapping starts.
        QTest::newRow("twelve-digit amount, receivable box")
            << voucherCapitalsLine(*Money::parse("999999999999.99")) << 4635 << false;
        // This lowest amount adds the word for minus to the longest run of numerals. It has no
        // positive counterpart in int64_t, so plain negation would overflow.
        QTest::newRow("largest amount, receivable box")
            << voucherCapitalsLine(Money::fromCents(std::numeric_limits<int64_t>::min())) << 4635 << true;
        // 40 x 240 = 9600 twips against a box of 2505. Even at 60 % the text would need 5760, so
        // it has to wrap.
        QTest::newRow("long goods name") << QString(40, QChar(u'螺')) << 2625 << true;
    }
    void longTextsFitTheirBoxes()
    {
        QFETCH(QString, text);
        QFETCH(int, width);
        QFETCH(bool, wrapped);
        QTemporaryDir dir;
        // The printer serves as the measuring device, since text widths depend on the device that
        // the font is laid out for. Nothing is drawn on it.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("fit.pdf"));
        QFont font(QStringLiteral("Noto Serif CJK SC"));
        font.setPixelSize(240); // 12 pt in twips
        // The text box is 120 twips narrower than the column.
        const QRectF box(0, 0, width - 120, 330);
        const VoucherTextFit fit = fitVoucherText(box, text, Qt::AlignLeft, font, &printer);
        QCOMPARE(bool(fit.flags & Qt::TextWrapAnywhere), wrapped);
        // Measures the text again with the returned font and flags, so the check does not rest on
        // the fit's own arithmetic.
        const QRectF need = QFontMetricsF(fit.font, &printer).boundingRect(box, fit.flags, text);
        QVERIFY2(need.width() <= box.width(), qPrintable(text));
        if (wrapped) // one line of 12 pt is a little taller than its 330-twip box by its leading alone
            QVERIFY2(need.height() <= box.height(), qPrintable(text));
        // 48 is a fifth of the starting size of 240, the smallest font this test accepts.
        QVERIFY(fit.font.pixelSize() >= 48);
    }

    // Long vouchers go on over pages; the footer never lands on a page of its own
    // unless the lines fill the page before it.
    void pagination()
    {
        TestEnv env;
        DocumentVoucher v = receivable();
        VoucherSheet s = documentVoucherSheet(v, {});
        // A4 height in twips: 297 mm / 25.4 x 1440 is about 16838.
        const int a4 = 16838;
        // A sheet without any rows still takes one page for its head and footer.
        QCOMPARE(voucherPageCount(s, a4), 1);
        for (int i = 0; i < 120; ++i)
            s.rows << QStringList{QString::number(i)};
        QVERIFY(voucherPageCount(s, a4) >= 3);
    }
};
QRX_TEST_CLASS(VoucherSheetTest)

// Each voucher written as a PDF and turned into PNG pages with pdftoppm. With
// QRX_VOUCHER_OUT set, the files are kept in that folder for a look.
class VoucherPdfTest : public QObject {
    Q_OBJECT
private:
    // A folder named by the variable is created if needed and keeps its files between runs, which
    // is why the tests delete their PDF before writing it. Otherwise the files go to the temporary
    // folder.
    QString outDir()
    {
        const QString keep = qEnvironmentVariable("QRX_VOUCHER_OUT");
        if (!keep.isEmpty()) {
            QDir().mkpath(keep);
            return keep;
        }
        return m_tmp.path();
    }
    // Shared by the tests of this class and removed together with the test object, so each test
    // needs a file name of its own.
    QTemporaryDir m_tmp;

    // Renders page 1 with pdftoppm and checks it is a page with something drawn on it.
    void checkPng(const QString &pdf)
    {
        // A missing pdftoppm fails the test, unlike a missing pdftotext, which just skips the text
        // checks.
        if (tool("pdftoppm").isEmpty())
            QFAIL("pdftoppm is not installed (scripts/setup installs poppler-utils)");
        // Cuts off ".pdf", so the path passed in has to end in a four-character extension.
        const QString base = pdf.chopped(4);
        QProcess p;
        // No page range is given, so a PNG is written for every page of the PDF, named after the
        // base with a dash and the page number. The test for long vouchers counts these files.
        p.start(tool("pdftoppm"), {"-png", "-r", "80", pdf, base});
        QVERIFY(p.waitForFinished(kPatienceMs));
        QCOMPARE(p.exitCode(), 0);
        // The list is sorted by name, so its first entry is page 1. The pattern for voucher-ys
        // also matches pages of voucher-ys-long in the same folder, but the digit after the dash
        // sorts before the letter.
        QStringList pngs = QDir(QFileInfo(pdf).path()).entryList({QFileInfo(base).fileName() + "-*.png"});
        QVERIFY(!pngs.isEmpty());
        QImage img(QFileInfo(pdf).path() + "/" + pngs.first());
        QVERIFY(!img.isNull());
        // Looks at every second pixel in both directions. An A4 page at 80 dpi is about 661 x 935
        // pixels, which gives some 155,000 samples, so 500 dark ones are about 0.3 % of the page.
        int dark = 0;
        for (int y = 0; y < img.height(); y += 2)
            for (int x = 0; x < img.width(); x += 2)
                dark += qGray(img.pixel(x, y)) < 128 ? 1 : 0;
        QVERIFY2(dark > 500, "the voucher page is blank");
    }

    // The text layer of the PDF (the CJK fonts are embedded); empty without pdftotext.
    QString pdfText(const QString &pdf)
    {
        if (tool("pdftotext").isEmpty())
            return QString();
        QProcess p;
        // The raw mode keeps the text in the order in which it was drawn, and the dash sends it to
        // standard output, where it is read below.
        p.start(tool("pdftotext"), {"-raw", pdf, "-"});
        p.waitForFinished(kPatienceMs);
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // The fonts map a few glyphs to radical code points (户 comes back as ⼾, 角 as ⻆),
    // so any character of the CJK radical blocks stands for any expected character.
    void checkTexts(const QString &pdf, const QStringList &texts)
    {
        // Without pdftotext there is no text to search. The expected texts then go unchecked and
        // the test rests on checkPng.
        const QString text = pdfText(pdf);
        if (text.isEmpty())
            return;
        for (const QString &t : texts) {
            QString pattern;
            // Each character becomes a group of itself or a radical. It is escaped because texts
            // such as (大写) and 500.00 contain characters with a meaning in a pattern.
            for (QChar c : t)
                pattern += QStringLiteral("(?:%1|[\\x{2E80}-\\x{2FDF}])").arg(QRegularExpression::escape(QString(c)));
            QVERIFY2(text.contains(QRegularExpression(pattern)), qPrintable(t));
        }
    }

private slots:
    void documentVouchers()
    {
        TestEnv env;
        appState().corpName = QStringLiteral("广州市前进贸易有限公司");
        for (const DocumentVoucher &v : {receivable(), payable()}) {
            const QString pdf = outDir() + (v.kind == VoucherKind::Payable ? "/voucher-yf.pdf" : "/voucher-ys.pdf");
            // With a kept folder a PDF from an earlier run could be there, and it must not stand
            // in for one that was not written.
            QFile::remove(pdf);
            QString error;
            QVERIFY2(documentVoucherToPdf(v, pdf, &error), qPrintable(error));
            checkPng(pdf);
            // The kinds differ in more than the title: the payable voucher names a supplier and
            // the receivable one a customer. The texts are searched one by one, so their order on
            // the page is not checked.
            if (v.kind == VoucherKind::Payable)
                checkTexts(pdf, {"广州市前进贸易有限公司", "应付款(进货)单", "单据编号：", "供货单位：东莞精密零件厂",
                                 "开票日期：2024-03-05", "商品类别", "计量单位", "(大写)伍佰元整", "500.00",
                                 "经办人：李四", "制单人：管理员"});
            else
                checkTexts(pdf, {"广州市前进贸易有限公司", "应收款(出货)单", "客户名称：华南五金贸易有限公司",
                                 "开票日期：2024-03-05", "经办人：张三", "不锈钢螺丝", "加急",
                                 "(大写)壹仟贰佰叁拾肆元整", "1234.00", "销货单位(盖章)：", "制单人：管理员"});
        }
    }

    // The longest capital-numeral text still fits its box (the font shrinks).
    void widestCapitals()
    {
        TestEnv env;
        DocumentVoucher v = payable();
        // The line keeps its 500.00. The words in the footer follow the total set here, not a sum
        // of the lines.
        v.totalAmount = *Money::parse("99999999.99");
        const QString pdf = outDir() + "/voucher-yf-widest.pdf";
        QFile::remove(pdf);
        QVERIFY(documentVoucherToPdf(v, pdf));
        checkPng(pdf);
        checkTexts(pdf, {"(大写)玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"});

        // beyond eight integer digits the words wrap inside their box
        v.totalAmount = Money::fromCents(std::numeric_limits<int64_t>::max());
        // Puts an overlong name into the payable sheet's name column, which at 1990 twips is
        // narrower than the receivable one, so both a cell and the amount box are under strain.
        v.lines[0].goodsName = QStringLiteral("特级不锈钢内六角圆柱头螺钉M6x20加长型出口包装");
        const QString huge = outDir() + "/voucher-yf-huge.pdf";
        QFile::remove(huge);
        QVERIFY(documentVoucherToPdf(v, huge));
        checkPng(huge);
        // The largest int64_t value in cents is 9223372036854775807, or 92233720368547758.07 yuan.
        // Its part above 亿 is 922337203, which gives the words searched for here.
        checkTexts(huge, {"玖亿贰仟贰佰叁拾叁万柒仟贰佰零叁亿", "92233720368547758.07"});
    }

    void settlementVoucher()
    {
        TestEnv env;
        appState().corpName = QStringLiteral("广州市前进贸易有限公司");
        const QString pdf = outDir() + "/voucher-jz.pdf";
        QFile::remove(pdf);
        QString error;
        QVERIFY2(settlementVoucherToPdf(settlement(), pdf, &error), qPrintable(error));
        checkPng(pdf);
        // The sheet's title has two spaces between its characters, while the extracted text is
        // expected with one. The date label is missing from the sheet's date text and is added
        // when the voucher is drawn.
        checkTexts(pdf, {"结 帐 单", "开票日期：2024-04-01", "结帐单位：华南五金贸易有限公司", "办理日期",
                         "应收款金额(出货)", "本次结帐金额", "(大写)负壹仟伍佰元整", "-1500.00",
                         "结帐办理人:：王五", "审核：", "制单人：管理员"});
    }

    void longVoucherRunsOverPages()
    {
        TestEnv env;
        DocumentVoucher v = receivable();
        // Makes 62 lines with the two of the sample. The voucher's total stays at 1234, as this
        // test looks at pages and not at sums.
        for (int i = 0; i < 60; ++i)
            v.lines << line(QStringLiteral("商品%1").arg(i + 1), "1", "1", "1.00");
        const QString pdf = outDir() + "/voucher-ys-long.pdf";
        QFile::remove(pdf);
        QVERIFY(documentVoucherToPdf(v, pdf));
        checkPng(pdf);
        // Counts the PNG files that checkPng has just written, so that call has to come first.
        const QStringList pages = QDir(QFileInfo(pdf).path()).entryList({"voucher-ys-long-*.png"});
        QVERIFY(pages.size() >= 2);
    }
};
QRX_TEST_CLASS(VoucherPdfTest)

#include "test_voucher.moc"

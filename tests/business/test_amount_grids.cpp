// Where the user books and settles, every amount shows whole with its sign, however
// long: the document line grid and its totals row (as loaded and as typed), and both
// grids of the settlement window. The windows stay on a 1024 x 768 screen; a grid
// scrolls across, the totals row with the lines.
#include "GridFit.h"
#include "GridTyping.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "business/DocumentEntryWindow.h"
#include "business/FrmJzDetail.h"
#include "test_ledger_fixture.h"
#include "widgets/SheetGrid.h"

#include <QAction>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace {

using W = DocumentEntryWindow;

// A stored goods line with its quantity, price and amount as the window loads them.
void addLine(const QString &number, bool payable, const QString &quantity, const char *price, const char *amount)
{
    dataDb().exec(QStringLiteral("INSERT INTO Qrx_YsyfPayItem (FPayId, FGoodsId, FGoodsName, FGoodsType, FGoodsAdd, "
                                 "FGoodsUnit, FGoodsCount, FGoodsPrice, %1) VALUES (?, 'G', '钢板', '类', '产地', '个', "
                                 "?, ?, ?)")
                      .arg(payable ? "FYfSum" : "FYsSum"),
                  {number, quantity, fx::cents(price), fx::cents(amount)});
}

// What keeps the line grid or its totals row from showing the quantities, prices and
// amounts whole, or the window from fitting the screen, or the totals from standing
// under their columns wherever the lines are scrolled; empty when nothing does.
QString documentMisfit(W &w)
{
    const QVector<int> numbers{W::ColQuantity, W::ColPrice, W::ColAmount};
    QString misfit = gridfit::firstCutCell(w.lineGrid(), numbers);
    if (misfit.isEmpty())
        misfit = gridfit::firstCutCell(w.totalsGrid(), numbers);
    if (!misfit.isEmpty())
        return misfit;
    for (const int col : numbers) {
        misfit = gridfit::windowMisfit(&w, w.lineGrid(), {col});
        if (!misfit.isEmpty())
            return misfit;
        const QTableView *lines = w.lineGrid()->view(), *totals = w.totalsGrid()->view();
        if (lines->columnViewportPosition(col - 1) != totals->columnViewportPosition(col - 1)
            || lines->columnWidth(col - 1) != totals->columnWidth(col - 1))
            return QStringLiteral("the total of column %1 is not under it (%2+%3 over %4+%5, scrolled %6 and %7)")
                .arg(col)
                .arg(lines->columnViewportPosition(col - 1))
                .arg(lines->columnWidth(col - 1))
                .arg(totals->columnViewportPosition(col - 1))
                .arg(totals->columnWidth(col - 1))
                .arg(lines->horizontalScrollBar()->value())
                .arg(totals->horizontalScrollBar()->value());
    }
    return QString();
}

W::Params editParams(DocKind kind, const QString &number)
{
    W::Params p;
    p.kind = kind;
    p.mode = W::Mode::Edit;
    p.number = number;
    p.corpCode = QStringLiteral("C01");
    p.corpName = QStringLiteral("甲公司");
    return p;
}

} // namespace

class AmountGridsTest : public QObject {
    Q_OBJECT
private slots:
    // A stored document's lines and their totals, of either kind.
    void documentLinesAsLoaded_data()
    {
        QTest::addColumn<bool>("payable");
        QTest::addColumn<QStringList>("amounts");
        QTest::addColumn<QString>("total");
        const QStringList seen{QStringLiteral("5000000000000"), QStringLiteral("-123456789.12")};
        QTest::newRow("出货 as seen") << false << seen << QStringLiteral("4,999,876,543,210.88");
        QTest::newRow("进货 as seen") << true << seen << QStringLiteral("4,999,876,543,210.88");
        // The largest amounts a line takes: their total is wider than any line.
        const QStringList largest{QStringLiteral("-10000000000000"), QStringLiteral("-10000000000000")};
        QTest::newRow("出货 the largest") << false << largest << QStringLiteral("-20,000,000,000,000.00");
    }
    void documentLinesAsLoaded()
    {
        QFETCH(bool, payable);
        QFETCH(QStringList, amounts);
        QFETCH(QString, total);
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        const QString number = payable ? QStringLiteral("YF00000001") : QStringLiteral("YS00000001");
        fx::addDoc({.number = number, .type = payable ? "进货" : "出货", .amount = "1"});
        for (const QString &amount : amounts) {
            const QByteArray a = amount.toUtf8();
            addLine(number, payable, QStringLiteral("-123456789012345.678"), a.constData(), a.constData());
        }
        W w(editParams(payable ? DocKind::Payable : DocKind::Receivable, number));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        QCOMPARE(w.totalsGrid()->model()->index(0, W::ColAmount - 1).data().toString(), total);
        QCOMPARE(documentMisfit(w), QString());
    }

    // Typed lines: the columns grow as the quantities and prices are typed, and a deleted
    // line leaves the rest whole.
    void documentLinesAsTyped()
    {
        TestEnv env;
        fx::addEmployee("E1", "赵一");
        fx::addCorp("C01", "甲公司", "0", "E1");
        W::Params p;
        p.corpCode = QStringLiteral("C01");
        p.corpName = QStringLiteral("甲公司");
        W w(p);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        SheetGrid *g = w.lineGrid();
        fx::typeCell(g, W::ColQuantity, 1, QStringLiteral("1"));
        fx::typeCell(g, W::ColPrice, 1, QStringLiteral("5000000000000"));
        fx::typeCell(g, W::ColQuantity, 2, QStringLiteral("-1"));
        fx::typeCell(g, W::ColPrice, 2, QStringLiteral("123456789.12"));
        QCOMPARE(g->model()->index(1, W::ColAmount - 1).data().toString(), QStringLiteral("-123,456,789.12"));
        QCOMPARE(w.totalAmount().formatGrouped(), QStringLiteral("4,999,876,543,210.88"));
        QCOMPARE(documentMisfit(w), QString());

        fx::typeCell(g, W::ColQuantity, 3, QStringLiteral("-10000000000000"));
        fx::typeCell(g, W::ColPrice, 3, QStringLiteral("1"));
        QCOMPARE(documentMisfit(w), QString());
        env.prompts().answer(PromptAnswer::Yes);
        g->FocusCell(W::ColName, 1);
        w.deleteActiveLine();
        QCOMPARE(w.totalAmount().formatGrouped(), QStringLiteral("-10,000,123,456,789.12"));
        QCOMPARE(documentMisfit(w), QString());
    }

    // The open documents' amounts and balances, and the same in the pending list once
    // they are all settled.
    void settlementGrids()
    {
        TestEnv env;
        fx::addCorp("C01", "甲公司");
        fx::addDoc({.number = "YS00000001", .amount = "5000000000000", .finishSum = "123456789.12"});
        fx::addDoc({.number = "YS00000002", .amount = "-10000000000000"});
        fx::addDoc({.number = "YF00000001", .type = "进货", .amount = "10000000000000"});
        FrmJzDetail w("C01", "甲公司");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w, kPatienceMs));
        SheetGrid *open = child<SheetGrid>(&w, "FpSpreadMain");
        SheetGrid *pending = child<SheetGrid>(&w, "FpSpreadItem");
        QCOMPARE(open->GetDataRowCount(), 3);
        QCOMPARE(open->GetText(6, 2), QStringLiteral("4999876543210.88"));
        const QVector<int> amounts{4, 5, 6};
        QCOMPARE(gridfit::firstCutCell(open, amounts), QString());
        QCOMPARE(gridfit::windowMisfit(&w, open, amounts), QString());

        env.prompts().answer(PromptAnswer::Yes); // the whole balance
        env.prompts().answer(PromptAnswer::Yes); // in cash
        child<QAction>(&w, "ToolBarJzPart")->trigger();
        QCOMPARE(pending->GetDataRowCount(), 3);
        QCOMPARE(pending->model()->index(0, 5).data().toString(), QStringLiteral("-10,000,000,000,000.00"));
        QCOMPARE(gridfit::firstCutCell(pending, amounts), QString());
        QCOMPARE(gridfit::windowMisfit(&w, pending, amounts), QString());
    }
};

QRX_TEST_CLASS(AmountGridsTest)
#include "test_amount_grids.moc"

// The document line grid typed through from its first row to its last as a user does,
// Enter after every quantity and price: each cell is committed through the grid's own
// editor without a single Qt warning, and the cell Enter moves to is wholly in view,
// above the totals row.
#include "TestMain.h"
#include "TestUtil.h"
#include "GridTyping.h"
#include "business/DocumentEntryWindow.h"
#include "test_ledger_fixture.h"
#include "widgets/SheetGrid.h"

#include <QTableView>
#include <QTest>

namespace {

using W = DocumentEntryWindow;

// Every warning Qt or the program writes while a test runs. The offscreen platform's
// own notes ("This plugin does not support ...") are about the test platform, not
// about the program, and do not count.
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg && !message.startsWith(QLatin1String("This plugin does not support")))
        g_warnings << message;
    if (g_previous)
        g_previous(type, context, message);
}

// Whether the cell is wholly on screen and above the totals row.
bool wholeAboveTotals(W &w, int col, int row)
{
    QTableView *view = w.lineGrid()->view();
    const QRect cell = view->visualRect(w.lineGrid()->model()->index(row - 1, col - 1));
    if (cell.top() < 0 || cell.bottom() >= view->viewport()->height())
        return false;
    const int bottom = view->viewport()->mapTo(&w, cell.bottomLeft()).y();
    return bottom < w.totalsGrid()->mapTo(&w, QPoint(0, 0)).y();
}

} // namespace

class LineGridTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        g_warnings.clear();
        g_previous = qInstallMessageHandler(recordWarnings);
    }
    void cleanup()
    {
        qInstallMessageHandler(g_previous);
        g_previous = nullptr;
    }

    void typedThroughWithoutWarnings()
    {
        TestEnv env;
        fx::addEmployee("E1", "赵一");
        fx::addCorp("C01", "甲公司", "0", "E1");
        W::Params p;
        p.corpCode = QStringLiteral("C01");
        p.corpName = QStringLiteral("甲公司");
        p.defaultEmployeeCode = QStringLiteral("E1");
        W w(p);
        int pick = 0;
        w.setGoodsPicker([&](QWidget *) {
            ++pick;
            return std::optional<GoodsPick>(GoodsPick{QStringLiteral("G%1").arg(pick), QStringLiteral("商品%1").arg(pick),
                                                      QStringLiteral("五金"), QStringLiteral("上海"), QStringLiteral("个")});
        });
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w, kPatienceMs));
        SheetGrid *g = w.lineGrid();
        for (int row = 1; row <= W::kLineRows; ++row) {
            // Enter on the goods name picks; quantity and price are typed into the cell's
            // editor, each ended with Enter.
            QCOMPARE(g->GetCurrentRow(), row);
            QCOMPARE(g->GetCurrentCol(), int(W::ColName));
            QVERIFY2(wholeAboveTotals(w, W::ColName, row), qPrintable(QStringLiteral("row %1").arg(row)));
            QTest::keyClick(g->view(), Qt::Key_Return);
            g->FocusCell(W::ColQuantity, row);
            fx::typeCell(g, W::ColQuantity, row, QString::number(row));
            QCOMPARE(g->GetCurrentCol(), int(W::ColPrice));
            QCOMPARE(g->GetCurrentRow(), row);
            fx::typeCell(g, W::ColPrice, row, QStringLiteral("1.5"));
            QCOMPARE(g->GetText(W::ColAmount, row), Money::fromCents(150 * row).format());
            // On to the next row's goods name; the last row stays where it is.
            const int next = qMin(row + 1, int(W::kLineRows));
            QCOMPARE(g->GetCurrentRow(), next);
            QVERIFY2(wholeAboveTotals(w, g->GetCurrentCol(), next), qPrintable(QStringLiteral("after row %1").arg(row)));
        }
        QCOMPARE(pick, W::kLineRows);
        QCOMPARE(w.totalAmount(), Money::fromCents(150 * 210));
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(u'\n')));
    }
};

QRX_TEST_CLASS(LineGridTest)
#include "test_line_grid.moc"

// The grid showing a report (SheetGrid::SetReport), as the report windows and the
// grid printing use it.
#include "PrintTestUtil.h"
#include "TestMain.h"
#include "TestUtil.h"
#include "core/ReportSpans.h"
#include "spreadsheet/Xls.h"
#include "widgets/ReportModel.h"

#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A report of many rows built on demand; it records which rows were asked for.
class CountingSource : public ReportSource {
public:
    explicit CountingSource(int rows) : m_rows(rows)
    {
        m_layout.columns = {{8}, {12}, {12}};
        m_layout.headingRows = {{{"编号"}, {"名称"}, {"金额"}}};
    }
    const ReportLayout &layout() const override { return m_layout; }
    int rowCount() const override { return m_rows; }
    // Each call overwrites and returns the same m_row, so a returned reference holds its values
    // only until the next call. Index 0 gives 1, "行1" and 0.00; index 12345 gives 12346, "行12346"
    // and 123.45.
    const ReportRow &row(int index) const override
    {
        ++asked;
        highest = qMax(highest, index);
        m_row.cells = {ReportCell::ofInteger(index + 1), ReportCell::ofText(QStringLiteral("行%1").arg(index + 1)),
                       ReportCell::ofMoney(Money::fromCents(index))};
        return m_row;
    }
    mutable int asked = 0;
    // -1 means that no row has been asked for yet, so a first request for row 0 still raises it.
    mutable int highest = -1;

private:
    ReportLayout m_layout;
    int m_rows;
    mutable ReportRow m_row;
};

} // namespace

// Most tests build a SheetGrid of their own and check it from two sides: through its own methods,
// which take column before row and count from 1, and through the view and its model, which take
// row before column and count from 0. GetText(6, 1) and index(0, 5) thus mean the same cell. The
// last two tests need no grid and call the heading placement and the merge index directly.
class ReportGridTest : public QObject {
    Q_OBJECT
private slots:
    void showsTheReport()
    {
        SheetGrid grid;
        grid.resize(900, 500);
        grid.SetReport(printtest::agingLikeReport(3, 4)); // 3 x (4 documents + subtotal)
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid, kPatienceMs));
        QVERIFY(grid.IsShowingReport());
        QCOMPARE(grid.GetRowCount(), 15);
        QCOMPARE(grid.GetDataRowCount(), 15);
        QCOMPARE(grid.GetColumnCount(), 10);
        QCOMPARE(grid.GetText(2, 1), QStringLiteral("客户1号"));
        QCOMPARE(grid.GetText(6, 1), QStringLiteral("1,234.56"));
        QCOMPARE(grid.GetText(5, 1), QStringLiteral("2024-01-01"));
        // Row 5 is the first block's subtotal, after its 4 documents.
        QCOMPARE(grid.GetText(1, 5), QStringLiteral("共4条单据"));
        QCOMPARE(grid.GetHeaderText(1), QStringLiteral("单位编号"));
        QCOMPARE(grid.GetHeaderText(6), QStringLiteral("合计")); // spans both heading rows
        // RowTexts takes a row counted from 1 but gives a list counted from 0, so value(5) is
        // column 6. The sum fits amounts rising by 1.00: 1,234.56 + 1,235.56 + 1,236.56 + 1,237.56
        // = 4,944.24.
        QCOMPARE(grid.RowTexts(5).value(5), QStringLiteral("4,944.24"));

        // two heading rows above the rows, painted by the grid's own header
        auto *header = qobject_cast<ReportHeaderView *>(grid.view()->horizontalHeader());
        // The cast gives null for a header of another class; QVERIFY then leaves the test before
        // the pointer is used.
        QVERIFY(header);
        QCOMPARE(header->headingRows(), 2);
        QVERIFY(header->height() >= 2 * grid.fontMetrics().height());

        // the partner's code and name merged over its documents
        QCOMPARE(grid.view()->rowSpan(0, 0), 4);
        QCOMPARE(grid.view()->rowSpan(0, 1), 4);
        // The second block starts at row 5, after 4 documents and a subtotal; the subtotal in row
        // 4 stays out of the merge.
        QCOMPARE(grid.view()->rowSpan(5, 1), 4);
        QCOMPARE(grid.view()->rowSpan(4, 1), 1);

        // formats come from the cells
        const QAbstractItemModel *m = grid.view()->model();
        QVERIFY(m->index(0, 1).data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(m->index(0, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0x43, 0x7A));
        QCOMPARE(m->index(0, 5).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 192));
        // The role's value may carry vertical flags too; the mask keeps just the horizontal part
        // for the comparison.
        QCOMPARE(m->index(0, 5).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
        QCOMPARE(m->index(4, 1).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignRight));
        QCOMPARE(m->index(4, 0).data(Qt::TextAlignmentRole).toInt() & Qt::AlignHorizontal_Mask, int(Qt::AlignLeft));
        // Row 3 is the last document of the first block, so the line separates the documents from
        // their subtotal.
        QCOMPARE(m->index(3, 7).data(ReportModel::LineBelowRole).value<QColor>(), QColor(255, 0, 0));
        QVERIFY(!m->index(2, 7).data(ReportModel::LineBelowRole).isValid());
        QVERIFY(!m->index(3, 4).data(ReportModel::LineBelowRole).isValid()); // left of the line
        QVERIFY(m->index(3, 9).data(ReportModel::LineBelowRole).isValid());
        QVERIFY(!(m->flags(m->index(0, 0)) & Qt::ItemIsEditable));
        // widths in characters
        QVERIFY(grid.view()->columnWidth(1) > grid.view()->columnWidth(0));
    }

    void hiddenColumnsAndBackToText()
    {
        auto report = printtest::agingLikeReport(1, 2);
        // Layout columns count from 0, so columns[3] is the grid's column 4. It is hidden before
        // the grid is given the report.
        report->layoutData.columns[3].hidden = true;
        SheetGrid grid;
        grid.SetColumnCount(2);
        grid.SetText(1, 1, QStringLiteral("文字"));
        grid.SetReport(report);
        QVERIFY(grid.IsColumnHidden(4));
        QVERIFY(!grid.IsColumnHidden(3));
        // the text cells are kept and come back
        grid.SetReport(nullptr);
        QVERIFY(!grid.IsShowingReport());
        QCOMPARE(grid.GetColumnCount(), 2);
        QCOMPARE(grid.GetText(1, 1), QStringLiteral("文字"));
        QCOMPARE(grid.GetDataRowCount(), 1);
        // Row 3 lies beyond the single row of text, so the grid has to grow; the model finds the
        // text at row 2, column 1.
        grid.SetText(2, 3, QStringLiteral("x"));
        QCOMPARE(grid.view()->model()->index(2, 1).data().toString(), QStringLiteral("x"));
        // the current-row signal follows the model shown
        int rowSignals = 0;
        connect(&grid, &SheetGrid::rowChanged, this, [&] { ++rowSignals; });
        grid.FocusCell(1, 2);
        QCOMPARE(grid.GetCurrentRow(), 2);
        // Exactly one signal for one move: 0 would mean the connection was lost when the models
        // were swapped, 2 that the move was reported twice.
        QCOMPARE(rowSignals, 1);
    }

    // 300,000 rows open without reading more than the rows on screen.
    void largeReportReadsOnlyVisibleRows()
    {
        // The test keeps its own shared pointer so that it can read the counters while the grid
        // shows the source.
        auto source = std::make_shared<CountingSource>(300000);
        SheetGrid grid;
        grid.resize(600, 400);
        grid.SetReport(source);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid, kPatienceMs));
        QCOMPARE(grid.GetRowCount(), 300000);
        // Reading all rows would raise this to 299999. The limit of 100 leaves room for differing
        // row heights in a window 400 pixels high.
        QVERIFY2(source->highest < 100, qPrintable(QString::number(source->highest)));
        grid.view()->scrollToBottom();
        QCoreApplication::processEvents();
        // repaint() paints at once, whereas update() would only queue it, so the bottom rows have
        // been read before the check below.
        grid.view()->viewport()->repaint();
        QVERIFY(source->highest >= 299990);
    }

    void exportWritesMoneyAsNumbers()
    {
        QTemporaryDir dir;
        SheetGrid grid;
        grid.SetReport(printtest::agingLikeReport(2, 2));
        const QString file = dir.path() + QStringLiteral("/report.xls");
        QString error;
        QVERIFY2(grid.ExportToSheetFile(file, QStringLiteral("Sheet 1"), &error), qPrintable(error));
        const auto sheet = xls::readFirstSheet(file, &error);
        QVERIFY2(sheet, qPrintable(error));
        // Two heading rows, then 2 x (2 documents + subtotal) = 6 rows.
        QCOMPARE(sheet->rows.size(), 2 + 6);
        QCOMPARE(sheet->rows[0].value(0).text, QStringLiteral("往来单位信息"));
        QCOMPARE(sheet->rows[0].value(2).text, QStringLiteral("帐龄单据信息"));
        // The heading spanning both rows is written in the upper one, at its first column.
        QCOMPARE(sheet->rows[0].value(5).text, QStringLiteral("合计"));
        QCOMPARE(sheet->rows[1].value(0).text, QStringLiteral("单位编号"));
        QCOMPARE(sheet->rows[1].value(9).text, QStringLiteral("90天以上"));
        const xls::Cell amount = sheet->rows[2].value(5);
        QVERIFY(amount.isNumber);
        QCOMPARE(amount.number, 1234.56);
        QVERIFY(sheet->rows[4].value(5).isNumber); // the subtotal
        // Sheet row 4 follows two heading rows and two documents: 1,234.56 + 1,235.56 = 2,470.12.
        QCOMPARE(sheet->rows[4].value(5).number, 2470.12);
        QCOMPARE(sheet->rows[2].value(4).text, QStringLiteral("2024-01-01"));
        // Dates are exported as text, in contrast to the money.
        QVERIFY(!sheet->rows[2].value(4).isNumber);
    }

    void headingPlacement()
    {
        ReportLayout l;
        l.columns.resize(5);
        // The numbers after a text are its column span, then its row span; the texts built below
        // give rows first. "B" takes column 2 in both rows, so the second row skips it: "a1" and
        // "a2" go to columns 0 and 1, "c1" and "c2" to 3 and 4.
        l.headingRows = {{{"A", 2, 1}, {"B", 1, 2}, {"C", 5, 1}}, {{"a1"}, {"a2"}, {"c1"}, {"c2"}, {"x"}}};
        const QVector<HeadingCell> cells = placeHeadings(l);
        QStringList placed;
        for (const HeadingCell &h : cells)
            placed << QStringLiteral("%1@%2,%3 %4x%5").arg(h.text).arg(h.row).arg(h.col).arg(h.rowSpan).arg(h.colSpan);
        // "C" is cut at the last column; "x" finds no column left
        QCOMPARE(placed, (QStringList{"A@0,0 1x2", "B@0,2 2x1", "C@0,3 1x2", "a1@1,0 1x1", "a2@1,1 1x1",
                                      "c1@1,3 1x1", "c2@1,4 1x1"}));
        // Nothing starts in the second row at column 2, so the text comes from "B", which reaches
        // down from the first.
        QCOMPARE(bottomHeadingText(cells, 2, 2), QStringLiteral("B"));
        QCOMPARE(bottomHeadingText(cells, 2, 4), QStringLiteral("c2"));
    }

    void mergeIndexReadsOnlyAsFarAsAsked()
    {
        auto report = printtest::agingLikeReport(4, 3); // blocks of 3 documents and a subtotal
        // The index is given a bare pointer, so the report must outlive it; here it is declared
        // first and destroyed last.
        ReportMergeIndex index(report.get());
        // Two merges for one block: the partner's code and its name.
        QCOMPARE(index.newMerges(0, 2).size(), 2);
        QCOMPARE(index.scannedRows(), 3);
        // rows 5..6 lie in the second block, which starts at row 4
        const QVector<ReportMerge> m = index.overlapping(5, 6);
        QCOMPARE(m.size(), 2);
        QCOMPARE(m[0].row, 4);
        // The merge is given whole, rows 4 to 6, although the range asked for begins at row 5.
        QCOMPARE(m[0].rowSpan, 3);
        // Rows 0 to 6 make 7: reading goes on to the last row asked for and stops before the
        // subtotal in row 7.
        QCOMPARE(index.scannedRows(), 7);
        QVERIFY(index.overlapping(7, 7).isEmpty()); // a subtotal row
    }
};
QRX_TEST_CLASS(ReportGridTest)

#include "test_report_grid.moc"

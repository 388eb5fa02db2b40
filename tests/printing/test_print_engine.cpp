// The pure parts of the grid printing: the page-header language, the pagination,
// the texts of the cells, the print ranges, the zoom presets and the page boxes of
// the print dialog.
#include "PrintTestUtil.h"
#include "TestMain.h"
#include "printing/FrmSharePrintDlg.h"
#include "printing/PageHeader.h"
#include "printing/PreviewPane.h"
#include "printing/PreviewZoom.h"
#include "printing/PrintData.h"
#include "printing/PrintJob.h"
#include "widgets/SheetGrid.h"

#include <QTableView>

#include <QTest>
#include <algorithm>
#include <functional>
#include <limits>

Q_DECLARE_METATYPE(PrintRange)

namespace {

using Kind = HeaderRun::Kind;

// The runs of one part of a header line as "text[size,font,b]" items; fields as {p}, {pc}, {date}, {time}.
QString describe(const QVector<HeaderRun> &runs)
{
    QStringList out;
    for (const HeaderRun &r : runs) {
        QString what;
        switch (r.kind) {
        case Kind::Text: what = r.text; break;
        case Kind::Page: what = QStringLiteral("{p}"); break;
        case Kind::PageCount: what = QStringLiteral("{pc}"); break;
        case Kind::Date: what = QStringLiteral("{date}"); break;
        case Kind::Time: what = QStringLiteral("{time}"); break;
        }
        out << QStringLiteral("%1[%2,%3%4]").arg(what).arg(r.fontSize).arg(r.fontName, r.bold ? ",b" : "");
    }
    return out.join(u' ');
}

// A header as "line: left | centre | right" lines.
QStringList describe(const PageHeader &h)
{
    QStringList lines;
    for (const HeaderLine &l : h.lines)
        lines << describe(l.parts[0]) + " | " + describe(l.parts[1]) + " | " + describe(l.parts[2]);
    return lines;
}

// A text grid of cols columns of widthTwips and rows rows ("r,c" texts).
std::shared_ptr<const PrintData> grid(int cols, double widthTwips, int rows, int emptyRowsBelow = 0,
                                      double rowHeight = 400)
{
    QVector<TextPrintColumn> columns;
    for (int c = 0; c < cols; ++c)
        columns.append({QStringLiteral("列%1").arg(c + 1), widthTwips, Qt::AlignLeft, false});
    QVector<QStringList> data;
    for (int r = 0; r < rows; ++r) {
        QStringList row;
        for (int c = 0; c < cols; ++c)
            row << QStringLiteral("%1,%2").arg(r + 1).arg(c + 1);
        data << row;
    }
    for (int r = 0; r < emptyRowsBelow; ++r)
        data << QStringList();
    QFont small;
    small.setPointSize(8); // its line fits the rows of 400 twips
    return textPrintData(columns, data, small, rowHeight);
}

PageSetup paper(double w, double h, double margin, PrintOrientation o = PrintOrientation::Portrait)
{
    PageSetup s;
    s.paper = QSizeF(w, h);
    s.marginLeft = s.marginRight = s.marginTop = s.marginBottom = margin;
    s.orientation = o;
    return s;
}

PrintOptions noRowNumbers()
{
    PrintOptions o;
    o.rowHeaders = false;
    return o;
}

} // namespace

class HeaderParserTest : public QObject {
    Q_OBJECT
private slots:
    void previewHeader()
    {
        const PageHeader h = PageHeader::parse(::previewHeader(QStringLiteral("往来单位报表"), QStringLiteral("张三")));
        QCOMPARE(describe(h), (QStringList{
                                  " | 往来单位报表[24,华文新魏,b] | ",
                                  "制单人：张三[10,宋体] | 打印时间:[10,宋体] {date}[10,宋体]    [10,宋体] "
                                  "{time}[10,宋体] | ",
                              }));
    }

    void deliveryNoteHeader()
    {
        const PageHeader h = PageHeader::parse(::deliveryNoteHeader(QStringLiteral("华南/五金"), QStringLiteral("YS00000001")));
        QCOMPARE(h.lines.size(), 3);
        QCOMPARE(describe(h.lines[0].parts[1]), QStringLiteral("出货单[24,华文新魏,b]"));
        QCOMPARE(describe(h.lines[1].parts[0]), QStringLiteral("客户:华南/五金[10,宋体]"));
        QCOMPARE(describe(h.lines[1].parts[1]), QStringLiteral("单据编号:YS00000001[10,宋体]"));
        QCOMPARE(describe(h.lines[2].parts[1]),
                 QStringLiteral("Page   [10,宋体] {p}[10,宋体]    Of   [10,宋体] {pc}[10,宋体]"));
        QCOMPARE(describe(h.lines[2].parts[2]), QStringLiteral("经手人:___________________[10,宋体]"));
    }

    void parse_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("text goes left") << "abc" << QStringList{"abc[10,宋体] |  | "};
        QTest::newRow("three parts") << "/la/cb/rc" << QStringList{"a[10,宋体] | b[10,宋体] | c[10,宋体]"};
        QTest::newRow("a part twice appends") << "/ca/lb/cc" << QStringList{"b[10,宋体] | ac[10,宋体] | "};
        QTest::newRow("page fields") << "/p/pc" << QStringList{"{p}[10,宋体] {pc}[10,宋体] |  | "};
        QTest::newRow("double slash is a slash") << "a//n" << QStringList{"a/n[10,宋体] |  | "};
        QTest::newRow("unknown code is text") << "/x/q" << QStringList{"/x/q[10,宋体] |  | "};
        QTest::newRow("size without quotes is text") << "/fz9" << QStringList{"/fz9[10,宋体] |  | "};
        QTest::newRow("size that is no number is dropped") << "/fz\"big\"a" << QStringList{"a[10,宋体] |  | "};
        QTest::newRow("font holds over lines, bold ends with its line")
            << "/fz\"12\"/fn\"黑体\"/fb1a/nb" << QStringList{"a[12,黑体,b] |  | ", "b[12,黑体] |  | "};
        QTest::newRow("bold off") << "/fb1a/fb0b" << QStringList{"a[10,宋体,b] b[10,宋体] |  | "};
        QTest::newRow("empty lines") << "/n/n" << QStringList{" |  | ", " |  | ", " |  | "};
        QTest::newRow("trailing slash") << "a/" << QStringList{"a/[10,宋体] |  | "};
    }
    void parse()
    {
        QFETCH(QString, header);
        QFETCH(QStringList, lines);
        QCOMPARE(describe(PageHeader::parse(header)), lines);
    }

    // Text from data can never be read as codes.
    void literalsStayText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("codes") << "王/n/fz\"72\"/fb1/p";
        QTest::newRow("slashes") << "//a/";
        QTest::newRow("quote") << "a\"b";
        QTest::newRow("plain") << "管理员";
    }
    void literalsStayText()
    {
        QFETCH(QString, name);
        const PageHeader h = PageHeader::parse(::previewHeader(QStringLiteral("T"), name));
        QCOMPARE(h.lines.size(), 2);
        QCOMPARE(h.lines[1].parts[0].size(), 1);
        const HeaderRun &run = h.lines[1].parts[0][0];
        QCOMPARE(run.text, QStringLiteral("制单人：") + name);
        QCOMPARE(run.fontSize, 10.0);
        QVERIFY(!run.bold);
        QCOMPARE(describe(h.lines[1].parts[1]).left(5), QStringLiteral("打印时间:"));
    }

    void runTexts()
    {
        const HeaderContext c{3, 7, QStringLiteral("2024-03-05"), QStringLiteral("09:08:07")};
        const PageHeader h = PageHeader::parse(QStringLiteral("/p/pc/date/time"));
        QStringList texts;
        for (const HeaderRun &r : h.lines[0].parts[0])
            texts << runText(r, c);
        QCOMPARE(texts, (QStringList{"3", "7", "2024-03-05", "09:08:07"}));
    }
};
QRX_TEST_CLASS(HeaderParserTest)

class PaginationTest : public QObject {
    Q_OBJECT
private slots:
    // Paper 12000 x 16000 twips; rows of 400 twips under one heading row of 400.
    void pageCounts_data()
    {
        QTest::addColumn<int>("cols");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("rows");
        QTest::addColumn<double>("margin");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("headings");
        QTest::addColumn<int>("rowsPerPage");
        QTest::addColumn<int>("bands");
        QTest::addColumn<int>("pages");
        // content 10000 x 14000: (14000 - 400) / 400 = 34 rows a page
        QTest::newRow("portrait") << 5 << 2000.0 << 100 << 1000.0 << false << true << 34 << 1 << 3;
        QTest::newRow("exactly full pages") << 5 << 2000.0 << 68 << 1000.0 << false << true << 34 << 1 << 2;
        QTest::newRow("one row more") << 5 << 2000.0 << 69 << 1000.0 << false << true << 34 << 1 << 3;
        // content 14000 x 10000: 24 rows a page, 7 columns across
        QTest::newRow("landscape") << 5 << 2000.0 << 100 << 1000.0 << true << true << 24 << 1 << 5;
        QTest::newRow("landscape, wide") << 8 << 2000.0 << 100 << 1000.0 << true << true << 24 << 2 << 10;
        // 8 columns of 2000 in 10000: two bands of 5 and 3
        QTest::newRow("two bands") << 8 << 2000.0 << 100 << 1000.0 << false << true << 34 << 2 << 6;
        QTest::newRow("without headings") << 5 << 2000.0 << 70 << 1000.0 << false << false << 35 << 1 << 2;
        QTest::newRow("wider margins") << 5 << 1600.0 << 100 << 2000.0 << false << true << 29 << 1 << 4;
        QTest::newRow("no rows") << 5 << 2000.0 << 0 << 1000.0 << false << true << 34 << 1 << 1;
        QTest::newRow("a column wider than the page") << 2 << 30000.0 << 10 << 1000.0 << false << true << 34 << 2 << 2;
        // margins beyond the paper shrink to leave 1440: 1 column a band, (1440 - 400) / 400 = 2 rows a page
        QTest::newRow("margins beyond the paper") << 3 << 2000.0 << 10 << 99999.0 << false << true << 2 << 3 << 15;
        QTest::newRow("negative margins count as 0") << 5 << 2000.0 << 100 << -500.0 << false << true << 39 << 1 << 3;
    }
    void pageCounts()
    {
        QFETCH(int, cols);
        QFETCH(double, width);
        QFETCH(int, rows);
        QFETCH(double, margin);
        QFETCH(bool, landscape);
        QFETCH(bool, headings);
        QFETCH(int, rowsPerPage);
        QFETCH(int, bands);
        QFETCH(int, pages);
        PrintOptions o = noRowNumbers();
        o.columnHeaders = headings;
        const PrintJob job(grid(cols, width, rows), PageHeader(),
                           paper(12000, 16000, margin, landscape ? PrintOrientation::Landscape : PrintOrientation::Portrait),
                           o);
        QCOMPARE(job.rowsPerPage(), rowsPerPage);
        QCOMPARE(job.columnBandCount(), bands);
        QCOMPARE(job.pageCount(), pages);
        QCOMPARE(job.pageSize(), landscape ? QSizeF(16000, 12000) : QSizeF(12000, 16000));
        QVERIFY(job.contentRect().width() >= 1440 - 1e-6);
        QVERIFY(job.contentRect().left() >= 0);
    }

    // Pages go down the rows first, then across; every page of a band has its columns.
    void pagesGoDownThenAcross()
    {
        const PrintJob job(grid(8, 2000, 100), PageHeader(), paper(12000, 16000, 1000), noRowNumbers());
        QCOMPARE(job.pageCount(), 6);
        const int expected[6][3] = {{0, 33, 0}, {34, 67, 0}, {68, 99, 0}, {0, 33, 5}, {34, 67, 5}, {68, 99, 5}};
        for (int p = 1; p <= 6; ++p) {
            const auto cells = job.pageCells(p);
            QCOMPARE(cells.firstRow, expected[p - 1][0]);
            QCOMPARE(cells.lastRow, expected[p - 1][1]);
            QCOMPARE(cells.columns.first(), expected[p - 1][2]);
            QCOMPARE(cells.columns.size(), p <= 3 ? 5 : 3);
        }
    }

    void headerTakesRoom()
    {
        const PageHeader header = PageHeader::parse(previewHeader(QStringLiteral("往来单位报表"), QStringLiteral("管理员")));
        const PrintJob without(grid(5, 2000, 300), PageHeader(), paper(12000, 16000, 1000), noRowNumbers());
        const PrintJob with(grid(5, 2000, 300), header, paper(12000, 16000, 1000), noRowNumbers());
        // a 24-point and a 10-point line and the gap below them
        QVERIFY(with.headerHeight() > 24 * 20 + 10 * 20);
        QCOMPARE(with.rowsPerPage(), int((14000 - with.headerHeight() - 400) / 400));
        QVERIFY(with.pageCount() > without.pageCount());
    }

    void dataOnlyAndHiddenColumns()
    {
        const auto data = grid(5, 2000, 40, 60);
        PrintOptions o = noRowNumbers();
        QCOMPARE(PrintJob(data, PageHeader(), paper(12000, 16000, 1000), o).rowCount(), 40);
        o.dataOnly = false;
        QCOMPARE(PrintJob(data, PageHeader(), paper(12000, 16000, 1000), o).rowCount(), 100);

        QVector<TextPrintColumn> columns{{"a", 6000}, {"b", 6000, Qt::AlignLeft, true}, {"c", 4000}};
        const PrintJob job(textPrintData(columns, {{"1", "2", "3"}}), PageHeader(), paper(12000, 16000, 1000),
                           noRowNumbers());
        QCOMPARE(job.pageCells(1).columns, (QVector<int>{0, 2}));
        QCOMPARE(job.pageCount(), 1);
    }

    // Fitted to the page width, a table wider than the page is scaled down to one band
    // of columns; a table that fits keeps its size.
    void fitToPageWidth()
    {
        QVector<TextPrintColumn> columns{{"a", 3000}, {"b", 12000}, {"c", 3000}};
        const auto data = textPrintData(columns, {{"1", "2", "3"}});
        PageSetup setup = paper(12000, 16000, 1000);
        QVERIFY(PrintJob(data, PageHeader(), setup, PrintOptions()).columnBandCount() > 1);
        setup.fitToPageWidth = true;
        const PrintJob fitted(data, PageHeader(), setup, PrintOptions());
        QCOMPARE(fitted.columnBandCount(), 1);
        QCOMPARE(fitted.pageCount(), 1);
        QVERIFY(fitted.tableScale() < 1);
        QVERIFY(fitted.tableScale() > 0.5);
        const PrintJob narrow(textPrintData({{"a", 3000}}, {{"1"}}), PageHeader(), setup, PrintOptions());
        QCOMPARE(narrow.tableScale(), 1.0);
    }

    // Money prints as the grid shows it, with thousands separators.
    void moneyAsShown()
    {
        SheetGrid g;
        g.SetColumnCount(2);
        g.SetCellType(2, CellType::Money);
        g.SetRows({{QStringLiteral("甲"), QStringLiteral("5000")}, {QStringLiteral("乙"), QStringLiteral("1234567.5")}});
        const auto data = gridPrintData(g);
        for (int r = 0; r < 2; ++r)
            QCOMPARE(data->cell(r, 1).text, g.view()->model()->index(r, 1).data().toString());
        QCOMPARE(data->cell(0, 1).text, QStringLiteral("5,000.00"));
    }

    // The row numbers take their room at the left of every page.
    void rowNumbersTakeRoom()
    {
        PrintOptions o;
        const PrintJob with(grid(5, 2000, 10), PageHeader(), paper(12000, 16000, 1000), o);
        QCOMPARE(with.columnBandCount(), 2);
        QCOMPARE(with.pageCells(1).columns.size(), 4);
    }
};
QRX_TEST_CLASS(PaginationTest)

// A number is printed whole in a cell too narrow for it, a text shortened with "…".
// Two guards keep a number whole: the column widens to the widest number it knows of,
// and a number it does not know of prints in a smaller font. Each has a test of its own.
namespace {

// A name too long for its column, the lowest amount and a bold amount, each in a column
// of 600 twips, painted; with widestKnown the report notes its columns' widest numbers.
struct NarrowReport {
    QString name = QStringLiteral("上海浦东新区国际贸易有限公司");
    QStringList numbers{QStringLiteral("-92,233,720,368,547,758.08"), QStringLiteral("-123,456,789.12")};
    QVector<printtest::PaintedText> painted;
    int normalSize = 0; // the cells' font size, as the headings print
    explicit NarrowReport(bool widestKnown)
    {
        auto report = std::make_shared<ReportTable>();
        report->layoutData.columns = {{4}, {4}, {4}};
        report->layoutData.headingRows = {{{"名称"}, {"金额"}, {"合计"}}};
        ReportRow row;
        row.cells << ReportCell::ofText(name) << ReportCell::ofMoney(Money::fromCents(std::numeric_limits<qint64>::min()))
                  << ReportCell::ofMoney(Money::fromCents(-12345678912));
        row.cells[2].bold = true;
        report->rows << row;
        if (widestKnown)
            report->widenNumberColumns();
        const PrintJob job(reportPrintData(report, {600, 600, 600}), PageHeader(), paper(12000, 16000, 1000),
                           PrintOptions());
        painted = printtest::paintedTexts(job);
        for (const printtest::PaintedText &t : painted)
            if (t.text == QStringLiteral("名称"))
                normalSize = t.fontSize;
    }
    // The first number painted otherwise than whole in a size that the test wants; empty when none.
    QString numberFault(const std::function<bool(int size)> &sizeWanted) const
    {
        const QString cut = printtest::firstCutText(painted);
        if (!cut.isEmpty())
            return cut;
        for (const QString &n : numbers) {
            const auto it = std::find_if(painted.cbegin(), painted.cend(),
                                         [&](const printtest::PaintedText &t) { return t.text == n; });
            if (it == painted.cend())
                return n + QStringLiteral(" is not painted whole");
            if (!sizeWanted(it->fontSize))
                return QStringLiteral("%1 is painted at %2 (the cells' size %3)").arg(n).arg(it->fontSize).arg(normalSize);
        }
        return QString();
    }
};

} // namespace

class CellTextTest : public QObject {
    Q_OBJECT
private slots:
    // The printout makes a column as wide as the widest number it knows of: the numbers
    // print in the cells' own size.
    void numberColumnWidensToItsWidestNumber()
    {
        const NarrowReport r(true);
        QVERIFY(r.normalSize > 0);
        const QString fault = r.numberFault([&](int size) { return size == r.normalSize; });
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }
    // A number wider than its column that the printout did not know of prints whole in
    // a smaller font; a text too long ends in "…".
    void numberTooWideForItsColumnPrintsSmaller()
    {
        const NarrowReport r(false);
        QVERIFY(r.normalSize > 0);
        const QString fault = r.numberFault([&](int size) { return size < r.normalSize; });
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
        QVERIFY(!printtest::paintedWhole(r.painted, r.name));
        QVERIFY(printtest::paintedWholeOrShortened(r.painted, r.name));
    }
};
QRX_TEST_CLASS(CellTextTest)

class RangeAndZoomTest : public QObject {
    Q_OBJECT
private slots:
    void pagesToPrint_data()
    {
        QTest::addColumn<PrintRange>("range");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("count");
        QTest::addColumn<QVector<int>>("pages");
        QTest::newRow("all") << PrintRange::All << 3 << 4 << 2 << 5 << QVector<int>{1, 2, 3, 4, 5};
        QTest::newRow("selection prints all") << PrintRange::Selection << 1 << 1 << 1 << 2 << QVector<int>{1, 2};
        QTest::newRow("current page") << PrintRange::CurrentPage << 1 << 1 << 4 << 5 << QVector<int>{4};
        QTest::newRow("current page beyond the end") << PrintRange::CurrentPage << 1 << 1 << 9 << 5 << QVector<int>{5};
        QTest::newRow("span") << PrintRange::Pages << 2 << 3 << 1 << 5 << QVector<int>{2, 3};
        QTest::newRow("reversed span") << PrintRange::Pages << 4 << 2 << 1 << 5 << QVector<int>{2, 3, 4};
        QTest::newRow("span past the end") << PrintRange::Pages << 4 << 99 << 1 << 5 << QVector<int>{4, 5};
        QTest::newRow("span before the start") << PrintRange::Pages << -3 << 1 << 1 << 5 << QVector<int>{1};
        QTest::newRow("span outside") << PrintRange::Pages << 7 << 9 << 1 << 5 << QVector<int>{};
        QTest::newRow("largest numbers") << PrintRange::Pages << 32767 << -32768 << 1 << 3 << QVector<int>{1, 2, 3};
        QTest::newRow("no pages") << PrintRange::All << 1 << 1 << 1 << 0 << QVector<int>{};
    }
    void pagesToPrint()
    {
        QFETCH(PrintRange, range);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, current);
        QFETCH(int, count);
        QFETCH(QVector<int>, pages);
        QCOMPARE(::pagesToPrint(range, from, to, current, count), pages);
    }

    void pageNumberOf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("page");
        QTest::newRow("digits") << "12" << 12;
        QTest::newRow("blanks") << " 7 " << 7;
        QTest::newRow("half to even down") << "2.5" << 2;
        QTest::newRow("half to even up") << "3.5" << 4;
        QTest::newRow("fraction") << "2.6" << 3;
        QTest::newRow("letters") << "abc" << 1;
        QTest::newRow("empty") << "" << 1;
        QTest::newRow("too large") << "40000" << 32767;
        QTest::newRow("too small") << "-40000" << -32768;
    }
    void pageNumberOf()
    {
        QFETCH(QString, text);
        QFETCH(int, page);
        QCOMPARE(::pageNumberOf(text), page);
    }

    void zoomPresetTable()
    {
        QCOMPARE(zoomCaptions(), (QStringList{"200%", "150%", "100%", "75%", "50%", "25%", "10%", "Page Width",
                                              "Page Height", "Whole Page", "Two Pages", "Three Pages", "Four Pages",
                                              "Six Pages"}));
        const int percentages[] = {200, 150, 100, 75, 50, 25, 10};
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(zoomPresets()[i].viewType, int(PreviewPane::Percentage));
            QCOMPARE(zoomPresets()[i].percentage, percentages[i]);
        }
        QCOMPARE(zoomPresets()[7].viewType, 3);
        QCOMPARE(zoomPresets()[8].viewType, 4);
        QCOMPARE(zoomPresets()[9].viewType, 0);
        const int across[] = {2, 3, 2, 3}, down[] = {1, 1, 2, 2};
        for (int i = 10; i < 14; ++i) {
            QCOMPARE(zoomPresets()[i].viewType, 5);
            QCOMPARE(zoomPresets()[i].multiH, across[i - 10]);
            QCOMPARE(zoomPresets()[i].multiV, down[i - 10]);
            QCOMPARE(zoomPresets()[i].percentage, -1);
        }
    }

    // A preset touches only its own settings; the others keep what an earlier one left.
    void applyPreviewZoom()
    {
        PreviewPane pane;
        ApplyPreviewZoom(&pane, 4); // 50%
        ApplyPreviewZoom(&pane, 7); // Page Width
        QCOMPARE(pane.pageViewType(), 3);
        QCOMPARE(pane.pageViewPercentage(), 50);
        ApplyPreviewZoom(&pane, 13); // Six Pages
        QCOMPARE(pane.GetPagesPerStep(), 6);
        ApplyPreviewZoom(&pane, 9); // Whole Page
        QCOMPARE(pane.pageViewType(), 0);
        QCOMPARE(pane.pageMultiCntH(), 3);
        QCOMPARE(pane.pageMultiCntV(), 2);
        QCOMPARE(pane.GetPagesPerStep(), 1);
        ApplyPreviewZoom(&pane, 12); // Four Pages
        ApplyPreviewZoom(&pane, 12);
        QCOMPARE(pane.GetPagesPerStep(), 4);
        for (int bad : {-1, 14}) {
            ApplyPreviewZoom(&pane, bad);
            QCOMPARE(pane.pageViewType(), 5);
            QCOMPARE(pane.pageMultiCntH(), 2);
            QCOMPARE(pane.pageMultiCntV(), 2);
            QCOMPARE(pane.pageViewPercentage(), 50);
        }
    }

    // The zoom button switches between the preset and the whole page.
    void zoomButtonTogglesWholePage()
    {
        PreviewPane pane;
        pane.resize(600, 400);
        pane.SetSourceJob(std::make_shared<PrintJob>(grid(3, 2000, 200), PageHeader(), paper(12000, 16000, 1000),
                                                     PrintOptions()));
        ApplyPreviewZoom(&pane, 0);
        const double at200 = pane.scale();
        pane.SetZoomMode(3);
        QCOMPARE(pane.effectiveViewType(), int(PreviewPane::WholePage));
        QVERIFY(pane.scale() < at200 / 2);
        pane.SetZoomMode(3);
        QCOMPARE(pane.effectiveViewType(), int(PreviewPane::Percentage));
        QCOMPARE(pane.scale(), at200);
        // a new preset ends the whole-page view
        pane.SetZoomMode(3);
        ApplyPreviewZoom(&pane, 2);
        QCOMPARE(pane.effectiveViewType(), int(PreviewPane::Percentage));
    }
};
QRX_TEST_CLASS(RangeAndZoomTest)

#include "test_print_engine.moc"

// Grid printing on the large lists: laying out the 5,000-partner and the
// 20,000-goods list on pages, painting one page, and opening the print preview;
// and a grid opening a report of 300,000 rows.
#include "Generator.h"
#include "widgets/ScriptedPrompts.h"
#include "core/AppState.h"
#include "core/Report.h"
#include "goods/FrmGoods.h"
#include "masterdata/FrmCorp.h"
#include "printing/FrmPrintPreview.h"
#include "printing/GridPrintSettings.h"
#include "printing/PageHeader.h"
#include "printing/PreviewPane.h"
#include "widgets/SheetGrid.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kPartners = 5000;
constexpr int kGoods = 20000;

// An account set with kPartners partners and kGoods goods (and few documents), open
// in appState(), and the two lists loaded from it with the previews' page header.
class PrintFixture {
public:
    PrintFixture() : m_set(sizes())
    {
        corps = std::make_unique<FrmCorp>(FrmCorp::Mode::Maintain);
        goods = std::make_unique<FrmGoods>(FrmGoods::Mode::Maintain);
        gridPrintSettings(*corps->grid()).header = previewHeader(QStringLiteral("往来单位报表"), QStringLiteral("管理员"));
        gridPrintSettings(*goods->grid()).header = previewHeader(QStringLiteral("商品资料报表"), QStringLiteral("管理员"));
    }
    ~PrintFixture()
    {
        corps.reset();
        goods.reset();
    }
    std::unique_ptr<FrmCorp> corps;
    std::unique_ptr<FrmGoods> goods;

private:
    static gen::Sizes sizes()
    {
        gen::Sizes s;
        s.partners = kPartners;
        s.goods = kGoods;
        return s;
    }
    gen::TemporarySet m_set; // open before the windows are made, closed after the destructor resets them
};

PrintFixture *fixture = nullptr;

SheetGrid *gridOf(int which) { return which == 0 ? fixture->corps->grid() : fixture->goods->grid(); }

// The grid's data taken and laid out on pages.
void BM_Paginate(benchmark::State &state)
{
    SheetGrid *grid = gridOf(int(state.range(0)));
    if (grid->GetDataRowCount() != (state.range(0) == 0 ? kPartners : kGoods))
        state.SkipWithError("the list does not show every record");
    int pages = 0;
    for (auto _ : state) {
        pages = gridPrintJob(*grid)->pageCount();
        benchmark::DoNotOptimize(pages);
    }
    state.counters["pages"] = pages;
}
BENCHMARK(BM_Paginate)->Arg(0)->Arg(1)->ArgNames({"goods"})->Unit(benchmark::kMillisecond);

// One page from the middle of the printout painted at 150 dpi.
void BM_PaintPage(benchmark::State &state)
{
    const auto job = gridPrintJob(*gridOf(int(state.range(0))));
    const double dpi = 150;
    QImage image(QSize(int(job->pageSize().width() * dpi / 1440), int(job->pageSize().height() * dpi / 1440)),
                 QImage::Format_RGB32);
    const int page = job->pageCount() / 2 + 1;
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter p(&image);
        p.scale(dpi / 1440, dpi / 1440);
        job->paintPage(p, page);
    }
}
BENCHMARK(BM_PaintPage)->Arg(0)->Arg(1)->ArgNames({"goods"})->Unit(benchmark::kMillisecond);

// The goods list's preview from its opening to its first page on screen.
void BM_OpenPreview(benchmark::State &state)
{
    SheetGrid *grid = gridOf(1);
    appState().printSource = 7;
    for (auto _ : state) {
        FrmPrintPreview preview(grid, 7);
        preview.show();
        QCoreApplication::processEvents();
        preview.pane()->viewport()->repaint();
        if (preview.pane()->pageCount() < 2)
            state.SkipWithError("the preview shows no printout");
        preview.hide();
    }
}
BENCHMARK(BM_OpenPreview)->Unit(benchmark::kMillisecond);

// A grid showing a report of 300,000 rows (two heading rows, merged cells), from
// SetReport to the first screen painted.
void BM_OpenLargeReport(benchmark::State &state)
{
    auto report = std::make_shared<ReportTable>();
    report->layoutData.columns = {{10}, {20}, {12}, {12}};
    report->layoutData.headingRows = {{{QStringLiteral("单位"), 2, 1}, {QStringLiteral("金额"), 2, 1}},
                                      {{QStringLiteral("编号")}, {QStringLiteral("名称")}, {QStringLiteral("本期")},
                                       {QStringLiteral("累计")}}};
    report->rows.resize(300000);
    for (int r = 0; r < report->rows.size(); ++r) {
        ReportRow &row = report->rows[r];
        row.cells = {ReportCell::ofText(QStringLiteral("C%1").arg(r / 10)), ReportCell::ofText(QStringLiteral("单位")),
                     ReportCell::ofMoney(Money::fromCents(r)), ReportCell::ofMoney(Money::fromCents(2 * r))};
        if (r % 10 == 0)
            row.cells[0].rowSpan = row.cells[1].rowSpan = 10;
    }
    for (auto _ : state) {
        SheetGrid grid;
        grid.resize(900, 600);
        grid.SetReport(report);
        grid.show();
        QCoreApplication::processEvents();
        grid.view()->viewport()->repaint();
        if (grid.GetRowCount() != 300000)
            state.SkipWithError("the grid does not show the report");
    }
}
BENCHMARK(BM_OpenLargeReport)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // No window may stop on a message box.
    ScriptedPrompts prompts; // a box is answered at once, a file dialog cancelled
    {
        PrintFixture f;
        fixture = &f;
        benchmark::RunSpecifiedBenchmarks();
        fixture = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}

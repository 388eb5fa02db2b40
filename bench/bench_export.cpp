// Exporting list grids of 20,000 rows to a .xls file.
#include "Generator.h"
#include "core/AppState.h"
#include "goods/FrmGoods.h"
#include "masterdata/FrmEmployee.h"
#include "spreadsheet/Xls.h"
#include "widgets/Prompt.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 20000;

QTemporaryDir *g_dir = nullptr;

QString outFile(const char *name) { return g_dir->filePath(QString::fromLatin1(name)); }

// An account set with kRows employees and kRows goods (and the generator's small
// books around them), open in appState().
void openAccountSet()
{
    gen::Sizes sizes;
    sizes.employees = kRows;
    sizes.goods = kRows;
    gen::fill(gen::openNewDefaultSet(g_dir->path()), sizes);
}

// Answers every message with OK and every save dialog with the file to write.
struct BenchPrompts : QtPromptService {
    QString file;
    QString lastMessage;
    PromptAnswer message(const QString &, const QString &text, PromptIcon, PromptButtons) override
    {
        lastMessage = text;
        return PromptAnswer::Ok;
    }
    std::optional<QString> saveFile(const QString &, const QString &, const QString &) override { return file; }
};
BenchPrompts *g_prompts = nullptr;

// The employee list's "数据导出" button with 20,000 employees: the grid written as
// a workbook (text cells), the file dialog answered at once.
void BM_ExportEmployeeList(benchmark::State &state)
{
    FrmEmployee list;
    if (list.grid()->GetDataRowCount() != kRows) {
        state.SkipWithError("the list does not show every employee");
        return;
    }
    g_prompts->file = outFile("employees.xls");
    for (auto _ : state) {
        list.button(6)->trigger();
        if (g_prompts->lastMessage != QStringLiteral("数据导出成功！")) {
            state.SkipWithError(qPrintable(g_prompts->lastMessage));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    state.counters["bytes"] = double(QFile(g_prompts->file).size());
}
BENCHMARK(BM_ExportEmployeeList)->Unit(benchmark::kMillisecond);

// The goods list's grid with 20,000 goods: nine columns, the two prices written
// as numbers.
void BM_ExportGoodsGrid(benchmark::State &state)
{
    FrmGoods list(FrmGoods::Mode::Maintain);
    if (list.grid()->GetDataRowCount() != kRows) {
        state.SkipWithError("the list does not show every goods record");
        return;
    }
    const QString file = outFile("goods.xls");
    for (auto _ : state) {
        QString error;
        if (!list.grid()->ExportToSheetFile(file, QStringLiteral("Sheet 1"), &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ExportGoodsGrid)->Unit(benchmark::kMillisecond);

// The writer alone: 20,000 rows of five distinct Chinese texts each.
void BM_WriteWorkbook(benchmark::State &state)
{
    xls::Sheet sheet;
    sheet.name = QStringLiteral("Sheet 1");
    sheet.rows.reserve(kRows);
    for (int r = 0; r < kRows; ++r)
        sheet.rows.append({xls::Cell{QStringLiteral("E%1").arg(r, 5, 10, QLatin1Char('0')), false, 0},
                           xls::Cell{QStringLiteral("员工%1号").arg(r), false, 0},
                           xls::Cell{QStringLiteral("1380000%1").arg(r, 4, 10, QLatin1Char('0')), false, 0},
                           xls::Cell{QStringLiteral("上海市第%1街道").arg(r), false, 0},
                           xls::Cell{QString(), true, r * 0.25}});
    const QString file = outFile("plain.xls");
    for (auto _ : state) {
        QString error;
        if (!xls::writeWorkbook(file, sheet, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_WriteWorkbook)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    BenchPrompts prompts;
    g_prompts = &prompts;
    setPrompts(&prompts);
    openAccountSet();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    resetAppState();
    setPrompts(nullptr);
    return 0;
}

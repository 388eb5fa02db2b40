// Opening and filtering the goods list with 20,000 goods.
#include "Generator.h"
#include "widgets/ScriptedPrompts.h"
#include "goods/FrmGoods.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <benchmark/benchmark.h>

namespace {

constexpr int kGoods = 20000;

// Opening the goods list: reading the whole table into the grid and showing the window.
void BM_OpenGoodsList(benchmark::State &state)
{
    for (auto _ : state) {
        FrmGoods list(FrmGoods::Mode::Maintain);
        list.show();
        QCoreApplication::processEvents();
        if (list.grid()->GetDataRowCount() != kGoods)
            state.SkipWithError("the list does not show every goods record");
        list.hide();
    }
}
BENCHMARK(BM_OpenGoodsList)->Unit(benchmark::kMillisecond);

// One keystroke in the filter box of an open list (filter by name, about a tenth of the goods).
void BM_FilterGoodsList(benchmark::State &state)
{
    FrmGoods list(FrmGoods::Mode::Maintain);
    list.show();
    QCoreApplication::processEvents();
    auto *box = list.findChild<QLineEdit *>(QStringLiteral("TxtConditions"));
    auto *combo = list.findChild<QComboBox *>(QStringLiteral("CmbConditions"));
    combo->setCurrentIndex(1);
    emit combo->textActivated(combo->currentText());
    int i = 0;
    for (auto _ : state) {
        box->setText(++i % 2 ? QStringLiteral("1型") : QStringLiteral("2型"));
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_FilterGoodsList)->Unit(benchmark::kMillisecond);

// Erasing the filter text lists every record again.
void BM_EraseGoodsFilter(benchmark::State &state)
{
    FrmGoods list(FrmGoods::Mode::Maintain);
    auto *box = list.findChild<QLineEdit *>(QStringLiteral("TxtConditions"));
    for (auto _ : state) {
        state.PauseTiming();
        box->setText(QStringLiteral("SP01"));
        state.ResumeTiming();
        box->setText(QString());
    }
}
BENCHMARK(BM_EraseGoodsFilter)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // kGoods goods (and the generator's small books around them).
    gen::Sizes sizes;
    sizes.goods = kGoods;
    const gen::TemporarySet set(sizes);
    // A list window must not stop on a message box.
    ScriptedPrompts prompts; // a box is answered at once, a file dialog cancelled
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

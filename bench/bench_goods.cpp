// Opening and filtering the goods list with 20,000 goods.
#include "app/AppState.h"
#include "goods/FrmGoods.h"
#include "goods/GoodsData.h"
#include "widgets/Prompt.h"

#include <QComboBox>
#include <QLineEdit>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kGoods = 20000;

// An account set in a temporary folder with kGoods goods, open in appState().
class GoodsFixture {
public:
    GoodsFixture()
    {
        resetAppState(m_dir.path());
        AppState &s = appState();
        QDir().mkpath(m_dir.path() + QStringLiteral("/QrxData"));
        Database::createAccountSet(s.paths.defaultAccountSet());
        s.dataDb = Database::openExisting(s.paths.defaultAccountSet(), Database::Kind::AccountSet);
        s.operatorCode = QStringLiteral("001");
        s.operatorName = QStringLiteral("管理员");
        s.operatorRights = QStringLiteral("111111");
        fill(*s.dataDb);
    }
    ~GoodsFixture() { resetAppState(); }

private:
    static void fill(Database &db)
    {
        const QStringList names = {QStringLiteral("铅笔"), QStringLiteral("钢笔"), QStringLiteral("A4纸"),
                                   QStringLiteral("文件夹"), QStringLiteral("订书机"), QStringLiteral("墨盒")};
        const QStringList types = {QStringLiteral("文具"), QStringLiteral("纸品"), QStringLiteral("耗材")};
        const QStringList places = {QStringLiteral("上海"), QStringLiteral("北京"), QStringLiteral("广州")};
        const QStringList units = {QStringLiteral("支"), QStringLiteral("包"), QStringLiteral("个")};
        Transaction t(db);
        for (int i = 0; i < kGoods; ++i) {
            GoodsRecord g;
            g.code = QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0'));
            g.name = names[i % names.size()] + QString::number(i);
            g.mnemonic = QStringLiteral("M%1").arg(i);
            g.type = types[i % types.size()];
            g.address = places[(i / 3) % places.size()];
            g.unit = units[(i / 9) % units.size()];
            g.inPrice = Money::fromCents(100 + i);
            g.outPrice = Money::fromCents(i % 7 ? 150 + i : 0);
            g.remark = i % 5 ? QString() : QStringLiteral("备注%1").arg(i);
            insertGoods(db, g);
        }
        t.commit();
    }
    QTemporaryDir m_dir;
};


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

// One keystroke in the filter box of an open list (filter by name, a few thousand hits).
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
        box->setText(++i % 2 ? QStringLiteral("笔1") : QStringLiteral("笔2"));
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
        box->setText(QStringLiteral("G01"));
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
    GoodsFixture fixture;
    // A list window must not stop on a message box.
    struct Silent : QtPromptService {
        PromptAnswer message(const QString &, const QString &, PromptIcon, PromptButtons) override
        {
            return PromptAnswer::Ok;
        }
    } silent;
    setPrompts(&silent);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setPrompts(nullptr);
    return 0;
}

// Opening and filtering the goods list with 20,000 goods.
#include "app/AppState.h"
#include "goods/GoodsData.h"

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

GoodsFixture *g_fixture = nullptr;

void BM_LoadGoodsRows(benchmark::State &state)
{
    for (auto _ : state) {
        auto rows = loadGoodsRows(dataDb());
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_LoadGoodsRows)->Unit(benchmark::kMillisecond);

void BM_FilterGoodsRows(benchmark::State &state)
{
    for (auto _ : state) {
        auto rows = filterGoodsRows(dataDb(), QStringLiteral("FGoodsName"), QStringLiteral("笔1"));
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_FilterGoodsRows)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    GoodsFixture fixture;
    g_fixture = &fixture;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

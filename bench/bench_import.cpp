// Importing 20,000 goods from an .xls file into an empty account set (reading the
// sheet, the checking pass and the writing in one transaction).
#include "Generator.h"
#include "core/AppState.h"
#include "import/services/ImportService.h"
#include "spreadsheet/Xls.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kGoods = 20000;

xls::Cell text(const QString &t) { return xls::Cell{t, false, 0}; }
// The text is made from the same double, so the cell's two forms of the value agree.
xls::Cell number(double d) { return xls::Cell{xls::numberText(d), true, d}; }

// A sheet of kGoods goods in the goods layout (columns A to I, no heading row).
xls::Sheet goodsSheet()
{
    xls::Sheet s;
    s.name = QStringLiteral("Sheet 1");
    s.rows.reserve(kGoods);
    // Counting from 1 to kGoods keeps every code distinct. For i = 3 the row has code G000003,
    // prices 3.125 and 5, and a remark with an apostrophe in it, which each third row carries; the
    // other remarks are empty texts.
    for (int i = 1; i <= kGoods; ++i) {
        s.rows.append({text(QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0'))),
                       text(QStringLiteral("商品%1型").arg(i)), text(QStringLiteral("SP%1X").arg(i)),
                       text(QStringLiteral("类别%1").arg(i % 20)), text(QStringLiteral("产地%1").arg(i % 7)),
                       text(QStringLiteral("个")), number((i % 1000) + 0.125), number((i % 1000) * 1.5 + 0.5),
                       text(i % 3 ? QString() : QStringLiteral("备注'%1").arg(i))});
    }
    return s;
}

// The library may call this more than once with growing iteration counts; each call builds its own
// folder, sheet and set before the timed loop.
void BM_ImportGoods(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("goods.xls"));
    if (!xls::writeWorkbook(file, goodsSheet())) {
        state.SkipWithError("cannot write the sheet");
        return;
    }
    Database &db = gen::openNewDefaultSet(dir.filePath(QStringLiteral("data")));
    for (auto _ : state) {
        const sheetimport::Result r = sheetimport::importFile(db, ImportKind::Goods, file);
        // Requiring all 20,000 rows as written keeps a partial import from passing as a fast one.
        if (r.outcome != sheetimport::Outcome::Imported || r.written != kGoods)
            state.SkipWithError(qPrintable(QStringLiteral("import failed: ") + r.cause));
        state.PauseTiming();
        // Emptied outside the timing, so the next round again imports into a table without these
        // codes.
        db.exec(QStringLiteral("DELETE FROM Qrx_YsyfGoods"));
        state.ResumeTiming();
    }
    // Closes the set while dir, which holds its file, still exists.
    resetAppState();
}
BENCHMARK(BM_ImportGoods)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

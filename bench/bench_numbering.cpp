// The next document and settlement number on a large account set (300,000 documents,
// about 180,000 of them settled), as the entry and settlement windows propose it:
//   BM_NextNumber/<prefix>/<set>: nextNumber for "YS", "YF" and "JZ", on a set made by
//   this build (set 0, with the index of the documents' lists of settlements) and on one
//   made by an earlier build (set 1, without it).
//   BM_NextNumberBefore/<prefix>: the text maximum of the stored numbers alone, as
//   numbering read it before it took the numbers other rows name into account.
//   BM_CleanUp: the clean-up of the first year of the books (one run on a copy).
#include "Generator.h"
#include "core/Books.h"
#include "core/Numbering.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

const char *const kPrefixes[3] = {"YS", "YF", "JZ"};

struct LargeSets {
    QTemporaryDir dir;
    std::unique_ptr<Database> current;
    std::unique_ptr<Database> earlier;

    LargeSets()
    {
        QElapsedTimer t;
        t.start();
        const QString path = dir.path() + QStringLiteral("/large.mdb");
        gen::createAccountSet(path, gen::Sizes::large());
        const QString old = dir.path() + QStringLiteral("/earlier.mdb");
        QFile::copy(path, old);
        current = Database::openExisting(path, Database::Kind::AccountSet);
        earlier = Database::openExisting(old, Database::Kind::AccountSet);
        earlier->exec(QStringLiteral("DROP INDEX IF EXISTS IX_Pay_JzList"));
        std::fprintf(stderr, "generated the large account set (%.0f MB) in %.1f s\n",
                     QFileInfo(path).size() / 1048576.0, t.elapsed() / 1000.0);
    }
};
LargeSets &sets()
{
    static LargeSets s;
    return s;
}

void BM_NextNumber(benchmark::State &state)
{
    Database &db = state.range(1) == 0 ? *sets().current : *sets().earlier;
    const QString prefix = QString::fromLatin1(kPrefixes[state.range(0)]);
    QString n;
    for (auto _ : state) {
        n = nextNumber(db, prefix);
        benchmark::DoNotOptimize(n.data());
    }
    state.SetLabel(n.toStdString());
}
BENCHMARK(BM_NextNumber)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_NextNumberBefore(benchmark::State &state)
{
    Database &db = *sets().current;
    const QString prefix = QString::fromLatin1(kPrefixes[state.range(0)]);
    const QString sql = prefix == QLatin1String("JZ")
                            ? QStringLiteral("SELECT max(FJzId) FROM Qrx_YsyfJz WHERE substr(FJzId,1,2)=? COLLATE NOCASE")
                            : QStringLiteral("SELECT max(FPayId) FROM Qrx_YsyfPay WHERE substr(FPayId,1,2)=? COLLATE NOCASE");
    for (auto _ : state) {
        const QVariant v = db.scalar(sql, {prefix});
        benchmark::DoNotOptimize(v.constData());
    }
}
BENCHMARK(BM_NextNumberBefore)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_CleanUp(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = sets().dir.path() + QStringLiteral("/cleanup.mdb");
        QFile::remove(copy);
        QFile::copy(sets().current->path(), copy);
        auto db = Database::openExisting(copy, Database::Kind::AccountSet);
        const QDate first = QDate::fromString(db->scalar(QStringLiteral("SELECT min(FPayDate) FROM Qrx_YsyfPay")).toString(),
                                              Qt::ISODate);
        state.ResumeTiming();
        const books::CleanUpResult r = books::cleanUp(*db, first.addYears(1));
        state.counters["documents"] = r.documents;
        state.counters["settlements"] = r.settlements;
    }
}
BENCHMARK(BM_CleanUp)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    sets();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The sets close while Qt's database layer still exists.
    sets().current.reset();
    sets().earlier.reset();
    return 0;
}

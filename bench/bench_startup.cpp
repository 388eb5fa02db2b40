// Start-up: from the program's start to the account-set chooser, and opening
// a large account set (5,000 partners, 20,000 goods, 300,000 documents) up to
// the log-in window with its operator list.
#include "Generator.h"
#include "core/Books.h"
#include "app/FrmCreatDB.h"
#include "core/AppState.h"
#include "app/frmLogin.h"
#include "app/Startup.h"
#include "widgets/ScriptedPrompts.h"
#include "widgets/SheetGrid.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Generated once per process.
struct LargeFolder {
    QTemporaryDir dir;
    LargeFolder()
    {
        QElapsedTimer t;
        t.start();
        gen::createDataFolder(dir.path(), gen::Sizes::large(), 30);
        std::fprintf(stderr, "generated the large account set in %.1f s\n", t.elapsed() / 1000.0);
        auto db = Database::openExisting(dir.path() + QStringLiteral("/QrxData/Qrxdata.mdb"), Database::Kind::AccountSet);
        const QString problem = books::checkRunningTotals(*db);
        if (!problem.isEmpty())
            std::fprintf(stderr, "generator fault: %s\n", qPrintable(problem));
    }
};
LargeFolder &largeFolder()
{
    static LargeFolder f;
    return f;
}

// First run on an empty data folder: both databases created from the schema,
// then the chooser's list.
void BM_FirstRunToChooser(benchmark::State &state)
{
    ScriptedPrompts prompts;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        state.ResumeTiming();
        {
            Startup startup(dir.path());
            if (!startup.acquireInstanceLock())
                state.SkipWithError("instance lock refused");
            startup.openSystemDatabase();
            FrmCreatDB chooser;
            benchmark::DoNotOptimize(chooser.grid()->GetDataRowCount());
        }
        resetAppState();
    }
}
BENCHMARK(BM_FirstRunToChooser)->Unit(benchmark::kMillisecond);

// A later start on a folder whose system database lists 31 sets.
void BM_StartupToChooser(benchmark::State &state)
{
    ScriptedPrompts prompts;
    const QString root = largeFolder().dir.path();
    for (auto _ : state) {
        {
            Startup startup(root);
            if (!startup.acquireInstanceLock())
                state.SkipWithError("instance lock refused");
            startup.openSystemDatabase();
            FrmCreatDB chooser;
            benchmark::DoNotOptimize(chooser.grid()->GetDataRowCount());
        }
        resetAppState();
    }
}
BENCHMARK(BM_StartupToChooser)->Unit(benchmark::kMillisecond);

// Opening the large set: connection, account-set check, online flag,
// settings, and the log-in window's operator list.
void BM_OpenLargeAccountSet(benchmark::State &state)
{
    ScriptedPrompts prompts;
    const QString root = largeFolder().dir.path();
    for (auto _ : state) {
        {
            Startup startup(root);
            startup.openSystemDatabase();
            appState().currentDbPath = appState().paths.defaultAccountSet();
            startup.openAccountSet();
            frmLogin login;
            benchmark::DoNotOptimize(&login);
        }
        resetAppState();
    }
    if (!prompts.messages().isEmpty())
        state.SkipWithError(qPrintable(prompts.lastMessage()));
}
BENCHMARK(BM_OpenLargeAccountSet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    resetAppState();
    return 0;
}

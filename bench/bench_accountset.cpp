// Backup and restore of a large open account set (5,000 partners, 20,000 goods,
// 300,000 documents), against plain copies of the same file.
//   BM_PlainCopy:        std::filesystem::copy_file of the set's file
//   BM_PlainCopySynced:  the same, synced to disk (what a safe copy costs)
//   BM_Backup:           backup::backupOpenSet (online backup API, temporary file,
//                        sync, rename); counter "x_copy" = its time / a plain copy's
//   BM_IntegrityCheck:   bare "PRAGMA integrity_check(20)" of the whole set (every
//                        page and record, every index against its table)
//   BM_RestoreCheck:     dbfile::integrityProblems, the same check as the restore
//                        runs it on the copy it is about to put in place (its own
//                        connection, SQLite's progress handler reporting);
//                        counter "x_bare" = its time / the bare check's in the
//                        same run, "reports" = progress reports per check
//   BM_BookRules:        books::firstBrokenRule, the check of the books' own rules
//                        that the restore runs after SQLite's (every record of the
//                        books read once, the goods lines added up by document, the
//                        running totals counted); counter
//                        "x_bare" = its time / the bare full check's, "reports" =
//                        progress reports per check
//   BM_RunningTotals:    books::checkRunningTotals alone (one of those rules)
//   BM_QuickCheck:       "PRAGMA quick_check(20)" (pages and records, no index
//                        against its table), which the restore no longer runs: it
//                        lets a flipped bit in an index through
//   BM_Restore:          backup::restoreOpenSet from a backup of the set (copy and
//                        full check, close, safety copy, rename, reopen with
//                        settings); counters "x_copy" = its time / one plain copy,
//                        "x_check" = its time / the bare check's
#include "Generator.h"
#include "app/services/BackupService.h"
#include "core/BookRules.h"
#include "core/Books.h"
#include "core/AppState.h"
#include "db/DbFile.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

struct LargeSet {
    QTemporaryDir dir;
    QString path;
    QString backupFile;

    LargeSet()
    {
        QElapsedTimer t;
        t.start();
        gen::createDataFolder(dir.path(), gen::Sizes::large());
        path = dir.path() + QStringLiteral("/QrxData/Qrxdata.mdb");
        std::fprintf(stderr, "generated the large account set (%.0f MB) in %.1f s\n",
                     QFileInfo(path).size() / 1048576.0, t.elapsed() / 1000.0);
        resetAppState(dir.path());
        AppState &s = appState();
        s.sysDb = Database::openExisting(s.paths.systemDatabase(), Database::Kind::System);
        s.dataDb = Database::openExisting(path, Database::Kind::AccountSet);
        s.currentDbPath = path;
        loadSystemSettings();
        backupFile = backup::prepareBackupFolder() + QStringLiteral("/restore-from.mdb");
        backup::backupOpenSet(backupFile);
    }
};
LargeSet &largeSet()
{
    static LargeSet s;
    return s;
}

void syncFile(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDWR);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Seconds of one plain copy of the set's file.
double plainCopySeconds(bool synced)
{
    const std::string from = QFile::encodeName(largeSet().path).toStdString();
    const std::string to = QFile::encodeName(largeSet().dir.path() + QStringLiteral("/plain.mdb")).toStdString();
    QElapsedTimer t;
    t.start();
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    if (synced)
        syncFile(to);
    return t.nsecsElapsed() / 1e9;
}

void BM_PlainCopy(benchmark::State &state)
{
    largeSet();
    for (auto _ : state)
        state.SetIterationTime(plainCopySeconds(false));
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_PlainCopySynced(benchmark::State &state)
{
    largeSet();
    for (auto _ : state)
        state.SetIterationTime(plainCopySeconds(true));
}
BENCHMARK(BM_PlainCopySynced)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_Backup(benchmark::State &state)
{
    const QString target = backup::prepareBackupFolder() + QStringLiteral("/bench.mdb");
    largeSet();
    double copies = 0, backups = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        backup::backupOpenSet(target);
        const double s = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        backups += s;
        copies += plainCopySeconds(false);
    }
    state.counters["x_copy"] = backups / copies;
}
BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void pageCheck(benchmark::State &state, const char *pragma)
{
    const LargeSet &set = largeSet();
    double copies = 0, checks = 0;
    for (auto _ : state) {
        auto db = Database::openExisting(set.backupFile, Database::Kind::AccountSet);
        QElapsedTimer t;
        t.start();
        const QString result = db->scalar(QString::fromLatin1(pragma)).toString();
        const double s = t.nsecsElapsed() / 1e9;
        if (result != QLatin1String("ok"))
            state.SkipWithError("the set failed its check");
        state.SetIterationTime(s);
        checks += s;
        copies += plainCopySeconds(false);
    }
    state.counters["x_copy"] = checks / copies;
}

void BM_IntegrityCheck(benchmark::State &state) { pageCheck(state, "PRAGMA integrity_check(20)"); }
BENCHMARK(BM_IntegrityCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Seconds of the bare full check of the backup.
double bareCheckSeconds()
{
    auto db = Database::openExisting(largeSet().backupFile, Database::Kind::AccountSet);
    QElapsedTimer t;
    t.start();
    db->scalar(QStringLiteral("PRAGMA integrity_check(20)"));
    return t.nsecsElapsed() / 1e9;
}

void BM_RestoreCheck(benchmark::State &state)
{
    const LargeSet &set = largeSet();
    double bare = 0, checks = 0;
    qint64 reports = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const QStringList problems = dbfile::integrityProblems(set.backupFile, 20, [&](qint64, qint64) { ++reports; });
        const double s = t.nsecsElapsed() / 1e9;
        if (!problems.isEmpty())
            state.SkipWithError("the set failed its check");
        state.SetIterationTime(s);
        checks += s;
        bare += bareCheckSeconds();
    }
    state.counters["x_bare"] = checks / bare;
    state.counters["reports"] = double(reports) / double(state.iterations());
}
BENCHMARK(BM_RestoreCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_BookRules(benchmark::State &state)
{
    const LargeSet &set = largeSet();
    double bare = 0, checks = 0;
    qint64 reports = 0;
    for (auto _ : state) {
        auto db = Database::openExisting(set.backupFile, Database::Kind::AccountSet);
        QElapsedTimer t;
        t.start();
        const QString broken = books::firstBrokenRule(*db, [&](qint64, qint64) { ++reports; });
        const double s = t.nsecsElapsed() / 1e9;
        if (!broken.isEmpty())
            state.SkipWithError(qPrintable(broken));
        state.SetIterationTime(s);
        checks += s;
        db.reset();
        bare += bareCheckSeconds();
    }
    state.counters["x_bare"] = checks / bare;
    state.counters["reports"] = double(reports) / double(state.iterations());
}
BENCHMARK(BM_BookRules)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_RunningTotals(benchmark::State &state)
{
    const LargeSet &set = largeSet();
    for (auto _ : state) {
        auto db = Database::openExisting(set.backupFile, Database::Kind::AccountSet);
        QElapsedTimer t;
        t.start();
        const QString broken = books::checkRunningTotals(*db);
        state.SetIterationTime(t.nsecsElapsed() / 1e9);
        if (!broken.isEmpty())
            state.SkipWithError(qPrintable(broken));
    }
}
BENCHMARK(BM_RunningTotals)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_QuickCheck(benchmark::State &state) { pageCheck(state, "PRAGMA quick_check(20)"); }
BENCHMARK(BM_QuickCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_Restore(benchmark::State &state)
{
    const LargeSet &set = largeSet();
    double copies = 0, checks = 0, restores = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        backup::restoreOpenSet(set.backupFile);
        const double s = t.nsecsElapsed() / 1e9;
        state.SetIterationTime(s);
        restores += s;
        copies += plainCopySeconds(false);
        checks += bareCheckSeconds();
    }
    state.counters["x_copy"] = restores / copies;
    state.counters["x_check"] = restores / checks;
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    resetAppState();
    return 0;
}

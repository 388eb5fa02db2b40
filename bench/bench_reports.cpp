// The aging analysis and the due-date alerts on the large account set (5,000
// partners, 300,000 documents, about 146,000 of them open), each beside the bare SQL
// that reads the same rows: the builder should stay within twice its query, and be
// fast enough for the window to open in under 300 ms. The two windows themselves are
// measured opening too: built, shown and painted once, all partners as of today.
//
// Two readings of the bare SQL are measured: through Qt's driver (QSqlQuery, as the
// services usually read) and straight through SQLite's C interface (SqliteRows, as
// the builders read). The builders are compared with both.
#include "Generator.h"
#include "core/AppState.h"
#include "db/Database.h"
#include "reports/FrmAlertYsyf.h"
#include "reports/FrmAnalysis.h"
#include "reports/services/AgingReport.h"
#include "reports/services/DueAlerts.h"
#include "db/SqliteRows.h"
#include "widgets/SheetGrid.h"

#include <QApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

struct BenchSet {
    QTemporaryDir dir;
    QString partnerName; // the name with the most open documents

    BenchSet()
    {
        Database &db = gen::openNewDefaultSet(dir.path());
        gen::fill(db, gen::Sizes::large());
        db.exec("ANALYZE");
        partnerName = db.scalar("SELECT FCorpName FROM Qrx_YsyfPay WHERE FFinished = '0' "
                                "GROUP BY FCorpName ORDER BY count(*) DESC LIMIT 1").toString();
    }
};

BenchSet &set()
{
    static BenchSet s;
    return s;
}

const QDate &today()
{
    static const QDate d = QDate::currentDate();
    return d;
}

// Steps through every row of a query through Qt's driver, as the program's services
// usually read, taking each column as the builders take it.
size_t readAll(Rows &q, int textColumns, int moneyColumns)
{
    size_t rows = 0;
    while (q.next()) {
        for (int c = 0; c < textColumns; ++c) {
            const QString s = textOf(q.value(c));
            benchmark::DoNotOptimize(s.constData());
        }
        for (int c = textColumns; c < textColumns + moneyColumns; ++c) {
            const Money m = moneyOf(q.value(c));
            benchmark::DoNotOptimize(m);
        }
        ++rows;
    }
    return rows;
}

// The same straight through SQLite's C interface, as the builders read: the fastest
// reading of the rows there is.
size_t readAllDirect(SqliteRows &q, int textColumns, int moneyColumns)
{
    size_t rows = 0;
    while (q.next()) {
        for (int c = 0; c < textColumns; ++c) {
            const QString s = q.text(c);
            benchmark::DoNotOptimize(s.constData());
        }
        for (int c = textColumns; c < textColumns + moneyColumns; ++c) {
            const Money m = Money::fromCents(q.integer(c));
            benchmark::DoNotOptimize(m);
        }
        ++rows;
    }
    return rows;
}

// The bare SQL of the aging report: the builder's own query over the open documents of
// all partners, every row read.
const char *const kAgingBareSql =
    "SELECT FCorpId, FCorpName, FType, FPayId, FPayDate, FYsSum, FYfSum FROM Qrx_YsyfPay WHERE FFinished = '0'";

void BM_AgingBareSql(benchmark::State &state)
{
    set();
    size_t rows = 0;
    for (auto _ : state) {
        Rows q = dataDb().exec(QString::fromLatin1(kAgingBareSql));
        rows = readAll(q, 5, 2);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_AgingBareSql)->Unit(benchmark::kMillisecond);

void BM_AgingBareSqlDirect(benchmark::State &state)
{
    set();
    size_t rows = 0;
    for (auto _ : state) {
        SqliteRows q(dataDb(), QString::fromLatin1(kAgingBareSql));
        rows = readAllDirect(q, 5, 2);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_AgingBareSqlDirect)->Unit(benchmark::kMillisecond);

// The same rows sorted by SQLite (in byte order of the names, not the Chinese order
// of the report), for comparison: what a sort in SQL would cost.
void BM_AgingBareSqlOrdered(benchmark::State &state)
{
    set();
    size_t rows = 0;
    for (auto _ : state) {
        Rows q = dataDb().exec(QString::fromLatin1(kAgingBareSql)
                                    + QStringLiteral(" ORDER BY FCorpName, FPayId, FPayDate"));
        rows = readAll(q, 5, 2);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_AgingBareSqlOrdered)->Unit(benchmark::kMillisecond);

// The whole report of all partners: query, Chinese name order, rows, merges and sums.
void BM_AgingReportAllPartners(benchmark::State &state)
{
    set();
    int rows = 0;
    for (auto _ : state) {
        const ReportTable t = aging::agingReport(dataDb(), QString(), today());
        rows = t.rowCount();
        benchmark::DoNotOptimize(t.rows.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_AgingReportAllPartners)->Unit(benchmark::kMillisecond);

// The report of all partners as the window takes it: query, Chinese name order, blocks,
// sums and merged runs, each row put together only when it is read (here: a screenful).
void BM_AgingRowsAllPartners(benchmark::State &state)
{
    set();
    int rows = 0;
    for (auto _ : state) {
        const std::shared_ptr<const ReportSource> r = aging::agingReportRows(dataDb(), QString(), today());
        rows = r->rowCount();
        for (int i = 0; i < qMin(rows, 40); ++i)
            benchmark::DoNotOptimize(r->row(i).cells.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_AgingRowsAllPartners)->Unit(benchmark::kMillisecond);

void BM_AgingReportOnePartner(benchmark::State &state)
{
    BenchSet &s = set();
    int rows = 0;
    for (auto _ : state) {
        const ReportTable t = aging::agingReport(dataDb(), s.partnerName, today());
        rows = t.rowCount();
        benchmark::DoNotOptimize(t.rows.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_AgingReportOnePartner)->Unit(benchmark::kMillisecond);

// The bare SQL of the alerts: the builder's own query for every kind and partner.
const char *const kAlertsBareSql =
    "SELECT FType, FCorpName, FPayDate, FPayId, FReturnDate, FRemark, FYsSum, FYfSum FROM Qrx_YsyfPay "
    "WHERE FFinished = '0' AND FReturnDate <= ? ORDER BY rowid";

void BM_AlertsBareSql(benchmark::State &state)
{
    set();
    size_t rows = 0;
    for (auto _ : state) {
        Rows q = dataDb().exec(QString::fromLatin1(kAlertsBareSql), {today().toString(Qt::ISODate)});
        rows = readAll(q, 6, 2);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_AlertsBareSql)->Unit(benchmark::kMillisecond);

void BM_AlertsBareSqlDirect(benchmark::State &state)
{
    set();
    size_t rows = 0;
    for (auto _ : state) {
        SqliteRows q(dataDb(), QString::fromLatin1(kAlertsBareSql), {today().toString(Qt::ISODate)});
        rows = readAllDirect(q, 6, 2);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_AlertsBareSqlDirect)->Unit(benchmark::kMillisecond);

// The alert list as the window's first load shows it: the query and the first screen
// of rows.
void BM_DueAlertsAll(benchmark::State &state)
{
    set();
    int rows = 0;
    for (auto _ : state) {
        const alerts::DueAlertList list = alerts::queryDueAlerts(dataDb(), alerts::AlertFilter{}, today());
        for (int r = 0; r < alerts::kMinimumRows; ++r)
            benchmark::DoNotOptimize(&list.row(r));
        rows = list.count();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_DueAlertsAll)->Unit(benchmark::kMillisecond);

// The query and every row written, as printing or exporting the list does.
void BM_DueAlertsAllEveryRow(benchmark::State &state)
{
    set();
    int rows = 0;
    for (auto _ : state) {
        const alerts::DueAlertList list = alerts::queryDueAlerts(dataDb(), alerts::AlertFilter{}, today());
        for (int r = 0; r < list.rowCount(); ++r)
            benchmark::DoNotOptimize(&list.row(r));
        rows = list.count();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_DueAlertsAllEveryRow)->Unit(benchmark::kMillisecond);

void BM_DueAlertsOnePartner(benchmark::State &state)
{
    BenchSet &s = set();
    alerts::AlertFilter f;
    f.partnerText = s.partnerName;
    int rows = 0;
    for (auto _ : state) {
        const alerts::DueAlertList list = alerts::queryDueAlerts(dataDb(), f, today());
        for (int r = 0; r < list.rowCount(); ++r)
            benchmark::DoNotOptimize(&list.row(r));
        rows = list.count();
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_DueAlertsOnePartner)->Unit(benchmark::kMillisecond);

// A window as the side bar opens it: built (its first query included), shown and
// painted once.
template <class Window>
void openWindow(benchmark::State &state)
{
    set();
    int rows = 0;
    for (auto _ : state) {
        Window w;
        w.show();
        QApplication::processEvents();
        rows = w.grid()->GetRowCount();
    }
    state.counters["rows"] = double(rows);
}

// What the grid adds to the aging window: a built report of all partners set on a
// shown grid and painted once.
void BM_AgingGridShow(benchmark::State &state)
{
    set();
    const auto report = std::make_shared<const ReportTable>(aging::agingReport(dataDb(), QString(), today()));
    for (auto _ : state) {
        SheetGrid grid;
        grid.resize(900, 500);
        grid.SetReport(report);
        grid.show();
        QApplication::processEvents();
    }
    state.counters["rows"] = double(report->rowCount());
}
BENCHMARK(BM_AgingGridShow)->Unit(benchmark::kMillisecond);

void BM_AgingWindowOpen(benchmark::State &state) { openWindow<FrmAnalysis>(state); }
BENCHMARK(BM_AgingWindowOpen)->Unit(benchmark::kMillisecond);

void BM_AlertsWindowOpen(benchmark::State &state) { openWindow<FrmAlertYsyf>(state); }
BENCHMARK(BM_AlertsWindowOpen)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    set();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

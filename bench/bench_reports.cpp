// The aging analysis and the due-date alerts on the large account set (5,000
// partners, 300,000 documents, about 146,000 of them open), each beside the bare SQL
// that reads the same rows: the builder should stay within twice its query, and be
// fast enough for the window to open in under 300 ms. The two windows themselves are
// measured opening too: built, shown and painted once, all partners as of today.
// BM_AlertsExport is 数据导出 of the alerts of all partners, from the button until the
// file is in place (more rows than a sheet holds: the file has several sheets).
//
// BM_AgingCutOffChange is one Up key on the cut-off date of the open window (all
// partners): the key until the grid has painted (target: under 50 ms at 300,000
// documents); the documents are not read again, they are aged anew in memory.
//
// The account set gets no ANALYZE (QRX_BENCH_OPTIMIZE=1: what closing it after a
// session leaves, ANALYZE limited to 1,000 rows per index as PRAGMA optimize runs
// it); QRX_BENCH_DOCUMENTS sets the number of documents (300,000 by default).
//
// BM_FirstOpen/<window> opens each report window (aging, alerts, partner business
// statistics, goods statistics) as the first one in a new process, where the user meets
// it: a child process (this program with --first-open) starts as the program starts (its
// heap, its settings, the account set open, the main window shown on the window server
// and settled, see common/WindowServer.h: Xvfb with the openbox window manager), then
// clicks the window's item in the side bar; the figure is the time from the click until
// the window's grid has been painted and the window server has its picture (one round
// trip after the flush); first_min_ms and first_max_ms are its range over the iterations.
// Targets: within 300 ms at 300,000 documents and 1 s at 1,000,000, and within 1.5 times
// the window's bare SQL read through SQLite's C interface in the same child
// (first_to_bare_direct; per iteration its lowest and highest, first_to_bare_direct_min
// and _max). The statistics windows open on the current year, which the set reaches;
// their bare SQL is that of their first screen on the conditions they open with (the
// rows counted, the first screen in order, the totals). window_server is 1 when the
// children showed their windows on the window server (0: offscreen, Xvfb or openbox
// missing); load is the machine's load average as the run ended.
//
// Where a first open's time goes, in the same counters:
//   built_ms          the click until the window is about to show: its controls, its
//                     query, its rows and the grid set on them;
//   paint_ms          from then until the window server has the picture (the window
//                     mapped by the window manager, its first paint, glyphs, icons and
//                     backing store, the picture sent);
//   idle_ms           after the first paint, the work the window leaves for idle time
//                     (the alerts' rows beyond the first screen, the statistics' blocks),
//                     until it has ended; the alerts' bare SQL reads the whole list, which
//                     the window reads by then;
//   after_cpu_ms      after the first paint, the processor time the process takes until
//                     it is quiet (under 2 ms of a core in 100 ms), every thread counted,
//                     and quiet_ms the time until then;
//   kept_mb           the memory the process holds after the window is closed again, over
//                     what it held before the click (resident);
//   first_touches     the pages of memory the first open touched for the first time
//                     (minor faults: on a virtual machine each costs about 10 us);
//   service_first_ms  a second child: the window's service alone as the first thing after
//                     the start (the query and the rows held, no window), and the pages it
//                     touched first (service_first_touches);
//   bare_first_ms     a third child: the bare SQL (C interface) as the first thing instead;
//   warm_ms           the same child opening the window three more times from the side
//                     bar (their mean);
//   bare_ms           the aging's and the alerts' bare SQL through Qt's driver, and
//                     first_to_bare the first open over it; first_to_bare_direct_cpu puts
//                     the first open over the bare read in processor time, which the other
//                     work of a shared machine disturbs less.
//
// BM_AlertsFilter/<filter> is a filter change of the alerts (a partner, 出货 with a
// partner, 出货): the list made and every row read, as the window reads them (the first
// screen at once, the rest while idle), beside the bare SQL of the same rows, in turn;
// ratio and ratio_cpu (wall and processor time; target: 1.5 or less).
// QRX_BENCH_KEEP_SET=1 keeps the account set (its folder is printed), so that a child can
// be run by hand: bench_reports --first-open <window> <folder> [--bare-first|--service-first].
//
// Two readings of the bare SQL are measured: through Qt's driver (QSqlQuery, as the
// services usually read) and straight through SQLite's C interface (SqliteRows, as
// the builders read). The builders are compared with both.
#include "ChildMeasures.h"
#include "Generator.h"
#include "StatBare.h"
#include "app/FrmMain.h"
#include "core/AppState.h"
#include "core/DocKind.h"
#include "core/Heap.h"
#include "db/Database.h"
#include "reports/FrmAlertYsyf.h"
#include "reports/FrmAnalysis.h"
#include "reports/FrmStatGoods.h"
#include "reports/FrmStatNoPay.h"
#include "reports/services/AgingReport.h"
#include "reports/services/DueAlerts.h"
#include "reports/services/StatGoods.h"
#include "reports/services/StatNoPay.h"
#include "reports/services/StatNoPayPanel.h"
#include "db/SqliteRows.h"
#include "widgets/ScriptedPrompts.h"
#include "widgets/SheetGrid.h"
#include "widgets/SideBar.h"

#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using childmeasures::cpuMs;
using childmeasures::firstTouches;
using childmeasures::report;
using childmeasures::residentMb;
using childmeasures::startAsTheProgram;

struct BenchSet {
    QTemporaryDir dir;
    QString partnerName; // the name with the most open documents

    BenchSet()
    {
        // Kept for running a child by hand (--first-open <window> <folder>).
        if (qEnvironmentVariableIsSet("QRX_BENCH_KEEP_SET")) {
            dir.setAutoRemove(false);
            std::fprintf(stderr, "account set kept in %s\n", qPrintable(dir.path()));
        }
        Database &db = gen::openNewDefaultSet(dir.path());
        gen::fill(db, gen::Sizes::fromEnvironment(gen::Sizes::large()));
        // The set on disk before anything is timed: the system's writing it back later
        // would slow the first benchmarks down.
        ::sync();
        if (qEnvironmentVariableIntValue("QRX_BENCH_OPTIMIZE") == 1) {
            db.exec(QStringLiteral("PRAGMA analysis_limit = 1000"));
            db.exec(QStringLiteral("ANALYZE"));
        }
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
    "WHERE rowid IN (SELECT rowid FROM Qrx_YsyfPay WHERE FFinished = '0' AND FReturnDate <= ?) ORDER BY rowid";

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

// The alerts after a filter change: the list made and every row read (the first screen
// at once, the rest while the program is idle), beside the bare SQL of the same rows
// (every row read, through SQLite's C interface), in turn in each iteration; wall and
// processor time (this thread) of both, and their ratios (target: 1.5 or less).
// Filters: the partner with the most open documents (partner), the same with 出货
// (receivable_partner), and 出货 alone (receivable).
double threadCpuMs()
{
    timespec ts;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

void BM_AlertsFilter(benchmark::State &state, bool partner, bool receivable)
{
    BenchSet &s = set();
    alerts::AlertFilter f;
    QString conditions = QStringLiteral("FFinished = '0' AND FReturnDate <= ?");
    QVariantList binds{today().toString(Qt::ISODate)};
    if (receivable) {
        f.kind = DocKind::Receivable;
        conditions += QStringLiteral(" AND FType = ?");
        binds << kindInfo(DocKind::Receivable).type;
    }
    if (partner) {
        f.partnerText = s.partnerName;
        conditions += QStringLiteral(" AND FCorpName = ? COLLATE NOCASE");
        binds << s.partnerName;
    }
    const QString bare = QStringLiteral("SELECT FType, FCorpName, FPayDate, FPayId, FReturnDate, FRemark, FYsSum, "
                                        "FYfSum FROM Qrx_YsyfPay WHERE rowid IN (SELECT rowid FROM Qrx_YsyfPay "
                                        "WHERE %1) ORDER BY rowid")
                             .arg(conditions);
    double service = 0, serviceCpu = 0, bareMs = 0, bareCpu = 0;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        double cpu = threadCpuMs();
        {
            const alerts::DueAlertList list = alerts::openDueAlerts(dataDb(), f, today());
            while (list.readAhead()) {
            }
            for (int r = 0; r < list.count(); ++r)
                benchmark::DoNotOptimize(&list.row(r));
            rows = list.count();
        }
        const double ms = double(t.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000);
        service += ms;
        serviceCpu += threadCpuMs() - cpu;
        t.restart();
        cpu = threadCpuMs();
        {
            SqliteRows q(dataDb(), bare, binds);
            readAllDirect(q, 6, 2);
        }
        bareMs += double(t.nsecsElapsed()) / 1e6;
        bareCpu += threadCpuMs() - cpu;
    }
    const double n = qMax<double>(1, double(state.iterations()));
    state.counters["rows"] = rows;
    state.counters["cpu_ms"] = serviceCpu / n;
    state.counters["bare_ms"] = bareMs / n;
    state.counters["bare_cpu_ms"] = bareCpu / n;
    state.counters["ratio"] = bareMs > 0 ? service / bareMs : 0;
    state.counters["ratio_cpu"] = bareCpu > 0 ? serviceCpu / bareCpu : 0;
}
BENCHMARK_CAPTURE(BM_AlertsFilter, partner, true, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_AlertsFilter, receivable_partner, true, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(BM_AlertsFilter, receivable, false, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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

// One Up key on the day of the cut-off date in the open window, until the grid has
// painted the report of the new date (Up and Down in turn, so that each key changes
// the date whatever day it stands on).
void BM_AgingCutOffChange(benchmark::State &state)
{
    set();
    FrmAnalysis w;
    w.show();
    w.grid()->grab();
    auto *date = w.findChild<QWidget *>(QStringLiteral("BeginDate"));
    if (auto *edit = qobject_cast<QDateTimeEdit *>(date))
        edit->setCurrentSection(QDateTimeEdit::DaySection);
    date->setFocus();
    int rows = 0, changed = 0, keys = 0;
    for (auto _ : state) {
        const QDate before = w.cutOff();
        QKeyEvent key(QEvent::KeyPress, keys++ % 2 == 0 ? Qt::Key_Up : Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(date, &key);
        w.grid()->grab();
        rows = w.grid()->GetRowCount();
        changed += w.cutOff() != before ? 1 : 0;
    }
    state.counters["rows"] = double(rows);
    state.counters["dates_changed"] = double(changed) / qMax(1, keys); // 1: every key changed the date
}
BENCHMARK(BM_AgingCutOffChange)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AgingWindowOpen)->Unit(benchmark::kMillisecond);

void BM_AlertsWindowOpen(benchmark::State &state) { openWindow<FrmAlertYsyf>(state); }
BENCHMARK(BM_AlertsWindowOpen)->Unit(benchmark::kMillisecond);

// 数据导出 in the alerts of every kind and all partners: from the button, the file dialog
// answered at once, until the file is in place (the rows beyond the first screen are read
// by the export). Each of its three iterations exports from a window just opened (not
// timed). Counters: rows (documents due), written (1 when the export succeeded: a failure
// is timed as well, its message printed), bytes of the file.
void BM_AlertsExport(benchmark::State &state)
{
    set();
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("提醒.xls"));
    ScriptedPrompts prompts;
    int rows = 0;
    bool written = false;
    for (auto _ : state) {
        state.PauseTiming();
        auto w = std::make_unique<FrmAlertYsyf>();
        rows = w->alertList().count();
        prompts.file(file);
        state.ResumeTiming();
        w->findChild<QAction *>(QStringLiteral("Button2"))->trigger();
        state.PauseTiming();
        written = prompts.lastMessage() == QStringLiteral("数据导出成功！");
        if (!written)
            std::fprintf(stderr, "%s\n", qPrintable(prompts.lastMessage()));
        w.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = double(rows);
    state.counters["written"] = written ? 1 : 0;
    state.counters["bytes"] = double(QFileInfo(file).size());
}
BENCHMARK(BM_AlertsExport)->Unit(benchmark::kMillisecond)->Iterations(3);

// --- First opens in a new process ------------------------------------------------

// Wall and processor time of one step, milliseconds, and the pages it touched first.
struct Took {
    double ms = -1, cpuMs = 0, touches = 0;
};

// What one open from the side bar measured.
struct Opened {
    double ms = -1;       // the click until the grid's pixels were on the window server
    double cpuMs = 0;     // the processor time of that (every thread of the process)
    double builtMs = 0;   // the click until the window was built (its first query included)
    double touches = 0;   // the pages touched first meanwhile
    double idleMs = 0;    // after the first paint, the work the window leaves for idle time
    double afterCpuMs = 0; // after the first paint, the processor time until the process was quiet
    double quietMs = 0;   // after the first paint, the time until then
};

// The child's application object: it calls back once an event has been handled whose
// handling painted the grid of the awaited window, that is once the grid has been
// painted and the window's picture handed to the window server.
class ChildApp : public QApplication {
public:
    using QApplication::QApplication;

    // shown: when the window is about to show (built); painted: once its grid has painted.
    void awaitGridPaint(const QString &window, std::function<void()> shown, std::function<void()> painted)
    {
        m_window = window;
        m_shown = std::move(shown);
        m_then = std::move(painted);
    }

    bool notify(QObject *receiver, QEvent *e) override
    {
        if (e->type() == QEvent::Show && m_shown && receiver->isWidgetType()
            && static_cast<QWidget *>(receiver)->isWindow() && receiver->objectName() == m_window)
            std::exchange(m_shown, {})();
        if (e->type() == QEvent::Paint && !m_window.isEmpty() && isAwaitedGrid(receiver))
            m_painted = true;
        ++m_depth;
        const bool handled = QApplication::notify(receiver, e);
        --m_depth;
        if (m_depth == 0 && m_painted) {
            m_painted = false;
            m_window.clear();
            std::exchange(m_then, {})();
        }
        return handled;
    }

private:
    bool isAwaitedGrid(QObject *receiver) const
    {
        auto *w = qobject_cast<QWidget *>(receiver);
        if (!w || w->window()->objectName() != m_window)
            return false;
        const auto *grid = w->window()->findChild<SheetGrid *>();
        return grid && grid->view()->viewport() == w;
    }

    QString m_window;
    std::function<void()> m_shown, m_then;
    bool m_painted = false;
    int m_depth = 0;
};

// True while a window has work for idle time left (timers of no delay: the alerts' rows
// beyond the first screen, the statistics' blocks).
bool idleWorkLeft(const QWidget *window)
{
    for (const QTimer *timer : window->findChildren<QTimer *>())
        if (timer->isActive() && timer->interval() == 0)
            return true;
    return false;
}

// Times f, milliseconds.
template <class F>
Took timed(F &&f)
{
    const double cpu = cpuMs(), touches = firstTouches();
    QElapsedTimer t;
    t.start();
    f();
    return Took{double(t.nsecsElapsed()) / 1e6, cpuMs() - cpu, firstTouches() - touches};
}

// The bare SQL of a window, every row read through Qt's driver (direct false) or SQLite's
// C interface (direct true). The statistics windows' bare SQL is that of their first
// screen on the conditions they open with (the rows counted, the first screen read, the
// totals), through the C interface only.
Took bareAging(bool direct);
Took bareAlerts(bool direct);
Took bareNoPay(bool direct);
Took bareGoods(bool direct);

// The window's service alone, as its first load calls it: the query and the rows held,
// no window.
void serviceAging()
{
    const std::shared_ptr<const ReportSource> r = aging::agingReportRows(dataDb(), QString(), today());
    benchmark::DoNotOptimize(r.get());
}
void serviceAlerts()
{
    const alerts::DueAlertList list = alerts::openDueAlerts(dataDb(), alerts::AlertFilter{}, today());
    benchmark::DoNotOptimize(&list);
}
statnopay::Filter noPayOnOpen() { return statnopay::loadedPanel(QDate::currentDate()).filter(); }
statgoods::Filter goodsOnOpen() { return statgoods::loadedFilter(QDate::currentDate()); }
void serviceNoPay()
{
    const statnopay::Result r = statnopay::run(dataDb(), noPayOnOpen());
    benchmark::DoNotOptimize(r.rows.get());
}
void serviceGoods()
{
    const std::unique_ptr<ReportSource> r = statgoods::query(dataDb(), goodsOnOpen());
    benchmark::DoNotOptimize(r.get());
}

// A window of the first-open benchmark: its item in the side bar's group 统计分析, its
// bare SQL and its service.
struct Opener {
    const char *name;
    int item;
    Took (*bare)(bool direct);
    void (*service)();
    bool qtDriverBare; // its bare SQL is also read through Qt's driver
};

const Opener kOpeners[] = {
    {"FrmAnalysis", 3, bareAging, serviceAging, true},
    {"FrmAlertYsyf", 2, bareAlerts, serviceAlerts, true},
    {"FrmStatNoPay", 0, bareNoPay, serviceNoPay, false},
    {"FrmStatGoods", 1, bareGoods, serviceGoods, false},
};

// Opens a report window from the main window's side bar as the user's click does: from
// the click until its grid has been painted and the window server has the picture (one
// round trip after the flush); then, while it stays open, the work it leaves for idle
// time, and the processor time the process takes until it is quiet (under 2 ms of a core
// in 100 ms, or 10 s after the paint); then the window is closed.
Opened openFromSideBar(ChildApp &app, FrmMain &main, const Opener &opener)
{
    constexpr qint64 kQuietSpanNs = 100'000'000, kQuietCpuMs = 2, kGiveUpNs = 10'000'000'000;
    constexpr qint64 kNeverPaintedNs = 120'000'000'000;
    Opened r;
    QElapsedTimer t;
    double cpu = 0, touches = 0;
    qint64 paintedAt = -1;
    double cpuAtPaint = 0;
    bool idleEnded = false;
    struct Sample {
        qint64 ns;
        double cpu;
    };
    std::vector<Sample> samples;
    QTimer watch;
    const auto close = [&] {
        watch.stop();
        if (auto *w = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            w->reject();
    };
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const qint64 now = t.nsecsElapsed();
        QWidget *w = QApplication::activeModalWidget();
        if (paintedAt < 0) {
            if (now > kNeverPaintedNs)
                close();
            return;
        }
        if (!idleEnded && (!w || !idleWorkLeft(w))) {
            idleEnded = true;
            r.idleMs = double(now - paintedAt) / 1e6;
        }
        samples.push_back(Sample{now, cpuMs()});
        // The processor time over the last 100 ms, once the idle work has ended.
        auto from = std::find_if(samples.begin(), samples.end(),
                                 [&](const Sample &s) { return s.ns >= now - kQuietSpanNs; });
        const bool spanWhole = from != samples.begin() && from != samples.end();
        if (idleEnded && spanWhole && samples.back().cpu - (from - 1)->cpu < kQuietCpuMs) {
            r.afterCpuMs = (from - 1)->cpu - cpuAtPaint;
            r.quietMs = double((from - 1)->ns - paintedAt) / 1e6;
            close();
        } else if (now - paintedAt > kGiveUpNs) {
            r.afterCpuMs = samples.back().cpu - cpuAtPaint;
            r.quietMs = double(now - paintedAt) / 1e6;
            close();
        }
    });
    app.awaitGridPaint(QString::fromLatin1(opener.name), [&] { r.builtMs = double(t.nsecsElapsed()) / 1e6; }, [&] {
        windowserver::roundTrip();
        paintedAt = t.nsecsElapsed();
        cpuAtPaint = cpuMs();
        r.ms = double(paintedAt) / 1e6;
        r.cpuMs = cpuAtPaint - cpu;
        r.touches = firstTouches() - touches;
    });
    watch.start(10);
    QToolButton *item = main.findChild<SideBar *>()->itemButton(1, opener.item);
    cpu = cpuMs();
    touches = firstTouches();
    t.start();
    item->click(); // returns once the window is closed
    watch.stop();
    return r;
}

// SQL with today bound where it has a placeholder, every row read.
Took bareRead(const char *bareSql, int textColumns, int moneyColumns, bool bindsToday, bool direct)
{
    const QString sql = QString::fromLatin1(bareSql);
    const QVariantList binds = bindsToday ? QVariantList{today().toString(Qt::ISODate)} : QVariantList{};
    return timed([&] {
        if (direct) {
            SqliteRows q(dataDb(), sql, binds);
            readAllDirect(q, textColumns, moneyColumns);
        } else {
            Rows q = dataDb().exec(sql, binds);
            readAll(q, textColumns, moneyColumns);
        }
    });
}

Took bareAging(bool direct) { return bareRead(kAgingBareSql, 5, 2, false, direct); }
Took bareAlerts(bool direct) { return bareRead(kAlertsBareSql, 6, 2, true, direct); }
Took bareNoPay(bool)
{
    const statnopay::Filter f = noPayOnOpen();
    return timed([&] { statbare::bareNoPayDetail(dataDb(), f, statbare::Reader::Direct); });
}
Took bareGoods(bool)
{
    const statgoods::Filter f = goodsOnOpen();
    return timed([&] { statbare::bareGoodsDetail(dataDb(), f, statbare::Reader::Direct); });
}

// What a child does first after the program's start.
enum class First { Window, Bare, Service };

// The child: the program's start on the data folder root (its settings, the account set
// open with the administrator, the main window shown on the window server and settled),
// then the first open of the window from the side bar, three warm opens and the window's
// bare SQL. With First::Bare the bare SQL (through SQLite's C interface) is the first
// thing read instead, with First::Service the window's service; nothing else.
int firstOpenChild(int argc, char **argv, const QString &window, const QString &root, First first)
{
    prepareHeap(); // as the program starts
    ChildApp app(argc, argv);
    ScriptedPrompts prompts; // a failure is recorded, not shown in a box that waits
    startAsTheProgram(root);
    const Opener *opener = nullptr;
    for (const Opener &o : kOpeners)
        if (window == QLatin1String(o.name))
            opener = &o;
    if (!opener)
        return 2;
    FrmMain main;
    main.show();
    windowserver::settle(&main);
    report("window_server", windowserver::onWindowServer() ? 1 : 0);

    if (first == First::Bare) {
        report("bare_first_ms", opener->bare(true).ms);
    } else if (first == First::Service) {
        const Took service = timed(opener->service);
        report("service_first_ms", service.ms);
        report("service_first_touches", service.touches);
    } else {
        const double before = residentMb();
        const Opened open = openFromSideBar(app, main, *opener);
        report("first_ms", open.ms);
        report("first_cpu_ms", open.cpuMs);
        report("built_ms", open.builtMs);
        report("first_touches", open.touches);
        report("idle_ms", open.idleMs);
        report("after_cpu_ms", open.afterCpuMs);
        report("quiet_ms", open.quietMs);
        // What the process keeps of the memory of a window that is closed again.
        report("kept_mb", residentMb() - before);
        double warm = 0;
        for (int i = 0; i < 3; ++i)
            warm += openFromSideBar(app, main, *opener).ms / 3;
        report("warm_ms", warm);
        if (opener->qtDriverBare)
            report("bare_ms", opener->bare(false).ms);
        const Took direct = opener->bare(true);
        report("bare_direct_ms", direct.ms);
        report("bare_direct_cpu_ms", direct.cpuMs);
        report("messages", double(prompts.messages().size()));
    }
    std::fflush(stdout);
    // Ends without closing the account set: closing would leave statistics in the file
    // (PRAGMA optimize) that change the plans of the benchmarks after this one.
    std::_Exit(0);
}

QString g_self;

// Runs the child for window and gives what it reported; empty when it failed.
QHash<QString, double> runChild(const char *window, First first)
{
    QStringList args{QStringLiteral("--first-open"), QString::fromLatin1(window), set().dir.path()};
    if (first == First::Bare)
        args << QStringLiteral("--bare-first");
    else if (first == First::Service)
        args << QStringLiteral("--service-first");
    return childmeasures::runChild(g_self, args);
}

void firstOpen(benchmark::State &state, const char *window)
{
    set();
    QHash<QString, double> sum;
    double firstMin = 0, firstMax = 0, ratioMin = 0, ratioMax = 0;
    for (auto _ : state) {
        QHash<QString, double> at = runChild(window, First::Window);
        at.insert(QStringLiteral("load"), childmeasures::loadAverage());
        const double first = at.value(QStringLiteral("first_ms"), -1);
        if (first < 0) {
            state.SkipWithError("the child did not end well or the window did not paint");
            break;
        }
        at.insert(QStringLiteral("bare_first_ms"), runChild(window, First::Bare).value(QStringLiteral("bare_first_ms")));
        const QHash<QString, double> service = runChild(window, First::Service);
        for (auto it = service.cbegin(); it != service.cend(); ++it)
            at.insert(it.key(), it.value());
        state.SetIterationTime(first / 1000);
        firstMin = firstMin == 0 ? first : qMin(firstMin, first);
        firstMax = qMax(firstMax, first);
        // The ratio of each run, its first open over its own bare read.
        const double ratio = first / qMax(1e-9, at.value(QStringLiteral("bare_direct_ms")));
        ratioMin = ratioMin == 0 ? ratio : qMin(ratioMin, ratio);
        ratioMax = qMax(ratioMax, ratio);
        for (auto it = at.cbegin(); it != at.cend(); ++it)
            sum[it.key()] += it.value();
    }
    const double n = qMax<double>(1, double(state.iterations()));
    const auto mean = [&](const char *key) { return sum.value(QString::fromLatin1(key)) / n; };
    state.counters["first_min_ms"] = firstMin;
    state.counters["first_max_ms"] = firstMax;
    state.counters["built_ms"] = mean("built_ms");
    state.counters["paint_ms"] = mean("first_ms") - mean("built_ms");
    state.counters["first_touches"] = mean("first_touches");
    state.counters["service_first_ms"] = mean("service_first_ms");
    state.counters["service_first_touches"] = mean("service_first_touches");
    state.counters["idle_ms"] = mean("idle_ms");
    state.counters["after_cpu_ms"] = mean("after_cpu_ms");
    state.counters["quiet_ms"] = mean("quiet_ms");
    state.counters["kept_mb"] = mean("kept_mb");
    state.counters["warm_ms"] = mean("warm_ms");
    state.counters["window_server"] = mean("window_server");
    state.counters["load"] = mean("load");
    state.counters["messages"] = sum.value(QStringLiteral("messages"));
    const double bare = sum.value(QStringLiteral("bare_ms")), direct = sum.value(QStringLiteral("bare_direct_ms"));
    const double first = sum.value(QStringLiteral("first_ms"));
    if (bare > 0) {
        state.counters["bare_ms"] = bare / n;
        state.counters["first_to_bare"] = first / bare;
    }
    if (direct > 0) {
        state.counters["bare_direct_ms"] = direct / n;
        state.counters["bare_first_ms"] = mean("bare_first_ms");
        state.counters["first_to_bare_direct"] = first / direct;
        state.counters["first_to_bare_direct_min"] = ratioMin;
        state.counters["first_to_bare_direct_max"] = ratioMax;
        // The same in processor time, which the other work of a shared machine disturbs less.
        state.counters["first_to_bare_direct_cpu"] =
            sum.value(QStringLiteral("first_cpu_ms")) / qMax(1e-9, sum.value(QStringLiteral("bare_direct_cpu_ms")));
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 4 && qstrcmp(argv[1], "--first-open") == 0) {
        const First first = argc < 5 ? First::Window
                            : qstrcmp(argv[4], "--bare-first") == 0    ? First::Bare
                            : qstrcmp(argv[4], "--service-first") == 0 ? First::Service
                                                                        : First::Window;
        return firstOpenChild(argc, argv, QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), first);
    }
    QApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    for (const Opener &o : kOpeners)
        benchmark::RegisterBenchmark((std::string("BM_FirstOpen/") + o.name).c_str(), firstOpen, o.name)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    set();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The account set closes while Qt's database layer still exists.
    resetAppState();
    return 0;
}

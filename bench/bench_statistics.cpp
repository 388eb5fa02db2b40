// The partner business statistics and the goods in/out statistics on a large account
// set: 300,000 documents (dated over the two years up to today, the day the windows
// take as today) with about 1,000,000 goods
// lines. Each benchmark is one filter change as the window answers it (the query, the
// totals, and the first screen of rows read), timed against the bare SQL doing the
// same work, reported in the counters bare_ms and ratio (service / bare; the target
// is 2 or less). BM_FirstScreen is the current year (1 January to today) of all partners: the target
// is under 300 ms. BM_ReadAllRows reads every row of the whole year in order (what
// an export or a print reads).
//
// BM_JumpToLastRow is Ctrl+End in each window opened on the current year: the key
// until the grid has painted the last screen (target: under 100 ms at 300,000
// documents, under 200 ms at 1,000,000), beside bare_ms, the bare keyed read of the
// last screen (the last 40 rows, ORDER BY .. DESC LIMIT 40, every column read).
//
// BM_ReadAllRows reads every row of the whole year in one pass as an export or a
// print does, beside bare_ms, the same ordered query stepped through SQLite's C
// interface with every column read as text (what the sqlite3 shell does, less its
// output); the target is a ratio of 1.5 or less. BM_ExportSheet writes ten days of
// each result to a .xls file through the window's grid (the rows read in one pass and
// the sheet written), beside the bare ordered read of the same rows and the same query
// written to a file by the sqlite3 shell; it runs inside this process, whose memory
// earlier benchmarks have already taken (see BM_ExportParts for the export as the
// program meets it).
//
// BM_ExportParts/<which> is the export as the user meets it: in a new process on the
// window server, from Enter in the save dialog "另存为" to the file in place, beside the
// sqlite3 shell writing the same rows as CSV (target: within 1.5 times the shell) and its
// parts (see there). QRX_BENCH_KEEP_SET=1 keeps the account set (its folder is printed),
// so that a child can be run by hand: bench_statistics --export-child <folder>
// documents|goods <begin> <end> <file.xls> user|export|read|bare.
//
// The account set gets no ANALYZE: users' sets have the statistics that the program
// leaves at closing (PRAGMA optimize: the tables its queries used, analysed with a
// limit of 1,000 rows per index), none when new. With QRX_BENCH_OPTIMIZE=1 the set gets
// what closing it after a session leaves (ANALYZE with the same limit).
// QRX_BENCH_DOCUMENTS sets the number of documents (300,000 by default).
//
// BM_WindowFirstScreen opens each window (FrmStatNoPay, FrmStatGoods) offscreen and
// moves its date range to the current year through its date pickers: the time of the
// last date change until the grid has painted its first screen (the requery, the totals,
// the rows on screen) is the target, under 300 ms; the opening itself (lists of 5,000
// partners, an empty range of the current year) is reported as open_ms. Run once.
//
// BM_KeysAfterFilter/<window>/<change> opens each window (on the current year), makes
// one filter change through its controls (none, 未结帐单据, 已结帐单据, a partner, a
// handler, 未结帐单据 with a handler, 进货, 已结帐单据 with 进货, 统计汇总数据, and
// 显示结帐信息 in FrmStatNoPay), then at once, before the grid's work while the program
// is idle: PageDown (pagedown_ms), the scroll-bar thumb dragged to the middle of the
// rows in one move (the benchmark's time, the main figure) and Ctrl+End (ctrl_end_ms),
// each until the grid has painted (target: under 100 ms at 300,000 documents, under
// 200 ms at 1,000,000). Then that work is run to its end: idle_ms its total time,
// idle_cpu_ms its CPU time (target: under 1 s at 300,000 documents, under 3 s at
// 1,000,000), slices and longest_slice_ms (about 8 ms each). Beside them, in the same
// run, the bare SQL of the same rows: the detail query in its order with LIMIT 40
// OFFSET 40 (bare_pagedown_ms), OFFSET half the rows (bare_drag_ms), the last 40 rows
// (bare_ctrl_end_ms), and every row read (bare_all_ms); none for the summaries and the
// rows with the settlements, which are held whole or by key.
//
// The bare SQL of each case:
// - "count+screen+totals" (detail rows without settlement rows, goods lines): the
//   count(*) of the joined rows, the first 40 rows with ORDER BY .. LIMIT 40, and the
//   totals' sums; what the service runs minus its own work.
// - "union" (detail rows with the settlement rows): one statement as the rows would be
//   written in SQL alone: the settlement numbers split out of FJzId with a recursive
//   common table expression, the documents' rows UNION the settlements' rows ordered
//   by date and number, every row stepped through (the count) and the first 40 read;
//   plus the totals' sums.
// - "group by" (summaries): the GROUP BY statement with plain sum() (floating-point
//   for quantities), every row read; plus the totals' sums for the partner summaries.
#include "ChildMeasures.h"
#include "Generator.h"
#include "StatBare.h"
#include "app/FrmMain.h"
#include "core/Heap.h"
#include "core/AppState.h"
#include "db/Database.h"
#include "reports/FrmStatGoods.h"
#include "reports/FrmStatNoPay.h"
#include "reports/services/StatGoods.h"
#include "reports/services/StatNoPay.h"
#include "widgets/ScriptedPrompts.h"
#include "db/SqliteRows.h"
#include "widgets/SheetGrid.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QWindow>
#include <QTimer>
#include <QComboBox>
#include <QCheckBox>
#include <QRadioButton>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <sys/inotify.h>
#include <thread>
#include <type_traits>

namespace {

using childmeasures::cpuMs;
using childmeasures::firstTouches;
using childmeasures::report;
using childmeasures::startAsTheProgram;

using namespace statbare;
// The current year as the windows open on it: 1 January to today.
const QDate kEnd = QDate::currentDate();
const QDate kBegin(kEnd.year(), 1, 1);

struct BenchSet {
    QTemporaryDir dir;
    Database *db = nullptr;
    gen::Counts counts;
    BenchSet()
    {
        // Kept for running a child by hand (--export-child).
        if (qEnvironmentVariableIsSet("QRX_BENCH_KEEP_SET")) {
            dir.setAutoRemove(false);
            std::fprintf(stderr, "account set kept in %s\n", qPrintable(dir.path()));
        }
        db = &gen::openNewDefaultSet(dir.path());
        gen::Sizes sizes = gen::Sizes::fromEnvironment(gen::Sizes::largeManyLines());
        counts = gen::fill(*db, sizes);
        // The set on disk before anything is timed: the system's writing it back later
        // would slow the first benchmarks down.
        ::sync();
        if (qEnvironmentVariableIntValue("QRX_BENCH_OPTIMIZE") == 1) {
            db->exec(QStringLiteral("PRAGMA analysis_limit = 1000"));
            db->exec(QStringLiteral("ANALYZE"));
        }
        std::fprintf(stderr, "account set: %lld documents, %lld lines, %lld settlements\n", qlonglong(counts.documents),
                    qlonglong(counts.lines), qlonglong(counts.settlements));
    }
};

QString g_root; // the data folder of the benchmarks' account set

Database &benchDb()
{
    static BenchSet set;
    g_root = set.dir.path();
    return *set.db;
}

// Reads the first screen of a result as the grid does.
void readScreen(const ReportSource &rows)
{
    const int n = qMin(kScreen, rows.rowCount());
    for (int i = 0; i < n; ++i)
        for (const ReportCell &c : rows.row(i).cells)
            benchmark::DoNotOptimize(c.displayText());
}

// --- Bare SQL of the partner business statistics --------------------------------

// union
void bareNoPayUnion(Database &db, const statnopay::Filter &f)
{
    const Where w = noPayWhere(f, true, true);
    Where jw{QStringLiteral(" WHERE j.FJzDate BETWEEN ? AND ?"), {iso(f.begin), iso(f.end)}};
    if (!f.corpCode.isEmpty())
        jw.add(QStringLiteral("j.FJzCorpId = ?"), f.corpCode);
    if (!f.employeeCode.isEmpty())
        jw.add(QStringLiteral("j.FJzEmployeeId = ?"), f.employeeCode);
    const QString sql = QStringLiteral(
        "WITH RECURSIVE docs AS (SELECT a.* FROM Qrx_YsyfPay a JOIN Qrx_YsyfCorp c ON a.FCorpId = c.FCorpCode%1), "
        "src(rest) AS (SELECT trim(FJzId) || ' ' FROM docs WHERE FJzId IS NOT NULL), "
        "split(id, rest) AS (SELECT NULL, rest FROM src UNION ALL SELECT substr(rest, 1, instr(rest, ' ') - 1), "
        "ltrim(substr(rest, instr(rest, ' ') + 1)) FROM split WHERE rest <> '') "
        "SELECT a.FPayDate AS d, a.FType, a.FPayId AS n, a.FCorpId, c.FCorpName, a.FYsSum, a.FYfSum, a.FFinishSum, "
        "%2, a.FReturnDate, b.FName, a.FInvoiceType, a.FInvoiceId, a.FFinished, coalesce(i.FJzMode, ''), "
        "coalesce(i.FJzDanJuHao, '') FROM docs a JOIN Qrx_YsyfCorp c ON a.FCorpId = c.FCorpCode "
        "LEFT JOIN Qrx_YsyfEmployee b ON a.FEmployeeId = b.FCode LEFT JOIN Qrx_YsyfJzItem i ON i.FJzPayId = a.FPayId "
        "UNION SELECT j.FJzDate, '结帐', j.FJzId, j.FJzCorpId, c.FCorpName, j.FJzYsSum, j.FJzYfSum, NULL, NULL, NULL, "
        "b.FName, j.FRemark, NULL, NULL, '', '' FROM Qrx_YsyfJz j JOIN Qrx_YsyfCorp c ON j.FJzCorpId = c.FCorpCode "
        "LEFT JOIN Qrx_YsyfEmployee b ON j.FJzEmployeeId = b.FCode%3 "
        "AND j.FJzId IN (SELECT id FROM split WHERE id <> '') ORDER BY 1, 3")
                            .arg(w.sql, kBalance, jw.sql);
    step(db, sql, w.binds + jw.binds);
    bareTotals(db, f);
}

// group by
void bareNoPaySummary(Database &db, const statnopay::Filter &f)
{
    const Where w = noPayWhere(f, false, false);
    const bool byHandler = f.mode == statnopay::Mode::ByHandler;
    step(db,
         QStringLiteral("SELECT %1, sum(a.FYsSum), sum(a.FYfSum), sum(a.FFinishSum), sum(%2) FROM Qrx_YsyfPay a "
                        "JOIN Qrx_YsyfCorp c ON a.FCorpId = c.FCorpCode "
                        "LEFT JOIN Qrx_YsyfEmployee b ON a.FEmployeeId = b.FCode")
                 .arg(byHandler ? QStringLiteral("a.FEmployeeId, b.FName") : QStringLiteral("a.FCorpId, c.FCorpName"),
                      kBalance)
             + w.sql
             + (byHandler ? QStringLiteral(" GROUP BY a.FEmployeeId, b.FName")
                          : QStringLiteral(" GROUP BY a.FCorpId, c.FCorpName")),
         w.binds, 1 << 30);
    bareTotals(db, f);
}

// --- Bare SQL of the goods statistics ----------------------------------------------

// group by
void bareGoodsSummary(Database &db, const statgoods::Filter &f)
{
    const Where w = goodsWhere(f);
    step(db,
         QStringLiteral("SELECT a.FGoodsId, a.FGoodsName, a.FGoodsType, a.FGoodsAdd, a.FGoodsUnit, sum(a.FGoodsCount), "
                        "sum(CASE WHEN a.FYsSum = 0 THEN a.FYfSum ELSE a.FYsSum END) FROM Qrx_YsyfPayItem a "
                        "JOIN Qrx_YsyfPay f ON a.FPayId = f.FPayId")
             + w.sql
             + QStringLiteral(" GROUP BY a.FGoodsId, a.FGoodsName, a.FGoodsType, a.FGoodsAdd, a.FGoodsUnit"),
         w.binds, 1 << 30);
}

// --- Cases ---------------------------------------------------------------------------

struct Case {
    std::string name;
    std::function<void(Database &)> service;
    std::function<void(Database &)> bare;
};

statnopay::Filter year()
{
    statnopay::Filter f;
    f.begin = kBegin;
    f.end = kEnd;
    f.due = kEnd.addDays(30);
    return f;
}

statgoods::Filter goodsYear()
{
    statgoods::Filter f;
    f.begin = kBegin;
    f.end = kEnd;
    return f;
}

Case noPayCase(const std::string &name, const statnopay::Filter &f)
{
    Case c;
    c.name = "NoPay/" + name;
    c.service = [f](Database &db) {
        statnopay::Result r = statnopay::run(db, f);
        readScreen(*r.rows);
        benchmark::DoNotOptimize(r.totals.balance);
    };
    if (f.mode != statnopay::Mode::Detail)
        c.bare = [f](Database &db) { bareNoPaySummary(db, f); };
    else if (f.withSettlements)
        c.bare = [f](Database &db) { bareNoPayUnion(db, f); };
    else
        c.bare = [f](Database &db) { bareNoPayDetail(db, f); };
    return c;
}

Case goodsCase(const std::string &name, const statgoods::Filter &f)
{
    Case c;
    c.name = "Goods/" + name;
    c.service = [f](Database &db) { readScreen(*statgoods::query(db, f)); };
    if (f.summary)
        c.bare = [f](Database &db) { bareGoodsSummary(db, f); };
    else
        c.bare = [f](Database &db) { bareGoodsDetail(db, f); };
    return c;
}

std::vector<Case> cases()
{
    std::vector<Case> out;
    const QString partner = QStringLiteral("C00010");
    const QString handler = QStringLiteral("0003");
    statnopay::Filter f = year();
    out.push_back(noPayCase("whole_year", f));
    {
        statnopay::Filter g = f;
        g.corpCode = partner;
        out.push_back(noPayCase("partner", g));
        g.employeeCode = handler;
        out.push_back(noPayCase("partner_and_handler", g));
    }
    {
        statnopay::Filter g = f;
        g.employeeCode = handler;
        out.push_back(noPayCase("handler", g));
    }
    {
        statnopay::Filter g = f;
        g.type = QStringLiteral("进货");
        out.push_back(noPayCase("payables", g));
    }
    {
        statnopay::Filter g = f;
        g.settled = statnopay::Settled::Open;
        out.push_back(noPayCase("open_due", g));
        g.settled = statnopay::Settled::Closed;
        out.push_back(noPayCase("settled", g));
    }
    {
        statnopay::Filter g = f;
        g.withSettlements = true;
        out.push_back(noPayCase("settlements", g));
        g.corpCode = partner;
        out.push_back(noPayCase("settlements_partner", g));
    }
    {
        statnopay::Filter g = f;
        g.mode = statnopay::Mode::ByPartner;
        out.push_back(noPayCase("summary_partner", g));
        g.mode = statnopay::Mode::ByHandler;
        g.corpCode = partner;
        out.push_back(noPayCase("summary_handler", g));
    }

    statgoods::Filter s = goodsYear();
    out.push_back(goodsCase("whole_year", s));
    {
        statgoods::Filter g = s;
        g.corpCode = partner;
        out.push_back(goodsCase("partner", g));
        g = s;
        g.type = QStringLiteral("出货");
        g.settled = statnopay::Settled::Open;
        out.push_back(goodsCase("receivables_open", g));
        g = s;
        g.employeeCode = handler;
        out.push_back(goodsCase("handler", g));
    }
    {
        statgoods::Filter g = s;
        g.summary = true;
        out.push_back(goodsCase("summary", g));
        g.corpCode = partner;
        g.employeeCode = handler;
        out.push_back(goodsCase("summary_partner_handler", g));
    }
    return out;
}

void runCase(benchmark::State &state, const Case &c)
{
    Database &db = benchDb();
    // Warm the page cache for both.
    c.service(db);
    c.bare(db);
    double service = 0, bare = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        c.service(db);
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        service += s;
        t.restart();
        c.bare(db);
        bare += double(t.nsecsElapsed()) / 1e9;
    }
    state.counters["bare_ms"] = benchmark::Counter(bare * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = bare > 0 ? service / bare : 0;
}

// The first screen of the current year, all partners, as the window opens on it:
// rows counted, totals summed, 40 rows read. Target: under 300 ms.
void BM_FirstScreen(benchmark::State &state)
{
    Database &db = benchDb();
    const statnopay::Filter f = year();
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        statnopay::Result r = statnopay::run(db, f);
        readScreen(*r.rows);
        const double s = double(t.nsecsElapsed()) / 1e9;
        worst = qMax(worst, s);
        state.SetIterationTime(s);
        state.counters["rows"] = r.rows->rowCount();
    }
    state.counters["worst_ms"] = worst * 1000;
}

// The bare ordered read of a statistics result: the detail query of the service in its
// order, every row stepped through and every column read as text.
int bareOrderedRead(Database &db, const stats::BoundSql &select, const QString &order, int limit = -1)
{
    SqliteRows q(db, select.text + QStringLiteral(" ORDER BY ") + order
                         + (limit > 0 ? QStringLiteral(" LIMIT %1").arg(limit) : QString()),
                 select.binds);
    const int columns = q.columnCount();
    int n = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(q.utf8(c).data());
        ++n;
    }
    return n;
}

const QString kNoPayOrder = QStringLiteral("a.FPayDate, a.FPayId, coalesce(i.FID, 0)");
const QString kGoodsOrder = QStringLiteral("f.FPayDate, f.FPayId, a.FID");

// The bare read of the detail rows with the settlement rows: the union statement of
// the filter-change bench, every row read.
void bareAllRows(Database &db, int which, const statnopay::Filter &f, const statgoods::Filter &g)
{
    if (which == 0)
        bareOrderedRead(db, statnopay::detailSelect(f), kNoPayOrder);
    else if (which == 1)
        bareNoPayUnion(db, f);
    else
        bareOrderedRead(db, statgoods::detailSelect(g), kGoodsOrder);
}

// Every row of the whole year read in one pass, as an export or a print does (the
// result made before, as the window holds it): the document rows, with the settlement
// rows, and the goods lines.
void BM_ReadAllRows(benchmark::State &state)
{
    Database &db = benchDb();
    const int which = int(state.range(0));
    statnopay::Filter f = year();
    f.withSettlements = which == 1;
    const statgoods::Filter g = goodsYear();
    double service = 0, bare = 0;
    for (auto _ : state) {
        // The result as the window holds it; an export or a print reads its rows.
        const std::unique_ptr<ReportSource> rows = which == 2 ? statgoods::query(db, g) : statnopay::query(db, f);
        QElapsedTimer t;
        t.start();
        rows->readRows(0, rows->rowCount() - 1,
                       [](int, const ReportRow &r) { benchmark::DoNotOptimize(r.cells.data()); });
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        service += s;
        state.counters["rows"] = rows->rowCount();
        t.restart();
        bareAllRows(db, which, f, g);
        bare += double(t.nsecsElapsed()) / 1e9;
    }
    state.counters["bare_ms"] = benchmark::Counter(bare * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = bare > 0 ? service / bare : 0;
    state.SetLabel(which == 0 ? "documents" : which == 1 ? "documents and settlements" : "goods lines");
}

// The same ordered query run by the sqlite3 shell (when /usr/bin/sqlite3 is there),
// its rows written to a file: milliseconds, or -1.
double shellMs(Database &db, const stats::BoundSql &select, const QString &order)
{
    const QString shell = QStringLiteral("/usr/bin/sqlite3");
    if (!QFileInfo::exists(shell))
        return -1;
    QString sql = select.text + QStringLiteral(" ORDER BY ") + order;
    for (const QVariant &v : select.binds) {
        const int at = sql.indexOf(u'?');
        const QString literal = v.metaType().id() == QMetaType::QString ? QStringLiteral("'%1'").arg(v.toString())
                                                                          : v.toString();
        sql.replace(at, 1, literal);
    }
    QTemporaryDir out;
    QProcess p;
    p.setStandardOutputFile(out.filePath(QStringLiteral("rows.txt")));
    QElapsedTimer t;
    t.start();
    p.start(shell, {db.path(), sql});
    p.waitForFinished(600000);
    return double(t.nsecsElapsed()) / 1e6;
}

// Ten days of each result (within a sheet's 65,536 rows at a million documents)
// exported through a grid as the windows export: the rows
// read in one pass and the sheet written; bare_ms is the bare ordered read, shell_ms
// the same query written to a file by the sqlite3 shell.
void BM_ExportSheet(benchmark::State &state)
{
    Database &db = benchDb();
    const int which = int(state.range(0));
    statnopay::Filter f = year();
    f.begin = kEnd.addDays(-70);
    f.end = f.begin.addDays(9);
    f.withSettlements = which == 1;
    statgoods::Filter g = goodsYear();
    g.begin = f.begin;
    g.end = f.end;
    QTemporaryDir out;
    double service = 0, bare = 0;
    for (auto _ : state) {
        SheetGrid grid;
        grid.SetReport(std::shared_ptr<const ReportSource>(which == 2 ? statgoods::query(db, g) : statnopay::query(db, f)));
        QElapsedTimer t;
        t.start();
        QString error;
        if (!grid.ExportToSheetFile(out.filePath(QStringLiteral("x.xls")), QStringLiteral("Sheet 1"), &error))
            state.SkipWithError(qPrintable(error));
        const double s = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(s);
        service += s;
        state.counters["rows"] = grid.GetDataRowCount();
        t.restart();
        bareAllRows(db, which, f, g);
        bare += double(t.nsecsElapsed()) / 1e9;
        if (which != 1) {
            const double shell = which == 0 ? shellMs(db, statnopay::detailSelect(f), kNoPayOrder)
                                            : shellMs(db, statgoods::detailSelect(g), kGoodsOrder);
            state.counters["shell_ms"] = shell;
            state.counters["ratio_shell"] = shell > 0 ? s * 1000 / shell : 0;
        }
    }
    state.counters["bare_ms"] = benchmark::Counter(bare * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = bare > 0 ? service / bare : 0;
    state.SetLabel(which == 0 ? "documents" : which == 1 ? "documents and settlements" : "goods lines");
}

// --- The export in its parts, in a new process ------------------------------------
//
// BM_ExportParts/<which>: the export of a statistics window as the user meets it, in a
// new process: a month of partner documents (0, 往来单位业务统计) and ten days of goods
// lines (1, 商品进出统计), up to the set's last document date. A child process (this
// program with --export-child) starts as the program starts (its heap, its settings,
// the account set open, the main window shown on the window server and settled, see
// common/WindowServer.h), opens the window, moves its dates to the range through its
// date boxes, lets its work while idle end, then presses its export button; the real
// save dialog "另存为" opens, the file's path is typed into it once it is on the screen
// and settled, and Enter pressed: from Enter until the file is in place under its name
// (renamed, seen by inotify) is the figure, user_ms (user_cpu_ms its processor time); the
// message after it is answered. Beside it, in the same run:
//   shell_ms     the sqlite3 shell, a new process too, right after, writing the same rows
//                and columns to a file as CSV (sqlite3 -csv),
//   ratio_shell  user_ms over shell_ms (target: 1.5 or less), and its lowest and highest
//                over the iterations (ratio_shell_min, ratio_shell_max),
//   export_ms    a second child: the export button with the dialog answered at once (no
//                dialog shown), until the message after the export: the program's export
//                call, and export_ratio_shell it over shell_ms,
//   read_ms      a third child, up to the same point: the window's rows read in one pass
//                as the export reads them, every exported cell taken, no sheet written,
//   bare_ms      a fourth child, up to the same point: the bare ordered read of the same
//                query, every column read as text,
//   warm_ms      the same export once more in the second child: what the export costs in
//                a process that has made a sheet before (its memory reused), as an export
//                timed inside a long-running benchmark process would measure it,
//   touches      the pages the export call touched for the first time,
//   load         the machine's load average as the iteration ran.

// The last document date of the set and the days days up to it.
std::pair<QDate, QDate> lastDays(Database &db, int days)
{
    const QDate last = QDate::fromString(db.scalar(QStringLiteral("SELECT max(FPayDate) FROM Qrx_YsyfPay")).toString(),
                                         Qt::ISODate);
    return {last.addDays(1 - days), last};
}

// The sqlite3 shell (when /usr/bin/sqlite3 is there) running sql with its values put in
// as literals, writing the rows to a file as CSV: milliseconds (or -1) and the rows written.
std::pair<double, int> shellCsv(Database &db, QString sql, const QVariantList &binds)
{
    const QString shell = QStringLiteral("/usr/bin/sqlite3");
    if (!QFileInfo::exists(shell))
        return {-1, 0};
    for (const QVariant &v : binds) {
        const qsizetype at = sql.indexOf(u'?');
        const QString literal = v.metaType().id() == QMetaType::QString ? QStringLiteral("'%1'").arg(v.toString())
                                                                          : v.toString();
        sql.replace(at, 1, literal);
    }
    QTemporaryDir out;
    QProcess p;
    p.setStandardOutputFile(out.filePath(QStringLiteral("rows.csv")));
    QElapsedTimer t;
    t.start();
    p.start(shell, {QStringLiteral("-csv"), db.path(), sql});
    p.waitForFinished(600000);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    QFile csv(out.filePath(QStringLiteral("rows.csv")));
    int rows = 0;
    if (csv.open(QIODevice::ReadOnly))
        rows = int(csv.readAll().count('\n'));
    return {p.exitCode() == 0 ? ms : -1, rows};
}

// The export's read of a result: every row in one pass, every shown cell taken as the
// file takes it.
void exportRead(const ReportSource &rows)
{
    QVector<int> shown;
    for (int c = 0; c < rows.layout().columnCount(); ++c)
        if (!rows.layout().columns[c].hidden)
            shown << c;
    rows.readRows(0, rows.rowCount() - 1, [&](int, const ReportRow &r) {
        for (int c : shown) {
            const ReportCell &cell = r.cells[c];
            if (cell.isNumeric())
                benchmark::DoNotOptimize(cell.kind == ReportCell::Kind::Money ? double(cell.money.cents()) / 100.0
                                                                               : double(cell.integer));
            else
                benchmark::DoNotOptimize(cell.plainText().constData());
        }
    });
}

// Runs what is posted until the grid's work while the program is idle has ended.
void settle(SheetGrid *grid)
{
    for (int i = 0; i < 1000000; ++i) {
        QApplication::processEvents();
        bool busy = false;
        for (const QTimer *t : grid->findChildren<QTimer *>())
            busy = busy || t->isActive();
        if (!busy)
            break;
    }
}

// The window's filter and the shown columns of its detail rows, as the shell writes them.
const QString kNoPayShown = QStringLiteral("a.FPayDate, a.FType, a.FPayId, a.FCorpId, c.FCorpName, a.FYsSum, a.FYfSum, "
                                           "a.FFinishSum, %1, a.FReturnDate, b.FName, i.FJzMode, i.FJzDanJuHao");
const QString kGoodsShown =
    QStringLiteral("g.FCorpName, f.FPayDate, f.FType, f.FPayId, a.FGoodsId, a.FGoodsName, a.FGoodsType, "
                   "a.FGoodsAdd, a.FGoodsUnit, a.FGoodsCount, a.FGoodsPrice, "
                   "CASE WHEN a.FYsSum = 0 THEN a.FYfSum ELSE a.FYsSum END, a.FRemark, h.FName");

// The window's detail query on its conditions and its order.
stats::BoundSql selectOf(const FrmStatNoPay &w) { return statnopay::detailSelect(w.panel().filter()); }
stats::BoundSql selectOf(const FrmStatGoods &w) { return statgoods::detailSelect(w.filter()); }
QString orderOf(const FrmStatNoPay &) { return kNoPayOrder; }
QString orderOf(const FrmStatGoods &) { return kGoodsOrder; }
QString shownOf(const FrmStatNoPay &) { return kNoPayShown.arg(kBalance); }
QString shownOf(const FrmStatGoods &) { return kGoodsShown; }

// A statistics window on begin..end through its date boxes, its idle work ended.
template <class W>
void showOnRange(W &w, const QDate &begin, const QDate &end)
{
    w.show();
    w.filterFrame()->beginDate->setDate(begin);
    w.filterFrame()->endDate->setDate(end);
    w.grid()->grab();
    settle(w.grid());
}

// The moment a file appears under its name in its folder (renamed into place, or closed
// after writing there), noted by a thread of its own that waits on inotify, with the
// process's processor time then.
class FileArrival {
public:
    explicit FileArrival(const QString &file)
        : m_name(QFileInfo(file).fileName().toLocal8Bit()), m_fd(inotify_init1(IN_CLOEXEC))
    {
        if (m_fd < 0)
            return;
        const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
        if (inotify_add_watch(m_fd, folder.constData(), IN_MOVED_TO | IN_CLOSE_WRITE) < 0)
            return;
        m_thread = std::thread([this] {
            alignas(inotify_event) char buffer[4096];
            for (;;) {
                const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
                if (n <= 0)
                    return;
                for (ssize_t at = 0; at < n;) {
                    const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
                    if (e->len > 0 && m_name == e->name) {
                        m_cpuMs = cpuMs();
                        m_at = std::chrono::steady_clock::now();
                        m_arrived = true;
                        return;
                    }
                    at += ssize_t(sizeof(inotify_event) + e->len);
                }
            }
        });
    }
    ~FileArrival()
    {
        if (m_fd >= 0)
            ::close(m_fd); // ends the read
        if (m_thread.joinable())
            m_thread.join();
    }
    bool arrived() const { return m_arrived; }
    // Waits until the file has arrived (its thread may not have seen it yet), or up to
    // timeoutMs; whether it arrived.
    bool waitArrived(int timeoutMs) const
    {
        for (int waited = 0; !m_arrived && waited < timeoutMs; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return m_arrived;
    }
    std::chrono::steady_clock::time_point at() const { return m_at; }
    double cpuAt() const { return m_cpuMs; }

private:
    QByteArray m_name;
    int m_fd;
    std::thread m_thread;
    std::atomic<bool> m_arrived{false};
    std::chrono::steady_clock::time_point m_at;
    double m_cpuMs = 0;
};

// The export as the user meets it, on the real dialogs: the export button, Qt's save
// dialog "另存为" with the file's path typed into it once it is on the screen and settled,
// Enter in it, then the message after the export, answered. Reports user_ms, from Enter
// to the file in place (renamed), and user_cpu_ms, the processor time of that.
template <class W>
void exportAsTheUser(W &w, const QString &file)
{
    QFile::remove(file);
    FileArrival arrival(file);
    QAction *exportButton = w.template findChild<QAction *>(QStringLiteral("Button3"));
    std::chrono::steady_clock::time_point enter;
    double cpuAtEnter = 0;
    QString message;
    QElapsedTimer dialogShown;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *dialog = qobject_cast<QFileDialog *>(modal)) {
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name || !dialog->windowHandle() || !dialog->windowHandle()->isExposed())
                return;
            if (!dialogShown.isValid()) {
                dialogShown.start();
                name->setText(file);
                return;
            }
            // Settled on the screen, as a dialog is by the time the user has typed a name.
            if (dialogShown.elapsed() < 300)
                return;
            windowserver::roundTrip();
            cpuAtEnter = cpuMs();
            enter = std::chrono::steady_clock::now();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(name, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(name, &release);
        } else if (auto *box = qobject_cast<QMessageBox *>(modal)) {
            message = box->text();
            box->accept();
        }
    });
    watch.start(10);
    exportButton->trigger(); // returns once the message after the export is answered
    watch.stop();
    // The time and processor time are those of the file's arrival, read once it is noted.
    const bool arrived = arrival.waitArrived(5000);
    report("user_exported", message == QStringLiteral("报表导出成功！") && arrived ? 1 : 0);
    if (!arrived)
        return;
    report("user_ms", double(std::chrono::duration_cast<std::chrono::microseconds>(arrival.at() - enter).count()) / 1e3);
    report("user_cpu_ms", arrival.cpuAt() - cpuAtEnter);
}

// The child of BM_ExportParts: the program's start on the data folder root, the window
// on begin..end with its idle work ended, then one part: "user" (the export as the user
// meets it, exportAsTheUser), "export" (the export button with the file dialog answered by
// file, then once more), "read" (the window's rows read as the export reads them) or
// "bare" (the bare ordered read of its query).
template <class W>
int exportChild(int argc, char **argv, const QString &root, const QDate &begin, const QDate &end, const QString &file,
                const QString &part)
{
    prepareHeap(); // as the program starts
    QApplication app(argc, argv);
    // The user's part answers the real dialogs.
    std::optional<ScriptedPrompts> scripted;
    if (part != QLatin1String("user"))
        scripted.emplace();
    startAsTheProgram(root);
    FrmMain main;
    main.show();
    windowserver::settle(&main);
    W w(&main);
    showOnRange(w, begin, end);
    windowserver::settle(&w);
    report("rows", w.grid()->GetDataRowCount());
    report("window_server", windowserver::onWindowServer() ? 1 : 0);
    const double cpu = cpuMs(), touches = firstTouches();
    QElapsedTimer t;
    t.start();
    if (part == QLatin1String("user")) {
        exportAsTheUser(w, file);
    } else if (part == QLatin1String("export")) {
        QAction *exportButton = w.template findChild<QAction *>(QStringLiteral("Button3"));
        if (!exportButton)
            return 2;
        scripted->file(file);
        exportButton->trigger();
        report("export_ms", double(t.nsecsElapsed()) / 1e6);
        report("export_cpu_ms", cpuMs() - cpu);
        report("touches", firstTouches() - touches);
        report("exported", scripted->lastMessage() == QStringLiteral("报表导出成功！") ? 1 : 0);
        scripted->file(file);
        t.restart();
        exportButton->trigger();
        report("warm_ms", double(t.nsecsElapsed()) / 1e6);
    } else if (part == QLatin1String("read")) {
        exportRead(*w.grid()->GetReport());
        report("read_ms", double(t.nsecsElapsed()) / 1e6);
    } else {
        bareOrderedRead(dataDb(), selectOf(w), orderOf(w));
        report("bare_ms", double(t.nsecsElapsed()) / 1e6);
    }
    std::fflush(stdout);
    // Ends without closing the account set: closing would leave statistics in the file
    // (PRAGMA optimize) that change the plans of the benchmarks after this one.
    std::_Exit(0);
}

QString g_self;

// Runs an export child and gives what it reported; empty when it failed.
QHash<QString, double> runExportChild(bool goods, const QDate &begin, const QDate &end, const QString &file,
                                      const char *part)
{
    return childmeasures::runChild(
        g_self, {QStringLiteral("--export-child"), g_root, goods ? QStringLiteral("goods") : QStringLiteral("documents"),
                 begin.toString(Qt::ISODate), end.toString(Qt::ISODate), file, QString::fromLatin1(part)});
}

template <class W>
void exportParts(benchmark::State &state, bool goods)
{
    Database &db = benchDb();
    const auto [begin, end] = lastDays(db, goods ? 10 : 31);
    // The window's query on the range, for the shell.
    QString shellSql;
    QVariantList binds;
    {
        ScriptedPrompts prompts;
        W w;
        showOnRange(w, begin, end);
        const stats::BoundSql select = selectOf(w);
        shellSql = QStringLiteral("SELECT ") + shownOf(w) + select.text.mid(select.text.indexOf(QStringLiteral(" FROM ")))
                   + QStringLiteral(" ORDER BY ") + orderOf(w);
        binds = select.binds;
    }
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("x.xls"));
    QHash<QString, double> sum;
    double ratioMin = 0, ratioMax = 0;
    for (auto _ : state) {
        QHash<QString, double> at = runExportChild(goods, begin, end, file, "user");
        if (at.value(QStringLiteral("user_exported")) != 1) {
            state.SkipWithError("the child did not end well or the export failed");
            break;
        }
        // The shell right after, in the same minutes.
        const auto [shell, shellRows] = shellCsv(db, shellSql, binds);
        at.insert(QStringLiteral("shell_ms"), shell);
        at.insert(QStringLiteral("shell_rows"), shellRows);
        at.insert(QStringLiteral("load"), childmeasures::loadAverage());
        const QHash<QString, double> call = runExportChild(goods, begin, end, file, "export");
        for (auto it = call.cbegin(); it != call.cend(); ++it)
            at.insert(it.key(), it.value());
        at.insert(QStringLiteral("read_ms"), runExportChild(goods, begin, end, file, "read").value(QStringLiteral("read_ms")));
        at.insert(QStringLiteral("bare_ms"), runExportChild(goods, begin, end, file, "bare").value(QStringLiteral("bare_ms")));
        const double userMs = at.value(QStringLiteral("user_ms"));
        state.SetIterationTime(userMs / 1000);
        const double ratio = shell > 0 ? userMs / shell : 0;
        ratioMin = ratioMin == 0 ? ratio : qMin(ratioMin, ratio);
        ratioMax = qMax(ratioMax, ratio);
        for (auto it = at.cbegin(); it != at.cend(); ++it)
            sum[it.key()] += it.value();
    }
    const double n = qMax<double>(1, double(state.iterations()));
    for (const char *key : {"user_ms", "user_cpu_ms", "export_ms", "export_cpu_ms", "warm_ms", "read_ms", "bare_ms",
                            "shell_ms", "touches", "rows", "shell_rows", "window_server", "load"})
        state.counters[key] = sum.value(QString::fromLatin1(key)) / n;
    const double shellSum = sum.value(QStringLiteral("shell_ms"));
    state.counters["ratio_shell"] = shellSum > 0 ? sum.value(QStringLiteral("user_ms")) / shellSum : 0;
    state.counters["ratio_shell_min"] = ratioMin;
    state.counters["ratio_shell_max"] = ratioMax;
    state.counters["export_ratio_shell"] = shellSum > 0 ? sum.value(QStringLiteral("export_ms")) / shellSum : 0;
    state.SetLabel(goods ? "goods lines, ten days" : "documents, a month");
}

// A statistics window shown on the current year through its date pickers, its
// first screen painted.
template <class W>
void showOnYear(W &w)
{
    w.show();
    StatFilterFrame *f = w.filterFrame();
    f->beginDate->setDate(kBegin);
    f->endDate->setDate(kEnd);
    w.grid()->grab();
    QCoreApplication::processEvents();
}

// Ctrl+End in a statistics window opened on the current year: the key until the
// grid has painted its last screen.
template <class W>
void jumpToLastRow(benchmark::State &state)
{
    Database &db = benchDb();
    ScriptedPrompts prompts;
    for (auto _ : state) {
        W w;
        showOnYear(w);
        QTableView *view = w.grid()->view();
        view->setFocus();
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(view, &press);
        w.grid()->grab();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.counters["rows"] = w.grid()->GetDataRowCount();
        state.counters["current_row"] = w.grid()->GetCurrentRow();
        state.counters["messages"] = prompts.messages().size();
        t.restart();
        const bool goods = std::is_same_v<W, FrmStatGoods>;
        statnopay::Filter nf = year();
        statgoods::Filter gf = goodsYear();
        const QString order = goods ? QStringLiteral("f.FPayDate DESC, f.FPayId DESC, a.FID DESC")
                                    : QStringLiteral("a.FPayDate DESC, a.FPayId DESC, coalesce(i.FID, 0) DESC");
        bareOrderedRead(db, goods ? statgoods::detailSelect(gf) : statnopay::detailSelect(nf), order, kScreen);
        state.counters["bare_ms"] = double(t.nsecsElapsed()) / 1e6;
    }
}

// The scroll-bar thumb dragged in each window opened on the current year from the
// top down to the middle of the rows: in twenty positions, as a slow drag passes them,
// or in one, as a quick drag or a click does; each position painted. The time of the
// whole drag (counter per_step_ms: one position). Second argument 0: at once after the
// first screen; 1: after the grid's work while the program is idle (where each block
// starts), whose time is the counter idle_ms (the user can work meanwhile: it goes in
// slices of a few milliseconds).
template <class W>
void thumbDrag(benchmark::State &state)
{
    benchDb();
    ScriptedPrompts prompts;
    for (auto _ : state) {
        W w;
        showOnYear(w);
        if (state.range(1)) {
            QElapsedTimer idle;
            idle.start();
            while (w.grid()->GetReport()->prepareAhead()) {
            }
            state.counters["idle_ms"] = double(idle.nsecsElapsed()) / 1e6;
        }
        QScrollBar *bar = w.grid()->view()->verticalScrollBar();
        const int kSteps = int(state.range(0));
        QElapsedTimer t;
        t.start();
        for (int step = 1; step <= kSteps; ++step) {
            bar->setValue(bar->maximum() / 2 * step / kSteps);
            w.grid()->grab();
        }
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(seconds);
        state.counters["per_step_ms"] = seconds * 1000 / kSteps;
        state.counters["rows"] = w.grid()->GetDataRowCount();
        state.counters["messages"] = prompts.messages().size();
    }
}

// One statistics window opened, then its range set to the current year through the
// date pickers; the end date's change is timed until the grid has painted.
template <class W>
void windowFirstScreen(benchmark::State &state)
{
    benchDb();
    ScriptedPrompts prompts; // a failure is recorded, not shown in a box that waits
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        W w;
        w.show();
        w.grid()->grab();
        const double open = double(t.nsecsElapsed()) / 1e9;
        StatFilterFrame *f = w.filterFrame();
        f->beginDate->setDate(kBegin);
        f->endDate->setDate(kEnd.addDays(-1));
        QCoreApplication::processEvents();
        t.restart();
        f->endDate->setDate(kEnd);
        w.grid()->grab();
        const double screen = double(t.nsecsElapsed()) / 1e9;
        state.SetIterationTime(screen);
        state.counters["open_ms"] = open * 1000;
        state.counters["rows"] = w.grid()->GetDataRowCount();
        state.counters["messages"] = prompts.messages().size();
    }
}

// --- Keys and the work ahead after each filter change ------------------------------

// CPU time of this thread in seconds.
double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// One filter change made through the window's controls, after the window opened on
// the current year.
struct FilterStep {
    std::string name;
    std::function<void(StatFilterFrame *)> change;
};

std::vector<FilterStep> filterSteps(bool noPay)
{
    const auto pick = [](QComboBox *box, const QString &code) { box->setCurrentIndex(box->findData(code)); };
    std::vector<FilterStep> steps = {
        {"opened", [](StatFilterFrame *) {}},
        {"open_documents", [](StatFilterFrame *f) { f->optNoPay->click(); }},
        {"settled_documents", [](StatFilterFrame *f) { f->optPay->click(); }},
        {"partner", [pick](StatFilterFrame *f) { pick(f->corpName, QStringLiteral("C00010")); }},
        {"handler", [pick](StatFilterFrame *f) { pick(f->employeeName, QStringLiteral("0003")); }},
        {"open_handler", [pick](StatFilterFrame *f) {
             f->optNoPay->click();
             pick(f->employeeName, QStringLiteral("0003"));
         }},
        {"payables", [](StatFilterFrame *f) { f->typeName->setCurrentIndex(2); }},
        {"settled_payables", [](StatFilterFrame *f) {
             f->optPay->click();
             f->typeName->setCurrentIndex(2);
         }},
        {"summary", [](StatFilterFrame *f) { f->summary->click(); }},
    };
    if (noPay)
        steps.push_back({"with_settlements", [](StatFilterFrame *f) { f->withSettlements->click(); }});
    return steps;
}

// The bare reads of the rows that the keys show, in the same run: the detail query in
// its order with LIMIT 40 OFFSET 40 (PageDown), OFFSET half the rows (the drag), the
// last 40 rows (ORDER BY .. DESC LIMIT 40, Ctrl+End), and every row (what the work
// ahead steps through), every column read.
struct BareKeys {
    double pageDown = 0, drag = 0, end = 0, all = 0;
};

BareKeys bareKeys(Database &db, const stats::BoundSql &select, const QString &order, const QString &descending, int rows)
{
    const auto timed = [](const std::function<void()> &read) {
        QElapsedTimer t;
        t.start();
        read();
        return double(t.nsecsElapsed()) / 1e6;
    };
    // A screen of rows from offset (the limit goes behind the order).
    const auto window = [&](int offset) {
        bareOrderedRead(db, select, order + QStringLiteral(" LIMIT %1 OFFSET %2").arg(kScreen).arg(offset));
    };
    BareKeys b;
    b.pageDown = timed([&] { window(kScreen); });
    b.drag = timed([&] { window(rows / 2); });
    b.end = timed([&] { bareOrderedRead(db, select, descending, kScreen); });
    b.all = timed([&] { bareOrderedRead(db, select, order); });
    return b;
}

// A statistics window opened on the current year, one filter changed through its
// controls, then at once (before the work the grid does while the program is idle):
// PageDown, the scroll-bar thumb dragged to the middle of the rows in one move, and
// Ctrl+End, each until the grid has painted. The drag is the benchmark's time; the
// others are the counters pagedown_ms and ctrl_end_ms. Then the grid's work while idle
// (where every block starts) is run to its end: idle_ms (its total time), idle_cpu_ms
// (this thread's CPU time), slices and longest_slice_ms. The bare_* counters are the
// bare SQL of the same rows (bareKeys) in the same run, for the detail rows read a
// block at a time (0 for the summaries and the rows with the settlements, which are
// held in memory by key).
template <class W>
void keysAfterFilter(benchmark::State &state, FilterStep step)
{
    Database &db = benchDb();
    ScriptedPrompts prompts;
    constexpr bool goods = std::is_same_v<W, FrmStatGoods>;
    for (auto _ : state) {
        W w;
        w.show();
        w.grid()->grab();
        QElapsedTimer t;
        t.start();
        step.change(w.filterFrame());
        w.grid()->grab();
        state.counters["filter_ms"] = double(t.nsecsElapsed()) / 1e6;
        QTableView *view = w.grid()->view();
        view->setFocus();
        const auto key = [&](int k, Qt::KeyboardModifiers modifiers) {
            QElapsedTimer kt;
            kt.start();
            QKeyEvent press(QEvent::KeyPress, k, modifiers);
            QApplication::sendEvent(view, &press);
            w.grid()->grab();
            return double(kt.nsecsElapsed()) / 1e6;
        };
        state.counters["pagedown_ms"] = key(Qt::Key_PageDown, Qt::NoModifier);
        QScrollBar *bar = view->verticalScrollBar();
        t.restart();
        bar->setValue(bar->maximum() / 2);
        w.grid()->grab();
        state.SetIterationTime(double(t.nsecsElapsed()) / 1e9);
        state.counters["ctrl_end_ms"] = key(Qt::Key_End, Qt::ControlModifier);

        std::shared_ptr<const ReportSource> report = w.grid()->GetReport();
        int slices = 0;
        double longest = 0;
        const double cpu = threadCpuSeconds();
        t.restart();
        for (bool more = true; more; ++slices) {
            QElapsedTimer slice;
            slice.start();
            more = report->prepareAhead();
            longest = qMax(longest, double(slice.nsecsElapsed()) / 1e6);
        }
        state.counters["idle_ms"] = double(t.nsecsElapsed()) / 1e6;
        state.counters["idle_cpu_ms"] = (threadCpuSeconds() - cpu) * 1000;
        state.counters["slices"] = slices;
        state.counters["longest_slice_ms"] = longest;
        state.counters["rows"] = w.grid()->GetDataRowCount();
        state.counters["messages"] = prompts.messages().size();

        if (dynamic_cast<const stats::WindowedSource *>(report.get())) {
            const int rows = report->rowCount();
            BareKeys b;
            if constexpr (goods)
                b = bareKeys(db, statgoods::detailSelect(w.filter()), kGoodsOrder,
                             QStringLiteral("f.FPayDate DESC, f.FPayId DESC, a.FID DESC"), rows);
            else
                b = bareKeys(db, statnopay::detailSelect(w.panel().filter()), kNoPayOrder,
                             QStringLiteral("a.FPayDate DESC, a.FPayId DESC, coalesce(i.FID, 0) DESC"), rows);
            state.counters["bare_pagedown_ms"] = b.pageDown;
            state.counters["bare_drag_ms"] = b.drag;
            state.counters["bare_ctrl_end_ms"] = b.end;
            state.counters["bare_all_ms"] = b.all;
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 8 && qstrcmp(argv[1], "--export-child") == 0) {
        const QString root = QString::fromLocal8Bit(argv[2]);
        const QDate begin = QDate::fromString(QString::fromLatin1(argv[4]), Qt::ISODate);
        const QDate end = QDate::fromString(QString::fromLatin1(argv[5]), Qt::ISODate);
        const QString file = QString::fromLocal8Bit(argv[6]), part = QString::fromLatin1(argv[7]);
        return qstrcmp(argv[3], "goods") == 0 ? exportChild<FrmStatGoods>(argc, argv, root, begin, end, file, part)
                                              : exportChild<FrmStatNoPay>(argc, argv, root, begin, end, file, part);
    }
    QApplication app(argc, argv);
    g_self = QCoreApplication::applicationFilePath();
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("BM_WindowFirstScreen/FrmStatNoPay", windowFirstScreen<FrmStatNoPay>)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_WindowFirstScreen/FrmStatGoods", windowFirstScreen<FrmStatGoods>)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_FirstScreen", BM_FirstScreen)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(10);
    static const std::vector<Case> all = cases();
    for (const Case &c : all)
        benchmark::RegisterBenchmark(("BM_FilterChange/" + c.name).c_str(), runCase, c)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    benchmark::RegisterBenchmark("BM_ReadAllRows", BM_ReadAllRows)
        ->Arg(0)
        ->Arg(1)
        ->Arg(2)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_ExportSheet", BM_ExportSheet)
        ->Arg(0)
        ->Arg(1)
        ->Arg(2)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_ExportParts/0", [](benchmark::State &st) { exportParts<FrmStatNoPay>(st, false); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark("BM_ExportParts/1", [](benchmark::State &st) { exportParts<FrmStatGoods>(st, true); })
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    benchmark::RegisterBenchmark("BM_JumpToLastRow/FrmStatNoPay", jumpToLastRow<FrmStatNoPay>)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("BM_JumpToLastRow/FrmStatGoods", jumpToLastRow<FrmStatGoods>)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("BM_ThumbDragToMiddle/FrmStatNoPay", thumbDrag<FrmStatNoPay>)
        ->ArgsProduct({{20, 1}, {0, 1}})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("BM_ThumbDragToMiddle/FrmStatGoods", thumbDrag<FrmStatGoods>)
        ->ArgsProduct({{20, 1}, {0, 1}})
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    for (const FilterStep &step : filterSteps(true))
        benchmark::RegisterBenchmark(("BM_KeysAfterFilter/FrmStatNoPay/" + step.name).c_str(),
                                     keysAfterFilter<FrmStatNoPay>, step)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    for (const FilterStep &step : filterSteps(false))
        benchmark::RegisterBenchmark(("BM_KeysAfterFilter/FrmStatGoods/" + step.name).c_str(),
                                     keysAfterFilter<FrmStatGoods>, step)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The account set closes while Qt's database layer still exists.
    resetAppState();
    return 0;
}

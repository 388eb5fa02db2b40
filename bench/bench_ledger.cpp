// Partner ledger and document save on a large account set: 300,000 documents (the
// generated books and one partner holding 5,000 of them, with 1,000 settlements).
#include "Generator.h"
#include "core/AppState.h"
#include "business/services/DocumentService.h"
#include "business/FrmBusiness.h"
#include "business/services/LedgerQuery.h"
#include "db/Database.h"
#include "widgets/ScriptedPrompts.h"
#include "widgets/SheetGrid.h"

#include <QApplication>
#include <QDateEdit>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The total includes the target partner's documents: 295,000 are generated and 5,000 added by
// addTarget.
constexpr int kDocuments = 300000;
constexpr int kTargetDocuments = 5000;
constexpr int kTargetSettlements = 1000;
const QString kTarget = QStringLiteral("BENCH");

// One set shared by all benchmarks here, since building it is slow. The constructor leaves it open
// in the application state, where the benchmarks reach it through dataDb().
struct BenchSet {
    QTemporaryDir dir;
    ScriptedPrompts prompts;
    // Kept here and not in the save benchmark, because the library may call that function several
    // times and a restarted count would repeat numbers already saved.
    int nextNumber = 1;

    BenchSet()
    {
        Database &db = gen::openNewDefaultSet(dir.path());
        // The generated books, then one partner with 5,000 of the 300,000 documents.
        gen::Sizes sizes = gen::Sizes::large();
        sizes.documents = kDocuments - kTargetDocuments;
        gen::fill(db, sizes);
        addTarget(db);
    }

    // Writes the rows directly, without saveDocument, in one transaction: 1 partner, 5,000
    // documents and 1,000 settlements are committed once instead of 6,001 times.
    void addTarget(Database &db)
    {
        Transaction tx(db);
        db.exec("INSERT INTO Qrx_YsyfCorp (FCorpCode, FCorpName) VALUES (?, '大客户')", {kTarget});
        QSqlQuery doc(db.handle());
        doc.prepare("INSERT INTO Qrx_YsyfPay (FPayId, FPayDate, FType, FCorpId, FCorpName, FYsSum, FYfSum, "
                    "FEmployeeId, FEmployeeName, FReturnDate, FFinished, FFinishSum, FJzId, FShowItem) "
                    "VALUES (?, ?, ?, ?, '大客户', ?, ?, '0001', '张三', ?, ?, ?, ?, '1')");
        const QDate first(2023, 1, 1);
        for (int i = 0; i < kTargetDocuments; ++i) {
            // Every third document, starting with i = 0, is a payable: i = 0 becomes YF90000001
            // and i = 1 becomes YS90000002.
            const bool receivable = i % 3 != 0;
            const QDate date = first.addDays(i % 700);
            // Spreads the amounts over 1000 to 100999: i = 1 gives 1037, and i = 2703 wraps round
            // to 1011.
            const qlonglong amount = 1000 + (i * 37) % 100000;
            // Two documents per settlement: the first settled in full, the second in part.
            QString finished = QStringLiteral("0");
            qlonglong finish = 0;
            QVariant jz;
            // The first 2,000 documents share settlements in pairs: i = 0 and 1 both name
            // JZ90000001, i = 1998 and 1999 name JZ90001000. In the first pair, document 0 has its
            // full 1000 settled and is finished, while document 1 has 518 of 1037 and stays open.
            if (i < 2 * kTargetSettlements) {
                jz = QStringLiteral("JZ9%1").arg(i / 2 + 1, 7, 10, QChar(u'0'));
                finished = i % 2 == 0 ? QStringLiteral("1") : QStringLiteral("0");
                finish = i % 2 == 0 ? amount : amount / 2;
            }
            // Values are bound by position, so these calls must keep the order of the question
            // marks in the statement; after each exec the binding starts again at the first.
            doc.addBindValue(QStringLiteral("%1%2").arg(receivable ? "YS9" : "YF9").arg(i + 1, 7, 10, QChar(u'0')));
            doc.addBindValue(date.toString(Qt::ISODate));
            doc.addBindValue(receivable ? QStringLiteral("出货") : QStringLiteral("进货"));
            doc.addBindValue(kTarget);
            doc.addBindValue(receivable ? amount : 0);
            doc.addBindValue(receivable ? 0 : amount);
            doc.addBindValue(date.addDays(30).toString(Qt::ISODate));
            doc.addBindValue(finished);
            doc.addBindValue(finish);
            // From i = 2000 on this is still the empty QVariant, stored as NULL: no settlement.
            doc.addBindValue(jz);
            if (!doc.exec())
                qFatal("insert failed");
        }
        QSqlQuery jz(db.handle());
        jz.prepare("INSERT INTO Qrx_YsyfJz (FJzId, FJzDate, FJzMode, FJzCorpId, FJzCorpName, FJzYfSum, "
                   "FJzEmployeeName, FShowItem) VALUES (?, ?, '现金', ?, '大客户', 100, '李四', '1')");
        // Counts from 1 so that the numbers match the i / 2 + 1 that the documents were given
        // above.
        for (int s = 1; s <= kTargetSettlements; ++s) {
            jz.addBindValue(QStringLiteral("JZ9%1").arg(s, 7, 10, QChar(u'0')));
            jz.addBindValue(first.addDays(s % 700 + 1).toString(Qt::ISODate));
            jz.addBindValue(kTarget);
            if (!jz.exec())
                qFatal("insert failed");
        }
        tx.commit();
    }
};

// Built on the first call. main makes that call before running the benchmarks, so the long build
// falls into no measurement.
BenchSet &set()
{
    static BenchSet s;
    return s;
}

void BM_LedgerQuery(benchmark::State &state)
{
    set();
    Database &db = dataDb();
    // Argument 0 runs the query without the settled documents, 1 with them; the "rows" counter
    // shows how far the two results differ in size.
    const bool showSettled = state.range(0) != 0;
    size_t rows = 0;
    for (auto _ : state) {
        const QVector<ledger::LedgerRow> r = ledger::queryLedger(db, kTarget, QDate(2020, 1, 1), showSettled);
        rows = r.size();
        benchmark::DoNotOptimize(r.data());
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_LedgerQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The ledger window's whole requery: query, grid fill, layout and row colours.
void BM_LedgerWindowLoad(benchmark::State &state)
{
    set();
    FrmBusiness w;
    // Lies before the partner's first document of 2023-01-01. Window and date are set up outside
    // the loop, so only the reload is timed.
    w.findChild<QDateEdit *>(QStringLiteral("BeginDate"))->setDate(QDate(2020, 1, 1));
    for (auto _ : state)
        w.setPartner(kTarget, QStringLiteral("大客户"));
    state.counters["rows"] = double(w.ledgerGrid()->GetRowCount());
}
BENCHMARK(BM_LedgerWindowLoad)->Unit(benchmark::kMillisecond);

// The draft is built once, outside the timing, and only its number changes from save to save.
// Saved documents stay in the set, so the partner's ledger grows with each iteration.
void BM_SaveDocument20Lines(benchmark::State &state)
{
    BenchSet &s = set();
    Database &db = dataDb();
    DocumentDraft d;
    d.kind = DocKind::Receivable;
    d.payDate = QDate(2024, 3, 5);
    d.returnDate = QDate(2024, 4, 4);
    d.corpCode = kTarget;
    d.corpName = QStringLiteral("大客户");
    d.employeeCode = QStringLiteral("E1");
    d.employeeName = QStringLiteral("张三");
    for (int i = 1; i <= 20; ++i) {
        LineTexts l;
        l.goodsCode = QStringLiteral("G%1").arg(i);
        l.goodsName = QStringLiteral("商品%1").arg(i);
        l.quantity = QString::number(i);
        l.price = QStringLiteral("12.35");
        l.amount = lineAmount(l.quantity, l.price)->format();
        d.lines.append(DocumentLine::read(l));
    }
    for (auto _ : state) {
        // The 8 keeps these numbers apart from the partner's prepared YS9 documents; the first is
        // YS80000001.
        d.number = QStringLiteral("YS8%1").arg(s.nextNumber++, 7, 10, QChar(u'0'));
        const SaveResult r = saveDocument(db, d);
        if (!r.ok())
            state.SkipWithError(r.message.toUtf8().constData());
    }
}
BENCHMARK(BM_SaveDocument20Lines)->Unit(benchmark::kMillisecond);

// The disk's share of a save: one committed one-row update (the journal's syncs).
// Compare with the save: what the save adds is its own work.
void BM_CommitOneUpdate(benchmark::State &state)
{
    set();
    Database &db = dataDb();
    int n = 0;
    for (auto _ : state) {
        Transaction tx(db);
        // Alternates +1 and -1, so every commit changes the row, yet the total drifts by at most
        // 1.
        db.exec("UPDATE Qrx_YsyfCorp SET FCorpYssum=FCorpYssum+? WHERE FCorpCode=?", {++n % 2 ? 1 : -1, kTarget});
        tx.commit();
    }
}
BENCHMARK(BM_CommitOneUpdate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must come before QApplication, which picks its platform when constructed; a platform already
    // set in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                      : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    set();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The account set closes while Qt's database layer still exists.
    resetAppState();
    // The static BenchSet outlives main, so its temporary folder is removed only after the set in
    // it has been closed.
    return 0;
}

#pragma once
#include "core/Report.h"
#include "db/Money.h"
#include "reports/services/StatSource.h"

#include <QDate>
#include <QString>
#include <memory>

class Database;

// The partner business statistics (往来单位业务统计分析): documents of a date range
// with their settled amounts and balances, optionally with the settlements that
// touched them, or sums per partner or per handler; and the four totals of the
// frame "查询结果合计". No widgets here: the window turns its filter panel into a
// Filter (StatNoPayPanel.h), shows the rows of query() and the totals of totals().
namespace statnopay {

// The settled-state options: 全部单据, 未结帐单据 (FFinished '0'), 已结帐单据 ('1').
enum class Settled { All, Open, Closed };

// Detail rows, or summary rows per partner or per handler.
enum class Mode { Detail, ByPartner, ByHandler };

struct Filter {
    QString corpCode;      // empty: every partner
    QString employeeCode;  // empty: every handler; compared trimmed
    QString type;          // empty: both kinds; "出货" or "进货"
    QDate begin;           // document dates begin..end, both included
    QDate end;
    QDate due;             // latest payment term (the due clause)
    Settled settled = Settled::All;
    bool withSettlements = false; // add the settlements that touched the listed documents
    Mode mode = Mode::Detail;

    // Detail rows of open documents without settlement rows are limited to payment
    // terms on or before the due date.
    bool dueApplies() const { return mode == Mode::Detail && !withSettlements && settled == Settled::Open; }
};

// Columns of a detail row (0-based); 12 to 14 (1-based) are hidden.
enum DetailColumn {
    ColDate,        // 办理日期: document date, or settlement date
    ColType,        // 类型: 出货, 进货, or 结帐
    ColNumber,      // 单据编号
    ColCorpCode,    // 单位编号
    ColCorpName,    // 单位名称 (the partner's current name)
    ColYsSum,       // 应收款（出货）金额
    ColYfSum,       // 应付款（进货）金额
    ColFinishSum,   // 已结帐金额 (empty on settlement rows)
    ColBalance,     // 应收款余额 (empty on settlement rows)
    ColReturnDate,  // 收款期限 (empty on settlement rows)
    ColEmployee,    // 办理人 (empty where the document has no handler)
    ColInvoiceType, // 发票类型, hidden; the settlement's remark on settlement rows
    ColInvoiceId,   // 发票号码, hidden
    ColFinished,    // FFinished, hidden
    ColJzMode,      // 结帐方式 of a settlement line of the document
    ColJzBill,      // 结帐票号 of that line
    DetailColumnCount
};

// Columns of a summary row: code, name, then four sums.
enum SummaryColumn { SumCode, SumName, SumYs, SumYf, SumFinished, SumBalance, SummaryColumnCount };

ReportLayout detailLayout();
// Headers "单位编号"/"单位名称" per partner, "办理人编号"/"办理人姓名" per handler.
ReportLayout summaryLayout(Mode mode);

// The four totals: sums of FYsSum, FYfSum, FFinishSum and of the document balances.
struct Totals {
    Money ys;
    Money yf;
    Money finished;
    Money balance;
    friend bool operator==(const Totals &, const Totals &) = default;
};

// --- Query builders (pure) ----------------------------------------------------
//
// Documents are joined with their partner (a document whose partner row is gone is
// left out) and with their handler as an outer join: a document without a handler
// is counted and shows an empty handler. The listed documents of detail mode pass
// every detail filter: date range, partner, settled state, kind, handler and the
// due clause.

// Detail rows without settlement rows: one row per document and settlement line
// of it (one row for a document never settled), ordered by date, number, line.
// The select ends with the key columns that WindowedSource reads; without
// withRangeStart the start of the date range is left to WindowedSource.
stats::BoundSql detailSelect(const Filter &filter, bool withRangeStart = true);

// The number of those rows per document date (rows date, number in date order),
// counted directly (cheap where a partner or handler is chosen).
stats::BoundSql detailCount(const Filter &filter);

// Settlement lines beyond the first of the listed documents that have several, per
// document date (rows date, number in date order): the detail rows without
// settlement rows number the listed documents (counted by the totals' pass) plus
// these; cheaper than detailCount over wide ranges. With fewDocuments the lines of
// each listed document are counted through the index (the work grows with the
// range); otherwise every line of the set is grouped once (cheaper when the range
// holds a large share of the documents).
stats::BoundSql extraLinesSelect(const Filter &filter, bool fewDocuments);

// Whether the settlement rows are added: some listed document carries a
// settlement-number list (FJzId not NULL). One row when it does.
stats::BoundSql settlementListProbe(const Filter &filter);

// Keys of the detail rows when settlement rows are added, in two parts. The listed
// documents: columns FPayDate, FPayId, FID, FJzId, ordered by date and number. Their
// settlement lines: columns document FID, line FID, FJzMode, FJzDanJuHao. Identical
// rows of one document are merged by the reader (lines of equal mode and bill number
// give one row, the earliest line's).
stats::BoundSql mergedDocumentKeys(const Filter &filter);
stats::BoundSql mergedDocumentLines(const Filter &filter);

// Settlements that may be listed: dated in the range, of the chosen partner and
// handler; columns FID, FJzDate, FJzId, FJzYsSum, FJzYfSum. Which of them are listed is decided by the
// settlement numbers of the listed documents.
stats::BoundSql settlementCandidates(const Filter &filter);

// The sums of both: SQLite adds INTEGER amounts exactly, but stops with an error as
// soon as a partial sum leaves the range of cents (even where the total lies inside
// it), and an amount that is no INTEGER (a REAL or a text that another program wrote)
// makes its sum a REAL. Such sums are taken again with exact: every amount read as the
// rows read it (money_cents), so that the sums are those of the amounts shown, and each
// sum split in two columns (splitSumSql), which never fail partway; only a total beyond
// the range of an amount is refused.

// Summary rows per partner or per handler: date range and settled state only,
// ordered by code, then name.
stats::BoundSql summarySelect(const Filter &filter, bool exact = false);

// The totals: date range and settled state, and in detail mode the kind. The
// partner, handler and due filters and the settlement rows never apply. In detail
// mode the sums come per document date (a first column, the date, in date order)
// and a column counts the listed documents (those that pass the partner, handler and
// due filters too), followed by the lowest and the highest FYsSum, FYfSum, FFinishSum
// and balance of the listed documents: one pass serves the totals, the row counts and
// the widths of the money columns. A valid before ends the date range before that day
// (a stretch of it, for a read in parts).
stats::BoundSql totalsSelect(const Filter &filter, bool exact = false, const QDate &before = QDate());

// --- Services ------------------------------------------------------------------

// The rows for the filter. Detail rows are read a screen at a time (the source
// keeps db); summaries are read whole. The totals' pass of detail mode over a wide range
// of dates reads stretches of daysPerPart days or more at once, each on a connection of
// its own (db/ReadInParts.h); its totals, counts and ranges are those of one read.
// Throws SqlError.
std::unique_ptr<ReportSource> query(Database &db, const Filter &filter,
                                    int blockRows = stats::BlockSource::kBlockRows,
                                    int daysPerPart = stats::kDaysPerPart);

// The four totals of the frame "查询结果合计"; 0.00 each over no document. Throws SqlError.
Totals totals(Database &db, const Filter &filter);

// One requery: the rows and the totals.
struct Result {
    std::unique_ptr<ReportSource> rows;
    Totals totals;
};
Result run(Database &db, const Filter &filter, int blockRows = stats::BlockSource::kBlockRows,
           int daysPerPart = stats::kDaysPerPart);

// The partner filter list: "<全部>" (empty code) first, then every partner ordered
// by name. The handler filter list likewise, codes and names trimmed.
struct ListEntry {
    QString code;
    QString name;
};
QVector<ListEntry> partnerList(Database &db);
QVector<ListEntry> employeeList(Database &db);
// "<全部>", "出货", "进货".
QStringList typeList();
extern const QString kAllEntry; // "<全部>"

} // namespace statnopay

#pragma once
#include "core/Report.h"
#include "reports/services/StatNoPay.h"
#include "reports/services/StatSource.h"

#include <QDate>
#include <QString>
#include <memory>

class Database;

// The goods in/out statistics (进出商品统计分析): the goods lines of the documents of
// a date range with partner and handler, or quantity and amount summed per goods as
// copied into the lines. Every filter applies in both modes; no control depends on
// another. Documents entered as an amount alone have no lines and do not show.
namespace statgoods {

using statnopay::Settled;

struct Filter {
    QString corpCode;     // empty: every partner
    QString employeeCode; // empty: every handler; compared trimmed
    QString type;         // empty: both kinds; "出货" or "进货"
    QDate begin;          // document dates begin..end, both included
    QDate end;
    Settled settled = Settled::All;
    bool summary = false; // 统计汇总数据
};

// The filter after the window's load: every list at "<全部>", 全部单据, unticked,
// dates from 1 January of today's year to today.
Filter loadedFilter(const QDate &today);
// 刷新统计: the lists back at "<全部>" and the dates reset; option and tick kept.
Filter refreshed(const Filter &filter, const QDate &today);

// Columns of a detail row (0-based); FFinished is hidden.
enum DetailColumn {
    ColCorpName,  // 往来单位
    ColDate,      // 办理日期
    ColType,      // 类型
    ColNumber,    // 单据编号
    ColGoodsCode, // 商品编码
    ColGoodsName, // 商品名称
    ColGoodsType, // 商品类别
    ColGoodsAdd,  // 商品产地
    ColGoodsUnit, // 计量单位
    ColCount,     // 数量: the numeric value of the quantity
    ColPrice,     // 单价
    ColAmount,    // 金额: FYsSum, or FYfSum where FYsSum is 0
    ColRemark,    // 备注
    ColFinished,  // FFinished, hidden
    ColEmployee,  // 员工姓名 (empty where the document has no handler)
    DetailColumnCount
};

// Columns of a summary row.
enum SummaryColumn { SumGoodsCode, SumGoodsName, SumGoodsType, SumGoodsAdd, SumGoodsUnit, SumCount, SumAmount, SummaryColumnCount };

ReportLayout detailLayout();
ReportLayout summaryLayout();

// --- Query builders (pure) ----------------------------------------------------

// Detail rows: lines (a) of documents (f) of the partner (g, a line whose document's
// partner row is gone is left out) with the handler (h, outer join); ordered by
// document date, document number, then the lines' own order. The select ends with
// the key columns that WindowedSource reads; without withRangeStart the start of
// the date range is left to WindowedSource.
stats::BoundSql detailSelect(const Filter &filter, bool withRangeStart = true);
// The number of those rows per document date: rows date, number, in date order. A
// valid before ends the date range before that day instead of at the filter's end.
stats::BoundSql detailCount(const Filter &filter, const QDate &before = QDate());
// The same counted: each document's lines are found through the index of lines, one
// look-up per document, which over a wide range of dates is most of the window's first
// open. So a wide range (all partners and handlers) is counted in parts at once
// (db/ReadInParts.h), each part a stretch of daysPerPart days or more on a connection of
// its own; the counts are the same as one read's. Throws SqlError.
inline constexpr int kDaysPerPart = stats::kDaysPerPart;
QVector<stats::KeyCount> detailRowsPerDate(Database &db, const Filter &filter, int daysPerPart = kDaysPerPart);

// The lines that the summary sums: goods code, name, category, origin, unit,
// quantity and line amount of every line of the filtered documents (no partner or
// handler join). query() sums them in code, one row per goods code (letter case
// ignored, as codes compare), name, category, origin and unit as copied into the
// lines (NULL and empty text alike), quantities as exact decimals, ordered by those
// five.
stats::BoundSql summaryLines(const Filter &filter);

// --- Services ------------------------------------------------------------------

// The rows for the filter; detail rows are read a screen at a time (the source
// keeps db), counted as detailRowsPerDate counts them. Throws SqlError.
std::unique_ptr<ReportSource> query(Database &db, const Filter &filter,
                                    int blockRows = stats::BlockSource::kBlockRows, int daysPerPart = kDaysPerPart);

// The numeric value of a quantity as the grid shows it: the decimal number at the
// start of the text, plain ("12.5kg" gives "12.5", "abc" gives "0").
QString quantityText(const QString &stored);

} // namespace statgoods

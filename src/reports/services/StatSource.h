#pragma once
#include "core/Report.h"
#include "db/Database.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>
#include <unordered_map>
#include <utility>

class Database;
class SqliteRows;

// Pieces shared by the two statistics reports (partner business statistics and
// goods in/out statistics): SQL text with its bound values, typed cells made from
// column values, and a report source that reads a large result a screen at a time.
namespace stats {

// SQL text with its bound values in placeholder order.
struct BoundSql {
    QString text;
    QVariantList binds;
};

// Conditions joined by AND, with their bound values in order.
class Conditions {
public:
    // condition holds one "?" per value.
    void add(const QString &condition, const QVariantList &values = {});
    // "c1 AND c2 ..."; "1" when there is none.
    QString text() const { return m_parts.isEmpty() ? QStringLiteral("1") : m_parts.join(QStringLiteral(" AND ")); }
    const QVariantList &binds() const { return m_binds; }

private:
    QStringList m_parts;
    QVariantList m_binds;
};

// "?, ?, ?" for n placeholders.
QString placeholders(int n);

// The dates begin..end cut into stretches of daysPerPart days or more, no more than
// most, for a read in parts (db/ReadInParts.h). A stretch begins on its first day and
// ends before the first day of the next (the last one at end): a stored date with more
// after the day, such as a time, stays in the stretch of its day. kDaysPerPart is the
// reports' shortest stretch.
inline constexpr int kDaysPerPart = 28;
class DateStretches {
public:
    DateStretches(const QDate &begin, const QDate &end, int daysPerPart, int most);
    int count() const { return m_count; }
    QDate begin(int k) const { return m_begin.addDays(m_days * k / m_count); }
    // The first day after stretch k; invalid for the last one.
    QDate before(int k) const { return k + 1 < m_count ? begin(k + 1) : QDate(); }

private:
    QDate m_begin;
    qint64 m_days = 1;
    int m_count = 1;
};

// A date kept as ISO text: a Date cell, the stored text where it is no date,
// an empty cell for NULL.
ReportCell dateCell(const QVariant &isoText);
// Text as stored; NULL gives an empty text cell.
ReportCell textCell(const QVariant &value);
// An amount column (integer cents); NULL reads 0.00.
ReportCell moneyCell(const QVariant &cents);
// A number shown as text (quantities), right-aligned.
ReportCell numberTextCell(const QString &text);

// The same from column c of the current row of a reader.
ReportCell dateCell(const SqliteRows &rows, int c);
// An amount into a cell of a row filled again (only its kind and amount change).
inline void setMoney(ReportCell &cell, Money m)
{
    cell.kind = ReportCell::Kind::Money;
    cell.money = m;
}
ReportCell textCell(const SqliteRows &rows, int c);
ReportCell moneyCell(const SqliteRows &rows, int c);

// Texts that repeat down a column (partner names, handlers, goods, dates), converted
// once per distinct text while one query is read and shared by its rows; a column
// with too many distinct texts is converted row by row again.
class ColumnTexts {
public:
    ColumnTexts();
    ~ColumnTexts();
    ColumnTexts(const ColumnTexts &) = delete;
    ColumnTexts &operator=(const ColumnTexts &) = delete;
    // The text of column c of the current row (NULL reads as empty text).
    QString text(const SqliteRows &rows, int c);
    ReportCell textCell(const SqliteRows &rows, int c) { return ReportCell::ofText(text(rows, c)); }
    // The same into a cell of a row filled again (only its kind and text change).
    void setText(ReportCell &cell, const SqliteRows &rows, int c)
    {
        cell.kind = ReportCell::Kind::Text;
        cell.text = text(rows, c);
    }
    // A date cell as stats::dateCell makes it, each distinct stored text read once.
    ReportCell dateCell(const SqliteRows &rows, int c);
    // fn of the text of column c, worked out once per distinct text.
    QString mapped(const SqliteRows &rows, int c, QString (*fn)(const QString &));

private:
    struct Column;
    Column &column(int c);
    std::vector<std::unique_ptr<Column>> m_columns;
};

// ASCII-only lower case, as the database compares codes and numbers (NOCASE).
QString foldCase(const QString &text);

// A report source whose rows are read a block at a time and kept in a bounded
// cache. Subclasses read one block.
class BlockSource : public ReportSource {
public:
    // About two screens of the grid.
    static constexpr int kBlockRows = 50;
    static constexpr int kCachedBlocks = 100;

    explicit BlockSource(int blockRows = kBlockRows) : m_blockRows(qMax(1, blockRows)) {}

    // The statistics merge no cells.
    Merging merging() const override { return Merging::None; }

    // Never throws: when a block cannot be read its rows are blank and
    // takeReadError() tells why.
    const ReportRow &row(int index) const override;
    QString takeReadError() const override { return std::exchange(m_error, QString()); }

    // Reads the block of the row now if it is not cached; throws SqlError (for
    // callers that report failures, such as an export).
    void fetch(int index) const;

protected:
    int blockRows() const { return m_blockRows; }
    // A read failure for takeReadError().
    void noteReadError(const QString &message) const { m_error = message; }
    // The rows of block b (rows b*blockRows() ..), as many as rowCount() leaves;
    // throws SqlError.
    virtual QVector<ReportRow> readBlock(int block) const = 0;

private:
    struct Block {
        QVector<ReportRow> rows;
        quint64 used = 0;
    };
    Block &load(int block) const;

    int m_blockRows;
    mutable std::unordered_map<int, Block> m_blocks;
    mutable quint64 m_clock = 0;
    mutable QString m_error;
    mutable ReportRow m_blank;
};

// The number of rows of a query that share one value of its first key column.
struct KeyCount {
    QVariant value;
    qint64 rows = 0;
};

// Rows of one SQL query in a fixed order, read by index a block at a time.
//
// The rows are counted first, per value of the first key column (per date): so the
// row where each value starts is known from the outset. A block is read with LIMIT
// from whichever place is nearest: the nearest block read before it (continuing
// after that block's last key, keyset), the nearest block read after it (backwards,
// before that block's first key), the start or the end of the rows of one value of
// the first key column (a jump skips at most the rows of one date), the top or the
// end of the rows. Reading the rows in order costs one short query per block, and a
// jump anywhere (Ctrl+End, the scroll-bar thumb) one short query near its place.
// readRows() reads a range in one pass, one query.
//
// The order is a unique key: the key prefix (SQL expressions, ascending, each
// compared with its column's collation), then an integer tie-breaker. The select
// list ends with the key prefix columns and the tie-breaker column. The condition
// where the range starts on the first key column comes apart from the select: a
// continuation replaces it with the keyset condition (which implies it), so that
// the database starts its index range at the last key read and not at the start.
// Every query streams its rows in that order from an index, without sorting the
// result (a sort would cost the whole result for every block of 50 rows).
class WindowedSource : public BlockSource {
public:
    struct Spec {
        ReportLayout layout;
        // "SELECT <row columns>, <key prefix...>, <tie> FROM ... WHERE ..."; no ORDER BY.
        BoundSql select;
        // The same rows with the key columns alone, "SELECT <key prefix...>, <tie> FROM
        // ... WHERE ...", for the work ahead (no joins that only add columns); empty:
        // select.
        BoundSql keys;
        // The start of the range, e.g. "a.FPayDate >= ?"; ANDed to the select's WHERE.
        BoundSql rangeStart;
        QStringList keyPrefix;  // e.g. {"a.FPayDate", "a.FPayId"}
        QString tie;            // e.g. "coalesce(i.FID, 0)"
        // The ORDER BY terms (ascending) as an index gives them without a sort, in the
        // same order as the key prefix and the tie, e.g. {"a.FPayDate", "a.FPayId",
        // "a.FID", "i.FID"}; empty: the key prefix and the tie.
        QStringList order;
        // The rows of select per value of the first key column: rows (value, number),
        // in the order of that column; not run when the caller has counted them
        // (knownCounts).
        BoundSql counts;
        std::optional<QVector<KeyCount>> knownCounts;
        // Fills row (its cells as many as the layout's columns, possibly holding the
        // previous row's values) from the current row of the query; texts holds the
        // repeated texts of the query being read.
        std::function<void(const SqliteRows &, ColumnTexts &texts, ReportRow &row)> makeRow;
    };

    // Reads the counts (unless known); throws SqlError.
    WindowedSource(Database &db, Spec spec, int blockRows = kBlockRows);
    ~WindowedSource() override;

    const ReportLayout &layout() const override { return m_spec.layout; }
    int rowCount() const override { return m_count; }

    void readRows(int first, int last, const RowVisitor &visit) const override;

    // Steps on through the rows from where the blocks are known without a gap,
    // noting where each block starts and ends (keys only, no row is made), for
    // about budgetMs (at least one row); then a block anywhere in the known part is
    // read from its neighbour's key, skipping nothing. The query stays open between
    // slices: a slice goes on where the last one stopped, inside a block too, so the
    // whole work steps through every row once.
    bool prepareAhead() const override { return prepareFor(kPrepareSliceMs); }
    bool prepareFor(int budgetMs) const;
    // How many rows the block reads have skipped so far to reach their first rows.
    qint64 skippedRows() const { return m_skipped; }
    // How many rows the work ahead has stepped through so far.
    qint64 steppedRows() const { return m_stepped; }

protected:
    QVector<ReportRow> readBlock(int block) const override;

private:
    // Where a query starts: after a known key (ascending) or before one (descending);
    // at the first row of a value of the first key column (ascending) or at the last
    // one (descending); or at an end of the rows; then how many rows it skips.
    struct Start {
        bool descending = false;
        const QVariantList *key = nullptr;
        const QVariant *value = nullptr;
        int skip = 0;
    };
    // The query of `limit` rows from start; the rows come in the query's order.
    // keysOnly: the key columns alone.
    BoundSql query(const Start &start, int limit, bool keysOnly = false) const;
    // The key of the current row of a reader.
    QVariantList keyOf(const SqliteRows &rows) const;
    // The nearest known place from which to read rows first.. ascending.
    Start forwardStart(int first) const;
    // The same descending, for rows ..last; skip is counted from last.
    Start backwardStart(int last) const;

    struct Bounds {
        QVariantList first, last; // keys of the first and the last row of a block
    };
    // Where the rows of one value of the first key column lie: rows first..end-1.
    struct Mark {
        QVariant value;
        int first = 0;
        int end = 0;
    };
    // The work ahead between slices: its open query and where it stands.
    struct Ahead;
    static constexpr int kPrepareSliceMs = 8;
    Database &m_db;
    Spec m_spec;
    int m_count = 0;
    std::vector<Mark> m_marks;              // in row order
    mutable std::map<int, Bounds> m_bounds; // every whole block read or stepped over so far
    mutable int m_prepared = 0;             // blocks 0 .. m_prepared-1 all have their bounds
    mutable std::unique_ptr<Ahead> m_ahead;
    mutable qint64 m_skipped = 0;
    mutable qint64 m_stepped = 0;
};

} // namespace stats

#pragma once
#include "core/Report.h"
#include "db/Database.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <map>
#include <unordered_map>

class Database;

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

// A date kept as ISO text: a Date cell, the stored text where it is no date,
// an empty cell for NULL.
ReportCell dateCell(const QVariant &isoText);
// Text as stored; NULL gives an empty text cell.
ReportCell textCell(const QVariant &value);
// An amount column (integer cents); NULL reads 0.00.
ReportCell moneyCell(const QVariant &cents);
// A number shown as text (quantities), right-aligned.
ReportCell numberTextCell(const QString &text);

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

    // Never throws: when a block cannot be read its rows are empty and lastError()
    // tells why.
    const ReportRow &row(int index) const override;

    // Reads the block of the row now if it is not cached; throws SqlError (for
    // callers that report failures, such as an export).
    void fetch(int index) const;
    QString lastError() const { return m_error; }

protected:
    int blockRows() const { return m_blockRows; }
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

// Rows of one SQL query in a fixed order, read by index a block at a time.
//
// The count is read first. A block is read with LIMIT; where an earlier block has
// been read, the next one continues after that block's last key (keyset), so that
// reading the rows in order costs one short query per block and a jump costs a scan
// from the nearest block read before it.
//
// The order is a unique key: the key prefix (SQL expressions, ascending, each
// compared with its column's collation), then an integer tie-breaker. The select
// list ends with the key prefix columns and the tie-breaker column. The condition
// where the range starts on the first key column comes apart from the select: a
// continuation replaces it with the keyset condition (which implies it), so that
// the database starts its index range at the last key read and not at the start.
class WindowedSource : public BlockSource {
public:
    struct Spec {
        ReportLayout layout;
        // "SELECT <row columns>, <key prefix...>, <tie> FROM ... WHERE ..."; no ORDER BY.
        BoundSql select;
        // The start of the range, e.g. "a.FPayDate >= ?"; ANDed to the select's WHERE.
        BoundSql rangeStart;
        QStringList keyPrefix;  // e.g. {"a.FPayDate", "a.FPayId"}
        QString tie;            // e.g. "coalesce(i.FID, 0)"
        BoundSql count;         // the number of rows of select (unless knownCount is set)
        int knownCount = -1;    // the number of rows when the caller has counted them
        // Makes a report row from the current row of the query.
        std::function<ReportRow(const Rows &)> makeRow;
    };

    // Reads the count (unless known); throws SqlError.
    WindowedSource(Database &db, Spec spec, int blockRows = kBlockRows);

    const ReportLayout &layout() const override { return m_spec.layout; }
    int rowCount() const override { return m_count; }

protected:
    QVector<ReportRow> readBlock(int block) const override;

private:
    Database &m_db;
    Spec m_spec;
    int m_count = 0;
    mutable std::map<int, QVariantList> m_lastKeys; // last key of every block read so far
};

} // namespace stats

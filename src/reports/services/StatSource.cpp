#include "reports/services/StatSource.h"
#include "db/Database.h"
#include "db/Money.h"
#include "db/SqliteRows.h"
#include "reports/services/Interner.h"

#include <QElapsedTimer>
#include <algorithm>
#include <limits>

namespace stats {

void Conditions::add(const QString &condition, const QVariantList &values)
{
    m_parts << condition;
    m_binds += values;
}

DateStretches::DateStretches(const QDate &begin, const QDate &end, int daysPerPart, int most)
    : m_begin(begin), m_days(qMax<qint64>(1, begin.daysTo(end) + 1))
{
    m_count = int(qBound(qint64(1), m_days / qMax(1, daysPerPart), qint64(qMax(1, most))));
}

QString placeholders(int n)
{
    QString s;
    s.reserve(n * 3);
    for (int i = 0; i < n; ++i)
        s += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
    return s;
}

ReportCell dateCell(const QVariant &isoText)
{
    if (isoText.isNull())
        return ReportCell();
    const QString text = isoText.toString();
    const QDate d = QDate::fromString(text, Qt::ISODate);
    return d.isValid() && text.size() == 10 ? ReportCell::ofDate(d) : ReportCell::ofText(text);
}

ReportCell textCell(const QVariant &value)
{
    return ReportCell::ofText(textOf(value));
}

ReportCell moneyCell(const QVariant &cents)
{
    return ReportCell::ofMoney(moneyOf(cents));
}

ReportCell numberTextCell(const QString &text)
{
    ReportCell c = ReportCell::ofText(text);
    c.align = ReportAlign::Right;
    return c;
}

namespace {

// A stored 'YYYY-MM-DD' read without a QString; invalid for any other text.
QDate isoDate(QByteArrayView t)
{
    if (t.size() != 10 || t[4] != '-' || t[7] != '-')
        return QDate();
    int v[3] = {0, 0, 0};
    const int from[3] = {0, 5, 8}, len[3] = {4, 2, 2};
    for (int k = 0; k < 3; ++k)
        for (int i = from[k]; i < from[k] + len[k]; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return QDate();
            v[k] = v[k] * 10 + (t[i] - '0');
        }
    return QDate(v[0], v[1], v[2]);
}

} // namespace

ReportCell dateCell(const SqliteRows &rows, int c)
{
    if (rows.isNull(c))
        return ReportCell();
    const QDate d = isoDate(rows.utf8(c));
    return d.isValid() ? ReportCell::ofDate(d) : ReportCell::ofText(rows.text(c));
}

ReportCell textCell(const SqliteRows &rows, int c)
{
    return ReportCell::ofText(rows.text(c));
}

ReportCell moneyCell(const SqliteRows &rows, int c)
{
    return ReportCell::ofMoney(rows.money(c));
}

struct ColumnTexts::Column {
    Interner texts;
    QVector<ReportCell> dates; // per text: its date cell
    QVector<QString> mapped;   // per text: what mapped() made of it
    bool full = false;         // too many distinct texts: converted row by row
};

ColumnTexts::ColumnTexts() = default;
ColumnTexts::~ColumnTexts() = default;

ColumnTexts::Column &ColumnTexts::column(int c)
{
    if (size_t(c) >= m_columns.size())
        m_columns.resize(size_t(c) + 1);
    if (!m_columns[size_t(c)])
        m_columns[size_t(c)] = std::make_unique<Column>();
    return *m_columns[size_t(c)];
}

QString ColumnTexts::text(const SqliteRows &rows, int c)
{
    // A bound on the memory it takes: a column of mostly distinct texts gains nothing.
    constexpr int kMostTexts = 20000;
    const QByteArrayView utf8 = rows.utf8(c);
    if (utf8.isEmpty())
        return QString();
    Column &col = column(c);
    if (col.full)
        return QString::fromUtf8(utf8);
    const int i = col.texts.intern(utf8);
    if (col.texts.size() >= kMostTexts)
        col.full = true;
    return col.texts.at(i);
}

ReportCell ColumnTexts::dateCell(const SqliteRows &rows, int c)
{
    if (rows.isNull(c))
        return ReportCell();
    Column &col = column(c);
    if (col.full)
        return stats::dateCell(rows, c);
    const int i = col.texts.intern(rows.utf8(c));
    while (col.dates.size() <= i) {
        const QString &t = col.texts.at(int(col.dates.size()));
        const QDate d = isoDate(QByteArrayView(t.toUtf8()));
        col.dates.append(d.isValid() ? ReportCell::ofDate(d) : ReportCell::ofText(t));
    }
    if (col.texts.size() >= 20000)
        col.full = true;
    return col.dates[i];
}

QString ColumnTexts::mapped(const SqliteRows &rows, int c, QString (*fn)(const QString &))
{
    Column &col = column(c);
    if (col.full)
        return fn(rows.text(c));
    const int i = col.texts.intern(rows.utf8(c));
    while (col.mapped.size() <= i)
        col.mapped.append(fn(col.texts.at(int(col.mapped.size()))));
    if (col.texts.size() >= 20000)
        col.full = true;
    return col.mapped[i];
}

QString foldCase(const QString &text)
{
    QString s = text;
    for (QChar &c : s)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return s;
}

// ---------------------------------------------------------------------------

const ReportRow &BlockSource::row(int index) const
{
    if (m_blank.cells.size() != layout().columnCount())
        m_blank.cells = QVector<ReportCell>(layout().columnCount());
    if (index < 0 || index >= rowCount())
        return m_blank;
    const int b = index / m_blockRows;
    Block *block = nullptr;
    try {
        block = &load(b);
    } catch (const SqlError &e) {
        m_error = e.message();
        // Remember the failure as an empty block: painting must not retry for every cell.
        Block &empty = m_blocks[b];
        empty.rows.clear();
        empty.used = ++m_clock;
        return m_blank;
    }
    const int offset = index - b * m_blockRows;
    return offset < block->rows.size() ? block->rows[offset] : m_blank;
}

void BlockSource::fetch(int index) const
{
    if (index < 0 || index >= rowCount())
        return;
    const int b = index / m_blockRows;
    auto it = m_blocks.find(b);
    // A block remembered as failed is read again.
    if (it != m_blocks.end() && it->second.rows.isEmpty())
        m_blocks.erase(it);
    load(b);
}

BlockSource::Block &BlockSource::load(int block) const
{
    auto it = m_blocks.find(block);
    if (it != m_blocks.end()) {
        it->second.used = ++m_clock;
        return it->second;
    }
    QVector<ReportRow> rows = readBlock(block);
    // Short blocks (the rows changed since the count) are filled with empty rows.
    const int want = qMin(m_blockRows, rowCount() - block * m_blockRows);
    if (m_blank.cells.size() != layout().columnCount())
        m_blank.cells = QVector<ReportCell>(layout().columnCount());
    while (rows.size() < want)
        rows.append(m_blank);
    if (int(m_blocks.size()) >= kCachedBlocks) {
        auto oldest = m_blocks.begin();
        for (auto i = m_blocks.begin(); i != m_blocks.end(); ++i)
            if (i->second.used < oldest->second.used)
                oldest = i;
        m_blocks.erase(oldest);
    }
    Block &b = m_blocks[block];
    b.rows = std::move(rows);
    b.used = ++m_clock;
    return b;
}

// ---------------------------------------------------------------------------

struct WindowedSource::Ahead {
    std::unique_ptr<SqliteRows> rows;
    int next = 0;          // the row that the next step gives
    QVariantList firstKey; // the key of the first row of the block being stepped through
};

WindowedSource::WindowedSource(Database &db, Spec spec, int blockRows)
    : BlockSource(blockRows), m_db(db), m_spec(std::move(spec))
{
    if (m_spec.order.isEmpty())
        m_spec.order = m_spec.keyPrefix + QStringList{m_spec.tie};
    QVector<KeyCount> counts;
    if (m_spec.knownCounts) {
        counts = std::move(*m_spec.knownCounts);
        m_spec.knownCounts.reset();
    } else {
        SqliteRows q(m_db, m_spec.counts.text, m_spec.counts.binds);
        while (q.next())
            counts.append(KeyCount{q.value(0), q.integer(1)});
    }
    qint64 total = 0;
    for (const KeyCount &c : counts) {
        if (c.rows <= 0)
            continue;
        const qint64 first = total;
        total += c.rows;
        if (total > std::numeric_limits<int>::max())
            throw SqlError(QStringLiteral("查询结果的行数超出了可以显示的范围。"));
        m_marks.push_back(Mark{c.value, int(first), int(total)});
    }
    m_count = int(total);
}

WindowedSource::~WindowedSource() = default;

BoundSql WindowedSource::query(const Start &start, int limit, bool keysOnly) const
{
    const int keyCount = int(m_spec.keyPrefix.size());
    const QString prefix = m_spec.keyPrefix.join(QStringLiteral(", "));
    BoundSql q = keysOnly && !m_spec.keys.text.isEmpty() ? m_spec.keys : m_spec.select;
    const auto addRangeStart = [&] {
        if (!m_spec.rangeStart.text.isEmpty()) {
            q.text += QStringLiteral(" AND ") + m_spec.rangeStart.text;
            q.binds += m_spec.rangeStart.binds;
        }
    };
    if (start.key) {
        // A key implies the start of the range: the database starts its index range there.
        const QString marks = placeholders(keyCount);
        const QString sql = start.descending ? QStringLiteral(" AND (%1) <= (%2) AND ((%1) < (%2) OR %3 < ?)")
                                             : QStringLiteral(" AND (%1) >= (%2) AND ((%1) > (%2) OR %3 > ?)");
        q.text += sql.arg(prefix, marks, m_spec.tie);
        q.binds += start.key->mid(0, keyCount);
        q.binds += start.key->mid(0, keyCount);
        q.binds << start.key->value(keyCount);
        if (start.descending)
            addRangeStart();
    } else if (start.value) {
        // From the first (last) row of one value of the first key column; ascending,
        // the value implies the start of the range.
        q.text += QStringLiteral(" AND %1 %2 ?").arg(m_spec.keyPrefix.value(0),
                                                     start.descending ? QStringLiteral("<=") : QStringLiteral(">="));
        q.binds << *start.value;
        if (start.descending)
            addRangeStart();
    } else {
        // From the top, or backwards from the end: the whole range.
        addRangeStart();
    }
    QString order;
    for (const QString &k : m_spec.order)
        order += (order.isEmpty() ? QString() : QStringLiteral(", ")) + k
                 + (start.descending ? QStringLiteral(" DESC") : QString());
    q.text += QStringLiteral(" ORDER BY %1 LIMIT ? OFFSET ?").arg(order);
    q.binds << limit << start.skip;
    return q;
}

QVariantList WindowedSource::keyOf(const SqliteRows &rows) const
{
    const int keyCount = int(m_spec.keyPrefix.size());
    const int base = rows.columnCount() - keyCount - 1;
    QVariantList key;
    key.reserve(keyCount + 1);
    for (int k = 0; k <= keyCount; ++k)
        key << rows.value(base + k);
    return key;
}

WindowedSource::Start WindowedSource::forwardStart(int first) const
{
    Start s;
    s.skip = first;
    // The last value of the first key column that starts at or before first.
    auto mark = std::upper_bound(m_marks.begin(), m_marks.end(), first,
                                 [](int row, const Mark &m) { return row < m.first; });
    if (mark != m_marks.begin()) {
        --mark;
        s.value = &mark->value;
        s.skip = first - mark->first;
    }
    // The nearest block read before, when it is nearer.
    auto known = m_bounds.lower_bound(first / blockRows() + 1); // a block that starts at or before first
    while (known != m_bounds.begin()) {
        --known;
        const int end = (known->first + 1) * blockRows(); // the row after that block
        if (end <= first) {
            if (first - end < s.skip) {
                s.key = &known->second.last;
                s.value = nullptr;
                s.skip = first - end;
            }
            break;
        }
    }
    return s;
}

WindowedSource::Start WindowedSource::backwardStart(int last) const
{
    Start s;
    s.descending = true;
    s.skip = m_count - 1 - last;
    // The first value of the first key column that ends after last.
    auto mark = std::lower_bound(m_marks.begin(), m_marks.end(), last,
                                 [](const Mark &m, int row) { return m.end - 1 < row; });
    if (mark != m_marks.end() && mark->end - 1 - last < s.skip) {
        s.value = &mark->value;
        s.skip = mark->end - 1 - last;
    }
    // The nearest block read after, when it is nearer.
    auto after = m_bounds.upper_bound(last / blockRows());
    if (after != m_bounds.end() && after->first * blockRows() - 1 - last < s.skip) {
        s.key = &after->second.first;
        s.value = nullptr;
        s.skip = after->first * blockRows() - 1 - last;
    }
    return s;
}

QVector<ReportRow> WindowedSource::readBlock(int block) const
{
    const int first = block * blockRows();
    const int want = qMin(blockRows(), m_count - first);
    QVector<ReportRow> rows;
    if (want <= 0)
        return rows;

    // Forwards or backwards from the nearest known place: whichever skips fewer rows.
    Start start = forwardStart(first);
    if (const Start back = backwardStart(first + want - 1); back.skip < start.skip)
        start = back;

    m_skipped += start.skip;
    const BoundSql sql = query(start, want);
    SqliteRows q(m_db, sql.text, sql.binds);
    ColumnTexts texts;
    QVariantList firstKey, lastKey;
    rows.reserve(want);
    while (rows.size() < want && q.next()) {
        ReportRow row;
        row.cells.resize(m_spec.layout.columnCount());
        m_spec.makeRow(q, texts, row);
        rows.append(std::move(row));
        if (rows.size() == 1)
            firstKey = keyOf(q);
        else if (rows.size() == want)
            lastKey = keyOf(q);
    }
    if (want == 1)
        lastKey = firstKey;
    if (start.descending) {
        std::reverse(rows.begin(), rows.end());
        std::swap(firstKey, lastKey);
    }
    // Only a whole block tells where its neighbours start.
    if (rows.size() == want)
        m_bounds[block] = Bounds{firstKey, lastKey};
    return rows;
}

bool WindowedSource::prepareFor(int budgetMs) const
{
    const int blocks = (m_count + blockRows() - 1) / blockRows();
    while (m_prepared < blocks && m_bounds.count(m_prepared))
        ++m_prepared;
    if (m_prepared >= blocks) {
        m_ahead.reset();
        return false;
    }
    QElapsedTimer clock;
    clock.start();
    try {
        // The open query goes on where it stopped, unless blocks read meanwhile have
        // passed it; then it starts again after the last block of the known part.
        if (!m_ahead || m_ahead->next / blockRows() != m_prepared) {
            Start start;
            auto before = m_bounds.find(m_prepared - 1);
            if (before != m_bounds.end())
                start.key = &before->second.last;
            const int first = m_prepared * blockRows();
            const BoundSql sql = query(start, m_count - first, true);
            m_ahead.reset();
            auto ahead = std::make_unique<Ahead>();
            ahead->rows = std::make_unique<SqliteRows>(m_db, sql.text, sql.binds);
            ahead->next = first;
            m_ahead = std::move(ahead);
        }
        SqliteRows &q = *m_ahead->rows;
        do {
            if (!q.next()) {
                // Fewer rows than counted (the books changed): the blocks are read when shown.
                m_prepared = blocks;
                m_ahead.reset();
                return false;
            }
            ++m_stepped;
            const int row = m_ahead->next++;
            const int offset = row % blockRows();
            if (offset == 0)
                m_ahead->firstKey = keyOf(q);
            if (offset == blockRows() - 1 || row == m_count - 1) {
                const int block = row / blockRows();
                m_bounds[block] = Bounds{m_ahead->firstKey, offset == 0 ? m_ahead->firstKey : keyOf(q)};
                m_prepared = block + 1;
                if (m_prepared >= blocks || m_bounds.count(m_prepared)) {
                    // Done, or the next block is known already: the next slice starts
                    // after the known part instead of stepping through it.
                    m_ahead.reset();
                    while (m_prepared < blocks && m_bounds.count(m_prepared))
                        ++m_prepared;
                    return m_prepared < blocks;
                }
            }
        } while (clock.nsecsElapsed() < qint64(budgetMs) * 1000000);
    } catch (const SqlError &e) {
        noteReadError(e.message());
        m_prepared = blocks; // nothing more is tried; the blocks are read when shown
        m_ahead.reset();
        return false;
    }
    return true;
}

void WindowedSource::readRows(int first, int last, const RowVisitor &visit) const
{
    first = qMax(0, first);
    last = qMin(last, m_count - 1);
    if (first > last)
        return;
    const BoundSql sql = query(forwardStart(first), last - first + 1);
    SqliteRows q(m_db, sql.text, sql.binds);
    ColumnTexts texts;
    // One row filled again for each row read: no row is allocated per row.
    ReportRow row;
    row.cells.resize(m_spec.layout.columnCount());
    for (int i = first; i <= last && q.next(); ++i) {
        m_spec.makeRow(q, texts, row);
        visit(i, row);
    }
}

} // namespace stats

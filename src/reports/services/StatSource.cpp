#include "reports/services/StatSource.h"
#include "db/Database.h"
#include "db/Money.h"
#include "db/SqliteRows.h"
#include "reports/services/Interner.h"

#include <QElapsedTimer>
#include <algorithm>

namespace stats {

void Conditions::add(const QString &condition, const QVariantList &values)
{
    m_parts << condition;
    m_binds += values;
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
    return ReportCell::ofMoney(Money::fromCents(rows.integer(c)));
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

WindowedSource::WindowedSource(Database &db, Spec spec, int blockRows)
    : BlockSource(blockRows), m_db(db), m_spec(std::move(spec))
{
    m_count = m_spec.knownCount >= 0 ? m_spec.knownCount : m_db.scalar(m_spec.count.text, m_spec.count.binds).toInt();
}

BoundSql WindowedSource::query(const Start &start, int limit) const
{
    const int keyCount = int(m_spec.keyPrefix.size());
    const QString prefix = m_spec.keyPrefix.join(QStringLiteral(", "));
    BoundSql q = m_spec.select;
    if (!start.key) {
        // From the top, or backwards from the end: the whole range.
        if (!m_spec.rangeStart.text.isEmpty()) {
            q.text += QStringLiteral(" AND ") + m_spec.rangeStart.text;
            q.binds += m_spec.rangeStart.binds;
        }
    } else {
        // A key implies the start of the range: the database starts its index range there.
        const QString marks = placeholders(keyCount);
        const QString sql = start.descending ? QStringLiteral(" AND (%1) <= (%2) AND ((%1) < (%2) OR %3 < ?)")
                                             : QStringLiteral(" AND (%1) >= (%2) AND ((%1) > (%2) OR %3 > ?)");
        q.text += sql.arg(prefix, marks, m_spec.tie);
        q.binds += start.key->mid(0, keyCount);
        q.binds += start.key->mid(0, keyCount);
        q.binds << start.key->value(keyCount);
        if (start.descending && !m_spec.rangeStart.text.isEmpty()) {
            q.text += QStringLiteral(" AND ") + m_spec.rangeStart.text;
            q.binds += m_spec.rangeStart.binds;
        }
    }
    QString order;
    for (const QString &k : m_spec.keyPrefix + QStringList{m_spec.tie})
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
    const int block = first / blockRows();
    auto known = m_bounds.lower_bound(block + 1); // a block that starts at or before first
    Start s;
    s.skip = first;
    while (known != m_bounds.begin()) {
        --known;
        const int end = (known->first + 1) * blockRows(); // the row after that block
        if (end <= first) {
            s.key = &known->second.last;
            s.skip = first - end;
            break;
        }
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

    // Forward from the nearest block read before, or from the top; backwards from
    // the nearest block read after, or from the end: whichever skips fewer rows.
    Start start = forwardStart(first);
    {
        Start back;
        back.descending = true;
        back.skip = m_count - (first + want);
        auto after = m_bounds.upper_bound(block);
        if (after != m_bounds.end()) {
            back.key = &after->second.first;
            back.skip = after->first * blockRows() - (first + want);
        }
        if (back.skip < start.skip)
            start = back;
    }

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
    if (m_prepared >= blocks)
        return false;
    QElapsedTimer clock;
    clock.start();
    try {
        // From the last row of the known part (or the top), as far as the time allows.
        Start start;
        auto before = m_bounds.find(m_prepared - 1);
        if (before != m_bounds.end())
            start.key = &before->second.last;
        const int first = m_prepared * blockRows();
        const BoundSql sql = query(start, m_count - first);
        SqliteRows q(m_db, sql.text, sql.binds);
        QVariantList firstKey;
        for (int row = first; row < m_count && q.next(); ++row) {
            const int offset = row % blockRows();
            const bool lastOfBlock = offset == blockRows() - 1 || row == m_count - 1;
            if (offset == 0)
                firstKey = keyOf(q);
            if (lastOfBlock) {
                m_bounds[row / blockRows()] = Bounds{firstKey, offset == 0 ? firstKey : keyOf(q)};
                m_prepared = row / blockRows() + 1;
                if (clock.elapsed() >= budgetMs)
                    break;
            }
        }
    } catch (const SqlError &e) {
        noteReadError(e.message());
        m_prepared = blocks; // nothing more is tried; the blocks are read when shown
        return false;
    }
    return m_prepared < blocks;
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

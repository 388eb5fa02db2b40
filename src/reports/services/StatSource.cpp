#include "reports/services/StatSource.h"
#include "db/Database.h"
#include "db/Money.h"

#include <QSqlRecord>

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

QVector<ReportRow> WindowedSource::readBlock(int block) const
{
    const int first = block * blockRows();
    const int want = qMin(blockRows(), m_count - first);
    QVector<ReportRow> rows;
    if (want <= 0)
        return rows;

    const int keyCount = int(m_spec.keyPrefix.size());
    const QString prefix = m_spec.keyPrefix.join(QStringLiteral(", "));
    QString sql = m_spec.select.text;
    QVariantList binds = m_spec.select.binds;
    int skip = first;
    auto known = m_lastKeys.lower_bound(block);
    if (known == m_lastKeys.begin()) {
        if (!m_spec.rangeStart.text.isEmpty()) {
            sql += QStringLiteral(" AND ") + m_spec.rangeStart.text;
            binds += m_spec.rangeStart.binds;
        }
    } else {
        --known;
        const QVariantList &key = known->second;
        skip = (block - known->first - 1) * blockRows();
        const QString marks = placeholders(keyCount);
        sql += QStringLiteral(" AND (%1) >= (%2) AND ((%1) > (%2) OR %3 > ?)").arg(prefix, marks, m_spec.tie);
        binds += key.mid(0, keyCount);
        binds += key.mid(0, keyCount);
        binds << key.value(keyCount);
    }
    sql += QStringLiteral(" ORDER BY %1, %2 LIMIT ? OFFSET ?").arg(prefix, m_spec.tie);
    binds << want << skip;

    Rows q = m_db.exec(sql, binds);
    const int keyBase = q.record().count() - keyCount - 1;
    QVariantList last;
    rows.reserve(want);
    while (rows.size() < want && q.next()) {
        rows.append(m_spec.makeRow(q));
        last.clear();
        for (int k = 0; k <= keyCount; ++k)
            last << q.value(keyBase + k);
    }
    // Only a whole block tells where the next one starts.
    if (rows.size() == want)
        m_lastKeys[block] = last;
    return rows;
}

} // namespace stats

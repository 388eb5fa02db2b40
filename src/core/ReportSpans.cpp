#include "core/ReportSpans.h"

#include <algorithm>

QVector<HeadingCell> placeHeadings(const ReportLayout &layout)
{
    const int cols = layout.columnCount();
    const int rows = int(layout.headingRows.size());
    QVector<HeadingCell> cells;
    // coveredUntil[c]: the first heading row that column c is free again in
    QVector<int> coveredUntil(cols, 0);
    for (int r = 0; r < rows; ++r) {
        int c = 0;
        for (const ReportHeading &h : layout.headingRows[r]) {
            while (c < cols && coveredUntil[c] > r)
                ++c;
            if (c >= cols)
                break;
            HeadingCell cell;
            cell.row = r;
            cell.col = c;
            cell.colSpan = qBound(1, h.colSpan, cols - c);
            cell.rowSpan = qBound(1, h.rowSpan, rows - r);
            cell.text = h.text;
            for (int k = c; k < c + cell.colSpan; ++k)
                coveredUntil[k] = qMax(coveredUntil[k], r + cell.rowSpan);
            cells.append(cell);
            c += cell.colSpan;
        }
    }
    return cells;
}

QString bottomHeadingText(const QVector<HeadingCell> &cells, int headingRows, int col)
{
    const int last = headingRows - 1;
    for (const HeadingCell &h : cells)
        if (h.row <= last && h.row + h.rowSpan - 1 >= last && col >= h.col && col < h.col + h.colSpan)
            return h.text;
    return QString();
}

void ReportMergeIndex::reset(const ReportSource *source)
{
    m_source = source;
    m_merging = source ? source->merging() : ReportSource::Merging::None;
    m_merges.clear();
    m_handedOut.clear();
    m_scanned = 0;
    m_longest = 1;
}

ReportMerge ReportMergeIndex::cut(const ReportMerge &m) const
{
    const int rows = m_source->rowCount();
    const int cols = m_source->layout().columnCount();
    return ReportMerge{m.row, m.col, qBound(1, m.rowSpan, rows - m.row), qBound(1, m.colSpan, cols - m.col)};
}

QVector<ReportMerge> ReportMergeIndex::newMerges(int first, int last)
{
    switch (m_merging) {
    case ReportSource::Merging::None: return {};
    case ReportSource::Merging::Scanned: return scanTo(last);
    case ReportSource::Merging::Indexed: break;
    }
    QVector<ReportMerge> fresh;
    for (const ReportMerge &m : overlapping(first, last)) {
        const quint64 key = (quint64(quint32(m.row)) << 32) | quint32(m.col);
        if (!m_handedOut.contains(key)) {
            m_handedOut.insert(key);
            fresh.append(m);
        }
    }
    return fresh;
}

QVector<ReportMerge> ReportMergeIndex::scanTo(int lastRow)
{
    QVector<ReportMerge> found;
    if (!m_source)
        return found;
    const int rows = m_source->rowCount();
    const int cols = m_source->layout().columnCount();
    lastRow = qMin(lastRow, rows - 1);
    for (; m_scanned <= lastRow; ++m_scanned) {
        const ReportRow &row = m_source->row(m_scanned);
        const int n = qMin(int(row.cells.size()), cols);
        for (int c = 0; c < n; ++c) {
            const ReportCell &cell = row.cells[c];
            if (cell.rowSpan <= 1 && cell.colSpan <= 1)
                continue;
            ReportMerge m{m_scanned, c, qBound(1, cell.rowSpan, rows - m_scanned), qBound(1, cell.colSpan, cols - c)};
            if (m.rowSpan == 1 && m.colSpan == 1)
                continue;
            m_longest = qMax(m_longest, m.rowSpan);
            m_merges.append(m);
            found.append(m);
        }
    }
    return found;
}

QVector<ReportMerge> ReportMergeIndex::overlapping(int first, int last)
{
    if (m_merging == ReportSource::Merging::None || !m_source)
        return {};
    if (m_merging == ReportSource::Merging::Indexed) {
        QVector<ReportMerge> out;
        last = qMin(last, m_source->rowCount() - 1);
        if (first > last)
            return out;
        for (const ReportMerge &m : m_source->mergesOverlapping(qMax(0, first), last)) {
            const ReportMerge c = cut(m);
            if (c.rowSpan > 1 || c.colSpan > 1)
                out.append(c);
        }
        return out;
    }
    scanTo(last);
    QVector<ReportMerge> out;
    // A merge that reaches row `first` starts at most m_longest - 1 rows above it.
    const int from = first - m_longest + 1;
    auto it = std::lower_bound(m_merges.cbegin(), m_merges.cend(), from,
                               [](const ReportMerge &m, int row) { return m.row < row; });
    for (; it != m_merges.cend() && it->row <= last; ++it)
        if (it->lastRow() >= first)
            out.append(*it);
    return out;
}

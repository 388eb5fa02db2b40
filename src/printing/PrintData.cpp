#include "printing/PrintData.h"
#include "widgets/ReportModel.h"
#include "widgets/SheetGrid.h"

#include <QHeaderView>
#include <QTableView>
#include <algorithm>

namespace {

// Text cells under one row of column headings; the rows are shared with the grid
// (implicitly shared vectors), not copied.
class TextData : public PrintData {
public:
    QVector<QStringList> rows;
    QVector<Qt::Alignment> aligns;
    QVector<CellType> types;
    QVector<QColor> rowColours;
    QStringList rowHeaders;
    int dataRows = 0;

    int rowCount(bool dataOnly) const override { return dataOnly ? dataRows : int(rows.size()); }

    PrintCell cell(int row, int col) const override
    {
        PrintCell c;
        if (row < 0 || row >= rows.size())
            return c;
        const QString text = rows[row].value(col);
        switch (types.value(col, CellType::Text)) {
        case CellType::Password: c.text = QString(text.size(), QChar(u'*')); break;
        case CellType::Check:
            c.text = text == QLatin1String("1") || text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                         ? QStringLiteral("√")
                         : QString();
            break;
        // What the grid shows: "5,000.00" for the amount 5000.
        case CellType::Money: c.text = moneyDisplay(text); break;
        default: c.text = text; break;
        }
        c.align = aligns.value(col, Qt::AlignLeft);
        c.number = types.value(col) == CellType::Money || types.value(col) == CellType::Number;
        c.background = rowColours.value(row);
        return c;
    }

    QString rowHeaderText(int row) const override
    {
        const QString t = rowHeaders.value(row);
        return t.isEmpty() ? QString::number(row + 1) : t;
    }

    void setHeadings(const QStringList &texts)
    {
        headingRows = 1;
        headings.clear();
        for (int c = 0; c < texts.size(); ++c)
            headings.append(HeadingCell{0, c, 1, 1, texts[c]});
    }
};

class ReportData : public PrintData {
public:
    std::shared_ptr<const ReportSource> report;
    mutable ReportMergeIndex mergeIndex;
    // The rows of the page being painted in a pass, from row m_passFirst on.
    mutable QVector<ReportRow> m_passRows;
    mutable int m_passFirst = -1;

    int rowCount(bool) const override { return report->rowCount(); }

    const ReportRow &rowAt(int row) const
    {
        if (m_passFirst >= 0 && row >= m_passFirst && row - m_passFirst < m_passRows.size())
            return m_passRows[row - m_passFirst];
        return report->row(row);
    }

    void paintInPasses(const QVector<RowRange> &ranges, const std::function<void(int)> &paint) const override
    {
        int i = 0;
        while (i < ranges.size()) {
            if (ranges[i].second < ranges[i].first) {
                paint(i++);
                continue;
            }
            // A run of pages whose rows follow each other: one pass over its rows.
            int end = i + 1;
            while (end < ranges.size() && ranges[end].second >= ranges[end].first
                   && ranges[end].first == ranges[end - 1].second + 1)
                ++end;
            int next = i;
            m_passRows.clear();
            m_passFirst = ranges[i].first;
            try {
                report->readRows(ranges[i].first, ranges[end - 1].second, [&](int index, const ReportRow &row) {
                    m_passRows.append(row);
                    if (index == ranges[next].second) {
                        paint(next++);
                        m_passRows.clear();
                        m_passFirst = index + 1;
                    }
                });
            } catch (...) {
                m_passFirst = -1;
                m_passRows.clear();
                throw;
            }
            m_passFirst = -1;
            m_passRows.clear();
            // Pages whose rows the pass did not reach (fewer rows than counted).
            while (next < end)
                paint(next++);
            i = end;
        }
    }

    PrintCell cell(int row, int col) const override
    {
        PrintCell c;
        if (row < 0 || row >= report->rowCount())
            return c;
        const ReportRow &r = rowAt(row);
        if (col < 0 || col >= r.cells.size())
            return c;
        const ReportCell &cell = r.cells[col];
        c.text = cell.displayText();
        c.bold = cell.bold;
        c.foreground = qColorOf(cell.foreground);
        c.background = qColorOf(cell.background);
        c.align = reportAlignment(cell);
        c.number = cell.showsNumber();
        return c;
    }

    Line lineBelow(int row) const override
    {
        if (row < 0 || row >= report->rowCount())
            return Line();
        const ReportRow &r = rowAt(row);
        const int last = r.lineTo < 0 ? columnCount() - 1 : r.lineTo;
        return Line{qColorOf(r.lineBelow), qMax(0, r.lineFrom), last};
    }

    QVector<ReportMerge> merges(int first, int last) const override { return mergeIndex.overlapping(first, last); }
};

Qt::Alignment alignOf(CellType t)
{
    return t == CellType::Money || t == CellType::Number ? Qt::AlignRight : Qt::AlignLeft;
}

constexpr double kTwipsPerPixel = 15;

} // namespace

std::shared_ptr<const PrintData> textPrintData(const QVector<TextPrintColumn> &columns, QVector<QStringList> rows,
                                               const QFont &font, double rowHeightTwips)
{
    auto d = std::make_shared<TextData>();
    QStringList headings;
    for (const TextPrintColumn &c : columns) {
        d->columnWidths << c.widthTwips;
        d->hiddenColumns << c.hidden;
        d->aligns << c.align;
        headings << c.heading;
    }
    d->setHeadings(headings);
    d->rows = std::move(rows);
    d->dataRows = int(d->rows.size());
    while (d->dataRows > 0 && std::all_of(d->rows[d->dataRows - 1].cbegin(), d->rows[d->dataRows - 1].cend(),
                                          [](const QString &s) { return s.isEmpty(); }))
        --d->dataRows;
    d->font = font;
    d->rowHeight = rowHeightTwips;
    return d;
}

namespace {
std::shared_ptr<ReportData> makeReportData(std::shared_ptr<const ReportSource> report, const QVector<double> &widthsTwips,
                                           const QFont &font, double rowHeightTwips)
{
    auto d = std::make_shared<ReportData>();
    const ReportLayout &layout = report->layout();
    for (int c = 0; c < layout.columnCount(); ++c) {
        d->columnWidths << widthsTwips.value(c, 1200);
        d->hiddenColumns << layout.columns[c].hidden;
        d->widestNumbers << layout.columns[c].widestNumber;
        d->widestBoldNumbers << layout.columns[c].widestBoldNumber;
    }
    d->headings = placeHeadings(layout);
    d->headingRows = int(layout.headingRows.size());
    d->font = font;
    d->rowHeight = rowHeightTwips;
    d->report = std::move(report);
    d->mergeIndex.reset(d->report.get());
    return d;
}
} // namespace

std::shared_ptr<const PrintData> reportPrintData(std::shared_ptr<const ReportSource> report,
                                                 const QVector<double> &widthsTwips, const QFont &font,
                                                 double rowHeightTwips)
{
    return makeReportData(std::move(report), widthsTwips, font, rowHeightTwips);
}

std::shared_ptr<const PrintData> gridPrintData(const SheetGrid &grid)
{
    const QTableView *view = grid.view();
    const int cols = grid.GetColumnCount();
    QVector<double> widths;
    for (int c = 0; c < cols; ++c)
        widths << view->columnWidth(c) * kTwipsPerPixel;
    const double rowHeight = view->verticalHeader()->defaultSectionSize() * kTwipsPerPixel;

    if (grid.IsShowingReport()) {
        auto d = makeReportData(grid.GetReport(), widths, view->font(), rowHeight);
        for (int c = 0; c < cols; ++c)
            d->hiddenColumns[c] = view->isColumnHidden(c);
        return d;
    }

    auto d = std::make_shared<TextData>();
    const SheetModel *m = grid.model();
    QStringList headings;
    for (int c = 0; c < cols; ++c) {
        d->columnWidths << widths[c];
        d->hiddenColumns << view->isColumnHidden(c);
        d->types << m->columnType(c);
        d->aligns << alignOf(m->columnType(c));
        d->widestNumbers << (d->aligns.last() == Qt::AlignRight ? m->widestNumber(c) : QString());
        headings << m->header(c);
    }
    d->setHeadings(headings);
    d->rows = m->rows();
    d->dataRows = m->lastDataRow() + 1;
    for (int r = 0; r < d->rows.size(); ++r) {
        const QColor c = m->rowColor(r);
        if (c.isValid()) {
            d->rowColours.resize(r + 1);
            d->rowColours[r] = c;
        }
        const QString h = m->rowHeader(r);
        if (!h.isEmpty()) {
            while (d->rowHeaders.size() <= r)
                d->rowHeaders << QString();
            d->rowHeaders[r] = h;
        }
    }
    d->font = view->font();
    d->rowHeight = rowHeight;
    return d;
}

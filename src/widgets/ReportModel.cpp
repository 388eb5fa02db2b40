/*
 * Presents a shared report source as a read-only Qt table, with a header that paints headings over
 * several rows and a delegate that rules lines under rows. The model looks a cell up in the source
 * at each data() call and then asks the source for a read failure, which it passes on as a queued
 * signal. Headings are placed once, in setReport; headerData uses them, and the header view gets
 * its own copy through setHeadings. The delegate learns of its line through LineBelowRole, so it
 * needs no access to the report.
 */
#include "widgets/ReportModel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionHeader>

Qt::Alignment reportAlignment(const ReportCell &cell)
{
    switch (cell.align) {
    case ReportAlign::Left: return Qt::AlignLeft;
    case ReportAlign::Centre: return Qt::AlignHCenter;
    case ReportAlign::Right: return Qt::AlignRight;
    case ReportAlign::Auto: break;
    }
    return cell.isNumeric() ? Qt::AlignRight : Qt::AlignLeft;
}

ReportModel::ReportModel(QObject *parent) : QAbstractTableModel(parent) {}

void ReportModel::setReport(std::shared_ptr<const ReportSource> report)
{
    beginResetModel();
    m_report = std::move(report);
    m_headings = m_report ? placeHeadings(m_report->layout()) : QVector<HeadingCell>();
    endResetModel();
}

// Keeps the headings placed by setReport and announces no change of counts, so the caller must
// make sure that rows and columns match; otherwise the view would go on with the old counts.
void ReportModel::replaceValues(std::shared_ptr<const ReportSource> report)
{
    m_report = std::move(report);
    const int rows = rowCount(), cols = columnCount();
    if (rows > 0 && cols > 0)
        emit dataChanged(index(0, 0), index(rows - 1, cols - 1));
}

const ReportCell &ReportModel::cellAt(int row, int col) const
{
    if (!m_report || row < 0 || row >= m_report->rowCount() || col < 0)
        return m_empty;
    const ReportRow &r = m_report->row(row);
    // Asked after row(), since it is the read that can leave a failure behind.
    checkRead();
    // A row may hold fewer cells than the layout has columns, so the column is checked against the
    // row itself.
    return col < r.cells.size() ? r.cells[col] : m_empty;
}

void ReportModel::checkRead() const
{
    const QString failure = m_report->takeReadError();
    if (failure.isEmpty())
        return;
    // Told after the paint: a message box must not open inside it.
    auto *self = const_cast<ReportModel *>(this);
    // The text is captured by value, and the queued call has the model as its context, so it is
    // dropped when the model is destroyed first.
    QMetaObject::invokeMethod(self, [self, failure] { emit self->readFailed(failure); }, Qt::QueuedConnection);
}

int ReportModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_report ? 0 : m_report->rowCount();
}

int ReportModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_report ? 0 : m_report->layout().columnCount();
}

QVariant ReportModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !m_report)
        return QVariant();
    if (role == LineBelowRole) {
        const ReportRow &row = m_report->row(index.row());
        checkRead();
        const QColor c = qColorOf(row.lineBelow);
        // A negative lineTo means the last column: with 5 columns, lineFrom 1 and lineTo -1, the
        // line runs under columns 1 to 4.
        const int last = row.lineTo < 0 ? columnCount() - 1 : row.lineTo;
        return c.isValid() && index.column() >= row.lineFrom && index.column() <= last ? QVariant(c) : QVariant();
    }
    const ReportCell &cell = cellAt(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole: return cell.displayText();
    case Qt::EditRole: return cell.plainText();
    case Qt::TextAlignmentRole: return int(reportAlignment(cell) | Qt::AlignVCenter);
    case Qt::FontRole:
        if (cell.bold) {
            // Only the weight is set on this font; the item delegate fills in family and size from
            // the view's font.
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    case Qt::ForegroundRole: {
        const QColor c = qColorOf(cell.foreground);
        return c.isValid() ? QVariant(c) : QVariant();
    }
    case Qt::BackgroundRole: {
        const QColor c = qColorOf(cell.background);
        return c.isValid() ? QVariant(c) : QVariant();
    }
    default: return QVariant();
    }
}

QVariant ReportModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    return bottomHeadingText(m_headings, headingRows(), section);
}

Qt::ItemFlags ReportModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---------------------------------------------------------------------------

ReportHeaderView::ReportHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(true);
    // a heading over several columns moves its text when any of them changes width
    connect(this, &QHeaderView::sectionResized, this, [this] {
        if (m_rows > 0)
            viewport()->update();
    });
}

int ReportHeaderView::rowHeight() const { return fontMetrics().height() + 8; }

void ReportHeaderView::setHeadings(const QVector<HeadingCell> &cells, int rows)
{
    m_cells = cells;
    m_rows = rows;
    updateGeometry();
    // The table view lays out its headers again on this signal and so asks sizeHint for the new
    // height.
    emit geometriesChanged();
    viewport()->update();
}

QSize ReportHeaderView::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // The height follows the heading rows alone: with a font height of 16, three rows take 3 * (16
    // + 8) = 72 pixels.
    if (m_rows > 0)
        s.setHeight(m_rows * rowHeight());
    return s;
}

void ReportHeaderView::paintEvent(QPaintEvent *event)
{
    // Without heading rows Qt paints the header section by section. Otherwise the whole header is
    // painted here, because a section painted alone cannot reach across its neighbours.
    if (m_rows <= 0) {
        QHeaderView::paintEvent(event);
        return;
    }
    QPainter painter(viewport());
    const int h = rowHeight();
    const int cols = count();
    QFont normal = font();
    QFont bold = normal;
    bold.setBold(true);

    // Where the shown columns of [first, first + span) lie; empty when all are hidden.
    auto spanRect = [&](int first, int span, int row, int rowSpan) -> QRect {
        int left = -1, width = 0;
        for (int c = first; c < first + span && c < cols; ++c) {
            if (isSectionHidden(c))
                continue;
            if (left < 0)
                left = sectionViewportPosition(c);
            width += sectionSize(c);
        }
        if (left < 0 || width <= 0)
            return QRect();
        return QRect(left, row * h, width, rowSpan * h);
    };
    auto drawCell = [&](const QRect &r, const QString &text, bool strong, int section) {
        if (!r.isValid() || !r.intersects(event->rect()))
            return;
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = r;
        opt.section = section;
        opt.text = text;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        painter.setFont(strong ? bold : normal);
        style()->drawControl(QStyle::CE_Header, &opt, &painter, this);
    };

    // One flag for each heading row and column, at r * cols + k: with 10 columns, row 2 and column
    // 3 give 23. The loops below stop at m_rows and cols, so a heading that reaches past the grid
    // cannot write outside the vector.
    QVector<bool> covered(m_rows * cols, false);
    for (const HeadingCell &c : m_cells) {
        for (int r = c.row; r < c.row + c.rowSpan && r < m_rows; ++r)
            for (int k = c.col; k < c.col + c.colSpan && k < cols; ++k)
                covered[r * cols + k] = true;
        // the rows above the last heading row hold the group headings, in bold
        drawCell(spanRect(c.col, c.colSpan, c.row, c.rowSpan), c.text, c.row < m_rows - 1, c.col);
    }
    // Positions under no heading still need the header's background and border, so they are drawn
    // as empty sections.
    for (int r = 0; r < m_rows; ++r)
        for (int k = 0; k < cols; ++k)
            if (!covered[r * cols + k])
                drawCell(spanRect(k, 1, r, 1), QString(), false, k);
}

// ---------------------------------------------------------------------------

void ReportDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cell goes first, or its background would cover the line.
    QStyledItemDelegate::paint(painter, option, index);
    const QVariant line = index.data(ReportModel::LineBelowRole);
    if (!line.isValid())
        return;
    painter->save();
    painter->setPen(QPen(line.value<QColor>(), 2));
    const int y = option.rect.bottom();
    // right() is the last pixel inside the cell; going one further lets the pieces of neighbouring
    // cells meet in one unbroken line.
    painter->drawLine(option.rect.left(), y, option.rect.right() + 1, y);
    painter->restore();
}

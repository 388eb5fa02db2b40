#pragma once
#include "core/Report.h"
#include "core/ReportSpans.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <memory>

// The table model of a grid that shows a report: every cell is formatted when the
// view asks for it (only the rows on screen), nothing is copied.
class ReportModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The colour of the line under a row (QColor), on the cells of the row it runs under.
    static constexpr int LineBelowRole = Qt::UserRole + 1;

    explicit ReportModel(QObject *parent = nullptr);

    void setReport(std::shared_ptr<const ReportSource> report);
    // Another report of the same shape (rows, columns, headings): its values replace
    // the shown ones without a reset (the view keeps its position and current cell).
    void replaceValues(std::shared_ptr<const ReportSource> report);
    const std::shared_ptr<const ReportSource> &report() const { return m_report; }
    const QVector<HeadingCell> &headings() const { return m_headings; }
    int headingRows() const { return m_report ? int(m_report->layout().headingRows.size()) : 0; }
    // The cell at a 0-based position; an empty cell outside the report.
    const ReportCell &cellAt(int row, int col) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

signals:
    // A row of the report could not be read while it was shown (it shows blank);
    // emitted after the paint that met it, once per failure the source gives.
    void readFailed(const QString &message);

private:
    // Passes on a failure the source met while reading the row just asked for.
    void checkRead() const;

    std::shared_ptr<const ReportSource> m_report;
    QVector<HeadingCell> m_headings;
    ReportCell m_empty;
};

// A horizontal header that paints a report's heading rows, each heading across the
// columns and heading rows it spans. Without headings it is a plain header.
class ReportHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit ReportHeaderView(QWidget *parent = nullptr);
    void setHeadings(const QVector<HeadingCell> &cells, int rows);
    int headingRows() const { return m_rows; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int rowHeight() const;
    QVector<HeadingCell> m_cells;
    int m_rows = 0;
};

// Draws the line under a row that a report asks for.
class ReportDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

// The colour of a report colour; invalid when unset.
inline QColor qColorOf(const ReportColour &c) { return c.set ? QColor::fromRgb(c.rgb) : QColor(); }
// Where a cell's text stands: Auto puts numbers right, the rest left.
Qt::Alignment reportAlignment(const ReportCell &cell);

#pragma once
#include "core/Report.h"
#include "core/ReportSpans.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

class SheetGrid;

// What the grid printing prints of a grid: its columns, headings, rows and cell
// formats, taken from the grid's data (its text cells or the report it shows),
// never from the widget's painting. Coordinates count from 0; lengths are twips.
struct PrintCell {
    QString text;
    bool bold = false;
    QColor foreground; // invalid: black
    QColor background; // invalid: none
    Qt::Alignment align = Qt::AlignLeft;
    // An amount or another number: printed whole, in a smaller font where the cell is
    // too narrow for it; any other text that does not fit ends in "…".
    bool number = false;
};

class PrintData {
public:
    virtual ~PrintData() = default;

    QVector<double> columnWidths; // twips, one per column
    QVector<bool> hiddenColumns;  // same length
    // The widest number of each column in normal weight and in bold (empty for none, or
    // where it is not known): the printout makes the column as wide as they need.
    QVector<QString> widestNumbers, widestBoldNumbers;
    QVector<HeadingCell> headings;
    int headingRows = 0;
    double rowHeight = 300; // twips
    QFont font;             // family and point size of the cells

    int columnCount() const { return int(columnWidths.size()); }
    bool columnShown(int col) const
    {
        return col >= 0 && col < columnCount() && !hiddenColumns.value(col) && columnWidths[col] > 0;
    }

    // Rows to print: with dataOnly down to the last row that holds data, else every
    // row of the grid.
    virtual int rowCount(bool dataOnly) const = 0;
    virtual PrintCell cell(int row, int col) const = 0;
    // A line drawn under a row: its colour (invalid for none) and the columns it runs
    // under, first to last (both included).
    struct Line {
        QColor colour;
        int firstCol = 0;
        int lastCol = 0;
    };
    virtual Line lineBelow(int row) const
    {
        Q_UNUSED(row);
        return Line();
    }
    // Merged areas overlapping rows first..last.
    virtual QVector<ReportMerge> merges(int first, int last) const
    {
        Q_UNUSED(first);
        Q_UNUSED(last);
        return {};
    }
    virtual QString rowHeaderText(int row) const { return QString::number(row + 1); }

    // Paints pages in turn: ranges[i] holds the rows first..last of the i-th page (a
    // range with last < first holds none), and paint(i) paints it. Data read from a
    // database reads the rows of consecutive ranges in one pass (a print of every
    // page), not page by page. Throws SqlError when rows cannot be read.
    using RowRange = QPair<int, int>;
    virtual void paintInPasses(const QVector<RowRange> &ranges, const std::function<void(int)> &paint) const
    {
        for (int i = 0; i < ranges.size(); ++i)
            paint(i);
    }
};

// Plain text rows under one row of column headings.
struct TextPrintColumn {
    QString heading;
    double widthTwips = 1200;
    Qt::Alignment align = Qt::AlignLeft;
    bool hidden = false;
};
std::shared_ptr<const PrintData> textPrintData(const QVector<TextPrintColumn> &columns, QVector<QStringList> rows,
                                               const QFont &font = QFont(), double rowHeightTwips = 300);

// A report: its heading rows with their spans, typed cells with their formats,
// merged cells and lines under rows. Widths in twips per column (hidden columns
// as the layout says).
std::shared_ptr<const PrintData> reportPrintData(std::shared_ptr<const ReportSource> report,
                                                 const QVector<double> &widthsTwips, const QFont &font = QFont(),
                                                 double rowHeightTwips = 300);

// What a grid shows, as its columns are sized on screen (15 twips to the pixel):
// its text cells, or the report it shows. Copies no cell text.
std::shared_ptr<const PrintData> gridPrintData(const SheetGrid &grid);

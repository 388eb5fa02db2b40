#pragma once
#include "core/Report.h"

#include <QString>
#include <QVector>

// Where the headings and the merged cells of a report lie, for the grid that shows
// it and for the grid printing. Coordinates count from 0.

// One heading placed on the heading grid: heading row `row`, first column `col`.
struct HeadingCell {
    int row = 0;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
    QString text;
};

// Places the headings of a layout: each heading row lists its headings left to
// right, skipping the columns that a heading of a row above still covers. Spans are
// cut at the last column and the last heading row; a heading beyond the last column
// is dropped.
QVector<HeadingCell> placeHeadings(const ReportLayout &layout);

// The heading that covers a column in the last heading row (the text a one-row
// heading would show); empty when none does.
QString bottomHeadingText(const QVector<HeadingCell> &cells, int headingRows, int col);

// A merged area of data cells.
struct ReportMerge {
    int row = 0;
    int col = 0;
    int rowSpan = 1;
    int colSpan = 1;
    int lastRow() const { return row + rowSpan - 1; }
    int lastCol() const { return col + colSpan - 1; }
};

// The merged areas of a report, found by reading its rows from the top only as far
// as someone asks: a window that shows the first screen reads the first screen's
// rows, a page in the middle of a printout the rows down to that page. Spans are cut
// at the last row and column of the report.
class ReportMergeIndex {
public:
    explicit ReportMergeIndex(const ReportSource *source = nullptr) : m_source(source) {}
    void reset(const ReportSource *source);

    // Reads the rows up to lastRow (inclusive) when they are not read yet. Returns
    // the merges found by this call, in row order.
    QVector<ReportMerge> scanTo(int lastRow);
    // Merges that overlap rows first..last (inclusive); reads the rows down to last.
    QVector<ReportMerge> overlapping(int first, int last);
    int scannedRows() const { return m_scanned; }

private:
    const ReportSource *m_source = nullptr;
    QVector<ReportMerge> m_merges; // by starting row
    int m_scanned = 0;
    int m_longest = 1; // the largest rowSpan seen
};

#pragma once
#include "core/Report.h"

#include <QSet>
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

// The merged areas of a report, as its source finds them (ReportSource::merging):
// none for a source without merged cells; by position for an indexed source; or by
// reading its rows from the top only as far as someone asks (a window that shows the
// first screen reads the first screen's rows, a page in the middle of a printout the
// rows down to that page). Spans are cut at the last row and column of the report.
class ReportMergeIndex {
public:
    explicit ReportMergeIndex(const ReportSource *source = nullptr) { reset(source); }
    void reset(const ReportSource *source);
    // Another source with the same rows and merged cells (other values): what was
    // found or handed out so far stays.
    void rebind(const ReportSource *source) { m_source = source; }

    // The merges that overlap rows first..last and were not handed out by an earlier
    // call, in row order. A scanned source is read down to last (the merges found
    // above first come too).
    QVector<ReportMerge> newMerges(int first, int last);
    // Merges that overlap rows first..last (inclusive).
    QVector<ReportMerge> overlapping(int first, int last);
    // Rows read from the top so far (scanned sources only).
    int scannedRows() const { return m_scanned; }

private:
    QVector<ReportMerge> scanTo(int lastRow);
    ReportMerge cut(const ReportMerge &m) const;

    const ReportSource *m_source = nullptr;
    ReportSource::Merging m_merging = ReportSource::Merging::None;
    QVector<ReportMerge> m_merges; // by starting row
    QSet<quint64> m_handedOut;     // indexed sources: row and column of merges handed out
    int m_scanned = 0;
    int m_longest = 1; // the largest rowSpan seen
};

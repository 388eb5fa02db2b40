#pragma once
#include <QString>
#include <QStringList>
#include <QVector>

// Golden files: a report's rows compared cell by cell with a reference file kept
// under tests/golden/<name>.tsv (one line a row, cells separated by tabs; a tab,
// line break or backslash inside a cell is written \t, \n, \\).
//
// Run a test executable with QRX_REGENERATE_GOLDEN=1 in the environment to write
// the reference files anew from what the code produces; review them with git diff.
namespace golden {

// Empty when rows equal the reference file (or the file was regenerated); otherwise
// a description of the first differing cell, or of the missing file.
QString compare(const QString &name, const QVector<QStringList> &rows);

// The reference file's path: $QRX_SOURCE_DIR/tests/golden/<name>.tsv.
QString path(const QString &name);

QString encodeRow(const QStringList &cells);
QStringList decodeRow(const QString &line);

} // namespace golden

// QVERIFY2 on golden::compare, for use inside a test function.
#define QRX_COMPARE_GOLDEN(name, rows)                                                                             \
    do {                                                                                                           \
        const QString qrx_golden_diff = golden::compare((name), (rows));                                          \
        QVERIFY2(qrx_golden_diff.isEmpty(), qPrintable(qrx_golden_diff));                                         \
    } while (false)

class ReportSource;
namespace golden {
// The rows of a report as a golden file holds them: the heading rows first (each
// heading "text" followed by "|span=rows x cols" when it spans), then one line a data
// row with each cell's display text followed by its style in braces when it has one
// ("{b}" bold, "{fg=RRGGBB}", "{bg=RRGGBB}", "{span=rows x cols}"), and a last cell
// "{line=RRGGBB}" when a line is drawn under the row ("{line=RRGGBB,cols=6-10}" when it
// runs under some columns only, counted from 1).
QVector<QStringList> reportRows(const ReportSource &report);
} // namespace golden

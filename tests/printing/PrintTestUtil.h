#pragma once
#include "core/Report.h"
#include "widgets/SheetGrid.h"

#include <QRectF>
#include <QStringList>
#include <QVector>
#include <memory>

class PrintJob;

namespace printtest {

// A report shaped like the aging analysis: two heading rows ("往来单位信息" over
// columns 1-2, "帐龄单据信息" over 3-5, "合计" over both rows, "帐龄分析" over 7-10),
// partners blocks of `perPartner` documents with the code and name merged over the
// block, bold and coloured, a red line under the money columns of each block and
// a subtotal row.
std::shared_ptr<ReportTable> agingLikeReport(int partners, int perPartner);

// Fills a text grid with rows x cols cells "r-c" under headings "标题c".
void fillGrid(SheetGrid &grid, int rows, int cols);

// The path of a tool of poppler-utils; fails the calling test when it is missing
// (scripts/setup installs it).
QString popplerTool(const char *name);
// The text of a PDF, one string per page (pdftotext -layout).
QStringList pdfPages(const QString &pdf);
// Renders page 1 of a PDF to a PNG beside it and returns the number of dark pixels.
int darkPixelsOfFirstPage(const QString &pdf, int dpi = 60);
// True when text contains wanted; the CJK fonts give back a few characters as radicals
// (户 as ⼾), so any character of the radical blocks stands for any wanted character.
bool containsText(const QString &text, const QString &wanted);

// A text that a printout paints, read back through a paint device that records what the
// painter draws: where it stands, whether a clip cuts it, and the cell it belongs to.
struct PaintedText {
    int page = 0;
    QString text;
    QRectF box;           // the text's advance and height, in twips on the paper
    int fontSize = 0;     // the font's pixel size (twips)
    QRectF cell;          // the rectangle drawn last before it on its page; null for the page header
    bool clipped = false; // part of it lies outside the painter's clip
};
// Paints every page of a printout as printing does (the rows read in passes) and
// returns each text painted.
QVector<PaintedText> paintedTexts(const PrintJob &job);
// The first text that is not painted whole: cut by a clip or reaching out of its cell,
// as "page 2: '-92,233,...' is cut by a clip"; empty when every text is whole.
QString firstCutText(const QVector<PaintedText> &texts);
// Whether text is painted whole, one painted text of its own.
bool paintedWhole(const QVector<PaintedText> &texts, const QString &text);
// Whether text is painted whole or shortened: its beginning followed by "…".
bool paintedWholeOrShortened(const QVector<PaintedText> &texts, const QString &text);

} // namespace printtest

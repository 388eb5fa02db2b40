#pragma once
#include "core/Report.h"
#include "widgets/SheetGrid.h"

#include <QStringList>
#include <memory>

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

} // namespace printtest

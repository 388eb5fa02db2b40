#pragma once
#include "printing/PrintJob.h"

#include <QDateTime>
#include <QString>
#include <memory>

class QPagedPaintDevice;
class SheetGrid;

// What a grid keeps for printing while its window is open: the print preview writes
// the page header, the job name and the margins into it, the page setup margins and
// orientation, the print dialog the options and the range. It lives with the grid.
struct GridPrintSettings {
    QString header;  // in the page-header language (PageHeader)
    QString jobName;
    double marginLeft = 720; // twips
    double marginRight = 720;
    double marginTop = 720;
    double marginBottom = 720;
    PrintOrientation orientation = PrintOrientation::Default;
    PrintOptions options;
    PrintRange range = PrintRange::All;
    int pageFrom = 1;
    int pageTo = 1;
    // The printout is scaled down to one page width (PageSetup::fitToPageWidth); the
    // window that owns the grid sets it.
    bool fitToPageWidth = false;
};

// The settings of a grid, made with their defaults at the first call.
GridPrintSettings &gridPrintSettings(SheetGrid &grid);

// The grid's printout with its settings, on the default printer's paper (A4 without
// a printer), stamped with the given moment.
std::shared_ptr<const PrintJob> gridPrintJob(SheetGrid &grid, const QDateTime &printedAt = QDateTime::currentDateTime());

// Prints the grid with its settings: the pages of its range (the current page is
// the one a preview shows) go to the default printer under the job name. When no
// printer can start, says "您的计算机没有安装打印机，请安装打印机后再进行此操作！" and
// returns false. A span that names no page of the printout prints nothing.
bool PrintGrid(SheetGrid &grid, int currentPage);

// For tests and tools: print to a PDF file instead of the default printer (an empty
// path restores the printer), and the pages and job name of the last print.
void setGridPrintToPdf(const QString &path);
struct GridPrintRecord {
    QVector<int> pages;
    QString jobName;
    int pageCount = 0;
};
const GridPrintRecord &lastGridPrint();
// Replaces the check for an installed printer (nullptr restores the real one).
void setGridPrinterProbe(bool (*probe)());

/*
 * Keeps print settings with each grid and turns them into a printout. gridPrintSettings finds or
 * makes the holder, gridPrintJob joins its settings with the grid's data and the paper, and
 * PrintGrid picks pages from that job and sends them to the printer or a PDF file. The PDF path,
 * the printer check and the record of the last print are file-wide, so they apply to all grids
 * alike.
 */
#include "printing/GridPrintSettings.h"
#include "widgets/Prompt.h"
#include "widgets/SheetGrid.h"

#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

// Holds a grid's settings as a child object, so they live exactly as long as the grid.
class SettingsHolder : public QObject {
public:
    // gridPrintSettings looks the holder up by this name, so the two strings must stay equal;
    // otherwise each call would make a new holder with default settings.
    explicit SettingsHolder(QObject *parent) : QObject(parent) { setObjectName(QStringLiteral("qrxPrintSettings")); }
    GridPrintSettings settings;
};

QString g_pdfPath;
GridPrintRecord g_last;
bool (*g_probe)() = nullptr;

bool printerInstalled()
{
    if (g_probe)
        return g_probe();
    return !QPrinterInfo::availablePrinters().isEmpty();
}

void showNoPrinter()
{
    prompts().message(QStringLiteral("提示"), QStringLiteral("您的计算机没有安装打印机，请安装打印机后再进行此操作！"),
                      PromptIcon::Warning, PromptButtons::Ok);
}

} // namespace

GridPrintSettings &gridPrintSettings(SheetGrid &grid)
{
    auto *holder = grid.findChild<SettingsHolder *>(QStringLiteral("qrxPrintSettings"), Qt::FindDirectChildrenOnly);
    // The grid becomes the parent and owner of the holder, so the returned reference is valid only
    // while the grid exists.
    if (!holder)
        holder = new SettingsHolder(&grid);
    return holder->settings;
}

std::shared_ptr<const PrintJob> gridPrintJob(SheetGrid &grid, const QDateTime &printedAt)
{
    const GridPrintSettings &s = gridPrintSettings(grid);
    PageSetup setup;
    setup.paper = defaultPaperTwips();
    setup.marginLeft = s.marginLeft;
    setup.marginRight = s.marginRight;
    setup.marginTop = s.marginTop;
    setup.marginBottom = s.marginBottom;
    setup.orientation = s.orientation;
    setup.fitToPageWidth = s.fitToPageWidth;
    return std::make_shared<PrintJob>(gridPrintData(grid), PageHeader::parse(s.header), setup, s.options, printedAt);
}

bool PrintGrid(SheetGrid &grid, int currentPage)
{
    const GridPrintSettings &s = gridPrintSettings(grid);
    const bool toPdf = !g_pdfPath.isEmpty();
    // A PDF file needs no installed printer, so the check applies only to real printing.
    if (!toPdf && !printerInstalled()) {
        showNoPrinter();
        return false;
    }
    const auto job = gridPrintJob(grid);
    const QVector<int> pages = pagesToPrint(s.range, s.pageFrom, s.pageTo, currentPage, job->pageCount());
    // Recorded before anything is printed, so the record also covers a run that prints no page or
    // fails later.
    g_last = GridPrintRecord{pages, s.jobName, job->pageCount()};
    // A range without pages counts as success and returns before a QPrinter is made, so no empty
    // job is started.
    if (pages.isEmpty())
        return true;

    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(s.jobName);
    printer.setCreator(QStringLiteral("Qrx应收应付"));
    if (toPdf) {
        QFile::remove(g_pdfPath);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(g_pdfPath);
    }
    bool printed = false;
    // A report read from the database may fail half-way: said, never printed short.
    if (!showingErrors([&] { printed = printPages(printer, *job, pages); }))
        return false;
    // Reached only when no error was shown above, so the user gets one message per failure, not
    // two.
    if (!printed) {
        if (toPdf)
            prompts().error(QStringLiteral("无法写入文件：") + g_pdfPath);
        else
            showNoPrinter();
        return false;
    }
    return true;
}

void setGridPrintToPdf(const QString &path) { g_pdfPath = path; }

const GridPrintRecord &lastGridPrint() { return g_last; }

void setGridPrinterProbe(bool (*probe)()) { g_probe = probe; }

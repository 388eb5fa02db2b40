#pragma once
#include "printing/PageHeader.h"
#include "printing/PrintData.h"

#include <QDateTime>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QVector>
#include <memory>

class QPagedPaintDevice;
class QPainter;

// The seven print options of a grid (the print dialog's boxes).
struct PrintOptions {
    bool columnHeaders = true; // the heading rows, repeated on every page
    bool rowHeaders = true;    // the row numbers at the left of every page
    bool gridLines = true;
    bool border = true;        // a frame around the table
    bool dataOnly = true;      // down to the last row with data, not every row of the grid
    bool colour = true;        // cell colours; without it black on white
    bool shadows = true;       // shaded heading cells
    friend bool operator==(const PrintOptions &, const PrintOptions &) = default;
};

// The grid's orientation values: 0 the grid's own (portrait), 1 portrait, 2 landscape.
enum class PrintOrientation { Default = 0, Portrait = 1, Landscape = 2 };

// Paper and margins in twips (1440 to the inch). The paper is given upright.
struct PageSetup {
    QSizeF paper{11906, 16838}; // A4
    double marginLeft = 720;
    double marginRight = 720;
    double marginTop = 720;
    double marginBottom = 720;
    PrintOrientation orientation = PrintOrientation::Default;
    // The table is scaled down (column widths, rows and the cells' font) so that its
    // shown columns fit across one page; a table that fits keeps its size.
    bool fitToPageWidth = false;
};

// A4 in twips.
QSizeF a4PaperTwips();
// The default printer's paper in twips, upright; A4 when no printer is installed.
QSizeF defaultPaperTwips();

// A font for printing: the family a name resolves to among the installed fonts
// ("宋体" and "华文新魏" to an installed CJK serif face), its size in points given as
// a pixel size in twips (a painter whose unit is one twip draws it at that size).
QFont printFont(const QString &name, double points, bool bold = false);
// The installed family a font name resolves to.
QString resolveFontFamily(const QString &name);

// A grid's printout laid out on pages: the page header at the top of every page,
// then the table. Pages go down the rows first, then across the column bands; the
// heading rows (and the row numbers) repeat on every page. Every page holds at
// least one row and one column, whatever the margins, and margins that leave less
// than an inch of paper are shrunk to leave one, so no setting can stall the
// layout or push the table off the paper.
class PrintJob {
public:
    PrintJob(std::shared_ptr<const PrintData> data, const PageHeader &header, const PageSetup &setup,
             const PrintOptions &options, const QDateTime &printedAt = QDateTime::currentDateTime());

    int pageCount() const { return m_columnBands.size() * m_rowPages; }
    // The paper as printed (turned for landscape), in twips.
    QSizeF pageSize() const { return m_page; }
    bool landscape() const { return m_landscape; }
    // The area inside the (possibly shrunk) margins.
    QRectF contentRect() const { return m_content; }
    double headerHeight() const { return m_headerHeight; }
    int rowsPerPage() const { return m_rowsPerPage; }
    int rowCount() const { return m_rows; }
    int columnBandCount() const { return int(m_columnBands.size()); }
    // The factor the table is drawn at (below 1 when fitted to the page width).
    double tableScale() const { return m_scale; }
    int rowPageCount() const { return m_rowPages; }

    // The rows and columns of page n (1-based): rows first..last (last < first for
    // a page without rows) and the shown columns.
    struct PageCells {
        int firstRow = 0;
        int lastRow = -1;
        QVector<int> columns;
    };
    PageCells pageCells(int page) const;

    // Paints page n (1-based) with a painter whose unit is one twip and whose origin
    // is the paper's top left corner. Paints no paper background.
    void paintPage(QPainter &painter, int page) const;

    const PrintData &data() const { return *m_data; }
    const PrintOptions &options() const { return m_options; }

private:
    struct LineMetrics {
        double height = 0;
        double ascent = 0;
    };
    LineMetrics headerLine(const HeaderLine &line) const;
    void paintHeader(QPainter &p, int page) const;
    void paintTable(QPainter &p, int page) const;

    std::shared_ptr<const PrintData> m_data;
    PageHeader m_header;
    PrintOptions m_options;
    QDateTime m_printedAt;
    bool m_landscape = false;
    QSizeF m_page;
    QRectF m_content;
    double m_headerHeight = 0;
    double m_rowHeight = 300;
    double m_rowHeaderWidth = 0;
    double m_scale = 1;
    QVector<double> m_widths; // the columns' widths as printed
    int m_headingRows = 0;
    int m_rows = 0;
    int m_rowsPerPage = 1;
    int m_rowPages = 1;
    QVector<QVector<int>> m_columnBands;
    QFont m_cellFont;
};

// The print ranges of a grid (the print dialog's options).
enum class PrintRange { All = 0, Selection = 1, CurrentPage = 2, Pages = 3 };

// The pages (1-based, ascending) a range prints out of pageCount. The current page
// is the one the preview shows. A span is taken in either order and cut to the
// pages that exist; a span outside them prints nothing. Selection prints all.
QVector<int> pagesToPrint(PrintRange range, int pageFrom, int pageTo, int currentPage, int pageCount);

// Prints pages of a job on a printer or a PDF writer: the device gets the job's
// paper and orientation and no margins of its own. False when the device cannot
// start (no printer, a file that cannot be written); nothing is printed then.
bool printPages(QPagedPaintDevice &device, const PrintJob &job, const QVector<int> &pages);

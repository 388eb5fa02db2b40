#include "printing/PrintJob.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHash>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <cmath>

namespace {

constexpr double kTwipsPerPoint = 20;
constexpr double kMinContent = 1440;   // the paper left inside the margins, at least
constexpr double kHeaderGap = 120;     // between the page header and the table
constexpr double kPad = 60;            // text inset inside a cell
const QColor kGridColour(128, 128, 128);
const QColor kShade(224, 224, 224);

QStringList candidatesOf(const QString &name)
{
    static const QStringList song{QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                                  QStringLiteral("Noto Sans CJK SC")};
    static const QStringList xinwei{QStringLiteral("华文新魏"), QStringLiteral("STXinwei"), QStringLiteral("AR PL UKai CN"),
                                    QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
    static const QStringList hei{QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("Noto Sans CJK SC"),
                                 QStringLiteral("Noto Serif CJK SC")};
    const QString n = name.trimmed();
    if (n == song[0] || n.compare(song[1], Qt::CaseInsensitive) == 0 || n == QStringLiteral("新宋体"))
        return song;
    if (n == xinwei[0] || n.compare(xinwei[1], Qt::CaseInsensitive) == 0)
        return xinwei;
    if (n == hei[0] || n.compare(hei[1], Qt::CaseInsensitive) == 0)
        return hei;
    return {n, QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")};
}

// Margins below 0 count as 0; two margins that leave less than kMinContent of a
// length shrink in proportion until they leave it.
void fitMargins(double length, double &a, double &b)
{
    a = std::isfinite(a) ? qMax(0.0, a) : 0.0;
    b = std::isfinite(b) ? qMax(0.0, b) : 0.0;
    const double room = qMax(0.0, length - kMinContent);
    if (a + b > room) {
        const double f = a + b > 0 ? room / (a + b) : 0;
        a *= f;
        b *= f;
    }
}

// Whether a text needs shaping to print as the screen shows it: letters that join or
// take another form beside their neighbours (Arabic, Persian, the Indic scripts, ...),
// joiners, combining marks, variation selectors and emoji sequences. Chinese, Latin and
// the like print the same unshaped; shaped, the CJK fonts give some of their glyphs
// (digits after a letter) no text in a PDF, which could then not be searched or copied.
bool needsShaping(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSurrogate())
            return true; // emoji and the other characters beyond the basic plane
        switch (c.category()) {
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
        case QChar::Other_Format: return true; // joiners, marks, variation selectors
        default: break;
        }
        switch (c.script()) {
        case QChar::Script_Common:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
        case QChar::Script_Han:
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
        case QChar::Script_Bopomofo:
        case QChar::Script_Hangul: break;
        default: return true;
        }
    }
    return false;
}

// The font a text is measured and drawn in: shaped where the text needs it.
QFont fontFor(QFont font, const QString &text)
{
    const auto strategy = font.styleStrategy();
    font.setStyleStrategy(needsShaping(text) ? QFont::StyleStrategy(strategy & ~QFont::PreferNoShaping)
                                             : QFont::StyleStrategy(strategy | QFont::PreferNoShaping));
    return font;
}

// The room a text takes in a font.
double textWidth(const QFont &font, const QString &text)
{
    return text.isEmpty() ? 0.0 : QFontMetricsF(fontFor(font, text)).horizontalAdvance(text);
}

// The font, made smaller until the text takes no more than width.
QFont fittedFont(QFont font, const QString &text, double width)
{
    double needed = textWidth(font, text);
    while (needed > width && font.pixelSize() > 1) {
        const int size = font.pixelSize();
        font.setPixelSize(qMax(1, qMin(size - 1, int(std::floor(size * width / needed)))));
        needed = textWidth(font, text);
    }
    return font;
}

} // namespace

QSizeF a4PaperTwips()
{
    return QPageSize(QPageSize::A4).size(QPageSize::Point) * kTwipsPerPoint;
}

QSizeF defaultPaperTwips()
{
    const QPrinterInfo printer = QPrinterInfo::defaultPrinter();
    if (printer.isNull())
        return a4PaperTwips();
    const QPageSize size = printer.defaultPageSize();
    if (!size.isValid())
        return a4PaperTwips();
    const QSizeF s = size.size(QPageSize::Point) * kTwipsPerPoint;
    return QSizeF(qMin(s.width(), s.height()), qMax(s.width(), s.height()));
}

QString resolveFontFamily(const QString &name)
{
    static QHash<QString, QString> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    const QStringList installed = QFontDatabase::families();
    const QStringList candidates = candidatesOf(name);
    QString chosen = candidates.first();
    for (const QString &c : candidates) {
        if (installed.contains(c, Qt::CaseInsensitive)) {
            chosen = c;
            break;
        }
    }
    cache.insert(name, chosen);
    return chosen;
}

QFont printFont(const QString &name, double points, bool bold)
{
    QFont f;
    f.setFamilies({resolveFontFamily(name), QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(qMax(1, qRound(points * kTwipsPerPoint)));
    f.setBold(bold);
    f.setKerning(false);
    return f;
}

// ---------------------------------------------------------------------------

PrintJob::PrintJob(std::shared_ptr<const PrintData> data, const PageHeader &header, const PageSetup &setup,
                   const PrintOptions &options, const QDateTime &printedAt)
    : m_data(std::move(data)), m_header(header), m_options(options), m_printedAt(printedAt)
{
    const double shortSide = qMax(1.0, qMin(setup.paper.width(), setup.paper.height()));
    const double longSide = qMax(1.0, qMax(setup.paper.width(), setup.paper.height()));
    m_landscape = setup.orientation == PrintOrientation::Landscape;
    m_page = m_landscape ? QSizeF(longSide, shortSide) : QSizeF(shortSide, longSide);
    double left = setup.marginLeft, right = setup.marginRight, top = setup.marginTop, bottom = setup.marginBottom;
    fitMargins(m_page.width(), left, right);
    fitMargins(m_page.height(), top, bottom);
    m_content = QRectF(left, top, m_page.width() - left - right, m_page.height() - top - bottom);

    for (const HeaderLine &line : m_header.lines)
        m_headerHeight += headerLine(line).height;
    if (!m_header.isEmpty())
        m_headerHeight += kHeaderGap;

    // The cells' font at its point size, in twips.
    m_cellFont = m_data->font;
    double points = m_data->font.pointSizeF();
    if (points <= 0)
        points = m_data->font.pixelSize() > 0 ? m_data->font.pixelSize() * 0.75 : 9;
    QStringList families = m_data->font.families();
    if (families.isEmpty())
        families << m_data->font.family();
    families << QStringLiteral("Noto Sans CJK SC");
    m_cellFont.setFamilies(families);
    m_cellFont.setPixelSize(qMax(1, qRound(points * kTwipsPerPoint)));
    m_cellFont.setKerning(false);
    m_rows = qMax(0, m_data->rowCount(m_options.dataOnly));
    const int digits = qMax(2, int(QString::number(qMax(1, m_rows)).size()));
    auto rowHeaderWidth = [&](const QFont &f) {
        return m_options.rowHeaders ? QFontMetricsF(f).horizontalAdvance(QString(digits, QChar(u'0'))) + 4 * kPad : 0.0;
    };
    m_widths = m_data->columnWidths;
    // A column of numbers is as wide as its widest number needs in the printed font.
    QFont boldCellFont = m_cellFont;
    boldCellFont.setBold(true);
    for (int c = 0; c < m_data->columnCount(); ++c) {
        if (!m_data->columnShown(c))
            continue;
        const double needed = qMax(textWidth(m_cellFont, m_data->widestNumbers.value(c)),
                                   textWidth(boldCellFont, m_data->widestBoldNumbers.value(c)));
        if (needed > 0)
            m_widths[c] = qMax(m_widths[c], std::ceil(needed) + 2 * kPad);
    }
    if (setup.fitToPageWidth) {
        double total = rowHeaderWidth(m_cellFont);
        for (int c = 0; c < m_data->columnCount(); ++c)
            if (m_data->columnShown(c))
                total += m_widths[c];
        if (total > m_content.width() && total > 0)
            m_scale = m_content.width() / total;
    }
    if (m_scale < 1) {
        for (double &w : m_widths)
            w *= m_scale;
        m_cellFont.setPixelSize(qMax(1, int(std::floor(m_cellFont.pixelSize() * m_scale))));
    }
    const QFontMetricsF fm(m_cellFont);
    m_rowHeight = qMax(m_data->rowHeight * m_scale, fm.height() + 40 * m_scale);
    m_rowHeaderWidth = rowHeaderWidth(m_cellFont);
    if (m_scale < 1) {
        // The row numbers in the scaled font may still round the total a hair wide.
        double total = m_rowHeaderWidth;
        for (int c = 0; c < m_data->columnCount(); ++c)
            if (m_data->columnShown(c))
                total += m_widths[c];
        if (total > m_content.width()) {
            const double f = (m_content.width() - m_rowHeaderWidth) / qMax(1.0, total - m_rowHeaderWidth);
            for (double &w : m_widths)
                w *= f;
        }
    }
    m_headingRows = m_options.columnHeaders ? m_data->headingRows : 0;

    const double bodyHeight = m_content.height() - m_headerHeight - m_headingRows * m_rowHeight;
    m_rowsPerPage = qMax(1, int(std::floor(bodyHeight / m_rowHeight)));
    m_rowPages = qMax(1, (m_rows + m_rowsPerPage - 1) / m_rowsPerPage);

    const double bodyWidth = m_content.width() - m_rowHeaderWidth;
    QVector<int> band;
    double used = 0;
    for (int c = 0; c < m_data->columnCount(); ++c) {
        if (!m_data->columnShown(c))
            continue;
        const double w = m_widths[c];
        if (!band.isEmpty() && used + w > bodyWidth + 1e-6) {
            m_columnBands.append(band);
            band.clear();
            used = 0;
        }
        band.append(c);
        used += w;
    }
    m_columnBands.append(band); // also the one empty band of a grid without shown columns
}

PrintJob::PageCells PrintJob::pageCells(int page) const
{
    PageCells cells;
    const int count = pageCount();
    if (count <= 0)
        return cells;
    const int index = qBound(1, page, count) - 1;
    const int band = index / m_rowPages;
    const int rowPage = index % m_rowPages;
    cells.firstRow = rowPage * m_rowsPerPage;
    cells.lastRow = qMin(m_rows, cells.firstRow + m_rowsPerPage) - 1;
    cells.columns = m_columnBands[band];
    return cells;
}

PrintJob::LineMetrics PrintJob::headerLine(const HeaderLine &line) const
{
    LineMetrics m;
    bool any = false;
    for (const auto &part : line.parts) {
        for (const HeaderRun &run : part) {
            const QFontMetricsF fm(printFont(run.fontName, run.fontSize, run.bold));
            m.height = qMax(m.height, fm.ascent() + fm.descent());
            m.ascent = qMax(m.ascent, fm.ascent());
            any = true;
        }
    }
    if (!any) {
        const QFontMetricsF fm(printFont(PageHeader::defaultFontName(), PageHeader::kDefaultSize));
        m.height = fm.ascent() + fm.descent();
        m.ascent = fm.ascent();
    }
    return m;
}

void PrintJob::paintPage(QPainter &painter, int page) const
{
    if (pageCount() <= 0)
        return;
    page = qBound(1, page, pageCount());
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    paintHeader(painter, page);
    paintTable(painter, page);
    painter.restore();
}

void PrintJob::paintHeader(QPainter &p, int page) const
{
    HeaderContext context;
    context.page = page;
    context.pageCount = pageCount();
    context.date = m_printedAt.toString(QStringLiteral("yyyy-MM-dd"));
    context.time = m_printedAt.toString(QStringLiteral("HH:mm:ss"));
    p.setPen(Qt::black);
    double y = m_content.top();
    for (const HeaderLine &line : m_header.lines) {
        const LineMetrics lm = headerLine(line);
        for (int part = 0; part < 3; ++part) {
            const auto &runs = line.parts[part];
            if (runs.isEmpty())
                continue;
            double width = 0;
            for (const HeaderRun &run : runs)
                width += textWidth(printFont(run.fontName, run.fontSize, run.bold), runText(run, context));
            double x = m_content.left();
            if (part == HeaderLine::Centre)
                x = m_content.center().x() - width / 2;
            else if (part == HeaderLine::Right)
                x = m_content.right() - width;
            for (const HeaderRun &run : runs) {
                const QString text = runText(run, context);
                const QFont f = fontFor(printFont(run.fontName, run.fontSize, run.bold), text);
                p.setFont(f);
                p.drawText(QPointF(x, y + lm.ascent), text);
                x += QFontMetricsF(f).horizontalAdvance(text);
            }
        }
        y += lm.height;
    }
}

void PrintJob::paintTable(QPainter &p, int page) const
{
    const PageCells cells = pageCells(page);
    const PrintData &d = *m_data;
    const double onePixel = 1.0 / qMax(1e-6, std::abs(p.transform().m11()));
    QPen gridPen(kGridColour, qMax(10.0, onePixel));
    QPen borderPen(Qt::black, qMax(20.0, onePixel));
    QFont bold = m_cellFont;
    bold.setBold(true);

    const double x0 = m_content.left();
    const double y0 = m_content.top() + m_headerHeight;
    const double dataX = x0 + m_rowHeaderWidth;
    // x of each band column, and the band's right edge
    QVector<double> colX;
    QHash<int, int> bandIndex;
    double x = dataX;
    for (int c : cells.columns) {
        bandIndex.insert(c, int(colX.size()));
        colX << x;
        x += m_widths[c];
    }
    const double right = x;
    const double rowsY = y0 + m_headingRows * m_rowHeight;
    const int pageRows = qMax(0, cells.lastRow - cells.firstRow + 1);
    const double bottom = rowsY + pageRows * m_rowHeight;

    // The horizontal extent of columns [first, first + span) on this page.
    auto extent = [&](int first, int span, double &left, double &width) {
        left = -1;
        width = 0;
        for (int c = first; c < first + span; ++c) {
            auto it = bandIndex.constFind(c);
            if (it == bandIndex.constEnd())
                continue;
            if (left < 0)
                left = colX[*it];
            width += m_widths[c];
        }
        return left >= 0 && width > 0;
    };
    auto shadeAndFrame = [&](const QRectF &r, bool shade) {
        if (shade && m_options.shadows)
            p.fillRect(r, m_options.colour ? kShade : QColor(232, 232, 232));
        if (m_options.gridLines) {
            p.setPen(gridPen);
            p.setBrush(Qt::NoBrush);
            p.drawRect(r);
        }
    };
    // A number is printed whole: in a smaller font where the cell is too narrow for it.
    // Any other text that does not fit ends in "…".
    auto text = [&](const QRectF &r, const QString &t, Qt::Alignment align, bool strong, const QColor &colour,
                    bool number) {
        if (t.isEmpty())
            return;
        // The inset shrinks with the table, as the columns do; a text a little wider than
        // its room takes half the inset on either side.
        const double pad = kPad * m_scale;
        QRectF room = r.adjusted(pad, 0, -pad, 0);
        QFont font = fontFor(strong ? bold : m_cellFont, t);
        const QFontMetricsF fm(font);
        double advance = fm.horizontalAdvance(t);
        if (advance > room.width())
            room = r.adjusted(pad / 2, 0, -pad / 2, 0);
        QString shown = t;
        if (!number && advance > room.width()) {
            shown = fm.elidedText(t, Qt::ElideRight, room.width());
            if (shown.isEmpty()) // not even the "…" fits
                shown = QStringLiteral("…");
            advance = fm.horizontalAdvance(shown);
        }
        if (advance > room.width())
            font = fittedFont(font, shown, room.width());
        p.setFont(font);
        p.setPen(m_options.colour && colour.isValid() ? colour : QColor(Qt::black));
        p.drawText(room, int(align | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip), shown);
    };

    // Heading rows
    if (m_headingRows > 0) {
        if (m_rowHeaderWidth > 0)
            shadeAndFrame(QRectF(x0, y0, m_rowHeaderWidth, m_headingRows * m_rowHeight), true);
        QVector<bool> covered(m_headingRows * colX.size(), false);
        for (const HeadingCell &h : d.headings) {
            if (h.row >= m_headingRows)
                continue;
            double left, width;
            const int rowSpan = qMin(h.rowSpan, m_headingRows - h.row);
            for (int r = h.row; r < h.row + rowSpan; ++r)
                for (int c = h.col; c < h.col + h.colSpan; ++c)
                    if (bandIndex.contains(c))
                        covered[r * colX.size() + bandIndex.value(c)] = true;
            if (!extent(h.col, h.colSpan, left, width))
                continue;
            const QRectF r(left, y0 + h.row * m_rowHeight, width, rowSpan * m_rowHeight);
            shadeAndFrame(r, true);
            text(r, h.text, Qt::AlignHCenter, h.row < m_headingRows - 1, QColor(), false);
        }
        for (int r = 0; r < m_headingRows; ++r)
            for (int i = 0; i < colX.size(); ++i)
                if (!covered[r * colX.size() + i])
                    shadeAndFrame(QRectF(colX[i], y0 + r * m_rowHeight, m_widths[cells.columns[i]], m_rowHeight),
                                  true);
    }

    if (pageRows > 0) {
        // Merged areas: drawn once over the part of them on this page.
        QVector<bool> covered(pageRows * colX.size(), false);
        QVector<QPair<QRectF, ReportMerge>> merged;
        for (const ReportMerge &m : d.merges(cells.firstRow, cells.lastRow)) {
            double left, width;
            if (!extent(m.col, m.colSpan, left, width))
                continue;
            const int first = qMax(m.row, cells.firstRow);
            const int last = qMin(m.lastRow(), cells.lastRow);
            for (int r = first; r <= last; ++r)
                for (int c = m.col; c <= m.lastCol(); ++c)
                    if (bandIndex.contains(c))
                        covered[(r - cells.firstRow) * colX.size() + bandIndex.value(c)] = true;
            merged.append({QRectF(left, rowsY + (first - cells.firstRow) * m_rowHeight, width,
                                  (last - first + 1) * m_rowHeight),
                           m});
        }
        auto drawCell = [&](const QRectF &r, const PrintCell &cell) {
            if (m_options.colour && cell.background.isValid())
                p.fillRect(r, cell.background);
            if (m_options.gridLines) {
                p.setPen(gridPen);
                p.setBrush(Qt::NoBrush);
                p.drawRect(r);
            }
            text(r, cell.text, cell.align, cell.bold, cell.foreground, cell.number);
        };
        for (int r = cells.firstRow; r <= cells.lastRow; ++r) {
            const double y = rowsY + (r - cells.firstRow) * m_rowHeight;
            if (m_rowHeaderWidth > 0) {
                const QRectF h(x0, y, m_rowHeaderWidth, m_rowHeight);
                shadeAndFrame(h, true);
                text(h, d.rowHeaderText(r), Qt::AlignHCenter, false, QColor(), true);
            }
            for (int i = 0; i < colX.size(); ++i) {
                if (covered[(r - cells.firstRow) * colX.size() + i])
                    continue;
                const int c = cells.columns[i];
                drawCell(QRectF(colX[i], y, m_widths[c], m_rowHeight), d.cell(r, c));
            }
        }
        for (const auto &[rect, m] : merged)
            drawCell(rect, d.cell(m.row, m.col));
        for (int r = cells.firstRow; r <= cells.lastRow; ++r) {
            const PrintData::Line line = d.lineBelow(r);
            double left, width;
            if (!line.colour.isValid() || line.lastCol < line.firstCol
                || !extent(line.firstCol, line.lastCol - line.firstCol + 1, left, width))
                continue;
            const double y = rowsY + (r - cells.firstRow + 1) * m_rowHeight;
            p.setPen(QPen(m_options.colour ? line.colour : QColor(Qt::black), qMax(20.0, onePixel)));
            p.drawLine(QPointF(left, y), QPointF(left + width, y));
        }
    }

    if (m_options.border && (right > x0 || m_rowHeaderWidth > 0)) {
        p.setPen(borderPen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(x0, y0, right - x0, bottom - y0));
    }
}

// ---------------------------------------------------------------------------

QVector<int> pagesToPrint(PrintRange range, int pageFrom, int pageTo, int currentPage, int pageCount)
{
    QVector<int> pages;
    if (pageCount <= 0)
        return pages;
    int first = 1, last = pageCount;
    switch (range) {
    case PrintRange::All:
    case PrintRange::Selection: break;
    case PrintRange::CurrentPage: first = last = qBound(1, currentPage, pageCount); break;
    case PrintRange::Pages:
        first = qMax(1, qMin(pageFrom, pageTo));
        last = qMin(pageCount, qMax(pageFrom, pageTo));
        break;
    }
    for (int n = first; n <= last; ++n)
        pages << n;
    return pages;
}

bool printPages(QPagedPaintDevice &device, const PrintJob &job, const QVector<int> &pages)
{
    const QSizeF page = job.pageSize() / kTwipsPerPoint;
    const QSizeF upright(qMin(page.width(), page.height()), qMax(page.width(), page.height()));
    const QPageSize size(upright, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    const auto orientation = job.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait;
    QPageLayout layout(size, orientation, QMarginsF(0, 0, 0, 0));
    // the whole paper is the paint area, whatever margins a printer asks for
    layout.setMode(QPageLayout::FullPageMode);
    if (auto *printer = dynamic_cast<QPrinter *>(&device))
        printer->setFullPage(true);
    if (!device.setPageLayout(layout)) {
        device.setPageSize(size);
        device.setPageOrientation(orientation);
    }
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const double sx = device.logicalDpiX() / 1440.0;
    const double sy = device.logicalDpiY() / 1440.0;
    QVector<PrintData::RowRange> ranges;
    ranges.reserve(pages.size());
    for (int n : pages) {
        const PrintJob::PageCells cells = job.pageCells(n);
        ranges.append({cells.firstRow, cells.lastRow});
    }
    try {
        job.data().paintInPasses(ranges, [&](int i) {
            if (i > 0)
                device.newPage();
            painter.save();
            painter.scale(sx, sy);
            job.paintPage(painter, pages[i]);
            painter.restore();
        });
    } catch (...) {
        painter.end();
        throw;
    }
    painter.end();
    return true;
}

/*
 * Builds sample reports and grids for the printing tests and reads finished printouts back in two
 * ways. A PDF goes through the poppler tools, which give its text page by page or an image whose
 * dark pixels are counted. A PrintJob is instead painted onto a device in memory, whose engine
 * notes each text together with the rectangle drawn before it and the clip in force. The search
 * functions at the end work on those notes or on plain text. The recording uses twips throughout,
 * so boxes, cells and clips can be compared directly.
 */
#include "PrintTestUtil.h"
#include "TestUtil.h"
#include "printing/PrintJob.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <algorithm>
#include <limits>

namespace printtest {

// Appends perPartner document rows and one subtotal row for each partner, so 2 partners with 3
// documents give 8 rows. perPartner must be at least 1, because the red line is set on the block's
// last document row.
std::shared_ptr<ReportTable> agingLikeReport(int partners, int perPartner)
{
    auto t = std::make_shared<ReportTable>();
    t->layoutData.columns = {{10}, {20}, {6}, {12}, {11}, {12}, {11}, {11}, {11}, {11}};
    t->layoutData.headingRows = {
        {{"往来单位信息", 2, 1}, {"帐龄单据信息", 3, 1}, {"合计", 1, 2}, {"帐龄分析", 4, 1}},
        {{"单位编号"}, {"往来单位"}, {"类型"}, {"单据编号"}, {"日期"}, {"0至30天"}, {"31至60天"}, {"61至90天"}, {"90天以上"}}};
    for (int p = 0; p < partners; ++p) {
        // Counts the subtotal rows too, so document numbers skip one between blocks: with 3
        // documents each, the first block ends at YS00000003 and the second starts at YS00000005.
        const int first = int(t->rows.size());
        Money total;
        for (int d = 0; d < perPartner; ++d) {
            ReportRow row;
            row.cells.resize(10);
            // Only the block's first row carries the code and name; their row span covers the
            // document rows and stops before the subtotal.
            if (d == 0) {
                row.cells[0] = ReportCell::ofText(QStringLiteral("C%1").arg(p + 1, 3, 10, QChar(u'0')));
                row.cells[1] = ReportCell::ofText(QStringLiteral("客户%1号").arg(p + 1));
                for (int i = 0; i < 2; ++i) {
                    row.cells[i].bold = true;
                    row.cells[i].foreground = ReportColour::of(0x00437A);
                    row.cells[i].rowSpan = perPartner;
                }
            }
            row.cells[2] = ReportCell::ofText(QStringLiteral("出货"));
            row.cells[3] = ReportCell::ofText(QStringLiteral("YS%1").arg(first + d + 1, 8, 10, QChar(u'0')));
            row.cells[4] = ReportCell::ofDate(QDate(2024, 1, 1).addDays(d));
            // One unit more per document: 1234.56, 1235.56, 1236.56, which makes a subtotal of
            // 3706.68 for three.
            const Money amount = Money::fromCents(123456 + 100 * d);
            total += amount;
            row.cells[5] = ReportCell::ofMoney(amount);
            row.cells[5].background = ReportColour::of(0xFFFFC0);
            // The whole amount falls into the first age band, which is why the subtotal row below
            // repeats the total in column 6.
            for (int i = 6; i < 10; ++i) {
                row.cells[i] = ReportCell::ofMoney(i == 6 ? amount : Money());
                row.cells[i].background = ReportColour::of(0xE0E0E0);
            }
            t->rows.append(row);
        }
        // Must come before the subtotal is appended, while last() is still a document row. The
        // line's columns count from 0.
        t->rows.last().lineBelow = ReportColour::of(0xFF0000);
        t->rows.last().lineFrom = 5; // under the money columns
        t->rows.last().lineTo = 9;
        ReportRow sub;
        sub.cells.resize(10);
        sub.cells[0] = ReportCell::ofText(QStringLiteral("共%1条单据").arg(perPartner));
        sub.cells[1] = ReportCell::ofText(QStringLiteral("帐龄合计："));
        sub.cells[1].align = ReportAlign::Right;
        sub.cells[5] = ReportCell::ofMoney(total);
        sub.cells[5].bold = true;
        sub.cells[6] = ReportCell::ofMoney(total);
        t->rows.append(sub);
    }
    return t;
}

// Headings and cell texts count from 1, so a grid of 2 rows and 3 columns ends with "2-3".
void fillGrid(SheetGrid &grid, int rows, int cols)
{
    grid.SetColumnCount(cols);
    for (int c = 1; c <= cols; ++c)
        grid.SetHeaderText(c, QStringLiteral("标题%1").arg(c));
    QVector<QStringList> data;
    for (int r = 1; r <= rows; ++r) {
        QStringList row;
        for (int c = 1; c <= cols; ++c)
            row << QStringLiteral("%1-%2").arg(r).arg(c);
        data << row;
    }
    grid.SetRows(data);
}

// Returns an empty path after the warning. A process started with it never runs, so pdfPages then
// gives an empty list and darkPixelsOfFirstPage gives -1.
QString popplerTool(const char *name)
{
    const QString path = QStandardPaths::findExecutable(QLatin1String(name));
    if (path.isEmpty())
        qWarning("%s (poppler-utils) is missing: run scripts/setup", name);
    return path;
}

QStringList pdfPages(const QString &pdf)
{
    QProcess p;
    p.start(popplerTool("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A tool that did not start, ran out of time or reported an error gives an empty list.
    if (!p.waitForFinished(kPatienceMs) || p.exitCode() != 0)
        return {};
    // pdftotext ends each page with a form feed, so "a\fb\f" splits into "a", "b" and an empty
    // rest. Just that one rest is dropped; a blank last page before it still counts.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

int darkPixelsOfFirstPage(const QString &pdf, int dpi)
{
    // Cuts off the four characters of ".pdf": "out.pdf" is rendered to "out-page1.png". The
    // -singlefile option keeps pdftoppm from adding a page number to that name.
    const QString base = pdf.chopped(4) + QStringLiteral("-page1");
    QProcess p;
    p.start(popplerTool("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                       QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                       QStringLiteral("1"), QStringLiteral("-singlefile"), pdf, base});
    // -1 marks a failure, since 0 is a valid count for a blank page.
    if (!p.waitForFinished(kPatienceMs) || p.exitCode() != 0)
        return -1;
    const QImage img(base + QStringLiteral(".png"));
    if (img.isNull())
        return -1;
    int dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            dark += qGray(img.pixel(x, y)) < 128 ? 1 : 0;
    return dark;
}

namespace {

// Records the texts a painter draws, and the rectangles before them; draws nothing.
class RecordingEngine : public QPaintEngine {
public:
    // Claiming all features keeps QPainter from emulating them, so texts and rectangles arrive
    // here as such. Their coordinates are not yet transformed, hence the mapping in the overrides
    // below.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    QVector<PaintedText> texts;
    int page = 0;
    QRectF lastRect;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath &) override {}
    void drawLines(const QLineF *, int) override {}
    void drawRects(const QRectF *rects, int count) override
    {
        // Of several rectangles in one call the last counts, as it is the latest drawn before a
        // following text.
        if (count > 0)
            lastRect = painter()->transform().mapRect(rects[count - 1]);
    }
    void drawTextItem(const QPointF &p, const QTextItem &item) override
    {
        const QTransform t = painter()->transform();
        PaintedText painted;
        painted.page = page;
        painted.text = item.text();
        // The point is the start of the baseline, so the top lies one ascent above it: baseline
        // 200, ascent 160 and descent 40 give a box from 40 to 240.
        painted.box = t.mapRect(QRectF(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
        painted.cell = lastRect;
        painted.fontSize = item.font().pixelSize();
        if (painter()->hasClipping()) {
            // The clip comes in the painter's logical coordinates and is mapped like the box. Only
            // the left and right edges are compared, with one twip allowed for rounding.
            const QRectF clip = t.mapRect(painter()->clipBoundingRect());
            painted.clipped = painted.box.left() < clip.left() - 1 || painted.box.right() > clip.right() + 1;
        }
        texts.append(painted);
    }
    Type type() const override { return QPaintEngine::User; }
};

// A paper of the printout's size in twips (1440 dots to the inch).
class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(const QSizeF &paper) : m_paper(paper) {}
    QPaintEngine *paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const but has to hand out an engine that can be changed.
    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return int(m_paper.width());
        case PdmHeight: return int(m_paper.height());
        // Must agree with the 1440 dots reported below: a width of 11906 twips gives 210 mm.
        case PdmWidthMM: return int(m_paper.width() * 25.4 / 1440);
        case PdmHeightMM: return int(m_paper.height() * 25.4 / 1440);
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 1440;
        case PdmDepth: return 32;
        case PdmNumColors: return std::numeric_limits<int>::max();
        case PdmDevicePixelRatio: return 1;
        // Qt reads this ratio as a fixed-point number, so the bare factor stands for 1.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    QSizeF m_paper;
};

} // namespace

// Collects the row ranges of all pages first, because paintInPasses takes them together and calls
// back with the index of the range to paint.
QVector<PaintedText> paintedTexts(const PrintJob &job)
{
    RecordingDevice device(job.pageSize());
    QPainter painter(&device);
    QVector<PrintData::RowRange> ranges;
    for (int n = 1; n <= job.pageCount(); ++n) {
        const PrintJob::PageCells cells = job.pageCells(n);
        ranges.append({cells.firstRow, cells.lastRow});
    }
    job.data().paintInPasses(ranges, [&](int i) {
        // Ranges count from 0 and pages from 1. The engine has no other way to learn the page, so
        // it is set before painting.
        device.engine.page = i + 1;
        // Otherwise a page header would be assigned to the last cell of the page painted before.
        device.engine.lastRect = QRectF();
        job.paintPage(painter, i + 1);
    });
    painter.end();
    return device.engine.texts;
}

QString firstCutText(const QVector<PaintedText> &texts)
{
    for (const PaintedText &t : texts) {
        QString fault;
        // The clip is tested first. Texts with a null cell, such as a page header, skip the second
        // test; in a cell ending at 500 a text may end at 501 but not at 502.
        if (t.clipped)
            fault = QStringLiteral("is cut by a clip");
        else if (!t.cell.isNull() && (t.box.left() < t.cell.left() - 1 || t.box.right() > t.cell.right() + 1))
            fault = QStringLiteral("reaches out of its cell (%1 to %2 in %3 to %4)")
                        .arg(t.box.left())
                        .arg(t.box.right())
                        .arg(t.cell.left())
                        .arg(t.cell.right());
        if (!fault.isEmpty())
            return QStringLiteral("page %1: '%2' %3").arg(t.page).arg(t.text, fault);
    }
    return QString();
}

bool paintedWhole(const QVector<PaintedText> &texts, const QString &text)
{
    return std::any_of(texts.cbegin(), texts.cend(), [&](const PaintedText &t) { return t.text == text; });
}

bool paintedWholeOrShortened(const QVector<PaintedText> &texts, const QString &text)
{
    return std::any_of(texts.cbegin(), texts.cend(), [&](const PaintedText &t) {
        // The length test keeps a lone "…" from matching everything, since any text starts with
        // the empty string. "Cust…" matches "Customer".
        return t.text == text
               || (t.text.size() > 1 && t.text.endsWith(u'…') && text.startsWith(t.text.chopped(1)));
    });
}

bool containsText(const QString &text, const QString &wanted)
{
    // the layout puts blanks where the page has gaps; they are not compared
    static const QRegularExpression blanks(QStringLiteral("[\\s\\x{3000}]+"));
    const QString flat = QString(text).remove(blanks);
    const QString want = QString(wanted).remove(blanks);
    QString pattern;
    // Each wanted character becomes a choice between itself, escaped so that "." or "(" is taken
    // literally, and any radical. An empty wanted text is always found.
    for (QChar c : want)
        pattern += QStringLiteral("(?:%1|[\\x{2E80}-\\x{2FDF}])").arg(QRegularExpression::escape(QString(c)));
    return flat.contains(QRegularExpression(pattern));
}

} // namespace printtest

/*
 * Shows the pages of a print job, scaled, in a scrolling viewport. Changes of job, view type, zoom
 * or size go through relayout, which sets the scroll ranges from contentSize and asks for a
 * repaint. paintEvent works out the same scale again and lets the job paint each page in view, so
 * no scale is stored that could go stale. m_current counts from 1 and is 0 while there are no
 * pages; without a job the layout assumes A4.
 */
#include "printing/PreviewPane.h"
#include "printing/PrintJob.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

namespace {
constexpr int kGap = 16; // pixels around and between pages
const QColor kBackground(128, 128, 128);
} // namespace

PreviewPane::PreviewPane(QWidget *parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("SpreadPreview"));
    // paintEvent fills the whole exposed area itself, so Qt need not clear it first.
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

PreviewPane::~PreviewPane() = default;

int PreviewPane::pageCount() const { return m_job ? m_job->pageCount() : 0; }

// Stays on the current page where the new job has it: from page 7, a job of 3 pages leads to page
// 3 and one without pages to 0. PageChanged is emitted only if the number changes, and after the
// layout is up to date.
void PreviewPane::SetSourceJob(std::shared_ptr<const PrintJob> job)
{
    m_job = std::move(job);
    const int count = pageCount();
    const int page = count == 0 ? 0 : qBound(1, m_current, count);
    const bool changed = page != m_current;
    m_current = page;
    relayout();
    if (changed)
        emit PageChanged(m_current);
}

void PreviewPane::SetCurrentPage(int page)
{
    const int count = pageCount();
    // A number out of range goes to the nearest page and is not refused, so stepping past either
    // end stops there.
    page = count == 0 ? 0 : qBound(1, page, count);
    if (page == m_current)
        return;
    m_current = page;
    verticalScrollBar()->setValue(0); // a new page is shown from its top
    viewport()->update();
    emit PageChanged(m_current);
}

// With 2 pages across and 3 down a step is 6 pages; in the single-page views it is 1.
int PreviewPane::GetPagesPerStep() const { return columnsShown() * rowsShown(); }

void PreviewPane::setPageViewType(int type)
{
    m_viewType = type;
    // Choosing a view type also ends the whole-page switch of SetZoomMode.
    m_wholePage = false;
    relayout();
}

void PreviewPane::setPageViewPercentage(int percent)
{
    m_percentage = qBound(1, percent, 1000);
    relayout();
}

void PreviewPane::setPageMultiCntH(int pages)
{
    m_multiH = qBound(1, pages, 12);
    relayout();
}

void PreviewPane::setPageMultiCntV(int pages)
{
    m_multiV = qBound(1, pages, 12);
    relayout();
}

void PreviewPane::SetZoomMode(int mode)
{
    // Only mode 3 has an effect. It flips the whole-page switch and leaves m_viewType alone, so
    // the chosen type is still known when the switch goes off.
    if (mode != 3)
        return;
    m_wholePage = !m_wholePage;
    relayout();
}

int PreviewPane::columnsShown() const { return effectiveViewType() == MultiplePages ? m_multiH : 1; }

int PreviewPane::rowsShown() const { return effectiveViewType() == MultiplePages ? m_multiV : 1; }

// Pixels per twip for the current view.
double PreviewPane::scale() const
{
    const QSizeF page = m_job ? m_job->pageSize() : a4PaperTwips();
    // An inch has 1440 twips: at 96 dpi those take 96 pixels at full size and 48 at 50 percent.
    const double actual = logicalDpiX() / 1440.0;
    const QSize area = viewport()->size();
    const double fitWidth = (area.width() - 2.0 * kGap) / page.width();
    const double fitHeight = (area.height() - 2.0 * kGap) / page.height();
    double s = actual;
    switch (effectiveViewType()) {
    case Percentage: s = actual * m_percentage / 100.0; break;
    case PageWidth: s = fitWidth; break;
    case PageHeight: s = fitHeight; break;
    case WholePage: s = qMin(fitWidth, fitHeight); break;
    case MultiplePages:
        // A row of n pages has n + 1 gaps, the outer two included: 3 pages across give up 4 × 16 =
        // 64 pixels before the rest is shared out.
        s = qMin((area.width() - (m_multiH + 1.0) * kGap) / (m_multiH * page.width()),
                 (area.height() - (m_multiV + 1.0) * kGap) / (m_multiV * page.height()));
        break;
    default: break;
    }
    // In a very small pane the gaps exceed the area and the fit turns negative; the lower limit
    // keeps the scale positive.
    return qMax(s, 0.002);
}

QSize PreviewPane::contentSize() const
{
    const QSizeF page = (m_job ? m_job->pageSize() : a4PaperTwips()) * scale();
    const int cols = columnsShown(), rows = rowsShown();
    // Rounded up, so the last fraction of a pixel can still be scrolled into view.
    return QSize(qCeil(cols * page.width() + (cols + 1) * kGap), qCeil(rows * page.height() + (rows + 1) * kGap));
}

void PreviewPane::relayout()
{
    const QSize content = contentSize();
    const QSize area = viewport()->size();
    // The range is just what does not fit: content 1000 wide in an area of 800 scrolls from 0 to
    // 200, and content that fits gives 0.
    horizontalScrollBar()->setRange(0, qMax(0, content.width() - area.width()));
    horizontalScrollBar()->setPageStep(area.width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, qMax(0, content.height() - area.height()));
    verticalScrollBar()->setPageStep(area.height());
    verticalScrollBar()->setSingleStep(20);
    viewport()->update();
}

void PreviewPane::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The fitting views take their scale from the viewport's size, so each resize needs a new
    // layout.
    relayout();
}

// Page positions come from the scroll bars' values at paint time, so a repaint is all that
// scrolling needs.
void PreviewPane::scrollContentsBy(int, int) { viewport()->update(); }

void PreviewPane::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), kBackground);
    if (!m_job || m_current <= 0)
        return;
    const double s = scale();
    const QSizeF page = m_job->pageSize() * s;
    const QSize content = contentSize();
    const QSize area = viewport()->size();
    // Centred while the pages are smaller than the pane, scrolled otherwise.
    const double originX = content.width() < area.width() ? (area.width() - content.width()) / 2.0
                                                          : -horizontalScrollBar()->value();
    const double originY = content.height() < area.height() ? (area.height() - content.height()) / 2.0
                                                            : -verticalScrollBar()->value();
    const int cols = columnsShown(), rows = rowsShown();
    for (int i = 0; i < cols * rows; ++i) {
        const int n = m_current + i;
        // The cells after the last page stay background.
        if (n > m_job->pageCount())
            break;
        // Pages fill row by row: with 2 columns, i = 3 falls in column 1 of row 1, counted from 0.
        const QRectF r(originX + kGap + (i % cols) * (page.width() + kGap),
                       originY + kGap + (i / cols) * (page.height() + kGap), page.width(), page.height());
        if (!r.intersects(event->rect()))
            continue;
        // The shadow is drawn first, so the white page covers all but its right and lower edge.
        p.fillRect(r.translated(3, 3), QColor(64, 64, 64));
        p.fillRect(r, Qt::white);
        // Clip, offset and scale belong to one page; without save and restore they would add up on
        // the next.
        p.save();
        p.setClipRect(r);
        p.setRenderHint(QPainter::Antialiasing, false);
        // The offset is in pixels and so must come before the scale. After both, the job paints in
        // twips from the page's own corner.
        p.translate(r.topLeft());
        p.scale(s, s);
        m_job->paintPage(p, n);
        p.restore();
    }
}

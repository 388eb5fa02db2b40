/*
 * Lays out a voucher sheet in twips and paints it page by page on a printer. paintVoucher measures
 * the paper, centres the table, and has pageBreaks split the rows before anything is drawn;
 * Painter then draws header, rows and footer, each step handing the next the y where it ended. The
 * split relies on headerHeight and footerHeight matching what Painter really uses, so heights and
 * drawing have to be changed together. Every text goes through fitVoucherText, which picks a font
 * size and wrapping for its box. Fonts are sized in twips too, because the painter is scaled to
 * that unit.
 */
#include "business/VoucherPainter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

namespace {

// Vertical layout, in twips.
constexpr int kTopMargin = 720;
constexpr int kBottomMargin = 720;
// The line heights, gaps and row height below are used twice: summed in headerHeight and
// footerHeight to split the pages, and added to y while Painter draws. An extra line in only one
// of the two places would push rows or footer into the bottom margin.
constexpr int kCorpLine = 480;
constexpr int kTitleLine = 620;
constexpr int kInfoLine = 400;
constexpr int kGap = 80;
constexpr int kRow = 330;            // one boxed line
constexpr int kLabelBox = 1005;      // the " 合 计 " and " 备 注 " boxes
constexpr int kSignGap = 240;
constexpr int kPad = 60;             // text inset inside a box

enum class Face { Song, Kai, Hei };

// Compares without regard to case and falls back to the last candidate even when that is not
// installed, leaving the substitution to Qt. The list must not be empty.
QString pickFamily(const QStringList &candidates)
{
    const QStringList installed = QFontDatabase::families();
    for (const QString &f : candidates)
        if (installed.contains(f, Qt::CaseInsensitive))
            return f;
    return candidates.last();
}

// The voucher's fonts: 宋体 for labels and cells, 楷体_GB2312 for the company name and
// 黑体 for the title; each maps to the first installed family of its list.
QFont voucherFont(Face face, double points, bool bold)
{
    // The static families are looked up on the first call and kept for the whole run, so a font
    // installed later is not noticed until the program restarts.
    static const QString song = pickFamily({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                                            QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    static const QString kai = pickFamily({QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"),
                                           QStringLiteral("AR PL UKai CN"), QStringLiteral("Noto Serif CJK SC"),
                                           QStringLiteral("Noto Sans CJK SC")});
    static const QString hei = pickFamily({QStringLiteral("黑体"), QStringLiteral("SimHei"),
                                           QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    QFont f(face == Face::Song ? song : face == Face::Kai ? kai : hei);
    // A pixel size is needed because the painter is scaled to twips; a point size would be
    // converted by the device resolution first and then scaled again. The 12 pt cell font becomes
    // 240, the 21.75 pt title 435.
    f.setPixelSize(qRound(points * 20)); // one twip per logical unit: 1 pt = 20 twips
    f.setBold(bold);
    f.setKerning(false);
    return f;
}

// Where the table lies across the paper, in twips.
struct Geometry {
    int left = 0;
    int width = 0;
};

int tableWidth(const VoucherSheet &s)
{
    int w = 0;
    for (const VoucherColumn &c : s.columns)
        w += c.widthTwips;
    return w;
}

// Must equal the distance Painter::pageHeader advances y. With the constants above that is 1990
// twips for a document and 2390 for a settlement; the top margin is not included.
int headerHeight(const VoucherSheet &s)
{
    int h = kCorpLine + kTitleLine + kGap + kInfoLine + kGap + kRow;
    if (s.kind == VoucherKind::Settlement)
        h += kInfoLine; // the date line below the title
    return h;
}

// Two boxed rows, the gap and the signature line, 1300 twips in all, as drawn by Painter::footer.
int footerHeight() { return 2 * kRow + kSignGap + kInfoLine; }

// Lines per page when the page holds only lines, and the split of all lines into pages,
// the footer needing room below the last page's lines.
QVector<int> pageBreaks(const VoucherSheet &s, int paperHeight)
{
    const int body = paperHeight - kTopMargin - kBottomMargin - headerHeight(s);
    // At least one row per page, however small the paper, so that the loop below always makes
    // progress and ends.
    const int perPage = std::max(1, body / kRow);
    const int lastPageRows = std::max(0, (body - footerHeight()) / kRow);
    QVector<int> counts;
    int left = int(s.rows.size());
    // On paper 16838 twips high a document has a body of 13408: 40 rows fit on a full page, 36 on
    // one that also carries the footer. So 36 rows give one page, while 37 give a page with all 37
    // and a last page with header and footer only. A sheet without rows still gets one page.
    while (left > lastPageRows) {
        const int take = std::min(left, perPage);
        counts << take;
        left -= take;
    }
    counts << left; // the last page: its lines and the footer
    return counts;
}

// Keeps references to the painter, the sheet and the geometry, so all three must outlive it. It
// holds no position of its own: callers carry y from one call to the next.
class Painter {
public:
    Painter(QPainter &p, const VoucherSheet &s, const Geometry &g) : m_p(p), m_s(s), m_g(g) {}

    // Fitting and drawing must use the same inset rectangle and the same device, or the measured
    // size would not match what is drawn.
    void text(const QRectF &r, const QString &t, Qt::Alignment align, const QFont &font)
    {
        if (t.isEmpty())
            return;
        const QRectF inner = r.adjusted(kPad, 0, -kPad, 0);
        const VoucherTextFit fit = fitVoucherText(inner, t, align, font, m_p.device());
        m_p.setFont(fit.font);
        m_p.drawText(inner, fit.flags, t);
    }
    void box(const QRectF &r, const QString &t = QString(), Qt::Alignment align = Qt::AlignLeft)
    {
        m_p.drawRect(r);
        text(r, t, align, song());
    }
    QFont song() const { return voucherFont(Face::Song, 12, false); }

    // A position at a fraction of the table width, for texts that do not follow the columns: with
    // left 953 and width 10000, x(0.5) is 5953.
    int x(double fraction) const { return m_g.left + int(m_g.width * fraction); }
    // The left edge of column i, summed from the widths before it. Header, rows and footer all
    // take their edges from here, which keeps the vertical lines joined.
    int colLeft(int i) const
    {
        int x = m_g.left;
        for (int k = 0; k < i; ++k)
            x += m_s.columns[k].widthTwips;
        return x;
    }
    int right() const { return m_g.left + m_g.width; }

    // Returns the y just below the column headings, where the first row starts. Heading boxes have
    // no gap to the rows, so their borders coincide.
    int pageHeader(int y)
    {
        const int w = m_g.width, l = m_g.left;
        text(QRectF(l, y, w, kCorpLine), m_s.corpNameUp, Qt::AlignHCenter, voucherFont(Face::Kai, 18, true));
        y += kCorpLine;
        text(QRectF(l, y, w, kTitleLine), m_s.title, Qt::AlignHCenter, voucherFont(Face::Hei, 21.75, true));
        // The number shares the title's band, in the right 30 % of the table. A settlement prints
        // it further down, beside the partner.
        if (m_s.kind != VoucherKind::Settlement)
            text(QRectF(x(0.70), y, right() - x(0.70), kTitleLine), QStringLiteral("单据编号：") + m_s.id,
                 Qt::AlignLeft, song());
        y += kTitleLine + kGap;
        const QRectF line(l, y, w, kInfoLine);
        switch (m_s.kind) {
        case VoucherKind::Receivable:
            text(QRectF(l, y, x(0.40) - l, kInfoLine), QStringLiteral("客户名称：") + m_s.corpName, Qt::AlignLeft,
                 song());
            text(QRectF(x(0.40), y, x(0.70) - x(0.40), kInfoLine), m_s.date, Qt::AlignLeft, song());
            text(QRectF(x(0.70), y, right() - x(0.70), kInfoLine), QStringLiteral("经办人：") + m_s.handlerName,
                 Qt::AlignLeft, song());
            break;
        case VoucherKind::Payable:
            text(QRectF(l, y, x(0.40) - l, kInfoLine), QStringLiteral("供货单位：") + m_s.corpName, Qt::AlignLeft,
                 song());
            text(QRectF(x(0.40), y, x(0.70) - x(0.40), kInfoLine), m_s.date, Qt::AlignLeft, song());
            break;
        case VoucherKind::Settlement:
            text(line, QStringLiteral("开票日期：") + m_s.date, Qt::AlignLeft, song());
            y += kInfoLine;
            text(QRectF(l, y, x(0.65) - l, kInfoLine), QStringLiteral("结帐单位：") + m_s.corpName, Qt::AlignLeft,
                 song());
            text(QRectF(x(0.65), y, right() - x(0.65), kInfoLine), QStringLiteral("单据编号：") + m_s.id,
                 Qt::AlignLeft, song());
            break;
        }
        y += kInfoLine + kGap;
        for (int i = 0; i < m_s.columns.size(); ++i)
            box(QRectF(colLeft(i), y, m_s.columns[i].widthTwips, kRow), m_s.columns[i].heading, Qt::AlignHCenter);
        return y + kRow;
    }

    // A row shorter than the columns is filled up with empty boxes, and surplus cells are ignored,
    // so the grid stays complete either way.
    int detail(int y, const QStringList &row)
    {
        for (int i = 0; i < m_s.columns.size(); ++i)
            box(QRectF(colLeft(i), y, m_s.columns[i].widthTwips, kRow), i < row.size() ? row[i] : QString(),
                m_s.columns[i].align);
        return y + kRow;
    }

    // The total row is divided by sheet kind: a settlement needs its sum in the last column, while
    // the other kinds need the eight columns listed below, since they are addressed by index.
    void footer(int y)
    {
        const int l = m_g.left;
        const int n = int(m_s.columns.size());
        box(QRectF(l, y, kLabelBox, kRow), QStringLiteral(" 合 计 "), Qt::AlignHCenter);
        if (m_s.kind == VoucherKind::Settlement) {
            // The amount in words takes all the space between the label box and the last column,
            // so the columns before the last must together be wider than kLabelBox.
            const int last = colLeft(n - 1);
            box(QRectF(l + kLabelBox, y, last - l - kLabelBox, kRow), m_s.bigSum, Qt::AlignLeft);
            box(QRectF(last, y, right() - last, kRow), m_s.totalSum, Qt::AlignRight);
        } else {
            // columns: 0 name, 1 type, 2 origin, 3 unit, 4 quantity, 5 price, 6 amount, 7 remark
            box(QRectF(l + kLabelBox, y, colLeft(4) - l - kLabelBox, kRow), m_s.bigSum, Qt::AlignLeft);
            box(QRectF(colLeft(4), y, m_s.columns[4].widthTwips, kRow), m_s.totalQuantity, Qt::AlignRight);
            box(QRectF(colLeft(5), y, m_s.columns[5].widthTwips, kRow));
            box(QRectF(colLeft(6), y, m_s.columns[6].widthTwips, kRow), m_s.totalSum, Qt::AlignRight);
            box(QRectF(colLeft(7), y, m_s.columns[7].widthTwips, kRow));
        }
        y += kRow;
        box(QRectF(l, y, kLabelBox, kRow), QStringLiteral(" 备 注 "), Qt::AlignHCenter);
        box(QRectF(l + kLabelBox, y, m_g.width - kLabelBox, kRow));
        y += kRow + kSignGap;

        const QString maker = QStringLiteral("制单人：") + m_s.operatorName;
        // Built only after y has passed both boxed rows and the gap, since it lies on the
        // signature line. The maker is printed there for every kind.
        const QRectF rightPart(x(0.70), y, right() - x(0.70), kInfoLine);
        switch (m_s.kind) {
        case VoucherKind::Receivable:
            text(QRectF(l, y, x(0.5) - l, kInfoLine), QStringLiteral("销货单位(盖章)："), Qt::AlignLeft, song());
            break;
        case VoucherKind::Payable:
            text(QRectF(l, y, x(0.5) - l, kInfoLine), QStringLiteral("经办人：") + m_s.handlerName, Qt::AlignLeft,
                 song());
            break;
        case VoucherKind::Settlement:
            text(QRectF(l, y, x(0.40) - l, kInfoLine), QStringLiteral("结帐办理人:：") + m_s.handlerName,
                 Qt::AlignLeft, song());
            text(QRectF(x(0.40), y, x(0.70) - x(0.40), kInfoLine), QStringLiteral("审核："), Qt::AlignLeft, song());
            break;
        }
        text(rightPart, maker, Qt::AlignLeft, song());
    }

private:
    QPainter &m_p;
    const VoucherSheet &m_s;
    const Geometry &m_g;
};

} // namespace

// Works in two stages, both shrinking by about 5 % a step: first on one line, then wrapped, going
// on from the size the first stage reached. The font must carry a pixel size, as voucherFont sets
// it. Font and flags belong together: drawing with other flags would undo the fit.
VoucherTextFit fitVoucherText(const QRectF &box, const QString &text, Qt::Alignment align, QFont font,
                              QPaintDevice *device)
{
    const int full = font.pixelSize();
    // one line, shrunk down to 60 %
    const int singleFloor = std::max(1, full * 6 / 10);
    for (;;) {
        const QFontMetricsF fm(font, device);
        if (fm.horizontalAdvance(text) <= box.width())
            return {font, int(align | Qt::AlignVCenter | Qt::TextSingleLine)};
        // The width is tested before the floor, so the 60 % size itself still gets its chance on
        // one line. From 240 the steps are 228, 216, 205 and so on down to 144.
        if (font.pixelSize() <= singleFloor)
            break;
        font.setPixelSize(std::max(singleFloor, font.pixelSize() * 95 / 100));
    }
    // still too long: wrapped over the lines the box height holds, shrinking on, so that
    // a long amount in words or a long name is shown whole rather than cut off
    const int flags = int(align | Qt::AlignVCenter | Qt::TextWrapAnywhere);
    // A fifth of the full size, 48 for a 240 font, ends the search: at that size the font is
    // returned whatever the text still needs.
    const int floor = std::max(1, full / 5);
    for (;;) {
        const QFontMetricsF fm(font, device);
        const QRectF need = fm.boundingRect(box, flags, text);
        if ((need.height() <= box.height() && need.width() <= box.width()) || font.pixelSize() <= floor)
            return {font, flags};
        font.setPixelSize(std::max(floor, font.pixelSize() * 95 / 100));
    }
}

// To be called before painting starts, because paintVoucher reads paper size and resolution first.
// With the full page as paint area, the origin is already the paper's corner.
void setUpVoucherPrinter(QPrinter *printer)
{
    printer->setPageSize(QPageSize(QPageSize::A4));
    printer->setPageOrientation(QPageLayout::Portrait);
    printer->setFullPage(true);
}

// Uses the same split as paintVoucher, so the two agree for the same paper height; the result is
// at least 1.
int voucherPageCount(const VoucherSheet &sheet, int paperHeightTwips)
{
    return int(pageBreaks(sheet, paperHeightTwips).size());
}

void paintVoucher(QPrinter *printer, const VoucherSheet &sheet)
{
    if (sheet.columns.isEmpty())
        return;
    const double res = printer->resolution();
    const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
    const QRectF page = printer->pageRect(QPrinter::DevicePixel);

    // Device pixels over dots per inch give inches, times 1440 twips: 7016 pixels at 600 dpi make
    // 16838.
    const int paperWidth = int(paper.width() / res * 1440);
    const int paperHeight = int(paper.height() / res * 1440);
    Geometry g;
    g.width = tableWidth(sheet);
    // A table 10000 wide on paper 11906 wide starts at 953; a table wider than the paper starts at
    // its left edge.
    g.left = std::max(0, (paperWidth - g.width) / 2);

    QPainter p;
    if (!p.begin(printer))
        return;
    // Without full page the painter's origin is the printable area's corner, so it is moved back
    // to the paper's corner. The offset is in device pixels and therefore has to come before the
    // scaling.
    if (!printer->fullPage())
        p.translate(-(page.topLeft() - paper.topLeft()));
    p.scale(res / 1440.0, res / 1440.0);
    QPen pen(Qt::black);
    pen.setWidthF(15); // about 1 pixel on the screen, 0.75 pt on paper
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);

    Painter painter(p, sheet, g);
    const QVector<int> pages = pageBreaks(sheet, paperHeight);
    int next = 0;
    for (int pg = 0; pg < pages.size(); ++pg) {
        // Beginning the painter has already opened the first page; a call here for page 0 would
        // put out a blank sheet.
        if (pg > 0)
            printer->newPage();
        int y = painter.pageHeader(kTopMargin);
        // next runs on across the pages. The counts from pageBreaks add up to the number of rows,
        // so it stays within the sheet.
        for (int k = 0; k < pages[pg]; ++k)
            y = painter.detail(y, sheet.rows[next++]);
        if (pg == pages.size() - 1)
            painter.footer(y);
    }
    p.end();
}

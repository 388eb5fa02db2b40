/*
 * Draws the caption strip and the border strip in code and hands them out as images built once.
 * The caption strip holds the active caption from column 0, the button faces from 240 and the
 * inactive caption from 400, which fits the default CaptionGeometry; moving a piece here means
 * changing those numbers too. Row colours are laid down first, then frame columns, emblems and
 * button cells over them. The border strip is a row of square tiles that cNeoCaption::NCPaint
 * picks by index.
 */
#include "chrome/SkinPictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The inactive right piece ends at column 400 + 240 = 640, so the strip must be at least 641 wide.
constexpr int kWidth = 642;
constexpr int kHeight = 49;
constexpr int kBand = 26;  // first row of the light band
constexpr int kB = 10;     // border size

QColor mix(const QColor &a, const QColor &b, double t)
{
    // t runs from 0 (all a) to 1 (all b) and is not clamped, so callers must keep it in that
    // range.
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

// The caption's colour of one row, across the whole caption.
QColor bandColor(int y, bool active)
{
    const QColor outline = active ? QColor(12, 24, 60) : QColor(60, 60, 70);
    if (y == 0 || y == kBand - 1)
        return outline;
    if (y < kBand - 1) {
        const QColor top = active ? QColor(66, 104, 178) : QColor(134, 134, 146);
        const QColor bottom = active ? QColor(20, 44, 108) : QColor(88, 88, 100);
        // Rows 1 to 24 map onto 0 to 1: row 1 gives 0 / 23 and row 24 gives 23 / 23.
        return mix(top, bottom, double(y - 1) / (kBand - 3));
    }
    if (y == kBand)
        return QColor(250, 250, 252);
    if (y == kHeight - 1)
        return QColor(150, 146, 154);
    // Rows 27 to 47 map onto 0 to 1, over 20 steps; the rows on either side have fixed colours.
    return mix(QColor(230, 227, 232), QColor(207, 203, 207), double(y - kBand - 1) / (kHeight - kBand - 3));
}

// The frame's colour at distance d (0 = outer edge, 9 = inner edge).
QColor frameColor(int d)
{
    static const QColor cols[kB] = {
        QColor(16, 22, 40),   QColor(150, 170, 210), QColor(58, 76, 116), QColor(58, 76, 116),
        QColor(58, 76, 116),  QColor(58, 76, 116),   QColor(58, 76, 116), QColor(44, 60, 96),
        QColor(30, 42, 72),   QColor(120, 118, 128),
    };
    // Distances outside 0 to 9 take the nearest edge colour.
    return cols[qBound(0, d, kB - 1)];
}

// The frame columns at the caption's left (x 0-9 from the piece's start) or
// right end; the dark band keeps only the outer two columns so that the title
// band runs to the edge.
void drawCaptionFrame(QImage &img, int x0, bool leftSide)
{
    for (int y = 0; y < kHeight; ++y) {
        for (int c = 0; c < kB; ++c) {
            // Mirrors the columns on the right side, so distance 0 is the outermost column at both
            // ends: there c = 9 gives d = 0.
            const int d = leftSide ? c : kB - 1 - c;
            if (y < kBand && d >= 2)
                continue;
            // The top row keeps its outline colour except in the outermost column.
            if (y == 0 && d >= 1)
                continue;
            img.setPixelColor(x0 + c, y, frameColor(d));
        }
    }
}

void drawEmblem(QPainter &p, int x0, bool active)
{
    // A ledger book with a coin: the system zone (12-41, 11-42).
    p.save();
    // Undone by restore(), so the button faces drawn later with the same painter stay free of
    // smoothing.
    p.setRenderHint(QPainter::Antialiasing);
    const QColor cover = active ? QColor(214, 160, 52) : QColor(160, 156, 150);
    const QColor ink = active ? QColor(90, 52, 12) : QColor(70, 70, 74);
    p.setPen(QPen(ink, 1));
    p.setBrush(cover);
    // Coordinates ending in .5 centre a one-pixel pen on whole pixels, which keeps the outlines
    // sharp under antialiasing.
    p.drawRoundedRect(QRectF(x0 + 14.5, 12.5, 22, 27), 2, 2);
    p.setBrush(QColor(252, 248, 236));
    p.drawRect(QRectF(x0 + 18.5, 15.5, 15, 21));
    p.setPen(QPen(active ? QColor(150, 120, 80) : QColor(130, 130, 130), 1));
    for (int y = 19; y <= 33; y += 4)
        p.drawLine(QPointF(x0 + 20.5, y + 0.5), QPointF(x0 + 31.5, y + 0.5));
    p.setPen(QPen(ink, 1));
    p.setBrush(active ? QColor(250, 206, 64) : QColor(190, 190, 190));
    p.drawEllipse(QRectF(x0 + 27.5, 29.5, 12, 12));
    p.setPen(QPen(ink, 1.2));
    p.drawLine(QPointF(x0 + 33.5, 32), QPointF(x0 + 33.5, 39.5));
    p.drawLine(QPointF(x0 + 31, 35.5), QPointF(x0 + 36, 35.5));
    p.restore();
}

enum Glyph { CloseGlyph, RestoreGlyph, MaxGlyph, MinGlyph };

void drawButton(QPainter &p, int x0, int y0, Glyph g, bool pressed)
{
    // An 18 x 20 button face at (x0, y0).
    const bool close = g == CloseGlyph;
    QColor top = close ? QColor(222, 96, 80) : QColor(104, 144, 214);
    QColor bottom = close ? QColor(160, 44, 36) : QColor(48, 84, 156);
    // A pressed face is lit from below: the gradient turns over, the light and dark edges change
    // places and the glyph moves one pixel right and down.
    if (pressed)
        std::swap(top, bottom);
    // Covers rows 1 to 18 of the 20-row cell, so the caption colour shows above and below it.
    const QRect face(x0, y0 + 1, 18, 18);
    QLinearGradient grad(face.topLeft(), face.bottomLeft());
    grad.setColorAt(0, top);
    grad.setColorAt(1, bottom);
    p.fillRect(face.adjusted(1, 1, -1, -1), grad);
    const QColor light(226, 234, 250), dark(10, 20, 48);
    p.setPen(pressed ? dark : light);
    p.drawLine(face.topLeft(), face.topRight());
    p.drawLine(face.topLeft(), face.bottomLeft());
    p.setPen(pressed ? light : dark);
    p.drawLine(face.bottomLeft(), face.bottomRight());
    p.drawLine(face.topRight(), face.bottomRight());

    const int ox = x0 + (pressed ? 1 : 0), oy = y0 + 1 + (pressed ? 1 : 0);
    const QColor ink(248, 248, 255);
    switch (g) {
    case CloseGlyph:
        for (int i = 0; i < 8; ++i) {
            p.fillRect(ox + 5 + i, oy + 5 + i, 2, 1, ink);
            p.fillRect(ox + 11 - i, oy + 5 + i, 2, 1, ink);
        }
        break;
    case RestoreGlyph:
        p.setPen(ink);
        p.drawRect(ox + 7, oy + 4, 6, 5);
        p.fillRect(ox + 7, oy + 4, 7, 2, ink);
        // Blanks the area of the front window first, so the lines of the one behind do not show
        // through.
        p.fillRect(ox + 4, oy + 8, 7, 6, bottom);
        p.drawRect(ox + 4, oy + 8, 6, 5);
        p.fillRect(ox + 4, oy + 8, 7, 2, ink);
        break;
    case MaxGlyph:
        p.setPen(ink);
        // A one-pixel pen makes drawRect one pixel larger than its size each way, so width 9
        // covers the 10 columns that the bar below fills.
        p.drawRect(ox + 4, oy + 4, 9, 8);
        p.fillRect(ox + 4, oy + 4, 10, 2, ink);
        break;
    case MinGlyph:
        p.fillRect(ox + 5, oy + 11, 8, 2, ink);
        break;
    }
}

QImage makeCaptionStrip()
{
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y) {
        const QRgb active = bandColor(y, true).rgb();
        const QRgb inactive = bandColor(y, false).rgb();
        // Writing whole QRgb values is valid because Format_RGB32 stores 32 bits per pixel; rgb()
        // supplies the opaque alpha that the format expects.
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            line[x] = x < 400 ? active : inactive;
    }
    for (int s : {0, 400}) {
        drawCaptionFrame(img, s, true);
        // The right piece's last visible column is 239, so the ten frame columns start at 230.
        // Column 240 falls outside the window.
        drawCaptionFrame(img, s + 230, false);
    }
    QPainter p(&img);
    drawEmblem(p, 0, true);
    drawEmblem(p, 400, false);

    // Button cells behind the faces take the caption rows the buttons cover (5-24).
    for (int y = 0; y < 40; ++y) {
        // Both button rows repeat caption rows 5 to 24: y = 0 and y = 20 each give row 5, where
        // the layout places the buttons. Active colours suffice, as the layout takes the same
        // cells for an inactive window.
        const QColor c = bandColor(y % 20 + 5, true);
        p.fillRect(240, y, 4 * 19 + 1, 1, c);
    }
    // Faces are 18 wide at a pitch of 19, which leaves one background column between neighbours.
    const struct {
        int x;
        Glyph g;
    } faces[] = {{241, CloseGlyph}, {260, RestoreGlyph}, {279, MaxGlyph}, {298, MinGlyph}};
    for (const auto &f : faces) {
        drawButton(p, f.x, 0, f.g, false);
        drawButton(p, f.x, 20, f.g, true);
    }
    // The painter has to finish before the image it draws on is returned.
    p.end();
    return img;
}

QImage makeBorderStrip()
{
    QImage img(7 * kB, kB, QImage::Format_RGB32);
    // Tiles 1 and 5 keep this plain colour; NCPaint does not use them.
    img.fill(frameColor(3));
    for (int y = 0; y < kB; ++y) {
        for (int c = 0; c < kB; ++c) {
            img.setPixelColor(0 * kB + c, y, frameColor(c));                          // left side
            // A corner pixel takes its distance from the nearer of the two outer edges, so side
            // and bottom lines meet on the diagonal: c = 3, y = 8 gives min(3, 1) = 1.
            img.setPixelColor(2 * kB + c, y, frameColor(qMin(c, kB - 1 - y)));          // bottom-left
            img.setPixelColor(3 * kB + c, y, frameColor(kB - 1 - y));                  // bottom
            img.setPixelColor(4 * kB + c, y, frameColor(kB - 1 - c));                  // right side
            img.setPixelColor(6 * kB + c, y, frameColor(qMin(kB - 1 - c, kB - 1 - y))); // bottom-right
        }
    }
    return img;
}

} // namespace

QImage SkinPictures::captionStrip()
{
    // Built on the first call. Returned copies share the pixels until one of them is modified.
    static const QImage img = makeCaptionStrip();
    return img;
}

QImage SkinPictures::borderStrip()
{
    static const QImage img = makeBorderStrip();
    return img;
}

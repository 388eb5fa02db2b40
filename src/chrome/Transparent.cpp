#include "chrome/Transparent.h"

#include <QBitmap>
#include <QPainter>
#include <QWidget>

QRegion transparentRegion(const QImage &picture, QRgb key)
{
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    const int w = img.width();
    const int h = img.height();
    if (w < 2 || h < 2)
        return QRegion();
    // One bit per pixel: 1 where the pixel stays. The bitmap-to-region
    // conversion merges the pixels into rectangles far faster than uniting
    // one rectangle per run.
    QImage mask(w, h, QImage::Format_MonoLSB);
    mask.setColor(0, qRgb(255, 255, 255));
    mask.setColor(1, qRgb(0, 0, 0));
    mask.fill(0);
    const QRgb keyRgb = key & 0x00ffffff;
    for (int y = 1; y < h; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
        for (int x = 1; x < w; ++x)
            if ((line[x] & 0x00ffffff) != keyRgb)
                mask.setPixel(x, y, 1);
    }
    return QRegion(QBitmap::fromImage(mask));
}

void MakeTransparentRegion(QWidget *window, QRgb key)
{
    QImage picture(window->size(), QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The window's own drawing (its background picture), without its children.
    window->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    window->setMask(transparentRegion(picture, key));
}
